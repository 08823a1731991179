#include "items/HopLanding.h"

#include "scene/GameObject.h"
#include "scene/Scene.h"

namespace {
bool Usable(Transform* t) {
    if (!t) return false;
    GameObject* go = t->gameObject();
    Scene* s = go ? go->scene() : nullptr;
    return go && !go->isDestroying() && s && !s->isUnloading();
}
}  // namespace

HopLanding::~HopLanding() {
    if (landed_) return;
    for (Tween& t : tweens_) t.Kill();
    Transform* item = item_.Get();
    if (!Usable(item)) return;
    if (scale_) item->SetLocalScale(*scale_);
    if (Transform* slot = slot_.Get(); Usable(slot)) Seat(item, slot);
}

const Tween& HopLanding::Follow(const Tween& t) {
    tweens_.push_back(t);
    return tweens_.back();
}

void HopLanding::Seat(Transform* item, Transform* slot) {
    item->SetParent(slot, true);
    item->SetLocalPosition(glm::vec3(0.0f));
    item->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}
