// The real game scene with every pad paid: the cafe is open, its parts are wired to one
// another, and a guest sent by the pool walks from the street to the reception, is checked in
// by the hired cashier and sits down with an order. After a restart the cafe opens again from
// the save.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "autoplay/DevUnlockAll.h"
#include "cafe/CafeChair.h"
#include "cafe/CafeCookingMachine.h"
#include "cafe/CafeManager.h"
#include "cafe/CafeReception.h"
#include "cafe/CafeTable.h"
#include "core/GameManager.h"
#include "items/ItemBatchHandler.h"
#include "player/PlayerController.h"
#include "items/ItemAutoRefillStacker.h"
#include "items/ItemDustbinHandler.h"
#include "items/ItemsData.h"
#include "ui/Image.h"
#include "items/StoreRack.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "progress/BaseUnlocker.h"
#include "scene/SceneLoader.h"
#include "shoppers/CasherBot.h"
#include "shoppers/Customer.h"
#include "shoppers/MoneyBox.h"
#include "shoppers/PoolingManager.h"
#include "shoppers/WaitingQueue.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"

namespace {

class CafeGameSceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KeyValueStore::Instance().Close();  // memory only: a fresh start
        KeyValueStore::Instance().DeleteAll();
        Load();
    }
    void TearDown() override {
        KeyValueStore::Instance().DeleteAll();
        EngineTest::TearDown();
    }
    void Load() {
        std::vector<std::string> errors;
        ASSERT_TRUE(SceneLoader::LoadNamedScene("game", Engine::Get().scene(), &errors))
            << (errors.empty() ? "" : errors[0]);
        Frame();
        Frame();
        hub = GameManager::Instance.Get();
        ASSERT_NE(hub, nullptr);
        cafe = hub->cafeManager();
        ASSERT_NE(cafe, nullptr) << "the hub finds the cafe manager";
    }
    GameManager* hub = nullptr;
    CafeManager* cafe = nullptr;
};

TEST_F(CafeGameSceneTest, TheCafeIsClosedOnAFreshSaveAndItsPadsComeAfterTheShop) {
    EXPECT_FALSE(cafe->bIsUnlocked);
    EXPECT_TRUE(cafe->cafeItems.empty());
    ASSERT_TRUE(cafe->cafeReception);
    EXPECT_FALSE(cafe->cafeReception->IsUnlocked());
    EXPECT_FALSE(cafe->CheckChairAviable());
    for (const char* name : {"PadCafe", "PadGrill", "PadTable1", "PadOven"}) {
        BaseUnlocker* pad = nullptr;
        for (BaseUnlocker* p : Engine::Get().scene().FindAll<BaseUnlocker>(true))
            if (p->name() == name) pad = p;
        ASSERT_NE(pad, nullptr) << name;
        EXPECT_FALSE(pad->bIsUnLockerActive) << name << " waits for the shop's pads";
    }
}

