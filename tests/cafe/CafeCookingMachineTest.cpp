// Cooking slots and cooking machines: the slot's timer, the raw item turning into the dish,
// and the player handing raw items in and taking dishes out while standing still.
#include "cafe/CafeTestScene.h"
#include "staff/StaffParts.h"

namespace {

// Runs a grill in a small built scene and checks both halves of its work: a slot that cooks on a
// timer, and the hand-over between the machine and the player. World builds the floor, the cafe
// and the machine and fills the shared handle m, so it, or a Build call like it, has to come
// before StartSlot. StartSlot puts a raw burger straight into a slot, which lets the timer be
// tested without a player. The hand-over tests set up a player ten units away, place it at the
// machine and count what its stack holds as time runs.
class CafeCookingMachineTest : public CafeTest {
protected:
    void World(int slots = 2, float cookingTime = 3.0f) {
        Build([&] {
            AddFloor();
            Cafe();
            m = AddMachine("Grill", {0, 0, 0}, slots, cookingTime);
        });
        Frame();
    }
    // A raw burger hopped into slot `i` and cooking, as the giving run leaves it.
    void StartSlot(int i) {
        // A reference into the machine's own list, so the changes below reach the real slot and
        // not a copy.
        PlacementData& slot = m.machine->placementDatas[static_cast<std::size_t>(i)];
        GameObject* raw = Instantiate(rawBurger->gameObject(), slot.registerPos.transform.Get());
        ASSERT_NE(raw, nullptr);
        // Instantiate only parents the burger to the slot; the slot has to be marked as taken by
        // hand, since no hop does it here.
        slot.registerPos.bIsOccupied = true;
        // The lambda copies this local pointer, so it holds no reference to a variable that is
        // gone once StartSlot returns.
        CafeCookingMachine* machine = m.machine;
        slot.StratCooking([machine](PlacementData& s) { machine->Cooking(s); });
    }
    Machine m;
};

TEST_F(CafeCookingMachineTest, ASlotShowsItsDishWhenTheBarIsFullAndCountsAsCookedAFifthOfASecondLater) {
    World(1, 3.0f);
    StartSlot(0);
    PlacementData& slot = m.machine->placementDatas[0];
    EXPECT_TRUE(slot.worldProgressBar->gameObject()->activeSelf());
    RunFor(1.5f);
    // Halfway through the 3 s the out-quad curve gives 1 - (1 - 0.5)^2 = 0.75. A linear bar would
    // stand at 0.5, far outside the tolerance.
    EXPECT_NEAR(slot.filler->fillAmount, 0.75f, 0.03f) << "the bar fills with the default out-quad easing";
    EXPECT_FALSE(m.machine->CanReceive());
    EXPECT_FALSE(m.machine->CanGive());
    // 1.5 + 1.45 = 2.95 s of the 3 s have now passed.
    RunFor(1.45f);
    ASSERT_NE(ItemInSlot(slot), nullptr);
    EXPECT_EQ(ItemInSlot(slot)->itemType, ItemType::RawBuger) << "still cooking just before the bar is full";

    // At 3.05 s the bar has run out but the fifth of a second after it has not, so the dish is
    // already visible while bIsCooked is still false.
    RunFor(0.1f);
    ASSERT_NE(ItemInSlot(slot), nullptr);
    EXPECT_EQ(ItemInSlot(slot)->itemType, ItemType::Buger) << "the raw item became the dish";
    // One child means that the dish took the raw item's place; two would mean that the raw item
    // was left behind in the slot.
    EXPECT_EQ(slot.registerPos.transform->childCount(), 1u);
    EXPECT_EQ(ItemInSlot(slot)->transform()->localScale(), glm::vec3(0.8f));
    EXPECT_FALSE(slot.worldProgressBar->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(slot.filler->fillAmount, 0.0f);
    EXPECT_FALSE(slot.bIsCooked);
    EXPECT_FALSE(m.machine->CanGive());

    // 3.05 + 0.25 = 3.3 s, just past the 3.2 s at which the dish counts as cooked and may be given
    // out.
    RunFor(0.25f);
    EXPECT_TRUE(slot.bIsCooked);
    EXPECT_TRUE(m.machine->CanGive());
    EXPECT_EQ(m.machine->GetAvliableCookedItem(), &slot);
}

TEST_F(CafeCookingMachineTest, SlotsAreHandedOutInTheirListOrder) {
    World(3);
    // The addresses are compared, so the test fails if a different free slot is handed out or if
    // the machine returns a copy.
    EXPECT_EQ(m.machine->GetAvliableCookingSlot(), &m.machine->placementDatas[0]);
    StartSlot(0);
    EXPECT_EQ(m.machine->GetAvliableCookingSlot(), &m.machine->placementDatas[1]);
    StartSlot(1);
    StartSlot(2);
    EXPECT_EQ(m.machine->GetAvliableCookingSlot(), nullptr);
    EXPECT_FALSE(m.machine->CanReceive());
    m.machine->placementDatas[0].StopCooking();
    EXPECT_FLOAT_EQ(m.machine->placementDatas[0].filler->fillAmount, 0.0f);
}

TEST_F(CafeCookingMachineTest, StandingStillThePlayerHandsInRawItemsHalfASecondApartUntilTheSlotsAreFull) {
    // With 30 s of cooking no slot comes free during this test, which lasts about 4 s, so the
    // third raw item has nowhere to go.
    World(2, 30.0f);
    Player p = AddPlayer({10, 0, 0});
    Frame();
    Carry(p, ItemType::RawBuger, 3);
    SetMoving(p, false);
    p.root->transform()->SetPosition({0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return m.machine->placementDatas[0].registerPos.bIsOccupied; }, 1.0f));
    EXPECT_EQ(CountOf(p.stack, ItemType::RawBuger), 2);
    EXPECT_FALSE(m.machine->placementDatas[1].registerPos.bIsOccupied);
    // The next hop starts 0.5 s after the first item landed and takes 0.4 s.
    RunFor(0.8f);
    EXPECT_FALSE(m.machine->placementDatas[1].registerPos.bIsOccupied);
    // The second landing is due 0.5 + 0.4 = 0.9 s after the first. The checks close in on it from
    // both sides: not yet at 0.8 s, done by 1.1 s.
    ASSERT_TRUE(RunUntil([&] { return m.machine->placementDatas[1].registerPos.bIsOccupied; }, 0.3f));
    ASSERT_NE(ItemInSlot(m.machine->placementDatas[1]), nullptr);
    EXPECT_EQ(ItemInSlot(m.machine->placementDatas[1])->itemType, ItemType::RawBuger);
    // Two seconds would be enough for two more rounds of 0.9 s, so a machine that overfilled its
    // slots would show here.
    RunFor(2.0f);
    EXPECT_EQ(CountOf(p.stack, ItemType::RawBuger), 1) << "the third waits for a free slot";
}

TEST_F(CafeCookingMachineTest, WalkingThroughTheZoneHandsNothingIn) {
    World(2, 30.0f);
    Player p = AddPlayer({10, 0, 0});
    Frame();
    Carry(p, ItemType::RawBuger, 2);
    SetMoving(p, true);
    p.root->transform()->SetPosition({0, 0, 0});
    RunFor(2.0f);
    EXPECT_EQ(CountOf(p.stack, ItemType::RawBuger), 2);
    EXPECT_TRUE(m.machine->CanReceive());
    // Being inside the zone is not enough to raise this flag; a player who is moving leaves it
    // down.
    EXPECT_FALSE(m.machine->isItemHandlerInTrigger);
}

TEST_F(CafeCookingMachineTest, OtherKindsAreNotHandedIn) {
    World(2, 30.0f);
    Player p = AddPlayer({10, 0, 0});
    Frame();
    // The grill takes raw burgers, so raw pizzas have to stay in the stack even though both slots
    // are free.
    Carry(p, ItemType::RawPizza, 2);
    p.root->transform()->SetPosition({0, 0, 0});
    RunFor(2.0f);
    EXPECT_EQ(CountOf(p.stack, ItemType::RawPizza), 2);
    EXPECT_TRUE(m.machine->CanReceive());
}

TEST_F(CafeCookingMachineTest, CookedDishesAreTakenIntoTheStackOncePerHalfSecondAndFreeTheirSlots) {
    World(2, 1.0f);
    StartSlot(0);
    StartSlot(1);
    // Cooking ends at 1.0 s and the dish counts as cooked at about 1.2 s, so both slots are ready
    // before a player exists.
    RunFor(1.3f);
    ASSERT_TRUE(m.machine->placementDatas[0].IsCooked());
    ASSERT_TRUE(m.machine->placementDatas[1].IsCooked());
    Player p = AddPlayer({10, 0, 0});
    Frame();
    p.root->transform()->SetPosition({0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return CountOf(p.stack, ItemType::Buger) == 1; }, 1.0f));
    EXPECT_TRUE(m.machine->placementDatas[0].IsFree());
    EXPECT_TRUE(m.machine->placementDatas[1].IsCooked());
    // 0.6 s is short of the 0.9 s that the pause and the hop take together; the wait below, up to
    // 1.1 s in all, reaches past it.
    RunFor(0.6f);
    EXPECT_EQ(CountOf(p.stack, ItemType::Buger), 1) << "0.5 s pause, then a 0.4 s hop";
    ASSERT_TRUE(RunUntil([&] { return CountOf(p.stack, ItemType::Buger) == 2; }, 0.5f));
    EXPECT_TRUE(m.machine->placementDatas[1].IsFree());
    EXPECT_EQ(m.machine->placementDatas[0].registerPos.transform->childCount(), 0u);
}

