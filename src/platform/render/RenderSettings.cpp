/*
 * Sets several of the shared render settings at once.
 */
#include "render/RenderSettings.h"

void RenderSettings::SetAmbientLight(const Color& c) {
    ambientSkyColor = c;
    ambientGroundColor = {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, c.a};
}

// Repeats the initial values in the header, so the two must change together; the first ten also
// match RenderEnvironment's defaults.
void RenderSettings::Reset() {
    ambientSkyColor = Color::Hex(0x8C919E);
    ambientGroundColor = Color::Hex(0x5C544C);
    ambientIntensity = 1.0f;
    fogMode = FogMode::Off;
    fogColor = Color::Hex(0xC9DDE8);
    fogStart = 30.0f;
    fogEnd = 80.0f;
    fogDensity = 0.02f;
    shadows = true;
    shadowDistance = 30.0f;
    shadowMapSize = 2048;
    shadowCasterMinSize = 0.25f;
    screenshotSamples = 4;
}
