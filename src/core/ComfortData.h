#pragma once
// The player's comfort settings, stored under "Comfort" as unindented JSON in this member
// order: {"bIsVibrationOn":true,"bIsBatterySaverOn":false,"bIsLargerTextOn":false}.
// Vibration is on, the others off, at a first start. Kept apart from the sound record so a
// save from before these settings reads as it always did.
#include <string>

struct ComfortData {
    static constexpr bool kReflectedStruct = true;
    static constexpr const char* kKey = "Comfort";

    bool bIsVibrationOn = true;
    bool bIsBatterySaverOn = false;
    bool bIsLargerTextOn = false;

    std::string ToJson() const;
    // Reads a stored record. A member that is missing keeps its current value. On text that is
    // not such a record, returns false with the reason in `error` and changes nothing.
    bool FromJson(const std::string& text, std::string& error);
};
