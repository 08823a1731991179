#include "core/ComfortData.h"

#include <nlohmann/json.hpp>

#include "scene/Reflection.h"

REGISTER_STRUCT(ComfortData, [](auto& t) {
    t.Field("bIsVibrationOn", &ComfortData::bIsVibrationOn);
    t.Field("bIsBatterySaverOn", &ComfortData::bIsBatterySaverOn);
    t.Field("bIsLargerTextOn", &ComfortData::bIsLargerTextOn);
});

namespace {
constexpr const char* kNames[] = {"bIsVibrationOn", "bIsBatterySaverOn", "bIsLargerTextOn"};
}

std::string ComfortData::ToJson() const {
    nlohmann::ordered_json j;
    j["bIsVibrationOn"] = bIsVibrationOn;
    j["bIsBatterySaverOn"] = bIsBatterySaverOn;
    j["bIsLargerTextOn"] = bIsLargerTextOn;
    return j.dump();
}

bool ComfortData::FromJson(const std::string& text, std::string& error) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    if (!j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    for (const char* name : kNames)
        if (j.contains(name) && !j[name].is_boolean()) {
            error = std::string("\"") + name + "\" is not true or false";
            return false;
        }
    bool* fields[] = {&bIsVibrationOn, &bIsBatterySaverOn, &bIsLargerTextOn};
    for (std::size_t i = 0; i < 3; ++i)
        if (j.contains(kNames[i])) *fields[i] = j[kNames[i]].get<bool>();
    return true;
}
