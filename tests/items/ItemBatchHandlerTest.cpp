/*
 * Follows goods as they move between a carried stack and racks or shelves. A carrier's stack is a
 * column of slots joined by springs, and goods are parented to the slots. Entering a rack's volume
 * starts a run that moves one good per hop, and the rack's role decides the direction; leaving the
 * volume ends the run. The tests therefore place the player, let the physics report the contact,
 * run time on, and then compare the lists of goods with the slots they are parented to. The two
 * can differ on a rack, since a good may hop to another slot after it has been listed.
 */
#include "items/ItemBatchHandler.h"

#include <set>

#include "guidance/ArrowIndicator.h"
#include "guidance/ArrowIndicatorManager.h"
#include "items/ItemsFixture.h"
#include "ui/Image.h"
#include "util/Random.h"

namespace {

class ItemBatchHandlerTest : public ItemsTest {
protected:
    static constexpr glm::vec3 kRackAt{0, 0, 0};
    // Ten units from the rack, far outside its volume, which reaches one unit to each side.
    static constexpr glm::vec3 kAway{10, 0, 0};

    // T picks the kind of rack, and role decides which way goods flow: a Receiver takes them from
    // the player, a Giver hands them out.
    template <class T = ItemBatchStacker>
    T* Rack(ItemType type, GridPatternType pattern, BatchStackerType role) {
        return Stack<T>("Rack", type, pattern, role, kRackAt, false, {2, 4, 2});
    }
    // Walks the player into the rack's volume and runs until the volume has reported.
    void Enter(Player& p) {
        MoveTo(p, kRackAt);
        // Two steps are run because the contact is not reported at the moment of the move; a check
        // right after MoveTo would come too early.
        Frame(0.02f);
        Frame(0.02f);
    }
    void Leave(Player& p) {
        MoveTo(p, kAway);
        Frame(0.02f);
        Frame(0.02f);
    }
    Transform* Slot(ItemBatchStacker* s, int i) { return s->itemSlots[static_cast<std::size_t>(i)].Get(); }
    Transform* Slot(ItemBatchHandler* h, int i) {
        return h->itemStackerSetting.itemSlots[static_cast<std::size_t>(i)].Get();
    }
    // Index 0 is the oldest good at the bottom, and the last index is the newest at the top.
    Items* Held(ItemBatchHandler* h, int i) { return h->itemStackerSetting.currentItems[static_cast<std::size_t>(i)].Get(); }
};

TEST_F(ItemBatchHandlerTest, ColumnOfSpringSlotsUpTheAxisFromTheBase) {
    World();
    // The first argument sets the number of slots and the second the number of goods the carrier
    // may hold. 2.5 becomes three slots.
    Player p = MakePlayer(2.5f, 3);
    Frame();
    ItemBatchHandler* h = p.stack;
    ASSERT_EQ(h->slotCount(), 3) << "a fraction counts up";
    ASSERT_NE(h->slotHolder(), nullptr);
    const glm::vec3 base = h->baseStackingRigidbody->transform()->position();
    for (int i = 0; i < 3; ++i) {
        Transform* slot = Slot(h, i);
        EXPECT_EQ(slot->parent(), h->slotHolder()->transform());
        // Slots sit 0.3 apart and start one step above the base, so slot 2 is at 0.9.
        EXPECT_NEAR(glm::length(slot->position() - (base + glm::vec3(0, 0.3f * static_cast<float>(i + 1), 0))), 0, 1e-4f);
        SpringJoint* joint = slot->gameObject()->GetComponent<SpringJoint>();
        // The springs form a chain: slot 0 hangs on the base body, and each further slot on the
        // one below it.
        Rigidbody* below = i == 0 ? h->baseStackingRigidbody.Get() : Slot(h, i - 1)->gameObject()->GetComponent<Rigidbody>();
        EXPECT_EQ(joint->connectedBody.Get(), below) << "slot " << i;
        EXPECT_TRUE(joint->isLinked()) << "slot " << i;
    }
    EXPECT_EQ(h->playerController.Get(), p.root->GetComponent<PlayerController>());

    // The tower lags behind a walking carrier, then settles back on its base.
    float lag = 0;
    for (int step = 0; step < 50; ++step) {
        // Fifty steps of 0.02 s cover 3 units in one second, and the largest distance by which the
        // top slot trails the base is kept.
        p.root->transform()->Translate({3.0f / 50, 0, 0});
        Frame(0.02f);
        lag = std::max(lag, h->baseStackingRigidbody->transform()->position().x - Slot(h, 2)->position().x);
    }
    EXPECT_GT(lag, 0.05f);
    RunFor(5, 0.02f);
    const glm::vec3 moved = h->baseStackingRigidbody->transform()->position();
    EXPECT_NEAR(glm::length(Slot(h, 2)->position() - (moved + glm::vec3(0, 0.9f, 0))), 0, 0.05f);

    // Placed far away at once, the column comes along instead of tearing its springs.
    p.root->transform()->SetPosition({40, 0, 0});
    Frame(0.02f);
    Frame(0.02f);
    const glm::vec3 far = h->baseStackingRigidbody->transform()->position();
    EXPECT_LT(glm::length(Slot(h, 0)->position() - (far + glm::vec3(0, 0.3f, 0))), 0.5f);

    // The slots go out of sight and away with the stack.
    p.stack->gameObject()->SetActive(false);
    // The holder's own flag has to follow the stack, because switching the carrier off must also
    // hide the slots.
    EXPECT_FALSE(h->slotHolder()->activeSelf());
    p.stack->gameObject()->SetActive(true);
    EXPECT_TRUE(h->slotHolder()->activeSelf());
    // A Ref becomes empty once its object is destroyed, so it can still be tested afterwards,
    // where a raw pointer would dangle.
    Ref<GameObject> holder = h->slotHolder();
    Destroy(p.root);
    Frame();
    EXPECT_FALSE(holder);
}

TEST_F(ItemBatchHandlerTest, StackOperationsKeepOrderAndSeats) {
    World();
    Player p = MakePlayer(4, 4);
    GameObject* sign = scene().CreateObject("Full");
    p.stack->fullIndicatorCanvas = sign;
    p.stack->showFullIndicator = true;
    Frame();
    ItemBatchHandler* h = p.stack;
    // Fills three of the four places, so the sign is already attached to the top slot in use but
    // stays hidden until the fourth good arrives.
    Carry(p, {ItemType::Apple, ItemType::Banana, ItemType::Apple});
    Items* apple1 = Held(h, 0);
    Items* banana = Held(h, 1);
    Items* apple2 = Held(h, 2);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Held(h, k)->transform()->parent(), Slot(h, k));
    EXPECT_EQ(sign->transform()->parent(), Slot(h, 2)) << "the sign rides on the newest good";
    EXPECT_FALSE(sign->activeSelf());
    Carry(p, {ItemType::Banana});
    EXPECT_TRUE(sign->activeSelf());
    Items* refused = NewItem(ItemType::Apple);
    // The stack already holds its limit of four, so this good is neither listed nor swapped in.
    h->ReceiveItem(refused);
    EXPECT_EQ(Count(h), 4) << "a full carried stack ignores more";

