#pragma once
// The body every hired helper (stock worker, chef, waiter) walks and carries with: its mover
// and its carried stack, as the scene set them or else found on the helper itself, and the
// hop of an item its stack has already taken into the slot the stack gave it.
#include <glm/glm.hpp>

#include "routine/Routine.h"

class Component;
class ItemBatchHandler;
class Items;
class NPCMovement;
class Transform;

namespace StaffParts {

NPCMovement* Mover(const Component& helper, NPCMovement* set);
ItemBatchHandler* Hand(const Component& helper, ItemBatchHandler* set);

float MoveSpeed(NPCMovement* mover);
void SetMoveSpeed(NPCMovement* mover, float value);
int Capacity(const ItemBatchHandler* hand);
void SetCapacity(ItemBatchHandler* hand, int value);
int Carried(const ItemBatchHandler* hand);
// Room for one more: a capacity beyond the template's slots counts as full, because the next
// item would have no place.
bool CanCarryMore(const ItemBatchHandler* hand);

// Puts the item back where it lay so the hop is seen, then hops it into `slot`.
Routine HopInto(Items* item, const glm::vec3& from, Transform* slot);

}  // namespace StaffParts
