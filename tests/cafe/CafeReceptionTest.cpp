// The cafe reception: the 2 s check-in when the head guest stands still, a seat is free and a
// server is there; the guest walking to its reserved chair and ordering; broken check-ins;
// and guests sent by the shopper pool through a whole visit.
#include "cafe/CafeTestScene.h"

namespace {

// The tests drive the desk directly through OnPlayerTrigger and OnPlayerExit, so no player body is
// built. Time moves only through Frame, RunFor and RunUntil, which is why the checks can sit just
// before and just after the 2 s mark.
class CafeReceptionTest : public CafeTest {
protected:
    // Builds an open cafe with one table and one burger machine. Cafe() has to come first: it
    // makes the templates the machine copies and the manager that the other helpers register with.
    void World(int chairs = 2) {
        Build([&] {
            AddFloor();
            Cafe();
            cafe->bIsUnlocked = true;
            AddReception({0, 0, 0});
            table = AddTable("Table", {6, 0, 6}, chairs);
            AddMachine("Grill", {-8, 0, 8});
        });
        Frame();
    }
    // A guest placed a little behind the line, sent into the queue.
    Customer* SendGuest(const std::string& name) {
        // The queue places run from z = -1.5 to z = -3.9, so z = -7 puts the guest behind the last
        // one and makes it walk to the front.
        Customer* guest = AddShopper(name, {0, 0, -7});
        guest->MoveToCafe(reception->waitingQueue.Get());
        return guest;
    }
    // Being the current customer is not enough. The guest must also have stopped and have no walk
    // still pending, otherwise a guest between two walks would count as having arrived.
    bool AtHead(Customer* guest) {
        return reception->currentCustomer.Get() == guest && !guest->bIsMoving() && !guest->HasPendingWalk();
    }
    CafeTable* table = nullptr;
};

TEST_F(CafeReceptionTest, CheckInTakesTwoSecondsThenTheGuestSitsOnItsReservedChairAndOrders) {
    World();
    Customer* guest = SendGuest("Guest");
    reception->OnPlayerTrigger();  // the player stands at the desk
    ASSERT_TRUE(RunUntil([&] { return reception->bIsWoking; }, 10.0f));
    EXPECT_TRUE(AtHead(guest));
    // Half of the 2 s has passed: out-quad gives 1 - (1 - 0.5)^2 = 0.75, where a linear bar would
    // show 0.5.
    RunFor(1.0f);
    EXPECT_NEAR(reception->filler->fillAmount, 0.75f, 0.05f) << "the bar fills with the default out-quad easing";
    RunFor(0.9f);
    // At 1.9 s the chair is still free, because the seat is reserved at the end of the check-in
    // and not at its start. The next 0.15 s crosses the 2 s mark.
    EXPECT_FALSE(table->chairs[0]->isTaken);
    RunFor(0.15f);
    CafeChair* chair = table->chairs[0].Get();
    EXPECT_TRUE(chair->isTaken);
    EXPECT_FALSE(reception->bIsWoking);
    EXPECT_FLOAT_EQ(reception->filler->fillAmount, 0.0f);
    EXPECT_TRUE(reception->waitingQueue->customersInQueue.empty());
    EXPECT_FALSE(reception->currentCustomer);
    EXPECT_EQ(guest->chair.Get(), chair);
    ASSERT_TRUE(guest->itemDetails.has_value());
    // The burger machine is the one machine in World, so a burger is the one dish the guest can
    // order.
    EXPECT_EQ(guest->itemDetails->itemType, ItemType::Buger);

    ASSERT_TRUE(RunUntil([&] { return chair->itemDetails.has_value(); }, 15.0f));
    EXPECT_EQ(chair->customer.Get(), guest);
    EXPECT_EQ(chair->itemDetails->itemType, ItemType::Buger);
    // Asserted rather than expected, since the next line indexes the list.
    ASSERT_EQ(cafe->ordersChairs.size(), 1u);
    EXPECT_EQ(cafe->ordersChairs[0].Get(), chair);
}

TEST_F(CafeReceptionTest, LeavingTheZoneDropsTheBarAndTheNextCheckInStartsAgainFromEmpty) {
    World();
    Customer* guest = SendGuest("Guest");
    reception->OnPlayerTrigger();
    ASSERT_TRUE(RunUntil([&] { return reception->bIsWoking; }, 10.0f));
    RunFor(1.5f);
    reception->OnPlayerExit();
    EXPECT_FLOAT_EQ(reception->filler->fillAmount, 0.0f);
    EXPECT_FALSE(reception->bIsWoking);
    // 1.5 s before the exit plus this second makes 2.5 s, so a check-in that had kept running
    // would have seated the guest by now.
    RunFor(1.0f);
    EXPECT_FALSE(table->chairs[0]->isTaken) << "a broken check-in seats nobody";
    reception->OnPlayerTrigger();
    EXPECT_TRUE(reception->bIsWoking);
    RunFor(1.9f);
    EXPECT_FALSE(table->chairs[0]->isTaken) << "the full 2 s again";
    RunFor(0.15f);
    EXPECT_TRUE(table->chairs[0]->isTaken);
    EXPECT_EQ(guest->chair.Get(), table->chairs[0].Get());
}

TEST_F(CafeReceptionTest, AHiredCashierChecksGuestsInEvenOnABreak) {
    World();
    // OnPlayerTrigger is not called in this test, so the cashier alone must start the check-in.
    reception->casherBot->IsUnlocked = true;
    reception->casherBot->bIsOnBrack = true;
    Customer* guest = SendGuest("Guest");
    ASSERT_TRUE(RunUntil([&] { return guest->chair; }, 15.0f));
    EXPECT_FALSE(reception->isPlayerAtDesk);
}

TEST_F(CafeReceptionTest, WithoutAFreeSeatTheHeadGuestWaitsUntilASeatIsFreed) {
    // With a single chair, marking it taken by hand fills the whole cafe without a second guest.
    World(1);
    CafeChair* chair = table->chairs[0].Get();
    chair->isTaken = true;
    Customer* guest = SendGuest("Guest");
    reception->OnPlayerTrigger();
    ASSERT_TRUE(RunUntil([&] { return AtHead(guest); }, 10.0f));
    // Longer than a full check-in, so one that had started would have shown itself.
    RunFor(3.0f);
    EXPECT_FALSE(reception->bIsWoking);
    EXPECT_FALSE(guest->chair);
    chair->isTaken = false;
    reception->OnReachAtCasher();  // what a leaving guest or a cleared plate does
    EXPECT_TRUE(reception->bIsWoking);
    RunFor(2.1f);
    EXPECT_EQ(guest->chair.Get(), chair);
}

TEST_F(CafeReceptionTest, NightfallDropsTheCheckInAndTheGuest) {
    World();
    SendGuest("Guest");
    reception->OnPlayerTrigger();
    ASSERT_TRUE(RunUntil([&] { return reception->bIsWoking; }, 10.0f));
    RunFor(1.0f);
    reception->OnNightHappned();
    EXPECT_FALSE(reception->bIsWoking);
    EXPECT_FALSE(reception->currentCustomer);
    EXPECT_FLOAT_EQ(reception->filler->fillAmount, 0.0f);
    // Together with the second before nightfall this is 3 s, past the moment when the dropped
    // check-in would have reserved a chair.
    RunFor(2.0f);
    EXPECT_FALSE(table->chairs[0]->isTaken);
}

TEST_F(CafeReceptionTest, WithAnEmptyMenuNoGuestIsCheckedIn) {
    // No machine is added, so CafeCookingMachines stays empty and there is no dish to order. The
    // table is there so that a missing seat cannot be the reason for the refusal.
    Build([&] {
        AddFloor();
        Cafe();
        AddReception({0, 0, 0});
        table = AddTable("Table", {6, 0, 6});
    });
    Frame();
    Log::Capture log;
    Customer* guest = SendGuest("Guest");
    reception->OnPlayerTrigger();
    ASSERT_TRUE(RunUntil([&] { return AtHead(guest); }, 10.0f));
    reception->OnReachAtCasher();
    RunFor(3.0f);
    EXPECT_FALSE(reception->bIsWoking);
    EXPECT_FALSE(guest->chair);
    EXPECT_TRUE(log.ContainsSubstring("the cafe menu is empty"));
}

TEST_F(CafeReceptionTest, PooledGuestsComeWhileTheCafeIsOpenGiveUpWithoutADishAndFreeTheirSeat) {
    PoolingManager* pool = nullptr;
    Build([&] {
        AddFloor();
        Cafe();
        AddReception({0, 0, 0});
        table = AddTable("Table", {6, 0, 6}, 1);
        AddMachine("Grill", {-8, 0, 8});
        pool = AddPool({0, 0, -12}, 2);
        pool->spwanDalayForCafe = 1.0f;
        // Far longer than the 93 s this test can run at most, so the delay for the mall does not
        // come due and take one of the two pooled guests.
        pool->spwanDalayForMall = 1000.0f;
    });
    reception->casherBot->IsUnlocked = true;
    CafeChair* chair = table->chairs[0].Get();
    // Shortened so that the guest gives up soon after ordering; no dish is ever served here.
    chair->waitingTime = 2.0f;
    // Three times the 1 s cafe delay, enough for guests to have come if the closed cafe let them.
    RunFor(3.0f);
    EXPECT_TRUE(reception->waitingQueue->customersInQueue.empty()) << "no guests while the cafe is closed";
    cafe->Unlocked();
    ASSERT_TRUE(RunUntil([&] { return chair->itemDetails.has_value(); }, 30.0f));
    Customer* first = chair->customer.Get();
    ASSERT_NE(first, nullptr);
    // The first guest gets no dish, gives up and walks home; the next one gets its seat.
    ASSERT_TRUE(RunUntil([&] { return chair->customer && chair->customer.Get() != first; }, 30.0f));
    EXPECT_FALSE(first->chair);
    ASSERT_TRUE(RunUntil([&] { return !first->gameObject()->activeSelf(); }, 30.0f)) << "back in the pool";
}

}  // namespace
