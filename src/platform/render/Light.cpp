#include "render/Light.h"

#include <algorithm>

#include "scene/GameObject.h"
#include "scene/Reflection.h"

REGISTER_ENUM(LightType, {"Directional", "Point"});
REGISTER_ENUM(LightShadows, {"None", "Hard", "Soft"});

REGISTER_COMPONENT(Light, 0, [](auto& t) {
    // "type" names the component in a scene entry, so the light kind has a name of its own.
    t.Field("lightType", &Light::type);
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity);
    t.Field("range", &Light::range);
    t.Field("shadows", &Light::shadows);
    t.Field("shadowStrength", &Light::shadowStrength);
});

namespace {
std::vector<Light*>& Lights() {
    static auto* list = new std::vector<Light*>();  // outlives every scene, even at exit
    return *list;
}
}  // namespace

Light* Light::Sun() {
    for (Light* l : Lights())
        if (l->type == LightType::Directional && l->isActiveAndEnabled()) return l;
    return nullptr;
}

const std::vector<Light*>& Light::allLights() { return Lights(); }

void Light::OnEnable() {
    auto& r = Lights();
    if (std::find(r.begin(), r.end(), this) != r.end()) return;
    auto at = std::upper_bound(r.begin(), r.end(), this,
                               [](const Light* a, const Light* b) { return a->InstanceId() < b->InstanceId(); });
    r.insert(at, this);
}

void Light::OnDisable() { std::erase(Lights(), this); }
