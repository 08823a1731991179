// The real game scene with every pad paid: the cafe is open, its parts are wired to one
// another, and a guest sent by the pool walks from the street to the reception, is checked in
// by the hired cashier and sits down with an order. After a restart the cafe opens again from
// the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "autoplay/DevUnlockAll.h"
#include "cafe/CafeChef.h"
#include "night/NightManager.h"
#include "shoppers/NPCMovement.h"
#include "ui/Icons.h"
#include "ui/Sprites.h"
#include "ui/Image.h"
#include "upgrades/CafeUpgradeManager.h"
#include "cafe/CafeChair.h"
#include "cafe/CafeCookingMachine.h"
#include "cafe/CafeManager.h"
#include "cafe/CafeReception.h"
#include "cafe/CafeRecorder.h"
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

// Loads the real game scene on an empty save and plays the cafe in it, from the closed state to a
// cafe run by hired staff. Most tests first pay every pad with DevUnlockAll, then bring about one
// situation and run game time until the awaited state shows or a limit is reached. The hub and
// cafe pointers belong to the loaded scene, so Load has to be called again after each engine
// reset. The key-value store outlives a scene: a test that keeps its contents sees a restart, and
// one that wipes them sees a new game.
class CafeGameSceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KeyValueStore::Instance().Close();  // memory only: a fresh start
        KeyValueStore::Instance().DeleteAll();
        // Comes after the wipe because the scene takes its unlocked state from the store as it
        // starts; with old keys left in, the cafe could already be open.
        Load();
    }
    void TearDown() override {
        // The store is one instance for the whole process, so what this test saved would otherwise
        // reach the next one.
        KeyValueStore::Instance().DeleteAll();
        EngineTest::TearDown();
    }
    void Load() {
        std::vector<std::string> errors;
        ASSERT_TRUE(SceneLoader::LoadNamedScene("game", Engine::Get().scene(), &errors))
            << (errors.empty() ? "" : errors[0]);
        Frame();
        Frame();
        // Looked up anew on each load, since the objects of the scene before a reset are gone.
        hub = GameManager::Instance.Get();
        ASSERT_NE(hub, nullptr);
        cafe = hub->cafeManager();
        ASSERT_NE(cafe, nullptr) << "the hub finds the cafe manager";
    }
    GameManager* hub = nullptr;
    CafeManager* cafe = nullptr;

    // A chef hired the way the cafe panel hires one.
    CafeChef* HireChef() {
        // Gives null when the scene has no panel, so callers check the result before they use the
        // chef.
        CafeUpgradeManager* panel = hub->cafeUpgradeManager();
        return panel ? panel->SpawnHelper() : nullptr;
    }
    Items* Make(ItemType type) {
        // Raw kinds come from the cafe's own prefabs. A dish is copied from the first slot of the
        // machine that cooks it: for Pizza that is the oven's slot 0. A kind that neither source
        // knows gives null.
        GameObject* t = type == ItemType::RawBuger || type == ItemType::RawPizza ? cafe->GetItemPrefab(type) : nullptr;
        if (!t)
            for (const auto& m : cafe->CafeCookingMachines)
                if (m->itemDetails.itemType == type) t = m->placementDatas[0].itemPrefab.Get();
        return t ? Instantiate(t)->GetComponent<Items>() : nullptr;
    }
    CafeCookingMachine* Machine(ItemType dish) {
        // The match is on the dish that comes out, not on the raw kind that goes in: Buger finds
        // the grill, RawBuger finds nothing.
        for (const auto& m : cafe->CafeCookingMachines)
            if (m->itemDetails.itemType == dish) return m.Get();
        return nullptr;
    }
    CafeChair* OrderingChair() {
        // Finds the first chair whose guest has ordered and has no food yet, in the order of the
        // tables. The answer holds for this moment only, so callers poll it.
        for (const auto& t : cafe->cafeTables)
            for (const auto& c : t->chairs)
                if (c->customer && c->itemDetails && !c->isFoodAllreadyGot) return c.Get();
        return nullptr;
    }
    static int CountOf(const ItemBatchHandler* stack, ItemType type) {
        int n = 0;
        // Entries may be null, so the size of the list is not the number of goods held.
        for (const auto& i : stack->itemStackerSetting.currentItems)
            if (i && i->itemType == type) ++n;
        return n;
    }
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
        // The pad has to be in the scene and merely inactive. Without this check a missing or
        // renamed pad could not be told from one that is waiting its turn.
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
    // Lower bounds are used for the line, the waiting places and the capacities, so the scene may
    // grow without breaking the test.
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

    // A set makes the order of the menu irrelevant, so only the kinds on offer are compared.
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
        // The two stores lie on opposite sides of the machine: the giver holds the raw kind that
        // goes in, the receiver the dish that comes out. Swapped wiring fails on both lines.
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
            // The slot's prefab is what Make copies for a dish, so it has to be the machine's own
            // dish, or a grill could turn out a pizza.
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
            // Each chair has to point back to the table that lists it; the tests below go from a
            // guest's chair to its table and money box through this link.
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
    // The 90 s of game time cover the whole way: being sent by the pool, walking in, standing in
    // line, check-in and ordering.
    ASSERT_TRUE(RunUntil(ordered, 90.0f)) << "queue " << cafe->cafeReception->waitingQueue->customersInQueue.size();
    EXPECT_FALSE(cafe->ordersChairs.empty());
    // The order bubble shows the ordered dish's own model, in its own colours.
    for (const auto& t : cafe->cafeTables)
        for (const auto& c : t->chairs) {
            // Chairs without an order show no dish. The wait above has made sure that at least one
            // chair gets past this line.
            if (!c->customer || !c->itemDetails) continue;
            Image* icon = c->cafeOrderImg.Get();
            EXPECT_EQ(icon->spriteName, ItemsData::IconName(c->itemDetails->itemType));
            EXPECT_NE(icon->activeSprite(), nullptr);
            // A white tint is 1 + 1 + 1 = 3, which leaves the sprite's colours as they are; a
            // darker or coloured tint gives less.
            EXPECT_EQ(icon->color.r + icon->color.g + icon->color.b, 3.0f);
        }
}

