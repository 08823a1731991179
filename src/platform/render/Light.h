#pragma once
// A light. The first enabled directional light is the sun: it lights every lit surface and
// (with shadows on) casts the shadow map. Point lights add up to four at a time (the first
// enabled ones) with a smooth fall-off to zero at `range`. Several rigs (day and night) can
// live in a scene; only the enabled lights count.
#include <vector>

#include "scene/Color.h"
#include "scene/Component.h"

enum class LightType { Directional, Point };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
public:
    static constexpr int kMaxPointLights = 4;

    // Editor fields.
    LightType type = LightType::Directional;
    Color color = Color::Hex(0xFFF4E0);
    float intensity = 0.7f;  // with the default ambient, a sunlit floor shows its own colour
    float range = 10.0f;  // point lights
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 0.6f;  // 0 no darkening .. 1 black

    // The first enabled directional light, or nullptr.
    static Light* Sun();
    // Enabled lights in creation order.
    static const std::vector<Light*>& allLights();

    void OnEnable() override;
    void OnDisable() override;
};