    // Items of one kind to the back, keeping their order; everyone re-seated by index.
    Log::Capture log;
    // Apple, Banana, Apple, Banana becomes Banana, Banana, Apple, Apple. The order within a kind
    // is kept, so apple1 stays below apple2.
    h->ReorderItemsToBack(ItemType::Apple);
    ASSERT_EQ(Count(h), 4);
    EXPECT_EQ(Held(h, 0), banana);
    EXPECT_EQ(Held(h, 2), apple1);
    EXPECT_EQ(Held(h, 3), apple2);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Held(h, k)->transform()->parent(), Slot(h, k));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Reordering items of type Apple to the back"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Reordered 2 items of type Apple"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Reloaded visuals for 4 items"));

    EXPECT_EQ(h->GiveItemOfType(ItemType::Milk), nullptr);
    Items* newestBanana = Held(h, 1);
    // The search runs from the top, so the banana at index 1 is handed out and not the older one
    // at index 0.
    EXPECT_EQ(h->GiveItemOfType(ItemType::Banana), newestBanana);
    EXPECT_FALSE(sign->activeSelf());
    // apple1 moves down from index 2 to index 1 and is parented to the slot of its new index.
    EXPECT_EQ(Held(h, 1)->transform()->parent(), Slot(h, 1)) << "the gap closes";
    EXPECT_EQ(h->GiveItem(), apple2) << "the top comes off first";
    // GiveItem takes the good off the list but leaves its parent alone, so the caller has to
    // re-parent it.
    EXPECT_EQ(apple2->transform()->parent(), Slot(h, 2)) << "the taker moves it";
    EXPECT_EQ(Count(h), 2);
}