// The player's whole round, done by placing the player where a player would walk: raw
// burgers from the grill's stock, into the grill, the cooked burgers out, one served to a
// guest at a table, the meal paid into that table's pile, and the plate into the dish washer.
TEST_F(CafeGameSceneTest, ThePlayerCooksServesAndClearsInTheRealCafe) {
    DevUnlockAll::UnlockEverything(Engine::Get().scene());
    CafeRecorder* recorder = Engine::Get().scene().CreateObject("CafeRecorder")->AddComponent<CafeRecorder>();
    RunFor(0.5f);
    // With pizza off the menu, new orders are for burgers, the one dish that the player cooks in
    // this round.
    std::erase_if(cafe->cafeItems, [](const ItemDetails& d) { return d.itemType != ItemType::Buger; });
    PlayerController* player = hub->playerController();
    ASSERT_NE(player, nullptr);
    ItemBatchHandler* stack = player->itemBatchHandler.Get();
    ASSERT_NE(stack, nullptr);
    // The test says where the player is and whether it moves (camera flights of the pads give
    // the controller back, so this is said again every frame).
    auto moving = [&](bool on) {
        // With the controller switched off, desiredVelocity keeps the value set here. The round
        // stands still at the stock, the grill and the dish washer, but reports movement at the
        // table, so serving and clearing are shown to work for a player on the move.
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
        // The physics body is moved together with the transform, so the two do not disagree about
        // where the player is.
        if (player->body) player->body->MovePosition(at);
    };
    CafeCookingMachine* grill = cafe->CafeCookingMachines[0].Get();
    ASSERT_EQ(grill->itemType, ItemType::RawBuger);
    // Read from the stack instead of being written down here, so the test follows the player's
    // real carrying limit.
    const int capacity = stack->itemStackerSetting.maxCapacity;

    place(grill->itemGiverStacker->transform()->position() + glm::vec3(0, 0, -0.6f));
    // The comma operator runs moving(false) on every check and then lets the count decide, which
    // is how the state is said again each frame.
    ASSERT_TRUE(RunUntil([&] { return moving(false), count(ItemType::RawBuger) == capacity; }, 10.0f)) << count(ItemType::RawBuger);

    place(grill->transform()->position() + glm::vec3(0, 0, -1.1f));
    // CanReceive turns false once no slot is free, so this waits for both slots to be filled.
    ASSERT_TRUE(RunUntil([&] { return moving(false), !grill->CanReceive(); }, 5.0f)) << "both slots cooking";
    EXPECT_EQ(static_cast<int>(grill->itemGiverStacker->currentItems.size()), grill->itemGiverStacker->maxCapacity)
        << "the stock refilled when the player walked off";
    ASSERT_TRUE(RunUntil([&] { return moving(false), count(ItemType::Buger) == 2; }, 15.0f)) << "the burgers come out";

    CafeChair* chair = nullptr;
    // Besides answering yes or no, the lambda leaves the chair it found in the variable above, and
    // the rest of the round works with that chair.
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
    // The pile is read before the meal is served, so the later check compares the payment itself
    // and not whatever lay there already.
    const int before = table->moneyBox->totalMoney;
    place(table->transform()->position() + glm::vec3(0, 0, 0.8f));
    // The long message is built only on failure. It gives the order, the burgers left, the
    // positions and the colliders near the player, which tells a wrong order from a player who is
    // outside the zone.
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
    // The player steps out of the zone while the guest eats. Someone standing there would clear
    // the plate as it appears, and the wait for servedPlate could miss it.
    place(table->transform()->position() + glm::vec3(0, 0, 6.0f));
    ASSERT_TRUE(RunUntil([&] { return chair->servedPlate; }, 12.0f));
    // The price is cut to a whole number before it is added, so a price of 12.5 would raise the
    // pile by 12.
    EXPECT_EQ(table->moneyBox->totalMoney, before + static_cast<int>(chair->foodMoeny));

    // Coming back into the zone clears the table: the plate moves from the chair into the player's
    // stack as a Dish.
    place(table->transform()->position() + glm::vec3(0, 0, 0.8f));
    ASSERT_TRUE(RunUntil([&] { return moving(true), count(ItemType::Dish) == 1; }, 5.0f)) << "the plate is cleared";
    EXPECT_TRUE(chair->isCleaned);

    place(cafe->dishWasher->transform()->position());
    ASSERT_TRUE(RunUntil([&] { return moving(false), count(ItemType::Dish) == 0; }, 5.0f)) << "the dish washer takes the plate";

    // The run report's cafe figures count that meal, and the reception is the cafe's.
    nlohmann::json report;
    recorder->Write(report);
    ASSERT_TRUE(report.contains("cafe"));
    const nlohmann::json& c = report["cafe"];
    EXPECT_GE(c["guests_checked_in"].get<int>(), 1);
    EXPECT_GE(c["meals_served"].get<int>(), 1);
    // This count is exact because one meal was served by hand and no staff was hired to serve
    // another. For the same reason the money earned below equals that single chair's price.
    EXPECT_EQ(c["meals_paid"].get<int>(), 1);
    EXPECT_EQ(c["money_earned"].get<long long>(), static_cast<long long>(chair->foodMoeny));
    EXPECT_EQ(c["reception"]["name"], cafe->cafeReception->name());
    EXPECT_GT(c["meals_per_10_minutes"].get<double>(), 0.0);
    // No machine may have stood held and idle for as long as two minutes during the round.
    EXPECT_LT(c["longest_idle_lock_seconds"]["machine"].get<double>(), 120.0);
}

