// The real game scene, loaded headless: everything the shop is made of is wired, every rack,
// desk and cashier is opened by a pad of the unlock sequence, and the managers are found.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cafe/CafeReception.h"
#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/SmoothCounter.h"
#include "player/PlayerController.h"
#include "items/Items.h"
#include "items/ItemsData.h"
#include "items/PublicRack.h"
#include "items/StorageHandler.h"
#include "items/StoreRack.h"
#include "progress/BaseUnlockManager.h"
#include "progress/BaseUnlocker.h"
#include "progress/LevelManager.h"
#include "scene/SceneLoader.h"
#include "shoppers/CasherBot.h"
#include "shoppers/Casher.h"
#include "shoppers/MoneyBox.h"
#include "shoppers/PoolingManager.h"
#include "shoppers/WaitingQueue.h"
#include "staff/TruckController.h"
#include "staff/TruckDriver.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"

namespace {

class GameSceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KeyValueStore::Instance().Close();  // memory only: a fresh start
        KeyValueStore::Instance().DeleteAll();
        std::vector<std::string> errors;
        ASSERT_TRUE(SceneLoader::LoadNamedScene("game", scene(), &errors)) << (errors.empty() ? "" : errors[0]);
        Frame();
        Frame();
        hub = GameManager::Instance.Get();
        ASSERT_NE(hub, nullptr);
    }
    void TearDown() override {
        KeyValueStore::Instance().DeleteAll();
        EngineTest::TearDown();
    }

    // Every pad of the sequence with its entry, main rows and their chains alike.
    std::vector<const BaseUnlockerEntry*> AllEntries() const {
        std::vector<const BaseUnlockerEntry*> out;
        std::function<void(const BaseUnlockerEntry&)> walk = [&](const BaseUnlockerEntry& e) {
            out.push_back(&e);
            for (const auto& s : e.subRows) walk(s);
        };
        for (const auto& e : hub->baseUnlockManager()->entries) walk(e);
        return out;
    }

    // The shop's checkout desks (the cafe's reception is a desk too, but bills nobody).
    std::vector<Casher*> ShopDesks() {
        std::vector<Casher*> out;
        for (Casher* d : scene().FindAll<Casher>(true))
            if (!dynamic_cast<CafeReception*>(d)) out.push_back(d);
        return out;
    }

    GameManager* hub = nullptr;
};

TEST_F(GameSceneTest, TheHubFindsEveryManager) {
    EXPECT_TRUE(hub->uiManager());
    EXPECT_TRUE(hub->economyManager());
    EXPECT_TRUE(hub->playerController());
    EXPECT_TRUE(hub->cameraController());
    EXPECT_TRUE(hub->baseUnlockManager());
    EXPECT_TRUE(hub->casherManager());
    EXPECT_TRUE(hub->randomGroundPosition());
    EXPECT_TRUE(hub->poolingManager());
    EXPECT_TRUE(hub->levelManager());
    EXPECT_TRUE(hub->arrowIndicator3D());
    EXPECT_TRUE(hub->arrowIndicatorManager());
    ASSERT_TRUE(hub->itemData);
    ASSERT_TRUE(hub->storageHandler);
    EXPECT_GE(hub->levelManager()->levels.size(), 10u);
    EXPECT_FALSE(PoolingManager::Instance->customerPrefabs.empty());
    EXPECT_TRUE(PoolingManager::Instance->spwanPose);
}

TEST_F(GameSceneTest, EveryShopGoodHasAPriceAndATemplate) {
    for (int k = static_cast<int>(ItemType::Apple); k <= static_cast<int>(ItemType::Milk); ++k) {
        const auto kind = static_cast<ItemType>(k);
        EXPECT_GT(hub->itemData->GetItemPrice(kind), 0) << ItemTypeName(kind);
        EXPECT_NE(hub->itemData->GetItemPrefab(kind), nullptr) << ItemTypeName(kind);
    }
}

TEST_F(GameSceneTest, RacksShelvesDesksAndTheTruckAreWired) {
    ASSERT_GE(hub->publicRacks.size(), 8u);
    std::set<const StoreRack*> shelves;
    for (const auto& s : hub->storageHandler->rackers) shelves.insert(s.Get());
    std::set<ItemType> kinds;
    for (const auto& r : hub->publicRacks) {
        ASSERT_TRUE(r);
        kinds.insert(r->itemType);
        ASSERT_TRUE(r->storageRack) << r->name();
        EXPECT_EQ(r->storageRack->itemType, r->itemType) << r->name();
        EXPECT_TRUE(shelves.count(r->storageRack.Get())) << r->name() << "'s shelf is not in the storage list";
        ASSERT_FALSE(r->registerPoses.empty()) << r->name();
        for (const auto& p : r->registerPoses) EXPECT_TRUE(p.transform) << r->name();
        EXPECT_FALSE(r->itemSlots.empty()) << r->name();
    }
    EXPECT_EQ(kinds.size(), hub->publicRacks.size()) << "one rack per kind";
    EXPECT_TRUE(kinds.count(ItemType::Apple));

    const auto desks = ShopDesks();
    ASSERT_GE(desks.size(), 3u);
    for (Casher* d : desks) {
        EXPECT_TRUE(d->itemBillingPos) << d->name();
        EXPECT_TRUE(d->moneyBox) << d->name();
        EXPECT_TRUE(d->onTrigger) << d->name();
        EXPECT_TRUE(d->casherBot) << d->name();
        ASSERT_TRUE(d->waitingQueue) << d->name();
        EXPECT_GE(d->waitingQueue->queuePositions.size(), 3u) << d->name();
    }

    TruckController* truck = hub->storageHandler->truckController.Get();  // found among the storage's children
    ASSERT_NE(truck, nullptr);
    EXPECT_TRUE(truck->splineComputer);
    EXPECT_TRUE(truck->storageSutter);
    EXPECT_TRUE(truck->truckDriver);
    ASSERT_TRUE(truck->StorageHandler);
    EXPECT_TRUE(truck->truckDriver && truck->truckDriver->storageSpline);
}

