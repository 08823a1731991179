/*
 * Checks how a hub claims the shared instance and finds its partners as it wakes, and then the
 * helpers that other components call on it: the item hop, showing and hiding, the off-screen test,
 * rack picks and the player pause. Tests whose hub depends on references or wake order create
 * everything inside one batch, so that all objects exist before the first one wakes. Other tests
 * create a bare hub and call it directly. The hop is a routine and needs a component to run on, so
 * its tests start it from a probe and step frames until a flag is set.
 */
#include "core/GameManager.h"

#include <map>
#include <vector>

#include <glm/gtc/epsilon.hpp>

#include "core/EconomyManager.h"
#include "core/UiManager.h"
#include "items/PublicRack.h"
#include "player/PlayerController.h"
// The player's header only declares the types it refers to; creating one needs them whole.
#include "core/SmoothCounter.h"
#include "items/ItemBatchHandler.h"
#include "physics/Rigidbody.h"
#include "player/AnimationController.h"
#include "player/FloatingJoystick.h"
#include "render/MeshRenderer.h"
#include "render/Camera.h"
#include "render/Screen.h"
#include "scene/GameObject.h"
#include "support/EngineFixture.h"
#include "ui/Button.h"
#include "util/Random.h"
#include "util/WebPage.h"

namespace {

// Starts routines and records its object's local scale after every frame's tweens.
class CoreScaleProbe : public Component {
public:
    // Recording starts once this is set, and stops if the transform is destroyed, because the
    // reference then tests false.
    Ref<Transform> watched;
    std::vector<glm::vec3> scales;
    void LateUpdate() override {
        if (watched) scales.push_back(watched->localScale());
    }
};

// Counts its enable and disable reactions.
class CoreToggleProbe : public Component {
public:
    // Creating or hiding an object may already have counted, so tests compare against values taken
    // just before the call under test.
    int enables = 0, disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

class GameManagerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::Reset();
        // LastOpenedWebPage still reports the address while pages are disabled, which is how the
        // legal buttons are checked without opening a browser.
        SetWebPagesDisabled(true);
    }
    void TearDown() override {
        Screen::Reset();
        EngineTest::TearDown();
    }

    // Outside a batch the hub has set itself up by the time this returns, so callers can use
    // emptyObject and activeCamera at once. Inside a batch the setup waits for EndBatch.
    GameManager* Hub(const char* name = "GameManager") {
        return scene().CreateObject(name)->AddComponent<GameManager>();
    }
};

TEST_F(GameManagerTest, FirstHubStaysInstanceAndEveryHubSetsItselfUp) {
    scene().BeginBatch();
    auto* ui = scene().CreateObject("Ui")->AddComponent<UiManager>();
    // The economy is created before the hub and must still end up holding it, so creation order
    // inside a batch must not decide what is found.
    auto* economy = scene().CreateObject("Economy")->AddComponent<EconomyManager>();
    GameManager* first = Hub("Hub1");
    scene().EndBatch();
    ASSERT_EQ(GameManager::Instance.Get(), first);
    EXPECT_EQ(first->uiManager(), ui);
    EXPECT_EQ(first->economyManager(), economy);
    EXPECT_EQ(economy->gameManager.Get(), first) << "the economy woke after the hub";
    EXPECT_EQ(economy->uiManager.Get(), ui);

    // Moves the rate away from 60, so that finding 60 afterwards proves the second hub set it even
    // though it did not become the instance.
    Time::SetTargetFrameRate(-1);
    GameManager* second = Hub("Hub2");
    EXPECT_EQ(GameManager::Instance.Get(), first) << "a later hub never replaces the first";
    EXPECT_EQ(Time::targetFrameRate(), 60);
    EXPECT_EQ(second->uiManager(), ui);
    for (GameManager* hub : {first, second}) {
        ASSERT_TRUE(hub->emptyObject);
        EXPECT_EQ(hub->emptyObject->name(), "EmptyObject");
        EXPECT_EQ(hub->emptyObject->transform()->parent(), hub->transform());
    }
    EXPECT_NE(first->emptyObject.Get(), second->emptyObject.Get());

    // The first hub has to be gone before the third one wakes, or the instance would still count
    // as taken.
    DestroyImmediate(first->gameObject());
    GameManager* third = Hub("Hub3");
    EXPECT_EQ(GameManager::Instance.Get(), third) << "a destroyed hub leaves the instance free";
}

