// Tables and chairs: the order bubble and its waiting bar, serving by the player walking
// through the table's zone, the meal, the payment into the table's pile, the dirty plate and
// clearing it, guests who give up, and nightfall.
#include "cafe/CafeTestScene.h"
#include "night/NightManager.h"

namespace {

// Seat puts a guest straight onto a chair with no walk from the door and hands the chair a leave
// call that counts into `leaves`, so a test can tell a guest who left once from one who left twice
// or not at all.
class CafeTableTest : public CafeTest {
protected:
    // Cafe() has to run before AddTable: the table is entered in `cafe->cafeTables` only when
    // `cafe` is already set, and the dishes ordered later need the templates made there.
    void World(int chairs = 2) {
        Build([&] {
            AddFloor();
            Cafe();
            table = AddTable("Table", {0, 0, 0}, chairs);
        });
        Frame();
    }
    CafeChair* Chair(int i) const { return table->chairs[static_cast<std::size_t>(i)].Get(); }
    // A guest sitting on chair `i` who orders `order`; its leave call counts.
    Customer* Seat(int i, const ItemDetails& order) {
        CafeChair* chair = Chair(i);
        Customer* guest = AddShopper("Guest" + std::to_string(i), chair->chairPos->position());
        chair->isTaken = true;
        chair->customer = guest;
        // `i` is captured by value because the call runs long after Seat has returned. It also
        // indexes `leaves`, so it must stay between 0 and 3.
        chair->StartWatting(order, [this, i] { ++leaves[i]; LeaveChair(i); });
        return guest;
    }
    // What the guest's leave call does to the chair.
    void LeaveChair(int i) {
        // Neither `isCleaned` nor `servedPlate` is touched here, so a chair left with a dirty
        // plate is free of its guest and still not offered.
        CafeChair* chair = Chair(i);
        chair->StopWatting();
        chair->itemDetails.reset();
        chair->customer.Reset();
        chair->isTaken = false;
    }
    int Paid() const { return table->moneyBox->totalMoney; }

    CafeTable* table = nullptr;
    int leaves[4] = {0, 0, 0, 0};
};

TEST_F(CafeTableTest, OrderServeEatPayAndClearThePlate) {
    World();
    Player p = AddPlayer({10, 0, 0});
    Frame();
    Seat(0, BurgerDish());
    RunFor(0.4f);
    CafeChair* chair = Chair(0);
    EXPECT_TRUE(chair->showOrderCanvasObj->activeSelf());
    EXPECT_EQ(chair->tmpTxt->text, "x1");
    EXPECT_EQ(chair->cafeOrderImg->spriteName, "icon:cutlery");
    ASSERT_EQ(cafe->ordersChairs.size(), 1u);
    EXPECT_EQ(cafe->ordersChairs[0].Get(), chair);
    // CheckChairAveilabe looks without taking: the occupied first chair is passed over and the
    // second stays free for the later checks.
    EXPECT_EQ(table->CheckChairAveilabe(), Chair(1));

    Carry(p, ItemType::Buger, 1);
    p.root->transform()->SetPosition({0, 0, 0});
    SetMoving(p, false);
    RunFor(1.0f);
    EXPECT_EQ(CountOf(p.stack, ItemType::Buger), 1) << "standing still in the zone serves nobody";

    SetMoving(p, true);
    // Serving has two stages: `isFoodAllreadyGot` turns true while the burger is still on its way,
    // and `isEating` follows when it has landed.
    ASSERT_TRUE(RunUntil([&] { return chair->isFoodAllreadyGot; }, 0.5f));
    EXPECT_EQ(CountOf(p.stack, ItemType::Buger), 0);
    EXPECT_FALSE(chair->isEating) << "the meal starts when the dish has landed";
    ASSERT_TRUE(RunUntil([&] { return chair->isEating; }, 0.6f));
    ASSERT_EQ(chair->foodPos->childCount(), 1u);
    EXPECT_EQ(chair->foodPos->children().front()->gameObject()->GetComponent<Items>()->itemType, ItemType::Buger);
    EXPECT_FALSE(chair->isCleaned);
    // The player still counts as moving, so if he stayed in the zone he could clear the plate as
    // soon as it appears and the checks on `servedPlate` would fail.
    p.root->transform()->SetPosition({10, 0, 0});

    // Together with the 0.2 s below this brackets the meal: nothing is paid at 9.9 s, and at 10.1
    // s the money is in the pile.
    RunFor(9.9f);
    EXPECT_EQ(Paid(), 0);
    RunFor(0.2f);
    EXPECT_EQ(Paid(), 25);
    EXPECT_EQ(leaves[0], 1);
    EXPECT_FALSE(chair->isEating);
    ASSERT_TRUE(chair->servedPlate);
    EXPECT_EQ(chair->servedPlate->transform()->position(), chair->foodPos->position());
    EXPECT_TRUE(chair->servedPlate->GetComponent<Items>()->stinkParticaleSystem->isPlaying());
    EXPECT_EQ(chair->foodPos->childCount(), 0u) << "the dish is gone";
    EXPECT_EQ(table->CheckChairAveilabe(), Chair(1)) << "a dirty chair is not offered";
    RunFor(1.1f);
    EXPECT_FALSE(chair->isFoodAllreadyGot);

    // Moving was switched on before the meal and not switched off since, so stepping back into the
    // zone is enough to clear the plate.
    p.root->transform()->SetPosition({0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return CountOf(p.stack, ItemType::Dish) == 1; }, 1.5f));
    EXPECT_TRUE(chair->isCleaned);
    EXPECT_FALSE(chair->servedPlate);
    EXPECT_EQ(table->CheckChairAveilabe(), chair);
    // Longer than another ten-second meal, so an end of meal that ran twice would show up here as
    // 50.
    RunFor(12.0f);
    EXPECT_EQ(Paid(), 25) << "one meal, one payment";
}

