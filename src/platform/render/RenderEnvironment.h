#pragma once
// Scene-file access to RenderSettings: when enabled it copies its fields there. Two of them
// (day and night) can live in a scene; enabling one applies it.
#include "render/RenderSettings.h"
#include "scene/Color.h"
#include "scene/Component.h"

class RenderEnvironment : public Component {
public:
    Color ambientSkyColor = Color::Hex(0x8C919E);
    Color ambientGroundColor = Color::Hex(0x5C544C);
    float ambientIntensity = 1.0f;
    FogMode fogMode = FogMode::Off;
    Color fogColor = Color::Hex(0xC9DDE8);
    float fogStart = 30.0f;
    float fogEnd = 80.0f;
    float fogDensity = 0.02f;
    bool shadows = true;
    float shadowDistance = 30.0f;

    void Apply() const;
    void OnEnable() override { Apply(); }
};
