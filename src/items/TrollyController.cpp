/*
 * Keeps a trolley's stand point in step with the trolley even after the point has been detached
 * from it. Waking records where the points sit relative to the trolley. While a shopper has it,
 * each late update turns that record back into a world pose, so the record must be taken before
 * anything is detached.
 */
#include "items/TrollyController.h"

#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "shoppers/NPCMovement.h"

TrollyController::TrollyController() = default;
TrollyController::~TrollyController() = default;

void TrollyController::Awake() {
    if (itemStackerSetting.itemSlots.empty()) itemStackerSetting.itemSlots = basketSlots;
    if (!npcMovement) npcMovement.Reset(GetComponent<NPCMovement>());
    Remember(customerStandPos.Get());
    Remember(customerSupportPos.Get());
}

// Skips a point that is missing, not under this trolley or already recorded, since its pose would
// say nothing new about the trolley.
void TrollyController::Remember(Transform* point) {
    if (!point || !point->IsChildOf(transform()) || AnchorOf(point)) return;
    Anchor a;
    a.point.Reset(point);
    a.localPosition = transform()->InverseTransformPoint(point->position());
    // Rotation relative to the trolley: trolley at 90 degrees and point at 120 gives 30, so a
    // trolley later at 200 puts the point at 230.
    a.localRotation = glm::inverse(transform()->rotation()) * point->rotation();
    anchors_.push_back(a);
}

const TrollyController::Anchor* TrollyController::AnchorOf(const Transform* point) const {
    for (const Anchor& a : anchors_)
        if (a.point.Get() == point) return &a;
    return nullptr;
}

void TrollyController::LateUpdate() {
    if (!bHasColletedByCustomer) return;
    Transform* stand = customerStandPos.Get();
    // A stand point still under the trolley is carried by its parent and needs no correction.
    if (!stand || stand->IsChildOf(transform())) return;
    const Anchor* anchor = AnchorOf(stand);
    if (!anchor) return;
    stand->SetPositionAndRotation(transform()->TransformPoint(anchor->localPosition),
                                  transform()->rotation() * anchor->localRotation);
}

REGISTER_COMPONENT(TrollyController, 0, [](auto& t) {
    t.Field("itemStackerSetting", &TrollyController::itemStackerSetting);
    t.Field("basketSlots", &TrollyController::basketSlots);
    t.Field("npcMovement", &TrollyController::npcMovement);
    t.Field("customerSupportPos", &TrollyController::customerSupportPos);
    t.Field("customerStandPos", &TrollyController::customerStandPos);
    t.Field("L_Hand", &TrollyController::L_Hand);
    t.Field("R_Hand", &TrollyController::R_Hand);
    t.Field("bHasColletedByCustomer", &TrollyController::bHasColletedByCustomer, kRuntime);
    t.Field("bInArea", &TrollyController::bInArea, kRuntime);
    t.Field("bHasColletedByPlayer", &TrollyController::bHasColletedByPlayer, kRuntime);
});