TEST_F(GameSceneTest, EveryPadHasAnEntryAndOpensSomething) {
    std::set<const Object*> opened;
    std::set<const BaseUnlocker*> pads;
    for (const BaseUnlockerEntry* e : AllEntries()) {
        ASSERT_TRUE(e->baseUnlocker) << e->baseName;
        EXPECT_TRUE(pads.insert(e->baseUnlocker.Get()).second) << e->baseName << " is listed twice";
        EXPECT_FALSE(e->baseName.empty());
        EXPECT_GE(e->baseUnlockCost, 0.0f) << e->baseName;
        const BaseUnlocker* pad = e->baseUnlocker.Get();
        EXPECT_FALSE(pad->unlockedObjects.empty() && pad->OnUnlocked.empty()) << e->baseName << " opens nothing";
        for (const SceneCall& c : pad->OnUnlocked) {
            EXPECT_EQ(c.Problem(), "") << e->baseName;
            opened.insert(c.target.Get());
        }
    }
    EXPECT_EQ(pads.size(), scene().FindAll<BaseUnlocker>(true).size()) << "a pad outside the sequence never shows";
    for (const auto& r : hub->publicRacks) {
        EXPECT_FALSE(r->bIsUnlocked) << r->name() << " is open on a fresh start";
        EXPECT_TRUE(opened.count(r.Get())) << r->name() << " is opened by no pad";
    }
    // The cafe's reception takes no money and opens with the cafe (the cafe pad opens the
    // cafe manager, which opens it); its cashier is hired like a desk's.
    for (Casher* d : scene().FindAll<Casher>(true)) {
        if (!dynamic_cast<CafeReception*>(d)) {
            EXPECT_TRUE(opened.count(d)) << d->name() << " is opened by no pad";
        }
        ASSERT_TRUE(d->casherBot);
        EXPECT_TRUE(opened.count(d->casherBot.Get())) << d->casherBot->name() << " is hired by no pad";
    }
}

TEST_F(GameSceneTest, AFreshShopShowsTheFirstPadAndTheStartingMoney) {
    const auto& entries = hub->baseUnlockManager()->entries;
    ASSERT_FALSE(entries.empty());
    EXPECT_TRUE(entries[0].baseUnlocker->bIsUnLockerActive);
    int money = 0;
    for (MoneyBox* pile : scene().FindAll<MoneyBox>()) money += pile->totalMoney;
    EXPECT_GE(static_cast<float>(money), entries[0].baseUnlockCost * GameManager::inGameValueMultiplier)
        << "a new player can pay the first pad from the starting pile";
    EXPECT_EQ(hub->economyManager()->TotalMoney, 0.0f);
}

}  // namespace

namespace {

// The delivery truck of the real scene keeps every open storage shelf supplied: emptied
// shelves fill up again over a few deliveries.
TEST_F(GameSceneTest, TheTruckRefillsEveryOpenShelf) {
    // No shoppers: only the truck touches the shelves (and the run stays cheap).
    PoolingManager::Instance->gameObject()->SetActive(false);
    for (const auto& r : hub->publicRacks) r->OnUnlock();
    Frame();
    std::vector<StoreRack*> shelves;
    for (const auto& r : hub->publicRacks) {
        StoreRack* shelf = r->storageRack.Get();
        ASSERT_TRUE(shelf && shelf->gameObject()->activeInHierarchy()) << r->name();
        while (Items* item = shelf->GiveItemOfType(shelf->itemType)) Destroy(item->gameObject());
        shelves.push_back(shelf);
    }
    RunFor(240.0f);
    for (StoreRack* shelf : shelves)
        EXPECT_GE(static_cast<int>(shelf->currentItems.size()), shelf->maxCapacity * 3 / 4) << shelf->name();
}

}  // namespace

namespace {

// The counter above the player pops up to its full size while it counts: its text stays a
// label over the player's head, not a sign across the shop.
TEST_F(GameSceneTest, TheMoneyCounterOverThePlayerStaysPlayerSized) {
    SmoothCounter* counter = hub->playerController()->smoothCounter.Get();
    ASSERT_NE(counter, nullptr);
    ASSERT_TRUE(counter->textMesh);
    counter->AddInt(40);
    counter->StartCounting();
    RunFor(1.0f);
    ASSERT_TRUE(counter->textMesh->gameObject()->activeInHierarchy());
    EXPECT_LT(counter->textMesh->transform()->lossyScale().x, 0.02f);
    EXPECT_GT(counter->textMesh->transform()->lossyScale().x, 0.002f);
}

}  // namespace
