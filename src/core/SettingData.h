#pragma once
// The player's two sound settings, stored under "Setting" as unindented JSON in this member
// order: {"bIsSoundOn":true,"bIsMusicOn":true}. Both are on at a first start.
#include <string>

struct SettingData {
    static constexpr bool kReflectedStruct = true;
    static constexpr const char* kKey = "Setting";

    bool bIsSoundOn = true;
    bool bIsMusicOn = true;

    std::string ToJson() const;
    // Reads a stored record. A member that is missing keeps its current value. On text that is
    // not such a record, returns false with the reason in `error` and changes nothing.
    bool FromJson(const std::string& text, std::string& error);
};
