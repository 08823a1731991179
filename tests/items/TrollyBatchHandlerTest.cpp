// The player's trolley train: abandoned trolleys walked into join the train (its volume
// grows, the hands take the handle, the ground forgets them), trolleys that someone has are
// left alone, and walking into a bay returns them one by one, 0.1 s apart, while the bay has
// room. While pushing, the carried stack neither takes nor gives goods.
#include <gtest/gtest.h>

#include <vector>

#include "items/ItemsFixture.h"
#include "items/TrollyFixture.h"
#include "time/Time.h"

namespace {

class TrollyBatchHandlerTest : public TrollyTest {
protected:
    GameManager* hub = nullptr;
    RandomGroundPosition* ground = nullptr;
    UiManager* ui = nullptr;
    Pusher p;

    // Call this first in a test: Bay needs hub, and WalkOnto and Gather need p. The player, the
    // trolley ground around x = 40, the bay at the origin and the gathering spots from x = 60 lie
    // far enough apart not to touch by accident.
    void World(const glm::vec3& playerAt = {20, 0, 0}, int visuals = 5, int capacity = 5) {
        scene().BeginBatch();
        hub = scene().CreateObject("GameManager")->AddComponent<GameManager>();
        ui = AddHudAlert();
        ground = AddGround({40, 0, 0});
        AddFloorBox();
        p = AddPusher(playerAt, visuals, capacity);
        scene().EndBatch();
        Frame();
    }
    // A bay at the origin holding `parked` trolleys (of room for ten).
    TrollyArea* Bay(int parked) {
        scene().BeginBatch();
        TrollyArea* area = AddArea("TrollyArea", {0, 0, 0});
        area->bIsUnlocked = true;
        hub->trollyAreas.emplace_back(area);
        scene().EndBatch();
        // The unlocked bay fills itself with ten during this frame; the loop then hands out and
        // destroys front trolleys. Bay(8) removes two, leaving slots 0 and 1 free and the rest in
        // slots 2 to 9.
        Frame();
        while (area->parkedCount() > parked) Destroy(area->GiveTrolly()->gameObject());
        Frame();
        return area;
    }
    // Walks the player up to a trolley standing at `at` (it ends up just in front).
    void WalkOnto(const glm::vec3& at) {
        // With the model at the player's origin, the empty train's volume spans z -0.1 to 0.9 from
        // the player. The trolley's trigger starts at 0.8 - 0.45 = 0.35, so the two overlap.
        p.root->transform()->SetPosition(at - glm::vec3(0, 0, 0.8f));
        RunFor(0.1f);
    }
    // Gathers `n` abandoned trolleys laid out far apart.
    std::vector<TrollyController*> Gather(int n) {
        std::vector<TrollyController*> out;
        for (int i = 0; i < n; ++i) {
            // Spots are x = 60, 66, 72 and so on, starting again at 60 with each call. The result
            // lists every trolley placed, including those a full train left standing.
            const glm::vec3 at(60.0f + 6.0f * static_cast<float>(i), 0, 0);
            out.push_back(Abandoned(at));
            WalkOnto(at);
        }
        return out;
    }
    int Shown() const {
        int n = 0;
        for (const auto& d : p.train->dummyTrolly)
            if (d && d->activeSelf()) ++n;
        return n;
    }
};

TEST_F(TrollyBatchHandlerTest, TheTrainIsBuiltHiddenInARowWithTheHandsOnTheFirstHandle) {
    World();
    ASSERT_EQ(p.train->dummyTrolly.size(), 5u);
    EXPECT_EQ(Shown(), 0);
    const glm::vec3 base = p.train->baseStackingRigidbody->transform()->position();
    for (std::size_t i = 0; i < 5; ++i) {
        // The first visual stands one spacing ahead of the base, not on it: 0.5 for index 0 up to
        // 2.5 for index 4.
        const glm::vec3 want = base + glm::vec3(0, 0, 0.5f * static_cast<float>(i + 1));
        const glm::vec3 got = p.train->dummyTrolly[i]->transform()->position();
        EXPECT_NEAR(glm::distance(got, want), 0.0f, 1e-4f) << "visual " << i;
        EXPECT_EQ(p.train->dummyTrolly[i]->transform()->parent(), p.train->transform());
    }
    // Child 0 of the visual is the basket and child 1 the handle, so the order in which
    // VisualTemplate creates them matters here.
    Transform* handle = p.train->dummyTrolly[0]->transform()->GetChild(1);
    EXPECT_EQ(p.train->L_Hand.Get(), handle->Find("L_Hand"));
    EXPECT_EQ(p.train->R_Hand.Get(), handle->Find("R_Hand"));
    EXPECT_EQ(p.train->playerController.Get(), p.controller);
    EXPECT_FALSE(p.train->CanGive());
}

TEST_F(TrollyBatchHandlerTest, WalkingIntoAbandonedTrolleysGathersThemIntoTheTrain) {
    World();
    // Copied now because gathering changes the collider itself, and the checks below measure
    // growth from these values.
    const glm::vec3 size = p.volume->size, center = p.volume->center;
    // Two lie on the trolley ground, which counts them.
    TrollyController* onGround = Abandoned({40, 0, 0});
    TrollyController* also = Abandoned({42, 0, 2});
    // The ground learns of its trolleys through its trigger volume, so physics needs some steps
    // before the count is right.
    RunFor(0.1f);
    ASSERT_EQ(ground->trollyControllers.size(), 2u);

    WalkOnto({40, 0, 0});
    EXPECT_EQ(p.train->trollys.size(), 1u);
    EXPECT_TRUE(onGround->bHasColletedByPlayer);
    EXPECT_FALSE(onGround->gameObject()->activeSelf()) << "the real trolley is hidden where it stood";
    EXPECT_EQ(ground->trollyControllers.size(), 1u) << "the ground forgets it";
    EXPECT_TRUE(PlayerController::bIsCarryingTrolly);
    EXPECT_EQ(p.controller->L_Hand.Get(), p.train->L_Hand.Get());
    EXPECT_EQ(p.controller->R_Hand.Get(), p.train->R_Hand.Get());
    // AddPusher put the base at z 0.5; with a trolley in the train it is further forward.
    EXPECT_EQ(p.train->baseStackingRigidbody->transform()->localPosition(), glm::vec3(0, 0, 1.1f));

    WalkOnto({42, 0, 2});
    // This third trolley stands at x = 60, outside the trolley ground, so it joins the train
    // without touching the ground's list.
    Gather(1);
    EXPECT_EQ(p.train->trollys.size(), 3u);
    EXPECT_EQ(p.train->trollys[0].Get(), onGround) << "oldest first";
    EXPECT_EQ(p.train->trollys[1].Get(), also);
    EXPECT_EQ(Shown(), 3);
    // The length goes from 1.0 to 2.2 and the centre from 1.0 to 1.6. Moving the centre by half
    // the growth keeps the rear face at 0.5 while the front advances from 1.5 to 2.7.
    EXPECT_NEAR(p.volume->size.z, size.z + 3 * 0.4f, 1e-5f);
    EXPECT_NEAR(p.volume->center.z, center.z + 3 * 0.2f, 1e-5f);
    EXPECT_EQ(p.volume->size.x, size.x);
    EXPECT_TRUE(ground->trollyControllers.empty());
}

TEST_F(TrollyBatchHandlerTest, OnlyATrolleyNobodyHasCanBeGatheredAndOnlyWithEmptyHands) {
    struct Case {
        const char* what;
        bool customer, inArea, player, handsFull;
    };
    // Each row sets exactly one of the four conditions, so a trolley that is wrongly gathered
    // points to the check that let it through.
    const Case cases[] = {
        {"pushed by a shopper", true, false, false, false},
        {"parked in a bay", false, true, false, false},
        {"on its way to a shopper", false, false, true, false},
        {"the player carries goods", false, false, false, true},
    };
    World();
    float x = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrollyController* t = Abandoned({x, 0, 0});
        // The flags must be set before the player arrives, because the trolley is judged when the
        // volumes meet.
        t->bHasColletedByCustomer = c.customer;
        t->bInArea = c.inArea;
        t->bHasColletedByPlayer = c.player;
        PlayerController::bIsCarrying = c.handsFull;
        WalkOnto({x, 0, 0});
        // This flag is static and would leak into later cases. No frame runs between clearing it
        // and the checks, so the trolley still within reach cannot be gathered meanwhile.
        PlayerController::bIsCarrying = false;
        EXPECT_TRUE(p.train->trollys.empty());
        EXPECT_TRUE(t->gameObject()->activeSelf());
        EXPECT_FALSE(PlayerController::bIsCarryingTrolly);
        x += 6;
    }
}

