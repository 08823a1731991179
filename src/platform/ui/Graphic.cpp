#include "ui/Graphic.h"

#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "ui/RectTransform.h"

REGISTER_COMPONENT(Graphic, 0, [](auto& t) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
});

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Color Graphic::FinalColor(float groupAlpha) const {
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * groupAlpha};
}

bool Graphic::HitTest(const glm::vec2& local, const Rect& r) const {
    const float eps = 1e-4f;
    return local.x >= r.x - eps && local.y >= r.y - eps && local.x <= r.xMax() + eps && local.y <= r.yMax() + eps;
}
