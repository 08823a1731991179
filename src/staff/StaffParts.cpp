/*
 * Small helpers over a staff member's mover and carried stack; the speed and stack helpers answer
 * 0 or false, or do nothing, when handed null, so callers need not check.
 */
#include "staff/StaffParts.h"

#include "core/GameManager.h"
#include "items/ItemBatchHandler.h"
#include "items/Items.h"
#include "scene/Component.h"
#include "scene/Transform.h"
#include "shoppers/NPCMovement.h"

namespace StaffParts {

NPCMovement* Mover(const Component& helper, NPCMovement* set) { return set ? set : helper.GetComponent<NPCMovement>(); }

ItemBatchHandler* Hand(const Component& helper, ItemBatchHandler* set) {
    // True lets the search find a stack on an inactive child as well.
    return set ? set : helper.GetComponentInChildren<ItemBatchHandler>(true);
}

float MoveSpeed(NPCMovement* mover) { return mover ? mover->moveSpeed() : 0.0f; }

void SetMoveSpeed(NPCMovement* mover, float value) {
    if (mover) mover->SetMoveSpeed(value);
}

int Capacity(const ItemBatchHandler* hand) { return hand ? hand->itemStackerSetting.maxCapacity : 0; }

void SetCapacity(ItemBatchHandler* hand, int value) {
    if (hand) hand->itemStackerSetting.maxCapacity = value;
}

int Carried(const ItemBatchHandler* hand) { return hand ? hand->itemCount() : 0; }

bool CanCarryMore(const ItemBatchHandler* hand) {
    // With a capacity of 8 but five slots, the fifth item is the last one taken.
    return hand && hand->itemStackerSetting.CanReceive() && hand->itemCount() < hand->slotCount();
}

Routine HopInto(Items* item, const glm::vec3& from, Transform* slot) {
    // Refs are held across the hop because the item or slot may be destroyed meanwhile; `from` is
    // a reference and is read only before the wait.
    Ref<Transform> it(item->transform());
    Ref<Transform> to(slot);
    it->SetPosition(from);
    co_await GameManager::AnimateItemJump(it, to);
}

}  // namespace StaffParts