TEST_F(TrollyBatchHandlerTest, AFullTrainGathersNoMore) {
    // Three visuals but a capacity of two, so it is the capacity that stops the third trolley and
    // not a lack of visuals.
    World({20, 0, 0}, 3, 2);
    const auto gathered = Gather(3);
    EXPECT_EQ(p.train->trollys.size(), 2u);
    EXPECT_TRUE(gathered[2]->gameObject()->activeSelf());
    EXPECT_TRUE(p.fullSign->activeSelf()) << "the full sign shows at capacity";
}

TEST_F(TrollyBatchHandlerTest, ReturningIntoABayOfEightGivesBackTwoATenthOfASecondApart) {
    World();
    TrollyArea* area = Bay(8);
    Gather(3);
    const float grown = p.volume->size.z;
    // Keeps references to all three, oldest first, so that the checks can tell which were returned
    // after the train has dropped them.
    const auto train = p.train->trollys;

    // The bay's volume begins at z = -3.2. A train of three reaches 2.1 m ahead of the player, to
    // z = -2.4, so it enters the bay while the player's own body stays outside.
    p.root->transform()->SetPosition({0.5f, 0, -4.5f});
    ASSERT_TRUE(RunUntil([&] { return area->parkedCount() == 9; }, 0.5f));
    const double first = Time::time();
    EXPECT_EQ(p.train->trollys.size(), 2u);
    EXPECT_EQ(p.train->trollys.back(), train[1]) << "the newest goes first";
    ASSERT_TRUE(RunUntil([&] { return area->parkedCount() == 10; }, 0.5f));
    // Returns are noticed on whole frames, so the gap may differ from 0.1 s by up to one and a
    // half frames of 1/60 s, or 0.025 s.
    EXPECT_NEAR(Time::time() - first, 0.1, 1.5 / 60.0);
    // Room for several more intervals, so a third return into the full bay would have happened by
    // now.
    RunFor(0.5f);
    EXPECT_EQ(area->parkedCount(), 10);
    ASSERT_EQ(p.train->trollys.size(), 1u) << "the bay is full: the player keeps one";
    EXPECT_EQ(p.train->trollys[0], train[0]);
    // The trolley in the bay is a new one; the pushed one is not parked but destroyed, which
    // empties its reference.
    EXPECT_FALSE(train[2]) << "a returned trolley is destroyed";
    EXPECT_FALSE(train[1]);
    // The volume shrinks by the same step it grew: 2.2 with three trolleys, 1.4 with one.
    EXPECT_NEAR(p.volume->size.z, grown - 2 * 0.4f, 1e-5f);
    EXPECT_EQ(Shown(), 1);
    EXPECT_TRUE(PlayerController::bIsCarryingTrolly);
    EXPECT_EQ(SlotIndices(area), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(area->currentTrollys[0]->bInArea);
}

TEST_F(TrollyBatchHandlerTest, AFullBayAcceptsNothing) {
    World();
    TrollyArea* area = Bay(10);
    Gather(2);
    p.root->transform()->SetPosition({0.5f, 0, -4.5f});
    RunFor(0.5f);
    EXPECT_EQ(p.train->trollys.size(), 2u);
    EXPECT_EQ(area->parkedCount(), 10);
}

TEST_F(TrollyBatchHandlerTest, ReturningTheLastTrolleyLetsGoOfTheHandle) {
    World();
    TrollyArea* area = Bay(5);
    Gather(2);
    p.root->transform()->SetPosition({0.5f, 0, -4.5f});
    RunFor(0.5f);
    // Half a second covers both returns at 0.1 s apart: 5 + 2 = 7.
    EXPECT_EQ(area->parkedCount(), 7);
    EXPECT_TRUE(p.train->trollys.empty());
    EXPECT_FALSE(PlayerController::bIsCarryingTrolly);
    EXPECT_EQ(p.controller->L_Hand.Get(), nullptr);
    EXPECT_EQ(p.controller->R_Hand.Get(), nullptr);
    EXPECT_FALSE(p.fullSign->activeSelf());
}

TEST_F(TrollyBatchHandlerTest, WalkingOutOfTheBayStopsTheReturn) {
    World();
    TrollyArea* area = Bay(2);
    Gather(3);
    p.root->transform()->SetPosition({0.5f, 0, -4.5f});
    ASSERT_TRUE(RunUntil([&] { return area->parkedCount() == 3; }, 0.5f));
    // RunUntil stops on the frame of the first return, so the player leaves while the wait for the
    // second is still running. The half second that follows shows that the pending return was
    // dropped and not just delayed.
    p.root->transform()->SetPosition({20, 0, 0});
    RunFor(0.5f);
    EXPECT_EQ(area->parkedCount(), 3);
    EXPECT_EQ(p.train->trollys.size(), 2u);
    EXPECT_TRUE(PlayerController::bIsCarryingTrolly);

    p.root->transform()->SetPosition({0.5f, 0, -4.5f});  // back in: the rest go
    RunFor(0.5f);
    // The return picks up from the state it was left in: 3 parked plus the 2 still in the train.
    EXPECT_EQ(area->parkedCount(), 5);
    EXPECT_TRUE(p.train->trollys.empty());
}

// The carried stack and the train side by side on one player.
class TrollyPushingGoodsTest : public ItemsTest, public TrollyWorld {};

TEST_F(TrollyPushingGoodsTest, APlayerPushingTrolleysNeitherTakesNorGivesGoods) {
    World();
    auto* shelf = Stack<ItemBatchStacker>("Shelf", ItemType::Apple, GridPatternType::Cube, BatchStackerType::Giver, {0, 0, 0});
    auto* rack = Stack<ItemBatchStacker>("Rack", ItemType::Apple, GridPatternType::Cube, BatchStackerType::Receiver, {0, 0, 6});
    scene().BeginBatch();
    Player player = MakePlayer(5, 5, {20, 0, 0});
    GameObject* holder = scene().CreateObject("TrollyStack", player.root->transform());
    // Here the train hangs on the player's root. Its volume spans z 0.1 to 1.1, and the trolley
    // placed at z 0.8 starts at 0.35, so standing at z = 0 is close enough to gather it.
    auto* volume = holder->AddComponent<BoxCollider>();
    volume->isTrigger = true;
    volume->size = {1, 1.2f, 1};
    volume->center = {0, 0.6f, 0.6f};
    auto* train = holder->AddComponent<TrollyBatchHandler>();
    train->trollyCollider.Reset(volume);
    train->numberOfEmptyObj = 2;
    train->stackingSpacesPerObj = 0.5f;
    train->emptyStackingObj = VisualTemplate();
    train->maxCapacity = 2;
    scene().EndBatch();
    Frame();
    Fill(shelf, 3, ItemType::Apple);

    // Gathering happens with empty hands; from then on the goods stay where they are.
    TrollyController* t = Abandoned({30, 0, 0.8f});
    MoveTo(player, {30, 0, 0});
    RunFor(0.2f);
    // These assertions stop the test if nothing was gathered, since without a trolley the checks
    // below would concern an ordinary player.
    ASSERT_EQ(train->trollys.size(), 1u);
    ASSERT_TRUE(PlayerController::bIsCarryingTrolly);
    EXPECT_FALSE(t->gameObject()->activeSelf());

    MoveTo(player, {0, 0, 0});
    RunFor(1.0f);
    EXPECT_EQ(Count(shelf), 3) << "nothing taken from the shelf";
    // Checked along with the shelf, so goods can neither be copied to the player nor vanish on the
    // way.
    EXPECT_EQ(Count(player.stack), 0);

    // The apple is put straight into the stack because the player cannot fetch one while pushing.
    // The rack accepts apples, so a wrong item type cannot be what keeps it empty.
    Carry(player, {ItemType::Apple});
    MoveTo(player, {0, 0, 6});
    RunFor(1.0f);
    EXPECT_EQ(Count(rack), 0) << "nothing given to the rack";
    EXPECT_EQ(Count(player.stack), 1);
}

}  // namespace
