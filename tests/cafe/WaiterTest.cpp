// Hired waiters: matched jobs from a dish counter to a chair that ordered the dish, loading,
// serving and starting the meal, re-routing dishes whose chair was served meanwhile, one
// waiter per counter, and nights (no new jobs, sleeping at the waiting position).
#include <gtest/gtest.h>

#include "cafe/ChefWorld.h"
#include "log/Log.h"

namespace {

// The tests put dishes on a counter and seat guests before they hire, then run 0.1 s so that the
// order is already in cafe->ordersChairs when the new waiter looks for a job. World is called by
// each test itself, because the carrying capacity, the chairs and the waiting positions differ.
class WaiterTest : public ChefWorld {
protected:
    // Cafe() has to come before AddWaitingPositions, which appends to the cafe's own list. With
    // waiting = 0 that list stays empty.
    void World(int waiterCapacity = 3, int chairs = 2, int waiting = 3) {
        Build([&] {
            AddFloor();
            Cafe();
            AddStaffPool(3, waiterCapacity);
            AddWaitingPositions(waiting);
            burgers = AddStaffedMachine("Grill", {6, 0, 4});
            // The oven has no chef's places, since dishes are put on its counter by hand. Its
            // waiter's place uses the same offset as AddStaffedMachine: {6, 0, -2} + {3, 0, -1.2}
            // = {9, 0, -3.2}.
            pizzas = AddMachine("Oven", {6, 0, -2}, 2, 3.0f, true, ItemType::RawPizza, ItemType::Pizza);
            pizzas.counter->registerPos.transform = AddSpot("OvenWaiterPos", {9, 0, -3.2f});
            table = AddTable("Table", {-6, 0, 4}, chairs);
            // The waiter stands behind the guest, clear of the seated guest's body.
            for (const auto& chair : table->chairs)
                chair->registerPos.transform->SetPosition(chair->chairPos->position() + glm::vec3(0, 0, -1.3f));
        });
        Frame();
    }
    CafeChair* Chair(int i) const { return table->chairs[static_cast<std::size_t>(i)].Get(); }
    // A guest on chair `i` ordering `order`; leaving frees the chair as the guest would.
    Customer* Seat(int i, const ItemDetails& order) {
        CafeChair* chair = Chair(i);
        Customer* guest = AddShopper("Guest" + std::to_string(i), chair->chairPos->position());
        // The chair is taken and has its guest before StartWatting, so an order is not opened on a
        // chair without a guest.
        chair->isTaken = true;
        chair->customer = guest;
        chair->canWait = false;
        chair->StartWatting(order, [chair] {
            chair->StopWatting();
            chair->itemDetails.reset();
            chair->customer.Reset();
            chair->isTaken = false;
        });
        return guest;
    }
    static int CountOf(const CafeWaiter* w, ItemType type) { return CafeTest::CountOf(w->batchHandler.Get(), type); }
    // Gives null when the chair has no food place or nothing lies on it, and looks at the first
    // child only. After a serving, run about 0.6 s before calling it.
    static Items* DishOn(const CafeChair* chair) {
        Transform* t = chair->foodPos.Get();
        return t && t->childCount() > 0 ? t->children().front()->gameObject()->GetComponent<Items>() : nullptr;
    }
    // A job holds two places, one at the counter and one at the chair. A flag left set at a
    // counter would keep later waiters away from it, so both counters and every chair are checked,
    // not just those the job used.
    void ExpectNoJobHeld() {
        EXPECT_FALSE(burgers.counter->registerPos.bIsOccupied);
        EXPECT_FALSE(pizzas.counter->registerPos.bIsOccupied);
        for (const auto& c : table->chairs) EXPECT_FALSE(c->registerPos.bIsOccupied) << c->name();
    }