TEST_F(CafeCookingMachineTest, APlayerArrivingWithAFullStackHandsRawItemsInAndThenGetsTheDishes) {
    World(2, 1.0f);
    Player p = AddPlayer({10, 0, 0}, 5, 3);
    Frame();
    Carry(p, ItemType::RawBuger, 3);
    // The case depends on this: with no room left, a dish can only come out after a raw item has
    // gone in and made a place for it.
    ASSERT_FALSE(p.stack->itemStackerSetting.CanReceive());
    p.root->transform()->SetPosition({0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return CountOf(p.stack, ItemType::Buger) == 2; }, 6.0f))
        << "the dishes come out without stepping off and on again";
    EXPECT_EQ(CountOf(p.stack, ItemType::RawBuger), 0) << "the third raw item went in once a slot was free";
}

TEST_F(CafeCookingMachineTest, LeavingMidHopStillLandsTheDishInTheStackAndFreesTheSlot) {
    World(1, 1.0f);
    StartSlot(0);
    RunFor(1.3f);
    Player p = AddPlayer({10, 0, 0});
    Frame();
    p.root->transform()->SetPosition({0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return m.machine->isItemHandlerInTrigger; }, 0.5f));
    // The player leaves 0.1 s after being noticed, while the 0.4 s hop is under way. The 1 s that
    // follows is enough for it to land.
    RunFor(0.1f);
    p.root->transform()->SetPosition({10, 0, 0});
    RunFor(1.0f);
    EXPECT_EQ(CountOf(p.stack, ItemType::Buger), 1);
    EXPECT_TRUE(m.machine->placementDatas[0].IsFree());
    EXPECT_FALSE(m.machine->takingRoutine.IsRunning());
}

