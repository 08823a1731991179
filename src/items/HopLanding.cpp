/*
 * Tracks the one current hop of each item and tidies up when a hop ends early. A second hop for
 * the same item supersedes the first, which stops its tweens and restores the scale but leaves the
 * item unseated. A hop destroyed while neither landed nor superseded also seats the item in its
 * slot, if both are still usable.
 */
#include "items/HopLanding.h"

#include <unordered_map>

#include "scene/GameObject.h"
#include "scene/Scene.h"

namespace {
bool Usable(Transform* t) {
    if (!t) return false;
    GameObject* go = t->gameObject();
    Scene* s = go ? go->scene() : nullptr;
    return go && !go->isDestroying() && s && !s->isUnloading();
}
// The hop each good is flying, by the good's transform.
std::unordered_map<const Transform*, HopLanding*>& InFlight() {
    static std::unordered_map<const Transform*, HopLanding*> hops;
    return hops;
}
}  // namespace

HopLanding::HopLanding(Transform* item, Transform* slot) : item_(item), slot_(slot), key_(item) {
    if (!item) return;
    auto [it, fresh] = InFlight().try_emplace(item, this);
    if (fresh) return;
    it->second->Supersede();
    it->second = this;
}

const HopLanding* HopLanding::Flying(const Transform* item) {
    auto it = InFlight().find(item);
    return it == InFlight().end() ? nullptr : it->second;
}

void HopLanding::Supersede() {
    superseded_ = true;
    for (Tween& t : tweens_) t.Kill();
    tweens_.clear();
    Transform* item = item_.Get();
    if (scale_ && Usable(item)) item->SetLocalScale(*scale_);
}

HopLanding::~HopLanding() {
    // After a takeover the entry belongs to the newer hop, so only a hop still registered removes
    // it. The key is only compared, so the item may be gone.
    if (auto it = InFlight().find(key_); it != InFlight().end() && it->second == this) InFlight().erase(it);
    if (landed_ || superseded_) return;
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
    // glm::quat takes w first, so this is the identity rotation.
    item->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}
