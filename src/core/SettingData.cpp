/*
 * Writes the two sound switches to JSON text and reads them back, checking the whole record before
 * changing either one.
 */
#include "core/SettingData.h"

#include <nlohmann/json.hpp>

#include "scene/Reflection.h"

REGISTER_STRUCT(SettingData, [](auto& t) {
    t.Field("bIsSoundOn", &SettingData::bIsSoundOn);
    t.Field("bIsMusicOn", &SettingData::bIsMusicOn);
});

std::string SettingData::ToJson() const {
    // The ordered type keeps insertion order; plain nlohmann::json would sort the keys and put
    // bIsMusicOn first.
    nlohmann::ordered_json j;
    j["bIsSoundOn"] = bIsSoundOn;
    j["bIsMusicOn"] = bIsMusicOn;
    return j.dump();
}

bool SettingData::FromJson(const std::string& text, std::string& error) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    if (!j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    // Both members are checked before either is assigned, so a bad second value cannot leave the
    // first one changed.
    for (const char* name : {"bIsSoundOn", "bIsMusicOn"})
        if (j.contains(name) && !j[name].is_boolean()) {
            error = std::string("\"") + name + "\" is not true or false";
            return false;
        }
    if (j.contains("bIsSoundOn")) bIsSoundOn = j["bIsSoundOn"].get<bool>();
    if (j.contains("bIsMusicOn")) bIsMusicOn = j["bIsMusicOn"].get<bool>();
    return true;
}
