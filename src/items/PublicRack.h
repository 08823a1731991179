#pragma once
// A shop rack: a fixed stack that is bought on an unlock pad, with stand places for shoppers
// (in priority order), a price billboard shown once unlocked, an optional storage shelf of
// its own, and the night stink: at night start an unlocked rack with at least three goods
// may turn some of them stinky, until the player has carried those away.
#include <vector>

#include "items/ItemBatchStacker.h"
#include "items/StoreRack.h"
#include "ui/Image.h"
#include "util/Event.h"

class PublicRack : public ItemBatchStacker {
public:
    static constexpr int kNightTaskKind = 1;
    static constexpr int kFewestGoodsToStink = 3;
    static constexpr float kStinkChance = 0.5f;
    // The shopper spawn delay is shortened on unlock only while it is above this.
    static constexpr float kSpawnDelayFloor = 1.5f;

    bool bIsUnlocked = false;  // saved
    Ref<StoreRack> storageRack;
    std::vector<RegisterPos> registerPoses;
    Ref<Image> billBoardImage;
    Ref<Text> itemPriceText;
    Ref<GameObject> BillGameObject;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // The first free stand place in array order, or nullptr; it is not marked.
    RegisterPos* GetRegisterPos();
    int GetTotalRegisterPositions() const;
    void OnUnlock();
    void SetStoreRackState(bool state);
    void SetBilloredData();
    void OnNightOn();

private:
    void SetTriggerState(bool on);
    EventToken nightToken_ = 0;
    bool nightSubscribed_ = false;
};