TEST_F(GameManagerTest, EmptyObjectKeepsItsWorldPlaceUnderAMovedHub) {
    scene().BeginBatch();
    GameObject* go = scene().CreateObject("GameManager");
    // The hub is moved before it wakes. A child created with a zero local position would land at
    // (3, 4, 5), whereas staying at the world origin needs a local position of (-3, -4, -5).
    go->transform()->SetPosition({3, 4, 5});
    auto* hub = go->AddComponent<GameManager>();
    scene().EndBatch();
    EXPECT_EQ(hub->emptyObject->transform()->position(), glm::vec3(0.0f));
}

TEST_F(GameManagerTest, ItemJumpSquashesStretchesAndEndsParentedToTheSlot) {
    GameManager* hub = Hub();
    GameObject* itemGo = scene().CreateObject("Item");
    Transform* item = itemGo->transform();
    item->SetLocalScale({2, 2, 2});
    item->SetPosition({0, 0, 0});
    GameObject* slotGo = scene().CreateObject("Slot");
    Transform* slot = slotGo->transform();
    slot->SetPosition({4, 1, -2});
    // The turned slot gives the rotation check a meaning: the item's local rotation is the
    // identity only if it took over the slot's 90 degrees.
    slot->SetEulerAngles({0, 90, 0});

    auto* probe = scene().CreateObject("Runner")->AddComponent<CoreScaleProbe>();
    probe->watched = item;
    bool done = false;
    // A coroutine lambda reads its captures through the lambda object, so this one is kept in a
    // named local that outlives the routine. Starting a temporary lambda would leave the captures
    // dangling after the first suspension.
    auto run = [&]() -> Routine {
        co_await hub->AnimateItemJump(item, slot);
        done = true;
    };
    probe->StartRoutine(run());
    ASSERT_TRUE(RunUntil([&] { return done; }, 1.0f));
    // No start time is subtracted, so this relies on the clock standing at zero when the routine
    // starts. The upper bound allows four extra frames, one for each phase that ends between two
    // frames.
    EXPECT_GE(Time::time(), 0.4 - 1e-6) << "the hop lasts at least its four phases";
    EXPECT_LE(Time::time(), 0.4 + 4 * kFrame + 1e-6);

    // Parented at once when the routine ends, at the slot's origin.
    EXPECT_EQ(item->parent(), slot);
    EXPECT_EQ(item->localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(item->localRotation(), glm::quat(1, 0, 0, 0));

    RunFor(0.2f);
    EXPECT_EQ(item->localScale(), glm::vec3(2, 2, 2)) << "the scale-back runs on after parenting";

    // The stops are relative to the start scale of 2: 2 x 1.2 = 2.4 and 2 x 0.8 = 1.6. A start
    // scale of 1 would not tell relative factors from fixed sizes.
    const glm::vec3 squashed(2.4f, 1.6f, 2.4f);
    const glm::vec3 stretched(1.6f, 2.4f, 1.6f);
    const glm::vec3 stops[] = {squashed, stretched, squashed, glm::vec3(2, 2, 2)};
    // Index of the next stop to look for. It advances when a sample matches, so scales in between
    // are ignored and one squashed sample cannot stand for both squashes. The start scale counts
    // only after the second squash, so the samples at the beginning do not satisfy the last stop.
    std::size_t at = 0;
    for (const glm::vec3& s : probe->scales)
        if (at < 4 && glm::all(glm::epsilonEqual(s, stops[at], 1e-6f))) ++at;
    EXPECT_EQ(at, 4u) << "the scale passes the squash, stretch, squash and the start scale in order";
}

TEST_F(GameManagerTest, ItemJumpToADestroyedSlotWarnsAndLeavesTheItemUnparented) {
    GameManager* hub = Hub();
    Transform* item = scene().CreateObject("Item")->transform();
    GameObject* slotGo = scene().CreateObject("Slot");
    slotGo->transform()->SetPosition({2, 0, 0});
    auto* runner = scene().CreateObject("Runner")->AddComponent<CoreScaleProbe>();
    bool done = false;
    auto run = [&]() -> Routine {
        co_await hub->AnimateItemJump(item, slotGo->transform());
        done = true;
    };
    Log::Capture log;
    runner->StartRoutine(run());
    // 0.2 s is half of the hop's 0.4 s, so the slot disappears while the routine is still running.
    RunFor(0.2f);
    DestroyImmediate(slotGo);
    ASSERT_TRUE(RunUntil([&] { return done; }, 1.0f));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Item or target slot is null during animation."));
    EXPECT_EQ(item->parent(), nullptr);
    EXPECT_NEAR(item->position().x, 2.0f, 1e-4f) << "the item stays where the move put it";
}

TEST_F(GameManagerTest, StagedShowReRunsReactionsAndPopsObjectsIn) {
    GameManager* hub = Hub();
    GameObject* shown = scene().CreateObject("Shown");
    shown->transform()->SetLocalScale({1.5f, 1.5f, 1.5f});
    auto* shownProbe = shown->AddComponent<CoreToggleProbe>();
    GameObject* hidden = scene().CreateObject("Hidden");
    auto* hiddenProbe = hidden->AddComponent<CoreToggleProbe>();
    hidden->SetActive(false);
    const int enables = hiddenProbe->enables, disables = hiddenProbe->disables;

    Log::Capture log;
    // The object is hidden already. The staged call flips it to the opposite state first, which is
    // what makes its enable and disable reactions run again.
    hub->SetObjectsStates({Ref<GameObject>(), Ref<GameObject>(hidden)}, false);
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_EQ(hiddenProbe->enables, enables + 1) << "briefly shown";
    EXPECT_EQ(hiddenProbe->disables, disables + 1) << "and hidden again in the same call";
    EXPECT_EQ(hidden->transform()->localScale(), glm::vec3(1.0f)) << "hiding starts no pop-in";
    EXPECT_TRUE(log.Lines().empty()) << "empty entries are skipped silently";

    const int shownEnables = shownProbe->enables;
    hub->SetObjectsStates({Ref<GameObject>(shown)}, true);
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_EQ(shownProbe->enables, shownEnables + 1) << "an object already shown reacts anew";
    EXPECT_EQ(shown->transform()->localScale(), glm::vec3(0.0f));
    // Stops while the scale is still between 0 and 1.5. If the second call took that scale for the
    // object's full size, the object would end up too small.
    RunFor(0.1f);
    // Shown again while the first pop-in runs: it still grows back to its own size.
    hub->SetObjectsStates({Ref<GameObject>(shown)}, true);
    RunFor(0.9f);
    EXPECT_EQ(shown->transform()->localScale(), glm::vec3(1.5f));
}

TEST_F(GameManagerTest, PlainShowActsOnlyOnAChange) {
    GameManager* hub = Hub();
    GameObject* go = scene().CreateObject("Thing");
    auto* probe = go->AddComponent<CoreToggleProbe>();
    const int enables = probe->enables;
    // The object is active already, so unlike the staged call this must not run OnEnable again.
    hub->SetObjectsState(go, true);
    EXPECT_EQ(probe->enables, enables);
    hub->SetObjectsState(go, false);
    EXPECT_FALSE(go->activeSelf());
    hub->SetObjectsState(nullptr, true);
}

TEST_F(GameManagerTest, OffScreenTestCountsTheEdgesAsOnScreen) {
    GameObject* camGo = scene().CreateObject("Main Camera");
    camGo->SetTag("MainCamera");
    auto* cam = camGo->AddComponent<Camera>();
    // An orthographic view puts the edges at known places whatever the depth: y runs from -5 to 5
    // and x from -halfWidth to halfWidth. On a 720 x 1280 screen halfWidth is 5 x 0.5625 = 2.8125.
    cam->orthographic = true;
    cam->orthographicSize = 5.0f;
    GameManager* hub = Hub();
    ASSERT_EQ(hub->activeCamera.Get(), cam) << "the main camera is used when none is set";

    const float halfWidth = 5.0f * Screen::aspect();
    Transform* obj = scene().CreateObject("Target")->transform();
    struct Case {
        glm::vec3 at;
        bool off;
    } cases[] = {
        {{0, 0, 10}, false},
        {{-halfWidth, 0, 10}, false},  // exactly on the left edge
        {{halfWidth, 5, 10}, false},   // the top right corner
        {{-halfWidth - 0.01f, 0, 10}, true},
        {{0, -5.01f, 10}, true},
        {{0, 0, -10}, false},  // behind the camera: depth is not tested
    };
    obj->SetPosition(cases[1].at);
    // The left-edge case needs a viewport x of exactly 0. With a rounding error here, the loop
    // would test that error and not the rule for edges.
    ASSERT_EQ(cam->WorldToViewportPoint(obj->position()).x, 0.0f);
    for (const Case& c : cases) {
        obj->SetPosition(c.at);
        EXPECT_EQ(hub->IsObjectOffScreen(obj), c.off) << c.at.x << "," << c.at.y << "," << c.at.z;
    }
}

TEST_F(GameManagerTest, MainCameraIsFoundWhenTheHubWakesBeforeIt) {
    scene().BeginBatch();
    GameManager* hub = Hub();
    GameObject* other = scene().CreateObject("Other Camera");
    // This camera comes first but has no tag, so taking the first camera found would fail the
    // check below.
    other->AddComponent<Camera>();
    GameObject* camGo = scene().CreateObject("Main Camera");
    camGo->SetTag("MainCamera");
    auto* cam = camGo->AddComponent<Camera>();
    scene().EndBatch();
    EXPECT_EQ(hub->activeCamera.Get(), cam);
}

class RegisterPositionsTest : public GameManagerTest {
protected:
    GameManager* hub = nullptr;
    std::vector<PublicRack*> racks;

    // Racks are plain data here: kept in the template scene, they never wake.
    PublicRack* Rack(const std::string& name, bool unlocked, std::vector<bool> occupied) {
        GameObject* go = Engine::Get().assetScene().CreateObject(name);
        auto* rack = go->AddComponent<PublicRack>();
        rack->bIsUnlocked = unlocked;
        // Places are added in the order of the flags, so the first false in the list is the rack's
        // first free place.
        for (std::size_t i = 0; i < occupied.size(); ++i) {
            RegisterPos pos;
            pos.bIsOccupied = occupied[i];
            pos.transform = Engine::Get().assetScene().CreateObject(name + "_Pos" + std::to_string(i), go->transform())
                                ->transform();
            rack->registerPoses.push_back(pos);
        }
        // The hub's list follows the order of the Rack calls, which decides the result of
        // GetRackAndRegisterPos.
        hub->publicRacks.push_back(rack);
        racks.push_back(rack);
        return rack;
    }
    void SetUp() override {
        GameManagerTest::SetUp();
        hub = Hub();
        // A fixed seed makes the pick counts the same on each run.
        Random::Seed(7);
    }
};

TEST_F(RegisterPositionsTest, EveryUnlockedRackWithRoomIsEquallyLikely) {
    PublicRack* a = Rack("A", true, {true, false, false});
    Rack("Locked", false, {false});
    PublicRack* b = Rack("B", true, {false});
    Rack("Full", true, {true, true});
    // An empty reference in the list has to be skipped without being drawn or dereferenced.
    hub->publicRacks.push_back(Ref<PublicRack>());

    // Two racks qualify, so 400 draws should give about 200 each. Weighting by free places, two
    // against one, would give B about 133 and fail the limit of 150.
    std::map<PublicRack*, int> picks;
    for (int i = 0; i < 400; ++i) {
        auto [rack, pos] = hub->GetRandomRegisterPositions();
        ASSERT_TRUE(rack == a || rack == b);
        // Nothing marks the place as taken, so repeated draws of A keep returning its second
        // entry, the first one that is free.
        EXPECT_EQ(pos, rack->GetRegisterPos()) << "the rack's first free place";
        EXPECT_FALSE(pos->bIsOccupied) << "the place is not marked";
        ++picks[rack];
    }
    EXPECT_GT(picks[a], 150) << "three places do not make a rack likelier";
    EXPECT_GT(picks[b], 150);
}

TEST_F(RegisterPositionsTest, NoFreePlaceOnAnUnlockedRackWarns) {
    Rack("Full", true, {true});
    // This rack has room but is locked, so the random pick must pass it over while the plain
    // search further down accepts it.
    PublicRack* locked = Rack("Locked", false, {false});
    Log::Capture log;
    auto [rack, pos] = hub->GetRandomRegisterPositions();
    EXPECT_EQ(rack, nullptr);
    EXPECT_EQ(pos, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "No available register positions."));

    auto [any, anyPos] = hub->GetRackAndRegisterPos();
    EXPECT_EQ(any, locked) << "the first rack with room, locked or not";
    EXPECT_EQ(anyPos, &locked->registerPoses[0]);
}