TEST_F(CafeGameSceneTest, TheOpenCafeComesBackAfterARestart) {
    DevUnlockAll::UnlockEverything(Engine::Get().scene());
    RunFor(0.5f);
    ASSERT_TRUE(cafe->bIsUnlocked);
    // The order matters: the save is written out before the engine is reset, and the store is not
    // wiped, so the new scene finds the paid pads again.
    KeyValueStore::Instance().Flush();
    Engine::Get().Reset();
    Engine::Get().NewScene("Restart");
    // Renews hub and cafe as well; the old pointers led into the scene that was just thrown away.
    Load();
    RunFor(0.5f);
    EXPECT_TRUE(cafe->bIsUnlocked);
    EXPECT_TRUE(cafe->cafeReception->IsUnlocked());
    // The menu is filled again from the unlocked machines, and two entries mean that neither dish
    // was lost or listed twice.
    EXPECT_EQ(cafe->cafeItems.size(), 2u);
    for (const auto& t : cafe->cafeTables) EXPECT_TRUE(t->isUnlocked) << t->name();
    EXPECT_TRUE(cafe->CheckChairAviable());
}

// A chef that reaches its machine with nothing of the machine's kind in hand (here a raw
// pizza at the grill) lets the grill go and takes the pizza to the oven, instead of standing
// there holding the grill for good.
TEST_F(CafeGameSceneTest, AChefWithNothingToFeedItsMachineLetsTheMachineGo) {
    DevUnlockAll::UnlockEverything(Engine::Get().scene());
    RunFor(0.5f);
    CafeChef* chef = HireChef();
    ASSERT_NE(chef, nullptr);
    RunFor(0.5f);
    // The chef's own work is stopped first, so that it cannot pick another machine or item while
    // the situation is set up by hand.
    chef->StopWorking();
    CafeCookingMachine* grill = Machine(ItemType::Buger);
    CafeCookingMachine* oven = Machine(ItemType::Pizza);
    ASSERT_TRUE(grill && oven);
    ASSERT_TRUE(grill->CanReceive());
    Items* raw = Make(ItemType::RawPizza);
    ASSERT_NE(raw, nullptr);
    // These three lines stage the conflict: a raw pizza in hand, the grill as the chef's machine,
    // and the grill's place marked as held for it.
    chef->batchHandler->ReceiveItem(raw);
    chef->cookingMachine = grill;
    grill->registerPos.bIsOccupied = true;
    chef->DeliverItems();  // as on arrival at the grill
    RunFor(2.0f);
    // Read as a rule: if the grill is held, this chef must be the one working it. The next check
    // says that the chef has left the grill, so the two together mean that nobody holds it.
    EXPECT_TRUE(!grill->registerPos.bIsOccupied || chef->cookingMachine.Get() == grill)
        << "the grill is held by a chef that no longer works it";
    EXPECT_NE(chef->cookingMachine.Get(), grill);
    // The time covers the walk to the oven and the wait for a free slot there.
    ASSERT_TRUE(RunUntil([&] { return CountOf(chef->batchHandler.Get(), ItemType::RawPizza) == 0; }, 40.0f))
        << "the raw pizza goes into the oven";
}