TEST_F(CafeTableTest, TwoBurgersServeTheBurgerOrdersInChairOrderEachAfterThePreviousHopLanded) {
    // The middle chair orders pizza, which the player does not carry. It must be passed over
    // without holding up the burger order behind it.
    World(3);
    Player p = AddPlayer({10, 0, 0});
    Frame();
    Seat(0, BurgerDish());
    Seat(1, PizzaDish());
    Seat(2, BurgerDish());
    Carry(p, ItemType::Buger, 2);
    SetMoving(p, true);
    // The zone reaches 1.5 either side of the table's centre, so x = 0.8 is well inside it.
    p.root->transform()->SetPosition({0.8f, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return Chair(0)->isFoodAllreadyGot; }, 0.5f));
    EXPECT_FALSE(Chair(2)->isFoodAllreadyGot);
    ASSERT_TRUE(RunUntil([&] { return Chair(2)->isFoodAllreadyGot; }, 1.0f));
    EXPECT_TRUE(Chair(0)->isEating) << "chair 3 is served only once chair 1's dish has landed";
    RunFor(1.0f);
    EXPECT_FALSE(Chair(1)->isFoodAllreadyGot);
    EXPECT_EQ(CountOf(p.stack, ItemType::Buger), 0);
}

TEST_F(CafeTableTest, AGuestWithoutADishLeavesAfterTheWaitingTimeAndPaysNothing) {
    World();
    Seat(0, BurgerDish());
    RunFor(5.0f);
    // Half of a wait of about ten seconds; the tolerance of 0.03 allows for roughly 0.3 s of frame
    // steps.
    EXPECT_NEAR(Chair(0)->foodFillBar->fillAmount, 0.5f, 0.03f);
    RunFor(5.1f);
    EXPECT_EQ(leaves[0], 1);
    EXPECT_EQ(Paid(), 0);
    EXPECT_EQ(table->CheckChairAveilabe(), Chair(0)) << "still clean: offered again at once";
    RunFor(10.0f);
    EXPECT_EQ(leaves[0], 1) << "the leave call runs once";
}

TEST_F(CafeTableTest, AChairThatMayNotLetGuestsGoKeepsItsGuestWithAFullBar) {
    World();
    // Set before the guest is seated, so the whole wait runs under it.
    Chair(0)->canWait = false;
    Seat(0, BurgerDish());
    // One and a half waiting times: the bar has to stop at 1 instead of running on to 1.5.
    RunFor(15.0f);
    EXPECT_EQ(leaves[0], 0);
    EXPECT_FLOAT_EQ(Chair(0)->foodFillBar->fillAmount, 1.0f);
    EXPECT_TRUE(Chair(0)->customer);
}

