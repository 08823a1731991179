/*
 * Converts the comfort flags to JSON text and back; the key strings must be the same in both
 * directions, or a saved flag is not found and keeps its current value.
 */
#include "core/ComfortData.h"

#include <nlohmann/json.hpp>

#include "core/SavedRecord.h"
#include "scene/Reflection.h"

REGISTER_STRUCT(ComfortData, [](auto& t) {
    t.Field("bIsVibrationOn", &ComfortData::bIsVibrationOn);
    t.Field("bIsBatterySaverOn", &ComfortData::bIsBatterySaverOn);
    t.Field("bIsLargerTextOn", &ComfortData::bIsLargerTextOn);
});

std::string ComfortData::ToJson() const {
    // ordered_json keeps insertion order, whereas plain json sorts its keys and would put
    // bIsBatterySaverOn first.
    nlohmann::ordered_json j;
    j["bIsVibrationOn"] = bIsVibrationOn;
    j["bIsBatterySaverOn"] = bIsBatterySaverOn;
    j["bIsLargerTextOn"] = bIsLargerTextOn;
    return j.dump();
}

bool ComfortData::FromJson(const std::string& text, std::string& error) {
    nlohmann::json j;
    // Text that does not parse stops here with its reason in error, and ReadFlags is not called.
    return SavedRecord::ParseObject(text, j, error) &&
           SavedRecord::ReadFlags(j,
                                  {{"bIsVibrationOn", &bIsVibrationOn},
                                   {"bIsBatterySaverOn", &bIsBatterySaverOn},
                                   {"bIsLargerTextOn", &bIsLargerTextOn}},
                                  error);
}