// A guest that heads the reception's line but makes no progress towards it (held up on its
// way) is passed over: the guests behind it are checked in.
TEST_F(CafeGameSceneTest, AHeadGuestThatMakesNoProgressIsPassedOver) {
    DevUnlockAll::UnlockEverything(Engine::Get().scene());
    CafeReception* reception = cafe->cafeReception.Get();
    WaitingQueue* queue = reception->waitingQueue.Get();
    ASSERT_TRUE(RunUntil([&] { return !queue->customersInQueue.empty(); }, 60.0f));
    Customer* stuck = queue->customersInQueue.front().Get();
    ASSERT_NE(stuck, nullptr);
    NPCMovement* legs = stuck->GetComponent<NPCMovement>();
    ASSERT_NE(legs, nullptr);
    auto hold = [&] {
        // The component is fetched again on each call, and a guest without one is passed by
        // instead of crashing the test.
        if (NPCMovement* l = stuck->GetComponent<NPCMovement>()) l->SetMoveSpeed(0.0f);
    };
    auto seatedOther = [&] {
        // The speed is set back to zero at every check, so a walk order that restores it cannot
        // set the guest free for long.
        hold();
        // A seat counts when it is taken for somebody else. A chair can be given to the stuck
        // guest before that guest sits on it, so the guest's own chair is compared too; otherwise
        // a seat kept for the stuck guest would pass as another's.
        for (const auto& t : cafe->cafeTables)
            for (const auto& c : t->chairs)
                if (c->isTaken && c->customer.Get() != stuck && stuck->chair.Get() != c.Get()) return true;
        return false;
    };
    ASSERT_TRUE(RunUntil(seatedOther, 60.0f)) << "queue " << queue->customersInQueue.size();
    // An empty line also counts as passed over, and testing for it first keeps front() from being
    // called on an empty list.
    const bool stillAtHead = !queue->customersInQueue.empty() && queue->customersInQueue.front().Get() == stuck;
    EXPECT_FALSE(stillAtHead) << "the stuck guest no longer heads the line";
}