TEST_F(ItemBatchHandlerTest, ThreeApplesHopIntoAnEmptyRackInTheDesignedOrder) {
    World();
    auto* rack = Rack(ItemType::Apple, GridPatternType::HorizontalSingleLine, BatchStackerType::Receiver);
    Player p = MakePlayer(5, 5);
    Frame();
    Carry(p, {ItemType::Apple, ItemType::Apple, ItemType::Apple});
    Items* oldest = Held(p.stack, 0);
    Items* middle = Held(p.stack, 1);
    Items* newest = Held(p.stack, 2);

    Enter(p);
    ASSERT_EQ(Count(rack), 1);
    EXPECT_EQ(rack->currentItems[0].Get(), newest) << "the newest apple goes first";
    EXPECT_EQ(newest->transform()->parent(), Slot(rack, 0)) << "seated at once in slot 0";
    // One hop of 0.3 s per apple.
    std::vector<float> taken{0};
    float t = 0;
    while (Count(rack) < 3 && t < 3) {
        Frame();
        t += kFrame;
        // Notes the time when the count has grown. The limit of 3 s on the loop keeps a stalled
        // run from hanging the test.
        if (Count(rack) > static_cast<int>(taken.size())) taken.push_back(t);
    }
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_NEAR(taken[1] - taken[0], 0.3f, 0.05f);
    EXPECT_NEAR(taken[2] - taken[1], 0.3f, 0.05f);
    // Lets the third apple finish its hop, since it is counted as soon as it is seated and not
    // when it lands.
    RunFor(0.5f);
    // A good is seated in the slot numbered by the count before it and then hops to the first
    // empty slot. The first goes from 0 to 1, the second is seated in 1 and finds 0 empty, and the
    // third is seated in 2 and finds 3. Its index in currentItems thus need not match its slot.
    EXPECT_EQ(newest->transform()->parent(), Slot(rack, 1)) << "first: seated in 0, hopped to 1";
    EXPECT_EQ(middle->transform()->parent(), Slot(rack, 0)) << "second: seated in 1, hopped to 0";
    EXPECT_EQ(oldest->transform()->parent(), Slot(rack, 3)) << "third: seated in 2, hopped to 3";
    EXPECT_EQ(Count(p.stack), 0);
}

TEST_F(ItemBatchHandlerTest, FillingTheLastSlotEndsWithoutAHop) {
    World();
    auto* rack = Rack(ItemType::Apple, GridPatternType::Cross, BatchStackerType::Receiver);
    Player p = MakePlayer(3, 3);
    Frame();
    Carry(p, {ItemType::Apple, ItemType::Apple, ItemType::Apple});
    // Goods leave from the top, so the one at the bottom is the last to arrive.
    Items* last = Held(p.stack, 0);
    Enter(p);
    ASSERT_TRUE(RunUntil([&] { return Count(rack) == 3; }, 2));
    // The first two have swapped into slots 1 and 0, and this one fills slot 2, so there is no
    // empty slot left to hop to.
    EXPECT_EQ(last->transform()->parent(), Slot(rack, 2));
    const glm::vec3 at = last->transform()->position();
    EXPECT_NEAR(glm::length(at - Slot(rack, 2)->position()), 0, 1e-4f);
    RunFor(0.3f);
    EXPECT_EQ(last->transform()->position(), at) << "no empty slot: no hop";
    EXPECT_FALSE(p.stack->transferRoutine.IsRunning());
}

TEST_F(ItemBatchHandlerTest, OnlyTheRacksKindIsGivenAndTheRestCloseUp) {
    World();
    auto* rack = Rack(ItemType::Apple, GridPatternType::Cube_2, BatchStackerType::Receiver);
    Player p = MakePlayer(5, 5);
    Frame();
    Carry(p, {ItemType::Apple, ItemType::Apple, ItemType::Banana});
    // The banana lies on top, but the rack takes apples, so the newest apple below it goes first.
    Items* first = Held(p.stack, 1);
    Items* second = Held(p.stack, 0);
    Items* banana = Held(p.stack, 2);
    Enter(p);
    RunFor(1.5f);
    ASSERT_EQ(Count(rack), 2);
    EXPECT_EQ(rack->currentItems[0].Get(), first);
    EXPECT_EQ(rack->currentItems[1].Get(), second);
    ASSERT_EQ(Count(p.stack), 1);
    EXPECT_EQ(Held(p.stack, 0), banana);
    // With both apples gone the banana has come down from slot 2 to slot 0.
    EXPECT_EQ(banana->transform()->parent(), Slot(p.stack, 0));
}

