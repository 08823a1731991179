#pragma once
// A fixed stack: a place in the world holding goods of one kind in slots laid out by a grid
// builder (on itself or a child). The k-th good sits in the k-th slot. It shows a count label
// ("{0}/{1}", or "MAX" when full) and a full sign, and, when it has a save configuration,
// saves its count so that fresh goods are cloned back at the next start. Its object carries
// a trigger volume tagged "ItemBatchStacker" that carried stacks react to by its role.
//
// Takers ask CanGive or CanGiveOfType, take with GiveItemOfType(itemType) and move the good
// themselves; bringers ask CanReceive and call ReceiveItem, which seats the good at once.
#include <vector>

#include "core/SaveDataComponent.h"
#include "items/ItemGridBuilder.h"
#include "items/ItemType.h"
#include "items/Items.h"
#include "items/RegisterPos.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "ui/Text.h"

enum class BatchStackerType : int { Giver = 0, Receiver = 1, NightStink = 2 };

class ItemBatchStacker : public Component {
public:
    static constexpr float kArrowTargetHeight = 4.0f;

    Ref<GameObject> nig;          // the item template looked up last
    int ItemLevel = 0;            // look level of the goods created on load (saved)
    float totalItemAtLast = 0;    // how many goods to restore at the next load (saved)
    int maxCapacity = 0;          // the number of slots built
    ItemType itemType = ItemType::None;
    BatchStackerType stackerType = BatchStackerType::Giver;
    ItemsLevelType levelType = ItemsLevelType::Batch;
    std::vector<Ref<Transform>> itemSlots;
    RegisterPos registerPos;  // where a worker or chef stands while working here
    Ref<GameObject> fullIndicatorCanvas;
    Ref<Text> liveCountText;
    std::vector<Ref<Items>> currentItems;  // oldest first
    Ref<SaveDataComponent> saveDataComponent;
    Ref<Transform> arrowIndicatorTransformOffset;

    virtual bool CanReceive() const;
    bool CanGive() const;
    bool CanGiveOfType(ItemType type) const;
    // Takes out the newest good of that kind; it stays parented in its slot.
    Items* GiveItemOfType(ItemType type);
    virtual void ReceiveItem(Items* newItem);
    Transform* GetFirstEmptySlot() const;
    void PositionItem(GameObject* obj, int index);
    // The count label: "n/max", "MAX" when full, and while the night's stink waits to be
    // carried away a bin icon and "STINKY" (the puffs alone do not say it).
    void UpdateUI();
    // Clones the saved count back (never beyond the slots), with this stack's look.
    void LoadObjects();
    // Fills a fresh stack with clones of its kind's template.
    virtual void ShowDisplayObjects();
    void SaveData();
    void LoadData();
    // Builds the slots, once.
    virtual void SetGrider();
    bool isGenerated() const { return generated_; }

    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

protected:
    Ref<ItemGridBuilder> gridBuilder_;
    bool generated_ = false;
};
