/*
 * Converts the sound settings to and from their stored JSON text, leaving validation to
 * SavedRecord.
 */
#include "core/SettingData.h"

#include <nlohmann/json.hpp>

#include "core/SavedRecord.h"
#include "scene/Reflection.h"

REGISTER_STRUCT(SettingData, [](auto& t) {
    t.Field("bIsSoundOn", &SettingData::bIsSoundOn);
    t.Field("bIsMusicOn", &SettingData::bIsMusicOn);
});

std::string SettingData::ToJson() const {
    // Keeps insertion order; the plain json type sorts its keys and would put bIsMusicOn first.
    nlohmann::ordered_json j;
    j["bIsSoundOn"] = bIsSoundOn;
    j["bIsMusicOn"] = bIsMusicOn;
    return j.dump();
}

bool SettingData::FromJson(const std::string& text, std::string& error) {
    nlohmann::json j;
    return SavedRecord::ParseObject(text, j, error) &&
           SavedRecord::ReadFlags(j, {{"bIsSoundOn", &bIsSoundOn}, {"bIsMusicOn", &bIsMusicOn}}, error);
}