TEST_F(CafeCookingMachineTest, OnceAChefIsHiredThePlayerGetsNothingAndGivesNothing) {
    World(2, 1.0f);
    StartSlot(0);
    RunFor(1.3f);
    GameObject* chef = scene().CreateObject("Chef");
    // A bare object stands in as the chef: being listed in cafeChefs is enough to end the player's
    // part. One slot is cooked and the other is free, so both directions could otherwise run.
    cafe->cafeChefs.emplace_back(chef->transform());
    Player p = AddPlayer({10, 0, 0});
    Frame();
    Carry(p, ItemType::RawBuger, 2);
    p.root->transform()->SetPosition({0, 0, 0});
    RunFor(2.0f);
    EXPECT_EQ(CountOf(p.stack, ItemType::RawBuger), 2);
    EXPECT_EQ(CountOf(p.stack, ItemType::Buger), 0);
    EXPECT_TRUE(m.machine->placementDatas[0].IsCooked());
}

TEST_F(CafeCookingMachineTest, AnUnlockedMachinePutsItsDishOnTheMenuOnceAndRemembersItAfterARestart) {
    Build([&] {
        AddFloor();
        Cafe();
        m = AddMachine("Grill", {0, 0, 0}, 1, 1.0f, false);
    });
    Frame();
    EXPECT_TRUE(cafe->cafeItems.empty());
    m.machine->OnUnlock();
    // The second call must not add the burger to the menu again.
    m.machine->OnUnlock();
    ASSERT_EQ(cafe->cafeItems.size(), 1u);
    EXPECT_EQ(cafe->cafeItems[0].itemType, ItemType::Buger);

    Restart();
    Build([&] {
        AddFloor();
        Cafe();
        // The machine is built with the same arguments as before the restart, so its unlocked
        // state can only come from the save.
        m = AddMachine("Grill", {0, 0, 0}, 1, 1.0f, false);
    });
    Frame();
    EXPECT_TRUE(m.machine->bIsUnlocked);
    ASSERT_EQ(cafe->cafeItems.size(), 1u);
}

// A dish taken off the counter by the player while it is still hopping onto the counter (as
// the chef puts it there: listed and seated at once, then the hop is shown) goes into the
// player's stack and stays there: the counter's older hop does not seat it on the counter.
TEST_F(CafeCookingMachineTest, ADishTakenOffTheCounterMidHopStaysInThePlayersStack) {
    World(1);
    Player p = AddPlayer({10, 0, 0});
    Frame();
    StoreRack* counter = m.counter;
    Items* dish = Instantiate(burger->gameObject(), glm::vec3(0, 1, 0), glm::quat(1, 0, 0, 0))->GetComponent<Items>();
    // Read before ReceiveItem, which seats the dish on the counter at once; read afterwards, the
    // hop would start where it ends.
    const glm::vec3 from = dish->transform()->position();
    counter->ReceiveItem(dish);
    ASSERT_EQ(counter->currentItems.size(), 1u);
    m.machine->StartRoutine(StaffParts::HopInto(dish, from, dish->transform()->parent()));
    p.root->transform()->SetPosition(counter->transform()->position());
    ASSERT_TRUE(RunUntil([&] { return CountOf(p.stack, ItemType::Buger) == 1; }, 0.1f))
        << "the player takes the dish while it is still in the air";
    // Long enough for the older hop to run out, so a late seating on the counter would be caught
    // by the checks below.
    RunFor(1.5f);
    EXPECT_EQ(CountOf(p.stack, ItemType::Buger), 1);
    EXPECT_TRUE(counter->currentItems.empty());
    // SeatingFaults returns a text, and an empty one means that it found nothing to report.
    EXPECT_EQ(SeatingFaults(p.stack), "");
    EXPECT_EQ(SeatingFaults(counter), "");
    EXPECT_EQ(dish->transform()->localScale(), glm::vec3(1.0f)) << "full size again";
}

}  // namespace
