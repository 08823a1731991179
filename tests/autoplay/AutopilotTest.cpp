// The autopilot in small shops made in code: it plays only through a thumb on the floating
// joystick and taps on buttons, and reads the scene to decide. Walking is on the real
// navigation mesh and the real physics body, so these runs see what a player's would.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "player/PlayerControllerFixture.h"
#include "autoplay/Autopilot.h"
#include "autoplay/VirtualThumb.h"
#include "core/EconomyManager.h"
#include "items/ItemBatchHandler.h"
#include "items/ItemsFixture.h"
#include "items/PublicRack.h"
#include "items/StoreRack.h"
#include "nav/NavMeshFloor.h"
#include "nav/NavMeshObstacle.h"
#include "progress/BaseUnlockManager.h"
#include "progress/BaseUnlocker.h"
#include "progress/LevelManager.h"
#include "scene/SceneLoader.h"
#include "ui/Button.h"

namespace {

// A test may set furnish first, then calls Open, which builds the world through MakeHub and adds
// the autopilot. Helpers that use hub or unlocks, such as Pad and RackWithShelf, work only once
// MakeHub has filled those members.
class AutopilotTest : public PlayerWorld<ItemsTest> {
protected:
    EconomyManager* economy = nullptr;
    BaseUnlockManager* unlocks = nullptr;
    // Stays null except in the level reward test, which creates the manager inside furnish.
    LevelManager* levels = nullptr;
    Autopilot* pilot = nullptr;
    // More of the shop, made in the world's batch once the managers exist.
    std::function<void()> furnish;

    // The prefab cache and the level event are static and outlive a test, so both are cleared here
    // and again in TearDown. A leftover listener could otherwise be called after its world is
    // gone.
    void SetUp() override {
        PlayerWorld<ItemsTest>::SetUp();
        SceneLoader::ForgetPrefabs();
        LevelManager::OnLevelChanged.RemoveAll();
    }
    void TearDown() override {
        PlayerWorld<ItemsTest>::TearDown();
        SceneLoader::ForgetPrefabs();
        LevelManager::OnLevelChanged.RemoveAll();
    }

    void MakeHub() override {
        ItemsTest::Hub();
        // ItemsTest keeps its hub in a member of its own; the copy lets the player's world and the
        // tests see the same one.
        hub = ItemsTest::hub;
        economy = scene().CreateObject("Economy")->AddComponent<EconomyManager>();
        unlocks = scene().CreateObject("Unlocks")->AddComponent<BaseUnlockManager>();
        auto* nav = scene().CreateObject("NavFloor")->AddComponent<NavMeshFloor>();
        // Half the height is 0.1, so a centre at -0.1 puts the walkable top at y 0. The floor
        // reaches 30 units each way from the origin.
        nav->center = {0.0f, -0.1f, 0.0f};
        nav->size = {60.0f, 0.2f, 60.0f};
        // Runs last because Pad appends to unlocks. The check matters: calling an empty
        // std::function throws.
        if (furnish) furnish();
    }

    // The shop with a carried stack of `capacity`, then the autopilot joins.
    void Open(int capacity = 0) {
        MakeWorld();
        // A failed ASSERT leaves only this helper, not the test that called it, and pilot would
        // then still be null.
        ASSERT_EQ(hub->playerController(), player);
        if (capacity > 0) GiveCarryStack(capacity);
        pilot = scene().CreateObject("Autopilot")->AddComponent<Autopilot>();
    }

    // A pad from the real template, the first row of the unlock sequence (listed cost
    // `cost`, charged three times that).
    BaseUnlocker* Pad(const glm::vec3& at, float cost) {
        GameObject* tmpl = SceneLoader::Prefab("UnlockPad");
        // ASSERT needs a function returning void, so this one records the failure with EXPECT and
        // returns null by hand.
        EXPECT_NE(tmpl, nullptr);
        if (!tmpl) return nullptr;
        auto* pad = Instantiate(tmpl, at, glm::quat(1, 0, 0, 0))->GetComponent<BaseUnlocker>();
        BaseUnlockerEntry row;
        row.baseUnlocker = pad;
        row.baseName = "Fruit Rack";
        row.baseUnlockCost = cost;
        row.baseTaskPoint = 1;
        // Rows keep the order of the calls, so a pad is first in the sequence only if it is the
        // first one made.
        unlocks->entries.push_back(row);
        return pad;
    }

    // A box the physics knows but the navigation mesh does not (a crate dropped in the way).
    void Crate(const glm::vec3& at, const glm::vec3& size) {
        GameObject* go = scene().CreateObject("Crate");
        // Lifts the box by half its height so that it stands on the given point: a height of 2
        // puts the centre at y 1.
        go->transform()->SetPosition(at + glm::vec3(0, size.y * 0.5f, 0));
        go->AddComponent<BoxCollider>()->size = size;
    }
    // A wall that both know.
    void Wall(const glm::vec3& at, const glm::vec3& size) {
        GameObject* go = scene().CreateObject("Wall");
        go->transform()->SetPosition(at + glm::vec3(0, size.y * 0.5f, 0));
        go->AddComponent<BoxCollider>()->size = size;
        // Same size as the collider, so the planned path avoids just what the body would bump
        // into.
        go->AddComponent<NavMeshObstacle>()->size = size;
    }

