/*
 * Runs a shop rack through its locked, unlocked and night-stink states. Start restores the saved
 * flag and sets the storage shelf, billboard and trigger colliders to match; OnUnlock makes the
 * same switch during play and saves it. While enabled, the rack listens for the night start, when
 * OnNightOn may spoil some of its goods and report the rack as a night task. Stacking itself comes
 * from the ItemBatchStacker base.
 */
#include "items/PublicRack.h"

#include <numeric>

#include "core/GameManager.h"
#include "core/SaveDataComponent.h"
#include "core/UiManager.h"
#include "guidance/ArrowIndicatorManager.h"
#include "items/ItemsData.h"
#include "items/StoreRack.h"
#include "log/Log.h"
#include "night/NightManager.h"
#include "physics/Collider.h"
#include "scene/Reflection.h"
#include "shoppers/PoolingManager.h"
#include "ui/Image.h"
#include "ui/Sprites.h"
#include "ui/Text.h"
#include "util/Random.h"

void PublicRack::Start() {
    saveDataComponent = GetComponent<SaveDataComponent>();
    // Loading has to come before everything below, because bIsUnlocked decides what is shown and
    // restored.
    LoadData();
    SetGrider();
    SetBilloredData();
    if (bIsUnlocked) {
        LoadObjects();
        if (StoreRack* shelf = storageRack.Get()) {
            // The shelf is made active before it is told to restore itself; OnUnlock keeps the
            // same order.
            shelf->gameObject()->SetActive(true);
            shelf->OnRestart();
        }
    } else {
        SetStoreRackState(false);
    }
    SetTriggerState(bIsUnlocked);
}

// Night stink listens to the night start while the rack is enabled.
void PublicRack::OnEnable() {
    // The flag keeps a second enable from adding another handler, whose token would overwrite the
    // first and leave that one impossible to remove.
    if (nightSubscribed_) return;
    nightToken_ = NightManager::OnNightStart.Add([this] { OnNightOn(); });
    nightSubscribed_ = true;
}

void PublicRack::OnDisable() {
    if (!nightSubscribed_) return;
    NightManager::OnNightStart.Remove(nightToken_);
    nightSubscribed_ = false;
}

// Colliders that are not triggers keep their state, so a locked rack does not lose them.
void PublicRack::SetTriggerState(bool on) {
    for (Collider* c : gameObject()->GetComponents<Collider>())
        if (c->isTrigger) c->SetEnabled(on);
}

// The pointer refers into registerPoses, so the caller can set bIsOccupied on the real entry. It
// must do so itself, or the next caller gets the same place.
RegisterPos* PublicRack::GetRegisterPos() {
    for (RegisterPos& pos : registerPoses)
        if (!pos.bIsOccupied) return &pos;
    return nullptr;
}

int PublicRack::GetTotalRegisterPositions() const { return static_cast<int>(registerPoses.size()); }

// The flag is set first because SetBilloredData reads it, and saving comes last so that the
// unlocked state is what gets stored.
void PublicRack::OnUnlock() {
    bIsUnlocked = true;
    // Every rack bought sends shoppers a little more often, down to about 1.5 s. The step is
    // not clamped, so the last one may go below.
    if (PoolingManager* pool = PoolingManager::Instance) {
        // With a step of 0.5, a delay of 2.0 becomes 1.5 and then stays there, since 1.5 is not
        // above the floor.
        if (pool->spwanDalayForMall > kSpawnDelayFloor)
            pool->SetSpwanDalayForMall(pool->spwanDalayForMall - pool->spwanDalayDicsreingTime);
    }
    SetTriggerState(true);
    SetGrider();
    if (StoreRack* shelf = storageRack.Get()) {
        shelf->gameObject()->SetActive(true);
        shelf->OnUnlock();
    }
    SetBilloredData();
    SaveData();
}

void PublicRack::SetStoreRackState(bool state) {
    if (StoreRack* shelf = storageRack.Get()) shelf->gameObject()->SetActive(state);
}

