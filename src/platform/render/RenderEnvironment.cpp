/*
 * Carries a scene's look settings from the component to the static RenderSettings that the
 * renderer reads. Registration exposes the fields to reflection by name. Apply runs from OnEnable,
 * so a field changed later has no effect until Apply is called again.
 */
#include "render/RenderEnvironment.h"

#include <algorithm>
#include <cmath>

#include "scene/Reflection.h"

// The names stand in the order of FogMode's enumerators.
REGISTER_ENUM(FogMode, {"Off", "Linear", "Exponential", "ExponentialSquared"});

REGISTER_COMPONENT(RenderEnvironment, 0, [](auto& t) {
    t.Field("ambientSkyColor", &RenderEnvironment::ambientSkyColor);
    t.Field("ambientGroundColor", &RenderEnvironment::ambientGroundColor);
    t.Field("ambientIntensity", &RenderEnvironment::ambientIntensity);
    t.Field("fogMode", &RenderEnvironment::fogMode);
    t.Field("fogColor", &RenderEnvironment::fogColor);
    t.Field("fogStart", &RenderEnvironment::fogStart);
    t.Field("fogEnd", &RenderEnvironment::fogEnd);
    t.Field("fogDensity", &RenderEnvironment::fogDensity);
    t.Field("shadows", &RenderEnvironment::shadows);
    t.Field("shadowDistance", &RenderEnvironment::shadowDistance);
});

// Overwrites the ten shared settings; shadowMapSize, shadowCasterMinSize and screenshotSamples
// keep their values.
void RenderEnvironment::Apply() const {
    // Must run before the clamping, because std::clamp hands NaN back unchanged.
    auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    RenderSettings::ambientSkyColor = ambientSkyColor;
    RenderSettings::ambientGroundColor = ambientGroundColor;
    RenderSettings::ambientIntensity = std::max(0.0f, finite(ambientIntensity, 1.0f));
    RenderSettings::fogMode = fogMode;
    RenderSettings::fogColor = fogColor;
    RenderSettings::fogStart = finite(fogStart, 30.0f);
    RenderSettings::fogEnd = finite(fogEnd, 80.0f);
    RenderSettings::fogDensity = std::max(0.0f, finite(fogDensity, 0.02f));
    RenderSettings::shadows = shadows;
    // 5000 becomes 1000, 0 becomes 1 and NaN becomes 30.
    RenderSettings::shadowDistance = std::clamp(finite(shadowDistance, 30.0f), 1.0f, 1000.0f);
}