TEST_F(GameManagerTest, PauseStopsThePlayerAndOneResumeUndoesIt) {
    scene().BeginBatch();
    GameObject* panel = scene().CreateObject("JoystickPanel");
    auto* player = scene().CreateObject("Player")->AddComponent<PlayerController>();
    player->playerControllerData.joystickPanel = panel->transform();
    GameManager* hub = Hub();
    scene().EndBatch();
    ASSERT_EQ(hub->playerController(), player);

    hub->PausePlayerControl(false);
    EXPECT_FALSE(player->enabled());
    EXPECT_TRUE(panel->activeSelf()) << "the joystick panel is touched only when asked";
    hub->PausePlayerControl(true);
    EXPECT_FALSE(panel->activeSelf());
    hub->ResumePlayerControl(true);
    EXPECT_TRUE(player->enabled()) << "pauses do not count";
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(GameManagerTest, TrolleyWithoutAreasWarnsAndGivesNone) {
    GameManager* hub = Hub();
    Log::Capture log;
    EXPECT_EQ(hub->GetTrollyController(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "No TrollyAreas available in GameManager."));
}

TEST_F(GameManagerTest, CoinFlipIsFair) {
    Random::Seed(11);
    int heads = 0;
    for (int i = 0; i < 1000; ++i) heads += GameManager::GetRandomChance() ? 1 : 0;
    // 1000 fair flips have a standard deviation of about 16, so a margin of 70 around 500 is more
    // than four deviations wide.
    EXPECT_GT(heads, 430);
    EXPECT_LT(heads, 570);
}

TEST_F(GameManagerTest, LegalButtonsOpenTheTwoPagesOnTheSceneHost) {
    scene().BeginBatch();
    auto* privacy = scene().CreateObject("Privacy")->AddComponent<Button>();
    auto* terms = scene().CreateObject("Terms")->AddComponent<Button>();
    int stale = 0;
    // Stands for a listener the scene had already attached. It is added before the hub wakes, so
    // the hub has the chance to remove it.
    privacy->onClick.Add([&] { ++stale; });
    GameManager* hub = Hub();
    hub->privacyPolicyBtn = privacy;
    hub->termsConditionsBtn = terms;
    // Only the host is set here; the scheme and the path in the expected addresses are added by
    // the hub. All three fields are filled before EndBatch because the clicks below follow with no
    // frame in between.
    hub->legalPagesHost = "shop.example.org";
    scene().EndBatch();

    privacy->onClick();
    EXPECT_EQ(LastOpenedWebPage(), "https://shop.example.org/Tillbrook/privacy-policy.php");
    EXPECT_EQ(stale, 0) << "the scene's old listeners are removed";
    terms->onClick();
    EXPECT_EQ(LastOpenedWebPage(), "https://shop.example.org/Tillbrook/terms-conditions.php");
}

}  // namespace