void PublicRack::SetBilloredData() {
    GameObject* bill = BillGameObject.Get();
    if (!bill) return;
    if (bIsUnlocked) {
        GameManager* hub = GameManager::Instance;
        // Without a hub or catalogue the billboard still appears, with an empty sprite name and a
        // price of "0$".
        ItemsData* data = hub ? hub->itemData.Get() : nullptr;
        if (Image* image = billBoardImage.Get()) {
            image->sprite.reset();
            image->spriteName = data ? data->GetItemSprite(itemType) : std::string();
        }
        if (Text* price = itemPriceText.Get())
            price->SetText(std::to_string(data ? data->GetItemPrice(itemType) : 0) + "$");
    }
    bill->SetActive(bIsUnlocked);
}

// Picks between one and all of the goods at random, marks them as stinking, then sets up the chore
// if at least one can be taken away.
void PublicRack::OnNightOn() {
    if (!bIsUnlocked) return;
    if (Random::Value() > kStinkChance) return;
    const int n = static_cast<int>(currentItems.size());
    if (n < kFewestGoodsToStink) return;
    // The upper bound is exclusive, so five goods give a k from 1 to 5.
    const int k = Random::Range(1, n + 1);
    // Holds the indices not drawn yet, so no good is picked twice. From {0, 1, 2, 3}, drawing
    // position 1 gives index 1 and leaves {0, 2, 3}; position 1 then gives index 2.
    std::vector<int> remaining(static_cast<std::size_t>(n));
    std::iota(remaining.begin(), remaining.end(), 0);
    for (int i = 0; i < k; ++i) {
        const int pos = Random::Range(0, static_cast<int>(remaining.size()));
        const int index = remaining[static_cast<std::size_t>(pos)];
        remaining.erase(remaining.begin() + pos);
        // An entry whose good no longer exists still uses up a draw, so fewer than k may end up
        // stinking.
        if (Items* item = currentItems[static_cast<std::size_t>(index)].Get()) {
            item->StinkParticleSystemPlay();
            // Changing the kind on the good itself is what the CanGiveOfType check below looks
            // for.
            item->itemType = ItemType::StinkItems;
        }
    }
    // Only a rack that really holds a stinking good becomes a chore: one the player cannot
    // clear would keep the night from ever ending.
    if (!CanGiveOfType(ItemType::StinkItems)) return;
    stackerType = BatchStackerType::NightStink;
    UpdateUI();
    // An off-screen arrow leads the player to the smell.
    GameManager* hub = GameManager::Instance;
    if (ArrowIndicatorManager* arrows = hub ? hub->arrowIndicatorManager() : nullptr) {
        // hub cannot be null here, because arrows was obtained through it.
        UiManager* ui = hub->uiManager();
        std::shared_ptr<Sprite> icon =
            ui && !ui->itemSimelSprite.empty() ? Sprites::ByName(ui->itemSimelSprite) : nullptr;
        arrows->AddTarget(arrowIndicatorTransformOffset.Get(), std::move(icon));
    }
    if (NightManager* night = NightManager::Instance.Get()) night->AddTaskObject(gameObject(), kNightTaskKind);
}

REGISTER_COMPONENT(PublicRack, 0, [](auto& t) {
    t.template Base<ItemBatchStacker>();
    t.Field("bIsUnlocked", &PublicRack::bIsUnlocked, kEditor | kSaveable);
    t.Field("storageRack", &PublicRack::storageRack);
    t.Field("registerPoses", &PublicRack::registerPoses);
    t.Field("billBoardImage", &PublicRack::billBoardImage);
    t.Field("itemPriceText", &PublicRack::itemPriceText);
    t.Field("BillGameObject", &PublicRack::BillGameObject);
    t.Operation("OnUnlock", &PublicRack::OnUnlock);
    t.Operation("SetBilloredData", &PublicRack::SetBilloredData);
    t.Operation("OnNightOn", &PublicRack::OnNightOn);
});