TEST_F(ItemBatchHandlerTest, TakingFromAShelfRunsWhileInsideItsVolume) {
    World();
    auto* shelf = Rack<StoreRack>(ItemType::Apple, GridPatternType::Cube_2, BatchStackerType::Giver);
    Player p = MakePlayer(8, 8);
    Frame();
    Fill(shelf, 6, ItemType::Apple);
    // The shelf also gives from its newest end, so the last of the six goes first.
    Items* newest = shelf->currentItems[5].Get();

    Enter(p);
    EXPECT_EQ(Count(p.stack), 1);
    EXPECT_EQ(Held(p.stack, 0), newest);
    EXPECT_EQ(newest->transform()->parent(), Slot(p.stack, 0));
    ASSERT_TRUE(RunUntil([&] { return Count(p.stack) == 3; }, 2));
    Leave(p);
    EXPECT_EQ(p.stack->currentInteractingStacker.Get(), nullptr);
    RunFor(1);
    EXPECT_EQ(Count(p.stack), 3) << "walking away stops the run";
    EXPECT_EQ(Count(shelf), 3);
    // On the carried stack the order of the list and of the slots agree, even after a run that was
    // cut short.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Held(p.stack, k)->transform()->parent(), Slot(p.stack, k));

    Enter(p);
    ASSERT_TRUE(RunUntil([&] { return Count(shelf) == 0; }, 2));
    RunFor(0.5f);
    EXPECT_EQ(Count(p.stack), 6);

    // Restocked while the player still stands there: no new run until the player re-enters.
    Fill(shelf, 2, ItemType::Apple);
    RunFor(1);
    EXPECT_EQ(Count(shelf), 2);
    Leave(p);
    Enter(p);
    ASSERT_TRUE(RunUntil([&] { return Count(shelf) == 0; }, 2));
    // Six goods from before plus two new ones fill the stack to its limit of eight.
    EXPECT_EQ(Count(p.stack), 8);
}

// Walking away in the middle of a hop ends the run, and the good in the air still lands: it
// sits exactly in the slot it is parented to, and no two goods share a slot (a later hop onto
// the slot that looked empty would otherwise stack two goods on one spot).
class ItemBatchHandlerMidHopTest : public ItemBatchHandlerTest, public ::testing::WithParamInterface<BatchStackerType> {};

TEST_P(ItemBatchHandlerMidHopTest, LeavingMidHopSeatsTheGoodInTheAir) {
    const BatchStackerType role = GetParam();
    World();
    // The goods start on the giving side: six on the shelf, or four on the player.
    ItemBatchStacker* rack = role == BatchStackerType::Giver
                                 ? Rack<StoreRack>(ItemType::Apple, GridPatternType::Cube_2, role)
                                 : Rack(ItemType::Apple, GridPatternType::Cube_2, role);
    Player p = MakePlayer(8, 8);
    Frame();
    if (role == BatchStackerType::Giver)
        Fill(rack, 6, ItemType::Apple);
    else
        Carry(p, {ItemType::Apple, ItemType::Apple, ItemType::Apple, ItemType::Apple});
    Enter(p);
    RunFor(0.15f);  // half way through the first hop
    // Entering and leaving take up to 0.04 s each, so with the 0.15 s between them the first hop
    // of 0.3 s is still under way when the contact ends.
    Leave(p);
    RunFor(1.0f);
    auto checkSeats = [](const std::vector<Ref<Items>>& goods, const char* who) {
        std::set<Transform*> used;
        for (const Ref<Items>& g : goods) {
            Transform* t = g->transform();
            Transform* slot = t->parent();
            // An assertion that fails inside the lambda leaves the lambda and not the test, so the
            // later checks still run.
            ASSERT_NE(slot, nullptr) << who;
            EXPECT_LT(glm::length(t->localPosition()), 1e-4f) << who << ": " << g->name() << " is off its slot";
            // insert reports false when the slot is already in the set, which means that two goods
            // share it.
            EXPECT_TRUE(used.insert(slot).second) << who << ": two goods on " << slot->name();
        }
    };
    checkSeats(rack->currentItems, "rack");
    checkSeats(p.stack->itemStackerSetting.currentItems, "player");
    // Ending a hop early must neither lose nor double a good, so the total stays what it was at
    // the start.
    EXPECT_EQ(Count(rack) + Count(p.stack), role == BatchStackerType::Giver ? 6 : 4);

    // A later run lands every good on a free slot of its own.
    Enter(p);
    RunFor(3.0f);
    checkSeats(rack->currentItems, "rack after the next run");
    checkSeats(p.stack->itemStackerSetting.currentItems, "player after the next run");
}