// Hiring the first chef while the player stands in the grill's zone: from then on the grill
// neither pulls the player's raw items nor sends the chefs' dishes to the player, wherever
// the player goes.
TEST_F(CafeGameSceneTest, HiringAChefWhileThePlayerStandsAtAMachineEndsThePlayersRuns) {
    DevUnlockAll::UnlockEverything(Engine::Get().scene());
    RunFor(0.5f);
    PlayerController* player = hub->playerController();
    ItemBatchHandler* stack = player->itemBatchHandler.Get();
    auto still = [&] {
        player->SetEnabled(false);
        player->desiredVelocity = glm::vec3(0.0f);
    };
    auto place = [&](const glm::vec3& at) {
        player->transform()->SetPosition(at);
        if (player->body) player->body->MovePosition(at);
    };
    CafeCookingMachine* grill = Machine(ItemType::Buger);
    still();
    place(grill->itemGiverStacker->transform()->position() + glm::vec3(0, 0, -0.6f));
    // Four raw burgers are more than the grill's two slots take at once, so some are still in the
    // stack when the chef is hired and a run that went on would have something to pull.
    ASSERT_TRUE(RunUntil([&] { return still(), CountOf(stack, ItemType::RawBuger) >= 4; }, 10.0f));
    place(grill->transform()->position() + glm::vec3(0, 0, -1.1f));
    // The flag shows that the grill has noticed the player, so the hiring falls into a hand-over
    // that has really begun.
    ASSERT_TRUE(RunUntil([&] { return still(), grill->isItemHandlerInTrigger; }, 3.0f));
    ASSERT_NE(HireChef(), nullptr);
    RunFor(0.2f);
    place(grill->transform()->position() + glm::vec3(12.0f, 0, -8.0f));
    RunFor(1.5f);  // an item in mid-hop lands
    // Both counts are taken after the last hop has landed. Taken earlier, that one item would look
    // like a fault later on.
    const int raw = CountOf(stack, ItemType::RawBuger);
    const int dishes = CountOf(stack, ItemType::Buger);
    // A minute lets the chef cook, so a dish sent to the wrong receiver has time to show up.
    // Equality catches goods that leave as well as goods that arrive.
    RunFor(60.0f);
    EXPECT_EQ(CountOf(stack, ItemType::RawBuger), raw) << "the grill pulled raw burgers from a player far away";
    EXPECT_EQ(CountOf(stack, ItemType::Buger), dishes) << "chef-cooked burgers flew to the player";
    EXPECT_FALSE(grill->isItemHandlerInTrigger);
}

