#pragma once
// The reflective save utility. A SaveDataComponent's listed fields are written as text into
// one JSON record stored under "Save_" + the scene object's name:
//   {"value": [{"componentName": "EconomyManager",
//               "fields": [{"fieldName": "TotalMoney", "fieldValue": "12.5"}]}]}
// Encodings: int as its digits; float and double as the shortest text that reads back to the
// same value; bool as "True"/"False" (read in any case); 2- and 3-vectors as "x,y" and
// "x,y,z"; anything else is written as "" with the warning "Unsupported type: <name>" and
// never read back. A Transform saves "position" and "rotation" (world, Euler degrees) and
// "scale" (local).
// A stored record that is not valid JSON or has the wrong shape is reported with its key;
// the fields keep their values and no other key is touched.
#include <optional>
#include <string>

#include "core/SaveDataComponent.h"
#include "scene/Reflection.h"

namespace SaveDataStorage {
std::string KeyFor(const SaveDataComponent& comp);
void Save(SaveDataComponent& comp);
void Load(SaveDataComponent& comp);
// Text for a field value of the given type; "" (and the warning) for unsupported types.
std::string SerializeField(const ValueType& type, const void* value);
// Writes the decoded text into `value`; false (value untouched) if unsupported or unparsable.
// Numbers must be finite and fit their type.
bool DeserializeField(const std::string& text, const ValueType& type, void* value);
// The same without the log line: `why` says what is wrong ("\"abc\" is not a number"), and
// stays empty for a type that is never read back.
bool Decode(const std::string& text, const ValueType& type, void* value, std::string& why);
}  // namespace SaveDataStorage