    Machine burgers;
    Machine pizzas;
    CafeTable* table = nullptr;
};

TEST_F(WaiterTest, CarriesDishesFromTheCounterToTheChairThatOrderedThem) {
    World(3);
    PutDishes(burgers.counter, 3);
    Seat(0, BurgerDish());
    RunFor(0.1f);
    ASSERT_EQ(cafe->ordersChairs.size(), 1u);
    CafeWaiter* waiter = HireWaiter();
    // No frame runs between hiring and these checks: the waiter picks its job and reserves both
    // places while it is being cloned.
    ASSERT_EQ(waiter->giver.Get(), burgers.counter);
    ASSERT_EQ(waiter->receiver.Get(), Chair(0));
    EXPECT_TRUE(burgers.counter->registerPos.bIsOccupied);
    EXPECT_TRUE(Chair(0)->registerPos.bIsOccupied);
    EXPECT_TRUE(cafe->ordersChairs.empty()) << "the matched chair left the open orders";

    // Loads all three, walks to the chair, serves one and throws the other two away.
    ASSERT_TRUE(RunUntil([&] { return CountOf(waiter, ItemType::Buger) == 3; }, 20.0f));
    EXPECT_EQ(Count(burgers.counter), 0);
    ASSERT_TRUE(RunUntil([&] { return Chair(0)->isFoodAllreadyGot; }, 20.0f));
    EXPECT_TRUE(Chair(0)->isEating) << "the meal starts the moment the dish is put down";
    EXPECT_EQ(waiter->carriedCount(), 0) << "the extra dishes were destroyed";
    EXPECT_FALSE(waiter->giver);
    EXPECT_FALSE(waiter->receiver);
    ExpectNoJobHeld();
    // The chair counts as served before the dish need have settled on foodPos, hence the wait
    // before looking it up.
    RunFor(0.6f);
    ASSERT_NE(DishOn(Chair(0)), nullptr);
    EXPECT_EQ(DishOn(Chair(0))->itemType, ItemType::Buger);
    // Nothing more to do: the waiter waits.
    ASSERT_TRUE(RunUntil([&] { return waiter->registerPos() != nullptr; }, 2.0f));
    EXPECT_EQ(waiter->registerPos(), &cafe->wattingListPositions[0]);
}

// Two orders are open but only a burger is on a counter, so one job can be matched. The pizza
// order must neither be taken nor dropped, and it becomes a job once a pizza arrives.
TEST_F(WaiterTest, OnlyAnOrderWhoseDishIsOnACounterIsServed) {
    World(3);
    PutDishes(burgers.counter, 1);
    Seat(0, BurgerDish());
    Seat(1, PizzaDish());
    RunFor(0.1f);
    CafeWaiter* waiter = HireWaiter();
    EXPECT_EQ(waiter->receiver.Get(), Chair(0));
    ASSERT_TRUE(RunUntil([&] { return Chair(0)->isFoodAllreadyGot; }, 30.0f));
    // Five idle seconds give a wrongly matched pizza job time to show itself.
    RunFor(5.0f);
    EXPECT_FALSE(Chair(1)->isFoodAllreadyGot);
    ASSERT_EQ(cafe->ordersChairs.size(), 1u);
    EXPECT_EQ(cafe->ordersChairs[0].Get(), Chair(1)) << "the pizza order stays open";
    // Pizzas on their counter: the waiter takes that job next.
    PutDishes(pizzas.counter, 1, ItemType::Pizza);
    ASSERT_TRUE(RunUntil([&] { return Chair(1)->isFoodAllreadyGot; }, 30.0f));
    RunFor(0.6f);
    // Falling back to None turns a missing dish into a failed check instead of a null access.
    EXPECT_EQ(DishOn(Chair(1)) ? DishOn(Chair(1))->itemType : ItemType::None, ItemType::Pizza);
}

// There are two dishes and two open orders, so the second waiter would have a job if the counter's
// place were not reserved. Nothing but that reservation keeps it waiting.
TEST_F(WaiterTest, ASecondWaiterWaitsWhileTheCounterIsReserved) {
    World(3);
    PutDishes(burgers.counter, 2);
    Seat(0, BurgerDish());
    Seat(1, BurgerDish());
    RunFor(0.1f);
    CafeWaiter* first = HireWaiter();
    CafeWaiter* second = HireWaiter();
    EXPECT_EQ(first->giver.Get(), burgers.counter);
    EXPECT_FALSE(second->giver) << "the counter's place is held by the first waiter";
    ASSERT_NE(second->registerPos(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return first->carriedCount() == 2; }, 20.0f));
    EXPECT_FALSE(second->giver);
    // Either chair will do, as the test does not fix which of the two equal orders is matched
    // first.
    ASSERT_TRUE(RunUntil([&] { return Chair(0)->isFoodAllreadyGot || Chair(1)->isFoodAllreadyGot; }, 20.0f));
}

// With a capacity of 1 and a single burger, the dish that reaches chair 1 has to be the one loaded
// for chair 0.
TEST_F(WaiterTest, DishesForAChairServedMeanwhileGoToAnotherChairWaitingForThem) {
    World(1);
    PutDishes(burgers.counter, 1);
    Seat(0, BurgerDish());
    RunFor(0.1f);
    CafeWaiter* waiter = HireWaiter();
    ASSERT_EQ(waiter->receiver.Get(), Chair(0));
    ASSERT_TRUE(RunUntil([&] { return waiter->carriedCount() == 1; }, 20.0f));
    // The player serves chair 0 first, and another guest orders a burger.
    Chair(0)->isFoodAllreadyGot = true;
    Seat(1, BurgerDish());
    ASSERT_TRUE(RunUntil([&] { return Chair(1)->isFoodAllreadyGot; }, 30.0f));
    EXPECT_TRUE(Chair(1)->isEating);
    EXPECT_EQ(waiter->carriedCount(), 0);
    RunFor(0.6f);
    ASSERT_NE(DishOn(Chair(1)), nullptr);
    EXPECT_EQ(DishOn(Chair(0)), nullptr);
    ExpectNoJobHeld();
}