INSTANTIATE_TEST_SUITE_P(BothWays, ItemBatchHandlerMidHopTest,
                         ::testing::Values(BatchStackerType::Receiver, BatchStackerType::Giver),
                         [](const auto& info) { return info.param == BatchStackerType::Giver ? "TakingFromAShelf" : "GivingToARack"; });

// Two shelves whose volumes overlap: walking from one into the other ends the first run as
// the player leaves the first shelf, and the second shelf takes over.
TEST_F(ItemBatchHandlerTest, WalkingFromOneShelfIntoTheNextHandsTheRunOver) {
    World();
    auto* apples = Stack<StoreRack>("Apples", ItemType::Apple, GridPatternType::Cube_2, BatchStackerType::Giver,
                                    {0, 0, 0}, false, {2, 4, 2});
    auto* bananas = Stack<StoreRack>("Bananas", ItemType::Banana, GridPatternType::Cube_2, BatchStackerType::Giver,
                                     {1.7f, 0, 0}, false, {2, 4, 2});  // volumes overlap on x 0.7..1.0
    Player p = MakePlayer(8, 8);
    Frame();
    Fill(apples, 8, ItemType::Apple);
    Fill(bananas, 8, ItemType::Banana);
    // Inside the apples' volume, x -1 to 1, and well short of the bananas' volume, which begins at
    // 0.7.
    MoveTo(p, {-0.5f, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return Count(p.stack) == 1; }, 1));
    MoveTo(p, {0.85f, 0, 0});  // in both
    Frame(0.02f);
    Frame(0.02f);
    MoveTo(p, {2.7f, 0, 0});  // out of the apples' volume
    Frame(0.02f);
    Frame(0.02f);
    // Read after the player has left, since apples handed over up to that moment are allowed.
    const int applesLeft = Count(apples);
    RunFor(2);
    EXPECT_EQ(Count(apples), applesLeft) << "no goods from a shelf the player has left";
    EXPECT_LT(Count(bananas), 8) << "the shelf the player stands at hands its goods over";
    EXPECT_EQ(p.stack->currentInteractingStacker.Get(), bananas);
}

TEST_F(ItemBatchHandlerTest, CapacityBeyondTheSlotsStopsAtTheLastSlot) {
    World();
    auto* shelf = Rack<StoreRack>(ItemType::Apple, GridPatternType::Cube_2, BatchStackerType::Giver);
    // Five slots but a limit of eight goods, so the slots run out first: five goods move and three
    // stay on the shelf.
    Player p = MakePlayer(5, 8);
    Frame();
    Fill(shelf, 8, ItemType::Apple);
    Log::Capture log;
    Enter(p);
    RunFor(3);
    EXPECT_EQ(Count(p.stack), 5);
    EXPECT_EQ(Count(shelf), 3);
    EXPECT_TRUE(p.stack->itemStackerSetting.CanReceive()) << "capacity counts 8, the slots stop it";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Not enough item slots! Cannot position item."));
}

