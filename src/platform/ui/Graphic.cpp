/*
 * Keeps the state that canvas elements share and turns it into what they draw with. A material
 * name is resolved lazily: activeMaterial looks it up only when it differs from the name last
 * resolved, so it may change at run time. Cloning carries over both the material and that
 * remembered name.
 */
#include "ui/Graphic.h"

#include "render/Material.h"
#include "render/Materials.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "ui/RectTransform.h"

REGISTER_COMPONENT(Graphic, 0, [](auto& t) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
    t.Field("material", &Graphic::materialName);
});

void Graphic::SetMaterial(std::shared_ptr<Material> m) {
    material = std::move(m);
    // Marks the current name as resolved, so the next activeMaterial call keeps m instead of
    // replacing it by a lookup.
    resolvedMaterialName_ = materialName;
}

const std::shared_ptr<Material>& Graphic::activeMaterial() {
    if (resolvedMaterialName_ != materialName) {
        resolvedMaterialName_ = materialName;
        if (materialName.empty())
            material.reset();
        else
            material = Materials::Get(materialName);
    }
    return material;
}

void Graphic::CopyFrom(const Component& original) {
    if (auto* o = dynamic_cast<const Graphic*>(&original)) {
        material = o->material;
        resolvedMaterialName_ = o->resolvedMaterialName_;
    }
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Color Graphic::FinalColor(float groupAlpha) const {
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * groupAlpha};
}

bool Graphic::HitTest(const glm::vec2& local, const Rect& r) const {
    const float eps = 1e-4f;
    return local.x >= r.x - eps && local.y >= r.y - eps && local.x <= r.xMax() + eps && local.y <= r.yMax() + eps;
}