TEST_F(CafeGameSceneTest, WithEveryPadPaidTheCafeIsOpenAndWired) {
    DevUnlockAll::UnlockEverything(Engine::Get().scene());
    RunFor(1.0f);
    EXPECT_TRUE(cafe->bIsUnlocked);
    CafeReception* reception = cafe->cafeReception.Get();
    ASSERT_NE(reception, nullptr);
    EXPECT_TRUE(reception->IsUnlocked());
    ASSERT_TRUE(reception->waitingQueue);
    EXPECT_GE(reception->waitingQueue->queuePositions.size(), 3u);
    ASSERT_TRUE(reception->filler);
    ASSERT_TRUE(reception->casherBot);
    EXPECT_TRUE(reception->casherBot->IsUnlocked);
    ASSERT_TRUE(cafe->servedPlate);
    ASSERT_TRUE(cafe->servedPlate->GetComponent<Items>());
    EXPECT_EQ(cafe->servedPlate->GetComponent<Items>()->itemType, ItemType::Dish);
    ASSERT_TRUE(cafe->dishWasher);
    EXPECT_TRUE(cafe->dishWasher->ItemIsAccepted(ItemType::Dish));
    EXPECT_TRUE(cafe->dishWasher->gameObject()->activeInHierarchy());
    EXPECT_GE(cafe->wattingListPositions.size(), 2u);
    for (const auto& w : cafe->wattingListPositions) EXPECT_TRUE(w.transform);
    ASSERT_TRUE(PoolingManager::Instance->spwanForCafeStaffPose);

    std::set<ItemType> menu;
    for (const auto& d : cafe->cafeItems) menu.insert(d.itemType);
    EXPECT_EQ(menu, (std::set<ItemType>{ItemType::Buger, ItemType::Pizza}));

    ASSERT_EQ(cafe->CafeCookingMachines.size(), 2u);
    for (const auto& m : cafe->CafeCookingMachines) {
        ASSERT_TRUE(m);
        SCOPED_TRACE(m->name());
        EXPECT_TRUE(m->bIsUnlocked);
        EXPECT_TRUE(m->gameObject()->activeInHierarchy());
        ASSERT_TRUE(m->itemGiverStacker);
        ASSERT_TRUE(m->itemReciverStacker);
        EXPECT_EQ(m->itemGiverStacker->itemType, m->itemType);
        EXPECT_EQ(m->itemReciverStacker->itemType, m->itemDetails.itemType);
        EXPECT_GE(m->itemGiverStacker->maxCapacity, 5);
        EXPECT_EQ(static_cast<int>(m->itemGiverStacker->currentItems.size()), m->itemGiverStacker->maxCapacity)
            << "the raw stock is full";
        EXPECT_GE(m->itemReciverStacker->maxCapacity, 5);
        EXPECT_TRUE(m->registerPos.transform);
        ASSERT_EQ(m->placementDatas.size(), 2u);
        for (const auto& slot : m->placementDatas) {
            EXPECT_TRUE(slot.registerPos.transform);
            EXPECT_TRUE(slot.filler);
            EXPECT_TRUE(slot.worldProgressBar);
            ASSERT_TRUE(slot.itemPrefab);
            ASSERT_TRUE(slot.itemPrefab->GetComponent<Items>());
            EXPECT_EQ(slot.itemPrefab->GetComponent<Items>()->itemType, m->itemDetails.itemType);
            EXPECT_GT(slot.cookingTime, 0.0f);
        }
    }

    ASSERT_EQ(cafe->cafeTables.size(), 4u);
    for (const auto& t : cafe->cafeTables) {
        ASSERT_TRUE(t);
        SCOPED_TRACE(t->name());
        EXPECT_TRUE(t->isUnlocked);
        ASSERT_TRUE(t->moneyBox);
        ASSERT_TRUE(t->_collider);
        EXPECT_TRUE(t->_collider->enabled());
        ASSERT_EQ(t->chairs.size(), 2u);
        for (const auto& c : t->chairs) {
            ASSERT_TRUE(c);
            EXPECT_TRUE(c->chairPos && c->foodPos && c->registerPos.transform);
            EXPECT_TRUE(c->cafeOrderImg && c->showOrderCanvasObj && c->foodFillBar && c->tmpTxt);
            EXPECT_FALSE(c->showOrderCanvasObj->activeSelf());
            EXPECT_TRUE(c->IsFree());
            EXPECT_EQ(c->_cafeTable.Get(), t.Get());
        }
    }
    EXPECT_TRUE(cafe->CheckChairAviable());
}

TEST_F(CafeGameSceneTest, AGuestWalksFromTheStreetIsCheckedInAndOrdersAtATable) {
    DevUnlockAll::UnlockEverything(Engine::Get().scene());
    auto ordered = [&] {
        for (const auto& t : cafe->cafeTables)
            for (const auto& c : t->chairs)
                if (c->customer && c->itemDetails) return true;
        return false;
    };
    ASSERT_TRUE(RunUntil(ordered, 90.0f)) << "queue " << cafe->cafeReception->waitingQueue->customersInQueue.size();
    EXPECT_FALSE(cafe->ordersChairs.empty());
    // The order bubble shows the ordered dish's own model, in its own colours.
    for (const auto& t : cafe->cafeTables)
        for (const auto& c : t->chairs) {
            if (!c->customer || !c->itemDetails) continue;
            Image* icon = c->cafeOrderImg.Get();
            EXPECT_EQ(icon->spriteName, ItemsData::IconName(c->itemDetails->itemType));
            EXPECT_NE(icon->activeSprite(), nullptr);
            EXPECT_EQ(icon->color.r + icon->color.g + icon->color.b, 3.0f);
        }
}

