// Hired chefs: fetching raw items from a machine's stock, feeding its free slots, taking the
// finished dishes out and filling the dish counter; one chef per machine; waiting while no
// machine is eligible; stopping for the tutorial; and no reaction to night.
#include <gtest/gtest.h>

#include "cafe/ChefWorld.h"
#include "log/Log.h"
#include "time/Time.h"

namespace {

class ChefTest : public ChefWorld {
protected:
    void World(int slots = 2, float cookingTime = 3.0f, int chefCapacity = 3, int waiting = 3) {
        Build([&] {
            AddFloor();
            Cafe();
            AddStaffPool(chefCapacity);
            AddWaitingPositions(waiting);
            m = AddStaffedMachine("Grill", {6, 0, 4}, slots, cookingTime);
        });
        Frame();
    }
    static int CountOf(const CafeChef* c, ItemType type) { return CafeTest::CountOf(c->batchHandler.Get(), type); }
    Machine m;
};

TEST_F(ChefTest, FeedsTheMachineFromItsStockThenCarriesTheDishesToTheCounter) {
    World(2, 3.0f, 3);
    ASSERT_EQ(Count(m.stock), 5) << "the raw stock is full at start";
    CafeChef* chef = HireChef();
    ASSERT_EQ(cafe->cafeChefs.size(), 1u) << "a chef lists itself with the cafe";
    EXPECT_TRUE(cafe->IsAnyChefHired());
    EXPECT_EQ(chef->cookingMachine.Get(), m.machine);
    EXPECT_TRUE(m.machine->registerPos.bIsOccupied) << "the chef holds the machine";

    // Loads three raw burgers at the stock, which is not refilled until the chef is back.
    ASSERT_TRUE(RunUntil([&] { return Carried(chef) == 3; }, 20.0f));
    EXPECT_EQ(CountOf(chef, ItemType::RawBuger), 3);
    EXPECT_LT(Distance(chef, m.stock->registerPos.transform.Get()), 0.6f);
    RunFor(0.8f);
    EXPECT_EQ(Count(m.stock), 2);

    // Hands in two (one per free slot), keeps one, refills the stock and lets the machine go.
    ASSERT_TRUE(RunUntil([&] { return Cooking(m.machine) == 2; }, 20.0f));
    EXPECT_EQ(Count(m.stock), 5) << "refilled when the chef delivered";
    ASSERT_TRUE(RunUntil([&] { return !m.machine->registerPos.bIsOccupied; }, 2.0f));
    EXPECT_EQ(CountOf(chef, ItemType::RawBuger), 1);
    EXPECT_FALSE(chef->cookingMachine);
    ASSERT_NE(chef->registerPos(), nullptr) << "nothing to do: the chef waits";
    EXPECT_EQ(chef->registerPos(), &cafe->wattingListPositions[0]);

    // Once cooked, the chef takes both dishes out and puts them on the counter.
    ASSERT_TRUE(RunUntil([&] { return Count(m.counter) == 2; }, 30.0f));
    for (const auto& dish : m.counter->currentItems) EXPECT_EQ(dish->itemType, ItemType::Buger);
    RunFor(0.6f);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(m.counter->currentItems[i]->transform()->parent(), m.counter->itemSlots[i].Get())
            << "the k-th dish sits in the counter's k-th slot";
    EXPECT_EQ(CountOf(chef, ItemType::Buger), 0);

    // And goes on: the emptied machine is fed again.
    ASSERT_TRUE(RunUntil([&] { return Cooking(m.machine) == 2; }, 30.0f));
}

TEST_F(ChefTest, DishesComeOutOnePerSecondAndGoOntoTheCounterATenthApart) {
    World(3, 1.0f, 3);
    // Three cooked dishes waiting in the machine.
    for (auto& slot : m.machine->placementDatas) {
        Instantiate(burger->gameObject(), slot.registerPos.transform.Get());
        slot.registerPos.bIsOccupied = true;
        slot.bIsCooked = true;
    }
    CafeChef* chef = HireChef();
    ASSERT_TRUE(RunUntil([&] { return Carried(chef) == 1; }, 20.0f));
    const double first = Time::time();
    ASSERT_TRUE(RunUntil([&] { return Carried(chef) == 2; }, 5.0f));
    EXPECT_NEAR(Time::time() - first, 1.0 + 0.4, 0.1) << "a 1 s pause and a 0.4 s hop";
    ASSERT_TRUE(RunUntil([&] { return Count(m.counter) == 1; }, 20.0f));
    const double onCounter = Time::time();
    ASSERT_TRUE(RunUntil([&] { return Count(m.counter) == 2; }, 5.0f));
    EXPECT_NEAR(Time::time() - onCounter, 0.1 + 0.4, 0.1) << "a 0.1 s pause and a 0.4 s hop";
    ASSERT_TRUE(RunUntil([&] { return Count(m.counter) == 3; }, 5.0f));
    for (const auto& slot : m.machine->placementDatas) EXPECT_TRUE(slot.IsFree());
}

TEST_F(ChefTest, ASecondChefWaitsUntilTheFirstLetsTheMachineGo) {
    World(2, 3.0f, 3);
    CafeChef* first = HireChef();
    CafeChef* second = HireChef();
    EXPECT_EQ(first->cookingMachine.Get(), m.machine);
    EXPECT_FALSE(second->cookingMachine);
    ASSERT_NE(second->registerPos(), nullptr);
    // While the first one works the machine, the second never claims it.
    for (int i = 0; i < 40 && Cooking(m.machine) < 2; ++i) {
        RunFor(0.25f);
        EXPECT_FALSE(second->cookingMachine && second->cookingMachine->registerPos.bIsOccupied &&
                     first->cookingMachine)
            << "two chefs at one machine";
    }
    EXPECT_EQ(Carried(second), 0);
}

TEST_F(ChefTest, NoMachineIsPickedWhileItsCounterIsFull) {
    World(2, 3.0f, 3);
    PutDishes(m.counter, 5);
    ASSERT_FALSE(m.counter->CanReceive());
    CafeChef* chef = HireChef();
    EXPECT_FALSE(chef->cookingMachine);
    RunFor(6.0f);
    EXPECT_FALSE(m.machine->registerPos.bIsOccupied);
    EXPECT_EQ(Carried(chef), 0);
    EXPECT_EQ(chef->registerPos(), &cafe->wattingListPositions[0]);
    // Room on the counter: the chef goes to work.
    m.counter->GiveItemOfType(ItemType::Buger)->gameObject()->SetActive(false);
    ASSERT_TRUE(RunUntil([&] { return m.machine->registerPos.bIsOccupied; }, 3.0f));
    EXPECT_EQ(chef->registerPos(), nullptr) << "the waiting position was given back";
    EXPECT_FALSE(cafe->wattingListPositions[0].bIsOccupied);
}

TEST_F(ChefTest, ALockedOrHiddenMachineIsNeverWorked) {
    World(2, 3.0f, 3);
    struct Case {
        const char* what;
        bool unlocked;
        bool active;
    };
    for (const Case& c : {Case{"locked", false, true}, Case{"hidden", true, false}}) {
        SCOPED_TRACE(c.what);
        m.machine->bIsUnlocked = c.unlocked;
        m.machine->gameObject()->SetActive(c.active);
        EXPECT_EQ(HireChef()->GetCookingMachine(), nullptr);
    }
}

TEST_F(ChefTest, ArrivingWithNothingToHandInLetsTheMachineGo) {
    World(2, 3.0f, 3);
    // The stock is emptied and never refills before the chef reaches it.
    while (Items* raw = m.stock->GiveItemOfType(ItemType::RawBuger)) Destroy(raw->gameObject());
    CafeChef* chef = HireChef();
    ASSERT_TRUE(RunUntil([&] { return Distance(chef, m.stock->registerPos.transform.Get()) < 0.6f; }, 10.0f));
    ASSERT_TRUE(RunUntil([&] { return Count(m.stock) == 5; }, 10.0f)) << "refilled at the machine";
    EXPECT_EQ(Cooking(m.machine), 0);
    // With the refilled stock the chef is back at it straight away.
    ASSERT_TRUE(RunUntil([&] { return Cooking(m.machine) == 2; }, 20.0f));
}

TEST_F(ChefTest, NightChangesNothingForAChef) {
    World(2, 3.0f, 3);
    NightManager::isNightActive = true;
    NightManager::OnNightStart.Invoke();
    CafeChef* chef = HireChef();
    EXPECT_EQ(chef->cookingMachine.Get(), m.machine);
    ASSERT_TRUE(RunUntil([&] { return Cooking(m.machine) == 2; }, 20.0f));
    ASSERT_TRUE(RunUntil([&] { return Count(m.counter) == 2; }, 30.0f));
}

TEST_F(ChefTest, StopWorkingThrowsTheLoadAwayAndFreesTheMachine) {
    World(2, 3.0f, 3);
    CafeChef* chef = HireChef();
    ASSERT_TRUE(RunUntil([&] { return Carried(chef) == 2; }, 20.0f));
    m.stock->registerPos.bIsOccupied = true;  // as a lesson may leave it
    chef->StopWorking();
    EXPECT_EQ(Carried(chef), 0);
    EXPECT_FALSE(m.machine->registerPos.bIsOccupied);
    EXPECT_FALSE(m.stock->registerPos.bIsOccupied);
    EXPECT_FALSE(chef->cookingMachine);
    const glm::vec3 at = chef->transform()->position();
    RunFor(3.0f);
    EXPECT_LT(glm::length(chef->transform()->position() - at), 0.3f) << "stands still";
    EXPECT_EQ(Cooking(m.machine), 0);
    // FindWork starts it again.
    chef->FindWork();
    ASSERT_TRUE(RunUntil([&] { return Cooking(m.machine) == 2; }, 20.0f));
}

TEST_F(ChefTest, WithoutAFreeWaitingPositionTheChefStaysWhereItIs) {
    World(2, 3.0f, 3, 0);
    PutDishes(m.counter, 5);
    Log::Capture capture;
    CafeChef* chef = HireChef();
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "No waiting position available"));
    EXPECT_EQ(chef->registerPos(), nullptr);
}

TEST_F(ChefTest, SpeedAndCapacityReadAndWriteTheMoverAndTheCarriedStack) {
    World();
    CafeChef* chef = HireChef();
    EXPECT_FLOAT_EQ(chef->moveSpeed(), kStaffSpeed);
    chef->moveSpeed(6.0f);
    EXPECT_FLOAT_EQ(chef->npcModeler->moveSpeed(), 6.0f);
    EXPECT_EQ(chef->maxCapacity(), 3);
    chef->maxCapacity(5);
    EXPECT_EQ(chef->batchHandler->itemStackerSetting.maxCapacity, 5);

    // A chef without mover or carried stack reads 0 and ignores writes.
    GameObject* bare = scene().CreateObject("BareChef");
    auto* lone = bare->AddComponent<CafeChef>();
    EXPECT_FLOAT_EQ(lone->moveSpeed(), 0.0f);
    lone->moveSpeed(3.0f);
    lone->maxCapacity(3);
    EXPECT_EQ(lone->maxCapacity(), 0);
}

}  // namespace