// A meal under way when night falls never pays and leaves exactly one plate, whichever of
// the guest and the chair hears the night first.
TEST_F(CafeGameSceneTest, AMealCutByNightfallNeverPaysWhateverTheListenerOrder) {
    // The two handlers are called directly, one after the other, because this fixes the order in
    // which guest and chair hear of the night.
    for (const bool guestFirst : {true, false}) {
        SCOPED_TRACE(guestFirst ? "guest first" : "chair first");
        DevUnlockAll::UnlockEverything(Engine::Get().scene());
        CafeChair* chair = nullptr;
        ASSERT_TRUE(RunUntil([&] { return (chair = OrderingChair()) != nullptr; }, 90.0f));
        Customer* guest = chair->customer.Get();
        // The meal is laid by hand, so the test needs neither a cook nor a waiter.
        Items* dish = Make(chair->itemDetails->itemType);
        ASSERT_NE(dish, nullptr);
        dish->transform()->SetParent(chair->foodPos.Get(), false);
        // The chair is brought into the state of a served guest step by step: the food is marked
        // as there, the waiting ends, and then the eating starts.
        chair->isFoodAllreadyGot = true;
        chair->StopWatting();
        chair->StartEating();
        ASSERT_TRUE(chair->isEating);
        RunFor(1.0f);
        CafeTable* table = chair->_cafeTable.Get();
        const int pile = table->moneyBox->totalMoney;
        if (guestFirst) {
            guest->OnNightHappned();
            chair->OnNightHappned();
        } else {
            chair->OnNightHappned();
            guest->OnNightHappned();
        }
        // Runs past the moment at which the meal would have ended by itself, so an eating timer
        // that was not stopped would still pay and be noticed.
        RunFor(chair->eatingTime + 2.0f);
        EXPECT_EQ(table->moneyBox->totalMoney, pile) << "nothing is paid for a meal the night ended";
        EXPECT_FALSE(chair->isEating);
        EXPECT_TRUE(chair->servedPlate) << "the meal left its plate";
        int plates = 0;
        // Only plates without a parent are counted, since the one left by the meal lies free in
        // the scene. If guest and chair both left one, the count would be 2.
        for (Items* i : Engine::Get().scene().FindAll<Items>(false))
            if (i->itemType == ItemType::Dish && !i->transform()->parent()) ++plates;
        EXPECT_EQ(plates, 1) << "one plate, not two";
        // The second pass needs a cafe without the first one's plate and money. The store is
        // emptied before Load, and Load renews the cafe pointer that the loop goes on using.
        Engine::Get().Reset();
        Engine::Get().NewScene("Again");
        KeyValueStore::Instance().DeleteAll();
        Load();
    }
}

// Each dish has its own icon, on the order bubble and on its counter.
TEST_F(CafeGameSceneTest, EachDishShowsItsOwnIconOnTheBubbleAndTheCounter) {
    DevUnlockAll::UnlockEverything(Engine::Get().scene());
    RunFor(0.5f);
    std::set<std::string> icons;
    for (const auto& m : cafe->CafeCookingMachines) {
        SCOPED_TRACE(m->name());
        const std::string icon = m->itemDetails.itemIcon;
        EXPECT_TRUE(Sprites::ByName(icon)) << icon << " is a known sprite";
        // Equal names fall together in the set, so its size matches the number of machines only if
        // every dish has a name of its own.
        icons.insert(icon);
        bool onCounter = false;
        // The counter's icon may sit anywhere below it, so all images among its children are
        // searched for the dish's name.
        for (Image* img : m->itemReciverStacker->gameObject()->GetComponentsInChildren<Image>(true))
            if (img->spriteName == icon) onCounter = true;
        EXPECT_TRUE(onCounter) << "the counter shows " << icon;
    }
    EXPECT_EQ(icons.size(), cafe->CafeCookingMachines.size()) << "no two dishes share an icon";
    EXPECT_FALSE(icons.count("icon:cutlery")) << "the cutlery is the cafe's sign, not a dish";
    // The bubble shows the order's own icon.
    CafeChair* chair = cafe->cafeTables[0]->chairs[0].Get();
    for (const auto& m : cafe->CafeCookingMachines) {
        // The order of the machine before is ended first, so the bubble has to take its icon from
        // the new order. The callback does nothing because only the picture matters here.
        chair->StopWatting();
        chair->StartWatting(m->itemDetails, [] {});
        Frame();
        EXPECT_EQ(chair->cafeOrderImg->spriteName, m->itemDetails.itemIcon);
    }
}