    // An unlocked apple rack at `rackAt` whose own storage shelf at `shelfAt` holds `goods`.
    PublicRack* RackWithShelf(const glm::vec3& rackAt, const glm::vec3& shelfAt, int goods) {
        // Only the shelf is filled. The rack starts empty, so whatever a test later counts on it
        // was carried there.
        auto* shelf = Stack<StoreRack>("Shelf", ItemType::Apple, GridPatternType::Cube, BatchStackerType::Giver, shelfAt);
        auto* rack =
            Stack<PublicRack>("Rack", ItemType::Apple, GridPatternType::Cube, BatchStackerType::Receiver, rackAt);
        rack->bIsUnlocked = true;
        rack->storageRack = shelf;
        hub->publicRacks.emplace_back(rack);
        Frame();
        Fill(shelf, goods, ItemType::Apple);
        return rack;
    }
    void AppleCatalogue() {
        Items* apple = ItemTemplate(ItemType::Apple, "Item_Apple");
        Catalogue({{ItemType::Apple, 5, "icon:circle", apple->gameObject()}});
    }

    // Runs until `done`, noting whether the joystick ever followed the autopilot's thumb.
    bool Play(const std::function<bool()>& done, float limit) {
        return RunUntil(
            [&] {
                // Both must hold at the same check, and the flag is never reset: one steered
                // moment during the run is enough.
                if (stick->isHeld() && pilot->thumb().isDown()) thumbSteered = true;
                return done();
            },
            limit);
    }
    bool thumbSteered = false;
    // The pads here fly no banknotes (the hub has no note template): keep that line quiet.
    Log::Capture quiet_;
};

TEST_F(AutopilotTest, StickAxesWalkTheWantedWayWhateverTheJoystickAngle) {
    struct Case {
        float angle;
        glm::vec3 direction;
        float deflection;
    };
    // Worked case: (-3, 2, 4) loses its height and becomes (-3, 0, 4), of length 5. At deflection
    // 0.8 the expected walk is (-0.48, 0, 0.64), whatever the angle.
    const Case cases[] = {
        {45.0f, {0, 0, 1}, 1.0f},  {45.0f, {1, 0, 0}, 1.0f},   {0.0f, {1, 0, 1}, 0.5f},
        {-90.0f, {0, 0, -1}, 1.0f}, {170.0f, {-3, 2, 4}, 0.8f}, {45.0f, {0, 5, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        const glm::vec2 axes = VirtualThumb::AxesFor(c.direction, c.angle, c.deflection);
        // What the player controller makes of those axes.
        const glm::vec3 walk = Math::Euler({0.0f, c.angle, 0.0f}) * glm::vec3(axes.x, 0.0f, axes.y);
        const glm::vec3 flat(c.direction.x, 0.0f, c.direction.z);
        // Normalizing a zero vector would give NaN, so a purely vertical direction is checked for
        // zero axes and skips the comparison below.
        if (glm::length(flat) < 1e-6f) {
            EXPECT_EQ(axes, glm::vec2(0.0f)) << "straight up is no direction on the floor";
            continue;
        }
        const glm::vec3 want = glm::normalize(flat) * c.deflection;
        EXPECT_NEAR(walk.x, want.x, 1e-4f) << c.angle;
        EXPECT_NEAR(walk.z, want.z, 1e-4f) << c.angle;
    }
}

TEST_F(AutopilotTest, WalksAroundAWallToAnAffordablePadAndStandsOnItUntilItUnlocks) {
    BaseUnlocker* pad = nullptr;
    furnish = [&] {
        // Spans x from -4 to 4 at z 4, across the straight line from the origin to the pad.
        Wall({0, 0, 4}, {8, 2, 0.5f});
        pad = Pad({0, 0, 8}, 10);
    };
    Open();
    ASSERT_TRUE(pad);
    economy->AddMoney(50);
    ASSERT_TRUE(Play([&] { return pad->bIsUnlock; }, 30.0f));
    EXPECT_TRUE(thumbSteered) << "walked by the thumb";
    EXPECT_FLOAT_EQ(economy->TotalMoney, 20.0f) << "the pad took its price, 3 x 10";
    EXPECT_EQ(pilot->abandonedJobs, 0);
    EXPECT_EQ(pilot->recoveries, 0) << "the path leads round the wall";
    // Gives the autopilot time after the purchase to look for another job and find none.
    RunFor(1.0f);
    EXPECT_FALSE(pilot->thumb().isDown()) << "nothing left to do: the thumb is off the stick";
}

TEST_F(AutopilotTest, FollowsTheJoystickAngleOfTheCamera) {
    BaseUnlocker* pad = nullptr;
    furnish = [&] { pad = Pad({-7, 0, 5}, 1); };
    Open();
    // Set after the autopilot has joined. Axes worked out for another angle would turn the walk by
    // the difference and miss the pad.
    player->playerControllerData.customAngle = -120.0f;
    economy->AddMoney(10);
    ASSERT_TRUE(Play([&] { return pad->bIsUnlock; }, 20.0f));
    EXPECT_EQ(pilot->recoveries, 0) << "a straight walk";
}

TEST_F(AutopilotTest, SideStepsACrateTheMapDoesNotKnowAbout) {
    BaseUnlocker* pad = nullptr;
    furnish = [&] {
        Crate({0, 0, 4}, {3, 2, 0.5f});
        pad = Pad({0, 0, 8}, 10);
    };
    Open();
    // Exactly the charge, 3 x 10, so money is no reason to leave the pad alone.
    economy->AddMoney(30);
    ASSERT_TRUE(Play([&] { return pad->bIsUnlock; }, 40.0f));
    EXPECT_GE(pilot->recoveries, 1);
    EXPECT_GE(pilot->stuckTime, pilot->stuckSeconds);
    EXPECT_EQ(pilot->abandonedJobs, 0);
}

TEST_F(AutopilotTest, CarriesGoodsFromAShelfToTheEmptyRack) {
    AppleCatalogue();
    Open(4);
    // Made after Open because it registers the rack with the hub.
    PublicRack* rack = RackWithShelf({6, 0, 6}, {-6, 0, 6}, 6);
    ASSERT_GE(rack->maxCapacity, 4);
    ASSERT_TRUE(Play([&] { return Count(rack) >= 4; }, 40.0f));
    EXPECT_TRUE(thumbSteered);
    // The shelf held 6 and the carried stack takes 4, which leaves 2.
    EXPECT_EQ(Count(rack->storageRack.Get()), 2) << "one full load taken";
}

TEST_F(AutopilotTest, GivesUpAPadItCannotReachAndDoesTheNextJob) {
    AppleCatalogue();
    BaseUnlocker* pad = nullptr;
    furnish = [&] {
        // Affordable at 3 x 1 out of 10, so only the crates keep it locked.
        pad = Pad({0, 0, -8}, 1);
        // Boxed in by crates on every side.
        Crate({0, 0, -6}, {5, 2, 0.4f});
        Crate({0, 0, -10}, {5, 2, 0.4f});
        // The side crates run from z -10.2 to -5.8 and overlap the ends of the other two, leaving
        // no gap at the corners.
        Crate({-2.5f, 0, -8}, {0.4f, 2, 4.4f});
        Crate({2.5f, 0, -8}, {0.4f, 2, 4.4f});
    };
    Open(3);
    economy->AddMoney(10);
    PublicRack* rack = RackWithShelf({6, 0, 6}, {-6, 0, 6}, 3);
    ASSERT_TRUE(Play([&] { return Count(rack) == 3; }, 60.0f));
    EXPECT_FALSE(pad->bIsUnlock);
    EXPECT_GE(pilot->abandonedJobs, 1);
}

TEST_F(AutopilotTest, ClaimsTheLevelRewardByTappingTheButtonOnlyWhenItCanBeSeen) {
    GameObject* panel = nullptr;
    Button* claim = nullptr;
    Image* cover = nullptr;
    furnish = [&] {
        levels = scene().CreateObject("Levels")->AddComponent<LevelManager>();
        levels->levels = {{1, 1, {}, {}, 0}, {2, 5, {}, {}, 0}};
        // The canvas must already exist when furnish runs, since the result of Find is used
        // unchecked.
        Transform* canvas = scene().Find("Canvas")->transform();
        panel = scene().CreateObject("LevelComplete", canvas);
        panel->AddComponent<RectTransform>()->Stretch();
        GameObject* b = scene().CreateObject("Claim", panel->transform());
        b->AddComponent<RectTransform>()->sizeDelta = {240, 90};
        b->AddComponent<Image>();
        claim = b->AddComponent<Button>();
        // A sheet over everything, drawn last.
        GameObject* sheet = scene().CreateObject("Sheet", canvas);
        sheet->AddComponent<RectTransform>()->Stretch();
        cover = sheet->AddComponent<Image>();
        panel->SetActive(false);
        levels->levelCompletePanel = panel;
        levels->climBtn = claim;
    };
    Open();
    // One point completes the first level, which brings up the panel that furnish left hidden.
    levels->AddProgress(1);
    ASSERT_TRUE(panel->activeSelf());
    // Long enough for a wrong tap to happen; the index and the tap count then show that none did.
    RunFor(3.0f);
    EXPECT_EQ(levels->currentLevelIndex, 0) << "the covered button cannot be pressed";
    EXPECT_EQ(pilot->buttonTaps, 0);
    EXPECT_NE(pilot->JobName(), "claim reward") << "a covered button waits for whatever covers it to go";

    cover->gameObject()->SetActive(false);
    ASSERT_TRUE(RunUntil([&] { return levels->currentLevelIndex == 1; }, 3.0f));
    EXPECT_EQ(pilot->buttonTaps, 1);
    EXPECT_FALSE(panel->activeSelf());
    // The panel is closed by now, and a repeated tap in these two seconds would raise the count to
    // 2.
    RunFor(2.0f);
    EXPECT_EQ(pilot->buttonTaps, 1) << "one claim, one tap";
}

}  // namespace
