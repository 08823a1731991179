#include "guidance/ArrowIndicator.h"

#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

REGISTER_COMPONENT(ArrowIndicator, 0, [](auto& t) {
    t.Field("baseObject", &ArrowIndicator::baseObject);
    t.Field("arrowObject", &ArrowIndicator::arrowObject);
    t.Field("tagetImage", &ArrowIndicator::tagetImage);
    t.Field("Filler", &ArrowIndicator::Filler);
});

void ArrowIndicator::SetPosition(const glm::vec3& position) {
    GameObject* base = baseObject.Get();
    if (!base) return;
    Transform* t = base->transform();
    RectTransform* rect = RectTransform::Of(base);
    RectTransform* parentRect = rect ? rect->parentRect() : nullptr;
    if (!rect || !parentRect) {
        t->SetPosition(position);
        return;
    }
    // A laid-out element gets its place from its anchored position: shift that by the
    // distance between where the element is and where it should be, in its parent's space.
    rect->UpdateLayoutChain();
    const glm::vec3 wanted = t->parent()->InverseTransformPoint(position);
    const glm::vec3 now = t->localPosition();
    rect->anchoredPosition += glm::vec2(wanted.x - now.x, wanted.y - now.y);
    t->SetLocalPosition({wanted.x, wanted.y, now.z});
}

void ArrowIndicator::SetRotation(const glm::quat& rotation) {
    if (GameObject* arrow = arrowObject.Get()) arrow->transform()->SetRotation(rotation);
}

void ArrowIndicator::SetActive(bool active) {
    for (GameObject* part : {baseObject.Get(), arrowObject.Get()})
        if (part && part->activeSelf() != active) part->SetActive(active);
}
