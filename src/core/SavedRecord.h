#pragma once
// The checks every stored JSON record goes through before its members are read: the text
// must be a JSON object, and true/false members must be booleans. The messages are the
// ones the saved records' loaders report.
#include <initializer_list>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace SavedRecord {
// Parses `text` into `out`; false with `error` "not valid JSON" or "not a JSON object".
bool ParseObject(const std::string& text, nlohmann::json& out, std::string& error);
// Copies each named member that `j` holds into its flag; a member that is not true or false
// fails with `error` naming it, and then no flag is changed.
bool ReadFlags(const nlohmann::json& j, std::initializer_list<std::pair<const char*, bool*>> flags,
               std::string& error);
}  // namespace SavedRecord
