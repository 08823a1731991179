/*
 * Two jobs share one component: drawing random ground points, and keeping the trolley alert in
 * step with the trolleys inside the trigger. Trigger events are narrowed to a TrollyController by
 * TrollyOf, change trollyControllers and end in TrollyButtonAlart, which works out the alert
 * afresh from the list's size. The point search touches none of that state; it needs only
 * targetCollider and the ground settings.
 */
#include "shoppers/RandomGroundPosition.h"

#include <algorithm>

#include "core/GameManager.h"
#include "core/UiManager.h"
#include "items/TrollyController.h"
#include "log/Log.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "physics/RaycastHit.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "util/Random.h"

Transform* RandomGroundPosition::GetRandomTransformOnGround() {
    if (!targetCollider) {
        Log::Warning("RandomGroundPosition on {0} has no target collider.", name());
        return nullptr;
    }
    // The bounds are an axis-aligned box, so with a rotated or round collider a drawn point can
    // lie outside its real shape.
    const Bounds area = targetCollider->bounds();
    const glm::vec3 lo = area.min(), hi = area.max();
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const glm::vec3 p(Random::Range(lo.x, hi.x), Random::Range(lo.y, hi.y), Random::Range(lo.z, hi.z));
        if (Physics::OverlapSphere(p, kClearance).empty()) continue;
        RaycastHit hit;
        // The ray goes straight down for at most groundCheckDistance. The cast turns a groundLayer
        // of -1 into a mask with all 32 bits set, so every layer counts.
        if (!Physics::Raycast(p, glm::vec3(0, -1, 0), hit, groundCheckDistance, static_cast<std::uint32_t>(groundLayer)))
            continue;
        // Created only after a hit, so failed attempts leave no objects in the scene.
        GameObject* point = scene()->CreateObject("RandomGroundPoint");
        point->transform()->SetPositionAndRotation(hit.point, glm::quat(1, 0, 0, 0));
        return point->transform();
    }
    Log::Warning("Could not find a valid Transform on ground inside the collider.");
    return nullptr;
}

// ---- trolleys lying in the area ------------------------------------------------------------

namespace {

// The tag is tested on the collider's own object, but the controller is searched from there
// upwards, so the tagged body may be a child of the trolley.
TrollyController* TrollyOf(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Trolly")) return nullptr;
    return other->gameObject()->GetComponentInParent<TrollyController>();
}

}  // namespace

void RandomGroundPosition::Start() { TrollyButtonAlart(); }

void RandomGroundPosition::OnTriggerEnter(Collider* other) {
    if (TrollyController* trolly = TrollyOf(other)) AddTrollyController(trolly);
}

void RandomGroundPosition::OnTriggerExit(Collider* other) {
    if (TrollyController* trolly = TrollyOf(other)) RemoveTrollyController(trolly);
}

void RandomGroundPosition::AddTrollyController(TrollyController* trolly) {
    if (trolly && std::find(trollyControllers.begin(), trollyControllers.end(), Ref<TrollyController>(trolly)) ==
                      trollyControllers.end())
        trollyControllers.emplace_back(trolly);
    TrollyButtonAlart();
}

void RandomGroundPosition::RemoveTrollyController(TrollyController* trolly) {
    std::erase_if(trollyControllers, [trolly](const Ref<TrollyController>& t) { return !t || t.Get() == trolly; });
    TrollyButtonAlart();
}

void RandomGroundPosition::TrollyButtonAlart() {
    // Entries whose trolley was destroyed are dropped first, or they would still count towards the
    // limit.
    std::erase_if(trollyControllers, [](const Ref<TrollyController>& t) { return !t; });
    GameManager* hub = GameManager::Instance;
    UiManager* ui = hub ? hub->uiManager() : nullptr;
    Button* alert = ui ? ui->trollyAlart.Get() : nullptr;
    if (!alert) return;
    // Strictly more: with maxTrollys at 3, three trolleys keep the alert hidden and a fourth shows
    // it.
    const bool show = static_cast<float>(trollyControllers.size()) > maxTrollys;
    alert->gameObject()->SetActive(show);
    if (Transform* first = alert->transform()->GetChild(0)) first->gameObject()->SetActive(show);
}

REGISTER_COMPONENT(RandomGroundPosition, 0, [](auto& t) {
    t.Field("targetCollider", &RandomGroundPosition::targetCollider);
    t.Field("groundCheckDistance", &RandomGroundPosition::groundCheckDistance);
    t.Field("groundLayer", &RandomGroundPosition::groundLayer);
    t.Field("maxTrollys", &RandomGroundPosition::maxTrollys);
    t.Field("trollyControllers", &RandomGroundPosition::trollyControllers, kRuntime);
});
