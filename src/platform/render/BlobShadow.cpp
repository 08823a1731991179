/*
 * Keeps a list of the enabled blob shadows and works out each disc's place, size and darkness from
 * its object's height on request. Nothing is cached, so moved objects and changed fields show at
 * the next call.
 */
#include "render/BlobShadow.h"

#include <algorithm>
#include <cmath>

#include "scene/Reflection.h"
#include "scene/Transform.h"

REGISTER_COMPONENT(BlobShadow, 0, [](auto& t) {
    t.Field("size", &BlobShadow::size);
    t.Field("opacity", &BlobShadow::opacity);
    t.Field("groundY", &BlobShadow::groundY);
    t.Field("fadeHeight", &BlobShadow::fadeHeight);
});

namespace {
std::vector<BlobShadow*>& Registry() {
    static auto* list = new std::vector<BlobShadow*>();  // outlives every scene, even at exit
    return *list;
}
}  // namespace

const std::vector<BlobShadow*>& BlobShadow::all() { return Registry(); }

void BlobShadow::OnEnable() {
    // The search keeps a shadow from being listed, and so drawn, twice.
    if (std::find(Registry().begin(), Registry().end(), this) == Registry().end()) Registry().push_back(this);
}

void BlobShadow::OnDisable() { std::erase(Registry(), this); }

void BlobShadow::Current(glm::vec3& center, float& diameter, float& alpha) const {
    glm::vec3 p = transform()->position();
    float fade = std::isfinite(fadeHeight) && fadeHeight > 1e-3f ? fadeHeight : 1e-3f;
    // With the default fields, an object 1.25 m up gives t = 0.5, diameter 0.9 * 0.8 = 0.72 and
    // alpha 0.175. Below groundY, t stays 0.
    float t = std::clamp((p.y - groundY) / fade, 0.0f, 1.0f);
    center = {p.x, groundY + 0.015f, p.z};  // just above the floor, below anything standing on it
    diameter = std::max(0.0f, std::isfinite(size) ? size : 0.0f) * (1.0f - 0.4f * t);
    alpha = std::clamp(std::isfinite(opacity) ? opacity : 0.0f, 0.0f, 1.0f) * (1.0f - t);
}