// A seat that opens without a guest leaving or a plate being cleared (here a table bought)
// is given to the guest standing at the head of the line.
TEST_F(CafeGameSceneTest, ATableBoughtWhileTheHeadGuestWaitsSeatsThatGuest) {
    DevUnlockAll::UnlockEverything(Engine::Get().scene());
    RunFor(0.5f);
    CafeTable* last = cafe->cafeTables.back().Get();
    // The table is locked again by hand after everything was unlocked. With the other seats marked
    // as taken, the cafe is full although nobody sits in it.
    last->isUnlocked = false;
    for (const auto& t : cafe->cafeTables)
        if (t.Get() != last)
            for (const auto& c : t->chairs) c->isTaken = true;  // every other seat is spoken for
    ASSERT_FALSE(cafe->CheckChairAviable());
    WaitingQueue* queue = cafe->cafeReception->waitingQueue.Get();
    auto standingHead = [&] {
        Customer* head = queue->customersInQueue.empty() ? nullptr : queue->customersInQueue.front().Get();
        // Standing means neither walking now nor having a walk still to come; a guest between two
        // walks would otherwise be taken for one that has arrived.
        return head && !head->bIsMoving() && !head->HasPendingWalk();
    };
    ASSERT_TRUE(RunUntil(standingHead, 90.0f));
    // Two more seconds let the reception try the head guest and find no seat, so what follows
    // depends on the table alone.
    RunFor(2.0f);
    // Read after the wait, so that it is the guest who heads the line at the moment the table
    // opens.
    Customer* head = queue->customersInQueue.front().Get();
    last->OnUnlock();
    ASSERT_TRUE(cafe->CheckChairAviable());
    // The guest's chair is set at check-in, before the walk to it, so a few seconds are enough.
    EXPECT_TRUE(RunUntil([&] { return head->chair.Get() != nullptr; }, 5.0f)) << "the head guest is checked in";
}

// With a chef and a waiter hired (and the reception's cashier), the cafe runs by itself: the
// chef cooks, the waiter carries the dish to the guest, the guest eats and pays, and no
// machine, counter place or chair stays held once its job is done.
TEST_F(CafeGameSceneTest, WithAChefAndAWaiterHiredGuestsAreServedWithoutThePlayer) {
    DevUnlockAll::UnlockEverything(Engine::Get().scene());
    RunFor(0.5f);
    // Only burgers stay on the menu, so a single chef and a single waiter can meet the orders
    // within the time limit.
    std::erase_if(cafe->cafeItems, [](const ItemDetails& d) { return d.itemType != ItemType::Buger; });
    CafeUpgradeManager* panel = hub->cafeUpgradeManager();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->SpawnHelper(), nullptr);
    ASSERT_NE(panel->SpawnWaiter(), nullptr);
    auto paid = [&] {
        for (const auto& t : cafe->cafeTables)
            for (const auto& c : t->chairs)
                if (c->mealsPaid > 0) return true;
        return false;
    };
    ASSERT_TRUE(RunUntil(paid, 150.0f)) << "a meal is served by the staff and paid";
    // The staff goes on working after the first payment, so the places are looked at in the middle
    // of normal service.
    RunFor(20.0f);
    for (const auto& m : cafe->CafeCookingMachines) {
        StoreRack* counter = m->itemReciverStacker.Get();
        // A place held right now may belong to a job still under way, so it gets up to 60 s to be
        // let go. Only one that stays held all that time fails.
        if (counter && counter->registerPos.bIsOccupied)
            EXPECT_TRUE(RunUntil([&] { return !counter->registerPos.bIsOccupied; }, 60.0f)) << m->name() << "'s counter";
    }
}

}  // namespace