TEST_F(CafeTableTest, NightfallDuringAMealLeavesAPlateAtOnceSendsTheGuestAwayAndPaysNothing) {
    World();
    Seat(0, BurgerDish());
    Seat(1, BurgerDish());
    CafeChair* eating = Chair(0);
    // The meal is set up by hand instead of by a player: dish on the table, chair marked as
    // served, wait stopped, then eating started. Stopping the wait first keeps its leave call from
    // coming due during the meal.
    Instantiate(burger->gameObject(), eating->foodPos.Get());
    eating->isFoodAllreadyGot = true;
    eating->StopWatting();
    eating->StartEating();
    RunFor(3.0f);
    NightManager::OnNightStart.Invoke();
    Frame();
    EXPECT_EQ(leaves[0], 1);
    EXPECT_EQ(leaves[1], 1) << "a guest still waiting for its dish leaves too";
    ASSERT_TRUE(eating->servedPlate);
    // Unlike the plate of a finished meal, the one left at nightfall does not stink.
    EXPECT_FALSE(eating->servedPlate->GetComponent<Items>()->stinkParticaleSystem->isPlaying());
    EXPECT_FALSE(eating->isEating);
    EXPECT_EQ(eating->foodPos->childCount(), 0u);
    EXPECT_EQ(table->CheckChairAveilabe(), Chair(1));
    const GameObject* plateAtNight = eating->servedPlate.Get();
    // Three seconds were eaten before nightfall, so eight more pass the ten-second mark at which
    // the meal would have ended and paid.
    RunFor(8.0f);
    EXPECT_EQ(Paid(), 0);
    EXPECT_EQ(eating->servedPlate.Get(), plateAtNight) << "the meal's end, when it comes due, makes no second plate";
    EXPECT_EQ(leaves[0], 1);
}

TEST_F(CafeTableTest, ALockedTableOffersNoChairUntilItsPadIsPaidAndRemembersIt) {
    // Built by hand because World() makes an open table.
    Build([&] {
        AddFloor();
        Cafe();
        table = AddTable("Table", {0, 0, 0}, 2, false);
    });
    Frame();
    EXPECT_EQ(table->CheckChairAveilabe(), nullptr);
    EXPECT_FALSE(table->_collider->enabled());
    table->OnUnlock();
    EXPECT_TRUE(table->_collider->enabled());
    // GetUnQupyedChair marks the chair as taken when it returns it, so two calls use up both
    // chairs and the third gets null.
    EXPECT_EQ(table->GetUnQupyedChair(), Chair(0));
    EXPECT_TRUE(Chair(0)->isTaken);
    EXPECT_EQ(table->GetUnQupyedChair(), Chair(1));
    EXPECT_EQ(table->GetUnQupyedChair(), nullptr);

    Restart();
    Build([&] {
        AddFloor();
        Cafe();
        // Locked is passed again on purpose: the open state seen below can then come only from
        // what was saved before the restart.
        table = AddTable("Table", {0, 0, 0}, 2, false);
    });
    Frame();
    EXPECT_TRUE(table->isUnlocked);
    // Only `isUnlocked` was named for saving in AddTable, so the chairs taken before the restart
    // are free again.
    EXPECT_EQ(table->CheckChairAveilabe(), Chair(0));
    EXPECT_EQ(Chair(0)->_cafeTable.Get(), table);
}

// Two tables side by side whose zones overlap, each with a dirty plate, and a player who has
// room for one more good: both tables go for the last place at once. The plate that does not
// fit stays on its chair; none is left seated in a carried slot without being carried.
TEST_F(CafeTableTest, TwoTablesClearingIntoTheLastFreePlaceLeaveNoPlateSeatedOffTheList) {
    CafeTable* other = nullptr;
    Build([&] {
        AddFloor();
        Cafe();
        table = AddTable("Table", {0, 0, 0}, 1);
        other = AddTable("OtherTable", {2, 0, 0}, 1);
    });
    // Five slots but a capacity of two: with one burger carried, one place is left for two plates
    // although empty slots remain.
    Player p = AddPlayer({10, 0, 0}, 5, 2);
    Frame();
    Carry(p, ItemType::Buger, 1);
    std::vector<CafeChair*> chairs = {table->chairs[0].Get(), other->chairs[0].Get()};
    for (CafeChair* chair : chairs) {
        // What a finished meal leaves: a dirty plate on the table and the chair not clean.
        chair->servedPlate = Instantiate(plate->gameObject(), chair->foodPos->position(), glm::quat(1, 0, 0, 0));
        chair->isCleaned = false;
    }
    // The zones span x from -1.5 to 1.5 and from 0.5 to 3.5, so x = 1 lies in both.
    p.root->transform()->SetPosition({1, 0, 0});
    SetMoving(p, true);
    RunFor(2.0f);
    EXPECT_EQ(SeatingFaults(p.stack), "");
    EXPECT_EQ(CountOf(p.stack, ItemType::Dish), 1);
    int left = 0;
    for (CafeChair* chair : chairs) {
        // Holds for either outcome, since which table wins the last place is not fixed here: a
        // chair is clean exactly when its plate is gone.
        EXPECT_EQ(chair->isCleaned, !chair->servedPlate) << chair->name();
        if (chair->servedPlate) ++left;
    }
    EXPECT_EQ(left, 1) << "the plate that did not fit waits on its chair";
}

}  // namespace