TEST_F(WaiterTest, DishesNobodyWaitsForAreThrownAway) {
    World(1);
    PutDishes(burgers.counter, 1);
    Seat(0, BurgerDish());
    RunFor(0.1f);
    CafeWaiter* waiter = HireWaiter();
    ASSERT_TRUE(RunUntil([&] { return waiter->carriedCount() == 1; }, 20.0f));
    Chair(0)->isFoodAllreadyGot = true;
    // Both conditions are awaited together, so that the places are checked only after the load is
    // gone and the job has been dropped.
    ASSERT_TRUE(RunUntil([&] { return waiter->carriedCount() == 0 && !waiter->receiver; }, 30.0f));
    EXPECT_EQ(DishOn(Chair(0)), nullptr);
    ExpectNoJobHeld();
}

TEST_F(WaiterTest, TheCounterEmptiedBeforeArrivalFreesBothPlaces) {
    World(3);
    PutDishes(burgers.counter, 1);
    Seat(0, BurgerDish());
    RunFor(0.1f);
    CafeWaiter* waiter = HireWaiter();
    ASSERT_TRUE(waiter->giver);
    // The only dish goes before a frame has passed, so the waiter walks to a counter that is
    // already empty.
    Destroy(burgers.counter->GiveItemOfType(ItemType::Buger)->gameObject());
    ASSERT_TRUE(RunUntil([&] { return !waiter->giver; }, 20.0f));
    ExpectNoJobHeld();
    EXPECT_FALSE(Chair(0)->isFoodAllreadyGot);
}

TEST_F(WaiterTest, NoNewJobAtNightAndSleepUntilItEnds) {
    World(3);
    // Only the flag is set and OnNightStart is not invoked, so the waiter has to read the flag
    // itself when it is hired.
    NightManager::isNightActive = true;
    PutDishes(burgers.counter, 1);
    Seat(0, BurgerDish());
    RunFor(0.1f);
    CafeWaiter* waiter = HireWaiter();
    EXPECT_FALSE(waiter->giver) << "no job at night";
    ASSERT_TRUE(RunUntil([&] { return Distance(waiter, cafe->wattingListPositions[0].transform.Get()) < 0.5f; }, 20.0f));
    RunFor(0.5f);
    EXPECT_TRUE(waiter->zParticle->isPlaying()) << "asleep";
    RunFor(5.0f);
    EXPECT_FALSE(waiter->giver);

    // The flag is cleared before the event, so that a listener looking for work during Invoke
    // already finds day. The sleep marks are checked without a frame in between, which means they
    // must stop within the event.
    NightManager::isNightActive = false;
    NightManager::OnNightEnd.Invoke();
    EXPECT_FALSE(waiter->zParticle->isPlaying());
    ASSERT_TRUE(RunUntil([&] { return Chair(0)->isFoodAllreadyGot; }, 30.0f)) << "back at work after the night";
}

TEST_F(WaiterTest, NightFallingDuringAJobLetsTheJobFinish) {
    World(3);
    PutDishes(burgers.counter, 1);
    Seat(0, BurgerDish());
    RunFor(0.1f);
    CafeWaiter* waiter = HireWaiter();
    ASSERT_TRUE(RunUntil([&] { return waiter->carriedCount() == 1; }, 20.0f));
    NightManager::isNightActive = true;  // the chair keeps its guest in this test
    ASSERT_TRUE(RunUntil([&] { return Chair(0)->isFoodAllreadyGot; }, 20.0f));
    // A fresh dish and a matching order make a job available, so it is the night alone that holds
    // the waiter back.
    PutDishes(burgers.counter, 1);
    Seat(1, BurgerDish());
    ASSERT_TRUE(RunUntil([&] { return Distance(waiter, cafe->wattingListPositions[0].transform.Get()) < 0.5f; }, 20.0f));
    RunFor(4.0f);
    EXPECT_FALSE(Chair(1)->isFoodAllreadyGot) << "no new job at night";
    EXPECT_TRUE(waiter->zParticle->isPlaying());
}

TEST_F(WaiterTest, WithoutAFreeWaitingPositionTheWaiterStaysWhereItIs) {
    World(3, 2, 0);
    // The capture must exist before hiring, because the message is logged during the cloning.
    // There are no dishes or guests, so the waiter looks for a waiting position at once. It
    // reports a warning where a chef reports an error.
    Log::Capture capture;
    CafeWaiter* waiter = HireWaiter();
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "No waiting position available"));
    EXPECT_EQ(waiter->registerPos(), nullptr);
}

}  // namespace
