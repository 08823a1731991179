#pragma once
// Colours of a character built by CharacterRig: skin, shirt, trousers, hair and shoes, and an
// optional hat. Registered as a record so scene and template files can set it.
#include "scene/Color.h"

struct CharacterLook {
    static constexpr bool kReflectedStruct = true;

    Color skinColor = Color::Hex(0xF2C29B);
    Color shirtColor = Color::Hex(0x4A90D9);
    Color trousersColor = Color::Hex(0x3B4A5C);
    Color hairColor = Color::Hex(0x5B3A29);
    Color shoesColor = Color::Hex(0x2E2A28);
    bool hasHat = false;
    Color hatColor = Color::White();
};