TEST_F(ItemBatchHandlerTest, StinkingGoodsAreClearedAndTheRackTurnsBack) {
    World();
    auto* rack = Rack<PublicRack>(ItemType::Apple, GridPatternType::Cube_2, BatchStackerType::Receiver);
    Player p = MakePlayer(5, 5);
    Frame();
    rack->OnUnlock();
    Fill(rack, 4, ItemType::Apple);
    // The kinds are set by hand on the first and third good, which avoids the random choice made
    // by OnNightOn. Two of the four are then to be cleared.
    rack->currentItems[0]->itemType = ItemType::StinkItems;
    rack->currentItems[2]->itemType = ItemType::StinkItems;
    rack->stackerType = BatchStackerType::NightStink;
    Enter(p);
    RunFor(1.5f);
    EXPECT_EQ(Count(p.stack), 2);
    for (auto& item : p.stack->itemStackerSetting.currentItems) EXPECT_EQ(item->itemType, ItemType::StinkItems);
    EXPECT_EQ(Count(rack), 2);
    EXPECT_FALSE(rack->CanGiveOfType(ItemType::StinkItems));
    // Once the last stinking good is gone the rack takes goods again, and the two sound apples
    // have stayed on it.
    EXPECT_EQ(rack->stackerType, BatchStackerType::Receiver);
}

TEST_F(ItemBatchHandlerTest, NoTransferForATrolleyPusherOrForStaff) {
    World();
    auto* shelf = Rack<StoreRack>(ItemType::Apple, GridPatternType::Cube_2, BatchStackerType::Giver);
    Player p = MakePlayer(5, 5);
    Frame();
    Fill(shelf, 4, ItemType::Apple);
    PlayerController::bIsCarryingTrolly = true;
    Enter(p);
    RunFor(0.5f);
    EXPECT_EQ(Count(p.stack), 0) << "pushing a trolley";
    // The flag is static and outlives this test, so it has to be set back or later players would
    // transfer nothing.
    PlayerController::bIsCarryingTrolly = false;
    Leave(p);

    // The last argument makes this carrier a member of staff instead of the player, so entering
    // the volume alone must not start a run.
    Player worker = MakePlayer(5, 5, kAway, false);
    Frame();
    // Keeps the real player far from the shelf, so a transfer could not come from that side.
    MoveTo(p, {-20, 0, 0});
    Enter(worker);
    RunFor(0.5f);
    EXPECT_EQ(Count(worker.stack), 0) << "staff drive their own transfers";
    EXPECT_EQ(Count(shelf), 4);
}

TEST_F(ItemBatchHandlerTest, AStinkingRackIsPointedAtUntilThePlayerClearsIt) {
    // The hub finds the arrow manager when it wakes, so the manager comes first. By name, so
    // this file needs nothing of the arrows but their types.
    GameObject* arrowTemplate = assets().CreateObject("Arrow");
    auto* arrowPrefab = dynamic_cast<ArrowIndicator*>(arrowTemplate->AddComponentByName("ArrowIndicator"));
    auto* arrows = dynamic_cast<ArrowIndicatorManager*>(
        scene().CreateObject("Arrows")->AddComponentByName("ArrowIndicatorManager"));
    ASSERT_TRUE(arrows && arrowPrefab);
    arrows->indicatorPrefab = arrowPrefab;
    World();
    ASSERT_EQ(hub->arrowIndicatorManager(), arrows);
    auto* rack = Rack<PublicRack>(ItemType::Apple, GridPatternType::Cube_2, BatchStackerType::Receiver);
    Player p = MakePlayer(5, 5);
    Frame();
    rack->OnUnlock();
    Fill(rack, 4, ItemType::Apple);
    // Whether goods start to stink at night is random, so several fixed seeds are tried until the
    // rack turns. The limit of 20 keeps the loop finite, and the assertion after it reports if
    // none worked.
    for (std::uint64_t seed = 0; rack->stackerType != BatchStackerType::NightStink && seed < 20; ++seed) {
        Random::Seed(seed);
        rack->OnNightOn();
    }
    ASSERT_EQ(rack->stackerType, BatchStackerType::NightStink);
    // The arrow is registered for the rack's offset transform and not for the rack's own, so the
    // lookup has to use the same one.
    EXPECT_TRUE(arrows->HasTarget(rack->arrowIndicatorTransformOffset.Get()));
    Enter(p);
    // Waits for the last stinking good to leave, which is the moment when the role changes back
    // and the arrow is taken away.
    ASSERT_TRUE(RunUntil([&] { return !rack->CanGiveOfType(ItemType::StinkItems); }, 3));
    EXPECT_EQ(rack->stackerType, BatchStackerType::Receiver);
    EXPECT_FALSE(arrows->HasTarget(rack->arrowIndicatorTransformOffset.Get()));
}

}  // namespace