// The player's whole round, done by placing the player where a player would walk: raw
// burgers from the grill's stock, into the grill, the cooked burgers out, one served to a
// guest at a table, the meal paid into that table's pile, and the plate into the dish washer.
TEST_F(CafeGameSceneTest, ThePlayerCooksServesAndClearsInTheRealCafe) {
    DevUnlockAll::UnlockEverything(Engine::Get().scene());
    RunFor(0.5f);
    std::erase_if(cafe->cafeItems, [](const ItemDetails& d) { return d.itemType != ItemType::Buger; });
    PlayerController* player = hub->playerController();
    ASSERT_NE(player, nullptr);
    ItemBatchHandler* stack = player->itemBatchHandler.Get();
    ASSERT_NE(stack, nullptr);
    // The test says where the player is and whether it moves (camera flights of the pads give
    // the controller back, so this is said again every frame).
    auto moving = [&](bool on) {
        player->SetEnabled(false);
        player->desiredVelocity = on ? glm::vec3(0.5f, 0, 0) : glm::vec3(0.0f);
    };
    moving(false);
    auto count = [&](ItemType t) {
        int n = 0;
        for (const auto& i : stack->itemStackerSetting.currentItems)
            if (i && i->itemType == t) ++n;
        return n;
    };
    auto place = [&](const glm::vec3& at) {
        player->transform()->SetPosition(at);
        if (player->body) player->body->MovePosition(at);
    };
    CafeCookingMachine* grill = cafe->CafeCookingMachines[0].Get();
    ASSERT_EQ(grill->itemType, ItemType::RawBuger);
    const int capacity = stack->itemStackerSetting.maxCapacity;

    place(grill->itemGiverStacker->transform()->position() + glm::vec3(0, 0, -0.6f));
    ASSERT_TRUE(RunUntil([&] { return moving(false), count(ItemType::RawBuger) == capacity; }, 10.0f)) << count(ItemType::RawBuger);

    place(grill->transform()->position() + glm::vec3(0, 0, -1.1f));
    ASSERT_TRUE(RunUntil([&] { return moving(false), !grill->CanReceive(); }, 5.0f)) << "both slots cooking";
    EXPECT_EQ(static_cast<int>(grill->itemGiverStacker->currentItems.size()), grill->itemGiverStacker->maxCapacity)
        << "the stock refilled when the player walked off";
    ASSERT_TRUE(RunUntil([&] { return moving(false), count(ItemType::Buger) == 2; }, 15.0f)) << "the burgers come out";

    CafeChair* chair = nullptr;
    auto waiting = [&] {
        for (const auto& t : cafe->cafeTables)
            for (const auto& c : t->chairs)
                if (c->customer && c->itemDetails && !c->isFoodAllreadyGot) {
                    chair = c.Get();
                    return true;
                }
        return false;
    };
    ASSERT_TRUE(RunUntil(waiting, 60.0f));
    CafeTable* table = chair->_cafeTable.Get();
    ASSERT_NE(table, nullptr);
    const int before = table->moneyBox->totalMoney;
    place(table->transform()->position() + glm::vec3(0, 0, 0.8f));
    ASSERT_TRUE(RunUntil([&] { return moving(true), chair->isEating; }, 5.0f))
        << "order " << ItemTypeName(chair->itemDetails ? chair->itemDetails->itemType : ItemType::None) << " burgers "
        << count(ItemType::Buger) << " served " << table->isItemHandlerInTrigger << " at " << player->transform()->position().x
        << "," << player->transform()->position().z << " table " << table->transform()->position().x << ","
        << table->transform()->position().z << " zone " << table->_collider->enabled() << " bounds "
        << table->_collider->bounds().center.x << "," << table->_collider->bounds().center.z << " ext "
        << table->_collider->bounds().extents.x << " hits " << [&] {
               std::string h;
               for (Collider* c : Physics::OverlapSphere(player->transform()->position() + glm::vec3(0, 1, 0), 0.5f))
                   h += c->gameObject()->name() + " ";
               return h;
           }();
    place(table->transform()->position() + glm::vec3(0, 0, 6.0f));
    ASSERT_TRUE(RunUntil([&] { return chair->servedPlate; }, 12.0f));
    EXPECT_EQ(table->moneyBox->totalMoney, before + 25);

    place(table->transform()->position() + glm::vec3(0, 0, 0.8f));
    ASSERT_TRUE(RunUntil([&] { return moving(true), count(ItemType::Dish) == 1; }, 5.0f)) << "the plate is cleared";
    EXPECT_TRUE(chair->isCleaned);

    place(cafe->dishWasher->transform()->position());
    ASSERT_TRUE(RunUntil([&] { return moving(false), count(ItemType::Dish) == 0; }, 5.0f)) << "the dish washer takes the plate";
}

TEST_F(CafeGameSceneTest, TheOpenCafeComesBackAfterARestart) {
    DevUnlockAll::UnlockEverything(Engine::Get().scene());
    RunFor(0.5f);
    ASSERT_TRUE(cafe->bIsUnlocked);
    KeyValueStore::Instance().Flush();
    Engine::Get().Reset();
    Engine::Get().NewScene("Restart");
    Load();
    RunFor(0.5f);
    EXPECT_TRUE(cafe->bIsUnlocked);
    EXPECT_TRUE(cafe->cafeReception->IsUnlocked());
    EXPECT_EQ(cafe->cafeItems.size(), 2u);
    for (const auto& t : cafe->cafeTables) EXPECT_TRUE(t->isUnlocked) << t->name();
    EXPECT_TRUE(cafe->CheckChairAviable());
}

}  // namespace
