#pragma once
// A character's carried stack: a column of slot bodies in front of the character, each held
// to the one below by a springy joint (the lowest to `baseStackingRigidbody`, a kinematic
// body that moves with the character), so the tower of goods sways as the character walks.
//
// The slot bodies are simulated, so they do not live under the character's moving hierarchy
// (a moved parent would drag them along rigidly): they are built under a root object of
// their own, "<handler name> Slots", which is shown, hidden and destroyed with the handler.
//
// For the player the carried stack also runs the transfers: entering the trigger volume of a
// fixed stack starts one transfer run that moves goods one hop (0.3 s) at a time, by the
// fixed stack's role, until one side is full or empty or the player walks away. Staff drive
// the same operations from their own routines.
#include <vector>

#include "items/GridPatternType.h"
#include "items/ItemBatchStacker.h"
#include "items/ItemStackerSetting.h"
#include "items/ItemType.h"
#include "physics/Rigidbody.h"
#include "player/PlayerController.h"
#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/GameObject.h"

class ItemBatchHandler : public Component {
public:
    static constexpr float kHopHeight = 1.5f;
    static constexpr float kHopTime = 0.3f;
    // A slot this far from where the column puts it (the carrier was teleported) is put back.
    static constexpr float kColumnResetDistance = 3.0f;

    float numberOfEmptyObj = 0;
    float stackingSpacesPerObj = 0;
    Ref<Rigidbody> baseStackingRigidbody;
    Ref<GameObject> emptyStackingObj;
    LayeringDirection stackingAxis = LayeringDirection::Forward;
    Ref<GameObject> fullIndicatorCanvas;
    bool showFullIndicator = false;
    ItemStackerSetting itemStackerSetting;
    Ref<PlayerController> playerController;
    RoutineHandle transferRoutine;
    Ref<ItemBatchStacker> currentInteractingStacker;  // the stack whose volume was entered last

    void ReceiveItem(Items* newItem);
    Items* GiveItem();
    Items* GiveItemOfType(ItemType type);
    void ReorderItemsToBack(ItemType targetType);
    void ReloadItemsVisuals();
    void PositionItem(GameObject* obj, int index);
    void UpdateUI();

    void HandleItemsReceive(ItemBatchStacker* stacker);
    void HandleItemsGive(ItemBatchStacker* stacker);
    void HandleNightItemsReceive(ItemBatchStacker* stacker);
    Routine ReceiveItemsRoutine(Ref<ItemBatchStacker> stacker);
    Routine GiveItemsRoutine(Ref<ItemBatchStacker> stacker);
    Routine ReceiveNightItemsRoutine(Ref<ItemBatchStacker> stacker);
    // The carried-stack hop: a 0.3 s jump to where the slot is now, then parented to it.
    Routine AnimateItemJump(Ref<Transform> item, Ref<Transform> targetSlot);

    // The root object holding the slot bodies (nullptr before the first frame).
    GameObject* slotHolder() const { return slotHolder_.Get(); }
    int itemCount() const { return static_cast<int>(itemStackerSetting.currentItems.size()); }
    int slotCount() const { return static_cast<int>(itemStackerSetting.itemSlots.size()); }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

private:
    // Starts the run the stack's role calls for (take, give or clear), if none is running.
    void StartTransferWith(ItemBatchStacker* stacker);
    void BuildColumn();
    glm::vec3 AxisOffset() const;
    void ClearRack(ItemBatchStacker* stacker);
    void PlayDropSound();

    Ref<GameObject> slotHolder_;
    Ref<ItemBatchStacker> transferStacker_;  // the stack the running transfer deals with
};
