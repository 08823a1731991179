// The cafe manager: seats in table and chair order, orders drawn from the menu, the waiter
// job matcher and its re-routing, waiting places, and the saved unlocked state.
#include <map>

#include "cafe/CafeTestScene.h"

namespace {

// Checks the decisions of the cafe manager by setting flags on chairs, counters and places
// directly and then asking it for a seat, an order or a job. Guests and waiters do not act here,
// so each answer depends only on the flags a test has set. World gives two open tables and two
// open machines, where the order in which the tables are added is also the seating order. An order
// goes through Order, which puts the chair on the manager's open list, and dishes go onto a
// counter through Dishes. Random choices are checked by repeating them and comparing shares.
class CafeManagerTest : public CafeTest {
protected:
    void World() {
        Build([&] {
            AddFloor();
            Cafe();
            first = AddTable("First", {0, 0, 0});
            second = AddTable("Second", {0, 0, 5});
            grill = AddMachine("Grill", {8, 0, 0});
            oven = AddMachine("Oven", {8, 0, 6}, 2, 3.0f, true, ItemType::RawPizza, ItemType::Pizza);
        });
        Frame();
    }
    // A chair with an open order of `type`, as a seated guest leaves it.
    void Order(CafeChair* chair, ItemType type) {
        // Any kind other than Buger becomes a pizza order.
        chair->isTaken = true;
        chair->itemDetails = type == ItemType::Buger ? BurgerDish() : PizzaDish();
        cafe->AddOrderChair(chair);
    }
    void Dishes(StoreRack* counter, int count, Items* dish) {
        // Each dish is a fresh copy, so the template itself never ends up on a counter.
        for (int i = 0; i < count; ++i) counter->ReceiveItem(Instantiate(dish->gameObject())->GetComponent<Items>());
    }
    CafeTable* first = nullptr;
    CafeTable* second = nullptr;
    Machine grill, oven;
};

TEST_F(CafeManagerTest, AGuestIsSeatedAtTheFirstFreeCleanUnreservedChairInTableThenChairOrder) {
    World();
    // Three of the four chairs are ruled out, each for a different reason: taken, not clean, and a
    // guest already there. Only the second chair of the second table is left.
    first->chairs[0]->isTaken = true;
    first->chairs[1]->isCleaned = false;  // a dirty plate waits there
    second->chairs[0]->customer = AddShopper("Sitting", {0, 0, 5});
    EXPECT_TRUE(cafe->CheckChairAviable());
    CafeChair* chair = cafe->GetUnQupyedChair();
    EXPECT_EQ(chair, second->chairs[1].Get());
    // Asking for a chair also takes it, whereas CheckChairAviable only looks. That is why the same
    // question gets a different answer just below.
    EXPECT_TRUE(chair->isTaken);
    EXPECT_FALSE(cafe->CheckChairAviable());
    EXPECT_EQ(cafe->GetUnQupyedChair(), nullptr);
}

TEST_F(CafeManagerTest, LockedAndMissingTablesOfferNoSeat) {
    Build([&] {
        AddFloor();
        Cafe();
        first = AddTable("Locked", {0, 0, 0}, 2, false);
    });
    // The search has to step over an empty reference without reading through it.
    cafe->cafeTables.emplace_back();  // an empty entry in the list
    Frame();
    EXPECT_FALSE(cafe->CheckChairAviable());
    EXPECT_EQ(cafe->GetUnQupyedChair(), nullptr);
}

TEST_F(CafeManagerTest, OrdersAreDrawnEvenlyFromTheMenuWhichHoldsEachDishOnce) {
    World();
    EXPECT_EQ(cafe->cafeItems.size(), 2u) << "both open machines put their dish on the menu";
    cafe->AddItemDetails(BurgerDish());
    EXPECT_EQ(cafe->cafeItems.size(), 2u);
    std::map<ItemType, int> drawn;
    // The result is read without a check because the menu is not empty here. With 2000 even draws
    // the share strays by about 0.011, so the 0.05 tolerance leaves ample room.
    for (int i = 0; i < 2000; ++i) ++drawn[cafe->DecideOrder()->itemType];
    EXPECT_EQ(drawn.size(), 2u);
    EXPECT_NEAR(drawn[ItemType::Buger] / 2000.0, 0.5, 0.05);
    // An empty menu gives no order at all, so callers must test the result before using it.
    cafe->cafeItems.clear();
    EXPECT_FALSE(cafe->DecideOrder().has_value());
}

TEST_F(CafeManagerTest, RawTemplatesAreLookedUpByKind) {
    World();
    EXPECT_EQ(cafe->GetItemPrefab(ItemType::RawPizza), rawPizza->gameObject());
    EXPECT_EQ(cafe->GetItemPrefab(ItemType::Apple), nullptr);
}

TEST_F(CafeManagerTest, TheMatcherPairsACounterWithEitherWaitingChairAndReservesBoth) {
    World();
    std::map<CafeChair*, int> picked;
    for (int round = 0; round < 200; ++round) {
        CafeChair* a = first->chairs[0].Get();
        CafeChair* b = second->chairs[1].Get();
        // The matcher reserves the chair and the counter in each round. Without clearing both
        // marks and the order list, the second round would find no work.
        for (CafeChair* c : {a, b}) c->registerPos.bIsOccupied = false;
        grill.counter->registerPos.bIsOccupied = false;
        cafe->ordersChairs.clear();
        Order(a, ItemType::Buger);
        Order(b, ItemType::Buger);
        // Matching only reserves and takes no dish away, so the counter is refilled only when it
        // is empty.
        if (grill.counter->currentItems.empty()) Dishes(grill.counter, 2, burger);
        ItemBatchStacker* giver = nullptr;
        CafeChair* receiver = nullptr;
        ASSERT_TRUE(cafe->FindWorkByReceiverNeeds(giver, receiver));
        EXPECT_EQ(giver, grill.counter);
        EXPECT_TRUE(giver->registerPos.bIsOccupied);
        EXPECT_TRUE(receiver->registerPos.bIsOccupied);
        // Two orders were open; the matched one leaves the list and the other stays for a later
        // job.
        ASSERT_EQ(cafe->ordersChairs.size(), 1u);
        EXPECT_NE(cafe->ordersChairs[0].Get(), receiver);
        ++picked[receiver];
        // The counter stays reserved: no second job on it.
        EXPECT_FALSE(cafe->TryGetWork(giver, receiver));
        // Both results are cleared when no job is found, so the pair from the previous call cannot
        // be used again by mistake.
        EXPECT_EQ(giver, nullptr);
        EXPECT_EQ(receiver, nullptr);
    }
    // In 200 rounds each chair should win about 100 times; 76 to 124 is accepted.
    EXPECT_NEAR(picked[first->chairs[0].Get()] / 200.0, 0.5, 0.12);
}

TEST_F(CafeManagerTest, OnlyOrdersForADishOnSomeCounterAreMatched) {
    World();
    CafeChair* burgerChair = first->chairs[0].Get();
    CafeChair* pizzaChair = first->chairs[1].Get();
    Order(burgerChair, ItemType::Buger);
    Order(pizzaChair, ItemType::Pizza);
    ItemBatchStacker* giver = nullptr;
    CafeChair* receiver = nullptr;
    // A failed search must leave both orders on the list, as the match below still finds them.
    EXPECT_FALSE(cafe->FindWorkByReceiverNeeds(giver, receiver)) << "nothing cooked yet";
    Dishes(grill.counter, 1, burger);
    ASSERT_TRUE(cafe->FindWorkByReceiverNeeds(giver, receiver));
    EXPECT_EQ(receiver, burgerChair);
    ASSERT_EQ(cafe->ordersChairs.size(), 1u);
    EXPECT_EQ(cafe->ordersChairs[0].Get(), pizzaChair) << "the pizza order waits for pizzas";
}

TEST_F(CafeManagerTest, ReRoutingFindsTheFirstChairStillWaitingForThatDish) {
    World();
    CafeChair* served = first->chairs[0].Get();
    CafeChair* reserved = first->chairs[1].Get();
    CafeChair* plated = second->chairs[0].Get();
    CafeChair* waiting = second->chairs[1].Get();
    // All four chairs want a burger, and the first three are then blocked in turn by food already
    // received, a reservation and a plate on the table. The last one can be found only if all
    // three are respected.
    for (CafeChair* c : {served, reserved, plated, waiting}) Order(c, ItemType::Buger);
    served->isFoodAllreadyGot = true;
    reserved->registerPos.bIsOccupied = true;
    plated->servedPlate = scene().CreateObject("Plate");
    EXPECT_EQ(cafe->GetItemTakerPublicRack(ItemType::Buger), waiting);
    EXPECT_EQ(cafe->GetItemTakerPublicRack(ItemType::Pizza), nullptr);
    EXPECT_FALSE(waiting->registerPos.bIsOccupied) << "not reserved by the look-up";
    EXPECT_EQ(cafe->ordersChairs.size(), 4u);
}

TEST_F(CafeManagerTest, OpenOrdersHaveNoDuplicates) {
    World();
    CafeChair* chair = first->chairs[0].Get();
    // The chair has no dish set, so the list tells entries apart by the chair alone.
    cafe->AddOrderChair(chair);
    cafe->AddOrderChair(chair);
    EXPECT_EQ(cafe->ordersChairs.size(), 1u);
    EXPECT_TRUE(cafe->CheckIsAnyOrderAvilable());
    cafe->RemoveOrderChair(chair);
    EXPECT_FALSE(cafe->CheckIsAnyOrderAvilable());
}

TEST_F(CafeManagerTest, TheLowestFreeWaitingPlaceWins) {
    World();
    cafe->wattingListPositions.resize(3);
    // Despite the method's name the choice is not random: the first free place in the list is
    // returned. The test marks places as occupied itself between the calls.
    EXPECT_EQ(cafe->GetRandomWattingListPos(), &cafe->wattingListPositions[0]);
    cafe->wattingListPositions[0].bIsOccupied = true;
    EXPECT_EQ(cafe->GetRandomWattingListPos(), &cafe->wattingListPositions[1]);
    cafe->wattingListPositions[1].bIsOccupied = cafe->wattingListPositions[2].bIsOccupied = true;
    EXPECT_EQ(cafe->GetRandomWattingListPos(), nullptr);
}

TEST_F(CafeManagerTest, TheOpenCafeIsRememberedAndReopensItsReceptionAtTheNextStart) {
    Build([&] {
        AddFloor();
        Cafe();
        AddReception({0, 0, 0}, 3, false);
    });
    Frame();
    EXPECT_FALSE(reception->IsUnlocked());
    // Opening the cafe also opens its reception, which was built locked.
    cafe->Unlocked();
    EXPECT_TRUE(cafe->bIsUnlocked);
    EXPECT_TRUE(reception->IsUnlocked());

    Restart();
    Build([&] {
        AddFloor();
        Cafe();
        AddReception({0, 0, 0}, 3, false);
    });
    // The reception was built locked again and Unlocked is not called this time, so one frame
    // after the restart the saved state alone must have opened both.
    Frame();
    EXPECT_TRUE(cafe->bIsUnlocked);
    EXPECT_TRUE(reception->IsUnlocked());
    EXPECT_EQ(hub->cafeManager(), cafe);
}

}  // namespace
