/*
 * Checks which overlaps a trigger reports, to whom, in which order and at which step. The tests
 * place colliders, move them through their transforms, step the world, and compare the logs of the
 * probes on the objects. An overlap shows up as Enter on the first step that finds it, Stay on
 * later steps and Exit when it ends. Disabling a collider between steps sends Exit at once,
 * stamped with the last finished step. The expected numbers count from a world that has not
 * stepped yet, so an added Step shifts them.
 */
#include "platform/physics/TriggerProbe.h"
#include "platform/physics/PhysicsTest.h"

namespace {

using Lines = std::vector<std::string>;

struct Scenario {
    GameObject* zone;
    TriggerProbe* zoneProbe;
    BoxCollider* zoneBox;
    GameObject* player;
    TriggerProbe* playerProbe;
};

class TriggerTest : public PhysicsTest {
protected:
    // A 2 m trigger zone at the origin and a kinematic capsule player 5 m away on -X.
    Scenario ZoneAndPlayer() {
        Scenario s{};
        s.zone = Object("Zone", {0, 0, 0}, "TrollyArea");
        s.zoneBox = Box(s.zone, {2, 2, 2}, true);
        s.zoneProbe = s.zone->AddComponent<TriggerProbe>();
        s.player = Object("Player", {-5, 0, 0}, "Player");
        Kinematic(s.player);
        auto* cap = s.player->AddComponent<CapsuleCollider>();
        cap->radius = 0.3f;
        cap->height = 1.8f;
        s.playerProbe = s.player->AddComponent<TriggerProbe>();
        return s;
    }
};

TEST_F(TriggerTest, EnterThenStayEveryStepThenExitOnBothSides) {
    Scenario s = ZoneAndPlayer();
    Step(2);
    EXPECT_TRUE(s.zoneProbe->Lines().empty());

    s.player->transform()->SetPosition({0.5f, 0, 0});
    Step(3);  // steps 3, 4, 5
    s.player->transform()->SetPosition({5, 0, 0});
    Step(2);  // steps 6, 7

    // The first two steps find no overlap, so Enter comes at step 3. Step 6 sends Exit with no
    // Stay beside it.
    EXPECT_EQ(s.zoneProbe->Lines(), (Lines{"Enter:Player@3", "Stay:Player@4", "Stay:Player@5", "Exit:Player@6"}));
    EXPECT_EQ(s.playerProbe->Lines(),
              (Lines{"Enter:TrollyArea@3", "Stay:TrollyArea@4", "Stay:TrollyArea@5", "Exit:TrollyArea@6"}));
    // The argument is the other side's collider.
    ASSERT_FALSE(s.zoneProbe->others.empty());
    EXPECT_EQ(s.zoneProbe->others[0], s.player->GetComponent<Collider>());
    EXPECT_EQ(s.playerProbe->others[0], s.zoneBox);
}

TEST_F(TriggerTest, StayCountsPhysicsStepsNotFrames) {
    Scenario s = ZoneAndPlayer();
    s.player->transform()->SetPosition({0, 0, 0});
    const std::uint64_t before = world().stepCount();
    RunFor(1.0f);  // 60 frames of 1/60 s
    const int steps = static_cast<int>(world().stepCount() - before);
    // 50 steps of 0.02 s fit into one second; 49 is accepted because summed frame times can round
    // to just below the last step.
    EXPECT_GE(steps, 49);
    EXPECT_EQ(s.zoneProbe->Count("Enter"), 1);
    EXPECT_EQ(s.zoneProbe->Count("Stay"), steps - 1);
}

TEST_F(TriggerTest, ExitsComeBeforeEntersWhenMovingBetweenAdjacentZones) {
    Scenario s = ZoneAndPlayer();
    // Zone covers x from -1 to 1 and Next from 1.5 to 3.5, so the capsule of radius 0.3 touches
    // one zone alone at either stop.
    GameObject* next = Object("Next", {2.5f, 0, 0}, "ItemBatchStacker");
    Box(next, {2, 2, 2}, true);
    s.player->transform()->SetPosition({0, 0, 0});
    Step();
    s.player->transform()->SetPosition({2.5f, 0, 0});
    Step();
    Lines lines = s.playerProbe->Lines();
    // The first entry is the Enter of step 1. Both later ones carry step 2, so their order in the
    // log is what is tested.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Exit:TrollyArea@2");
    EXPECT_EQ(lines[2], "Enter:ItemBatchStacker@2");
}

// Which pairs of overlapping colliders report.
struct PairCase {
    const char* name;
    bool aTrigger;
    int aBody;  // 0 none, 1 kinematic, 2 dynamic without gravity
    bool bTrigger;
    int bBody;
    bool reports;
};

class TriggerPairTest : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

// The rule behind the table: a pair reports when at least one side is a trigger and at least one
// has a body, kinematic being enough.
TEST_P(TriggerPairTest, ReportsOnlyTriggerPairsWithAMovingSide) {
    const PairCase& c = GetParam();
    auto make = [&](const char* name, const glm::vec3& pos, bool trigger, int body) {
        GameObject* go = Object(name, pos, name);
        if (body == 1) Kinematic(go);
        if (body == 2) Dynamic(go, 1.0f, false);
        Box(go, {1, 1, 1}, trigger);
        return go->AddComponent<TriggerProbe>();
    };
    TriggerProbe* a = make("A", {0, 0, 0}, c.aTrigger, c.aBody);
    // Boxes 1 m wide with centres 0.5 m apart overlap by half a metre.
    TriggerProbe* b = make("B", {0.5f, 0, 0}, c.bTrigger, c.bBody);
    Step(2);
    EXPECT_EQ(a->Count("Enter"), c.reports ? 1 : 0) << c.name;
    EXPECT_EQ(b->Count("Enter"), c.reports ? 1 : 0) << c.name;
    EXPECT_EQ(a->Count("Stay"), c.reports ? 1 : 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, TriggerPairTest,
    ::testing::Values(PairCase{"static trigger, static collider", true, 0, false, 0, false},
                      PairCase{"static trigger, static trigger", true, 0, true, 0, false},
                      PairCase{"static trigger, kinematic collider", true, 0, false, 1, true},
                      PairCase{"static trigger, dynamic collider", true, 0, false, 2, true},
                      PairCase{"kinematic trigger, static collider", true, 1, false, 0, true},
                      PairCase{"kinematic trigger, static trigger", true, 1, true, 0, true},
                      PairCase{"kinematic trigger, kinematic trigger", true, 1, true, 1, true},
                      PairCase{"kinematic collider, static collider", false, 1, false, 0, false},
                      PairCase{"kinematic collider, kinematic collider", false, 1, false, 1, false}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "static trigger, static
        // collider" becomes static_trigger__static_collider.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(TriggerTest, TriggerAndColliderOfTheSameBodyNeverReport) {
    GameObject* player = Object("Player", {0, 0, 0}, "Player");
    Kinematic(player);
    Box(player, {1, 1, 1});
    // Reach has no body of its own and hangs under the player, so its trigger and the player's box
    // belong to one body, although they overlap.
    GameObject* reach = Object("Reach", {0, 0, 0}, "Player", player->transform());
    Box(reach, {3, 1, 3}, true);
    auto* probe = player->AddComponent<TriggerProbe>();
    Step(2);
    EXPECT_TRUE(probe->Lines().empty());
}

TEST_F(TriggerTest, ChildColliderOfABodyReportsToItsObjectAndTheBodysObject) {
    Scenario s = ZoneAndPlayer();
    // Leaves the box on Feet as the player's one active collider, so the reports can come from
    // nowhere else.
    s.player->GetComponent<CapsuleCollider>()->SetEnabled(false);
    GameObject* feet = Object("Feet", {0, 0, 0}, "PlayerFeet", s.player->transform());
    feet->transform()->SetLocalPosition({0, 0, 0});
    Box(feet, {0.5f, 0.5f, 0.5f});
    auto* feetProbe = feet->AddComponent<TriggerProbe>();
    // A disabled probe on the body's object hears nothing.
    auto* muted = s.player->AddComponent<TriggerProbe>();
    muted->SetEnabled(false);

    s.player->transform()->SetPosition({0, 0, 0});
    Step();
    EXPECT_EQ(feetProbe->Lines(), (Lines{"Enter:TrollyArea@1"}));
    EXPECT_EQ(s.playerProbe->Lines(), (Lines{"Enter:TrollyArea@1"}));
    EXPECT_TRUE(muted->Lines().empty());
    // The zone hears of the pair once, with the collider's own object as the other side and not
    // the object that holds the body.
    EXPECT_EQ(s.zoneProbe->Lines(), (Lines{"Enter:PlayerFeet@1"}));
}

TEST_F(TriggerTest, DisablingTheZoneSendsExitAtOnceAndEnablingSendsEnterNextStep) {
    Scenario s = ZoneAndPlayer();
    s.player->transform()->SetPosition({0, 0, 0});
    Step(2);
    // The log holds Enter@1 and Stay@2 by now. The step count is still 2, which is why Exit is
    // stamped 2 as well.
    s.zoneBox->SetEnabled(false);
    // Sent from SetEnabled itself, while the zone can still be read.
    EXPECT_EQ(s.playerProbe->Lines().back(), "Exit:TrollyArea@2");
    EXPECT_EQ(s.zoneProbe->Lines().back(), "Exit:Player@2");
    Step(2);
    EXPECT_EQ(s.playerProbe->Count("Exit"), 1);
    EXPECT_EQ(s.playerProbe->Count("Stay"), 1);

    s.zoneBox->SetEnabled(true);
    EXPECT_EQ(s.playerProbe->Count("Enter"), 1);
    Step();
    EXPECT_EQ(s.playerProbe->Lines().back(), "Enter:TrollyArea@5");
}

TEST_F(TriggerTest, DeactivatingAnObjectSendsExitOnlyToTheSideStillActive) {
    Scenario s = ZoneAndPlayer();
    s.player->transform()->SetPosition({0, 0, 0});
    Step();
    // The player's own probe goes inactive with it, so its log stops at Enter. Two more steps
    // bring the count to 3, and the return is seen at step 4.
    s.player->SetActive(false);
    EXPECT_EQ(s.zoneProbe->Lines(), (Lines{"Enter:Player@1", "Exit:Player@1"}));
    EXPECT_EQ(s.playerProbe->Lines(), (Lines{"Enter:TrollyArea@1"}));
    Step(2);
    EXPECT_EQ(s.zoneProbe->Lines().size(), 2u);
    s.player->SetActive(true);
    Step();
    EXPECT_EQ(s.zoneProbe->Lines().back(), "Enter:Player@4");
    EXPECT_EQ(s.playerProbe->Lines().back(), "Enter:TrollyArea@4");
}

TEST_F(TriggerTest, DestroyingAnOverlappingObjectSendsExitWithAReadableCollider) {
    Scenario s = ZoneAndPlayer();
    s.player->transform()->SetPosition({0, 0, 0});
    Step();
    Destroy(s.player);
    EXPECT_EQ(s.zoneProbe->Count("Exit"), 0) << "Destroy waits for the end of the frame";
    Step();  // the frame ends with the destruction
    // The player is still there while step 2 runs, hence Stay; the destruction that follows sends
    // Exit before the count moves on.
    EXPECT_EQ(s.zoneProbe->Lines(), (Lines{"Enter:Player@1", "Stay:Player@2", "Exit:Player@2"}));
    Step();
    EXPECT_EQ(s.zoneProbe->Lines().size(), 3u);
    EXPECT_EQ(world().triggerPairCount(), 0u);
}

// Reacts to its first Enter by running an action (destroy, disable, ...).
class ReactingProbe : public TriggerProbe {
public:
    std::function<void(Collider*)> onEnter;
    void OnTriggerEnter(Collider* other) override {
        // Logs before acting, so the line is there even if the action destroys the other object.
        TriggerProbe::OnTriggerEnter(other);
        if (onEnter) {
            // Cleared before the call, so the action runs once and may set a new onEnter. The
            // local keeps the callable alive while it runs, even if the probe is destroyed.
            auto fn = std::move(onEnter);
            onEnter = nullptr;
            fn(other);
        }
    }
};

TEST_F(TriggerTest, CallbacksMayDestroyTheOtherSideOrDisableTheirOwnZone) {
    GameObject* zone = Object("Zone", {0, 0, 0}, "TrollyArea");
    BoxCollider* zoneBox = Box(zone, {4, 2, 4}, true);
    auto* zoneProbe = zone->AddComponent<ReactingProbe>();
    std::vector<TriggerProbe*> players;
    for (int i = 0; i < 3; ++i) {
        // P0, P1 and P2 stand at x = 0, 0.5 and 1, well inside a zone that reaches from -2 to 2.
        GameObject* p = Object("P" + std::to_string(i), {0.5f * static_cast<float>(i), 0, 0}, "Player");
        Kinematic(p);
        Box(p, {0.5f, 0.5f, 0.5f});
        players.push_back(p->AddComponent<TriggerProbe>());
    }
    // The first player to enter is destroyed at once from inside the callback.
    zoneProbe->onEnter = [](Collider* other) { DestroyImmediate(other->gameObject()); };
    Step();
    // The zone heard three Enters and one Exit (the destroyed one), no crash.
    EXPECT_EQ(zoneProbe->Count("Enter"), 3);
    EXPECT_EQ(zoneProbe->Count("Exit"), 1);
    Step();
    EXPECT_EQ(zoneProbe->Count("Stay"), 2);

    // Now the zone switches itself off on the next Enter: everyone inside gets Exit.
    GameObject* late = Object("Late", {-1, 0, 0}, "Player");
    Kinematic(late);
    Box(late, {0.5f, 0.5f, 0.5f});
    zoneProbe->onEnter = [zoneBox](Collider*) { zoneBox->SetEnabled(false); };
    Step();
    EXPECT_FALSE(zoneBox->isRegistered());
    // players[0] must not be read: P0 is the one taken to have been destroyed in the first step,
    // and its probe went with it.
    EXPECT_EQ(players[1]->Count("Exit"), 1);
    EXPECT_EQ(players[2]->Count("Exit"), 1);
    EXPECT_EQ(world().triggerPairCount(), 0u);
    Step();
    // The one Stay is from the step after the first Enters; the step in which the zone went off
    // gave none.
    EXPECT_EQ(players[1]->Count("Stay"), 1) << "no Stay after the zone went off";
}

TEST_F(TriggerTest, TwoTriggersOverlappingBothReport) {
    GameObject* stacker = Object("Stacker", {0, 0, 0}, "ItemBatchStacker");
    Kinematic(stacker);
    Box(stacker, {1, 1, 1}, true);
    auto* a = stacker->AddComponent<TriggerProbe>();
    // Trolly has no body; the kinematic one on Stacker is enough. The boxes overlap by 0.2 m, from
    // x = 0.3 to 0.5.
    GameObject* trolly = Object("Trolly", {0.8f, 0, 0}, "Trolly");
    Box(trolly, {1, 1, 1}, true);
    auto* b = trolly->AddComponent<TriggerProbe>();
    Step();
    EXPECT_EQ(a->Lines(), (Lines{"Enter:Trolly@1"}));
    EXPECT_EQ(b->Lines(), (Lines{"Enter:ItemBatchStacker@1"}));
}

TEST_F(TriggerTest, ResizingABoxAtRunTimeChangesOverlaps) {
    Scenario s = ZoneAndPlayer();
    // The zone now ends at x = 0.5 and the capsule begins at 1.5 - 0.3 = 1.2, a gap of 0.7 m.
    s.zoneBox->size = {1, 2, 1};
    s.player->transform()->SetPosition({1.5f, 0, 0});
    Step();
    EXPECT_TRUE(s.zoneProbe->Lines().empty());
    s.zoneBox->SetSize({4, 2, 4});
    // SetSize refreshes the bounds without a step, giving a half size of 4 / 2 = 2.
    EXPECT_NEAR(s.zoneBox->bounds().extents.x, 2.0f, 1e-5f);
    Step();
    EXPECT_EQ(s.zoneProbe->Lines(), (Lines{"Enter:Player@2"}));
    s.zoneBox->size = {1, 2, 1};
    Step();
    EXPECT_EQ(s.zoneProbe->Lines().back(), "Exit:Player@3");
}

TEST_F(TriggerTest, ScalingTheZoneObjectScalesItsVolume) {
    Scenario s = ZoneAndPlayer();
    s.player->transform()->SetPosition({2.0f, 0, 0});
    Step();
    EXPECT_EQ(s.zoneProbe->Count("Enter"), 0);
    // The capsule's near side is at x = 1.7, outside the old edge at 1 and inside the new one at
    // 3.
    s.zone->transform()->SetLocalScale({3, 1, 1});  // 6 m wide now
    Step();
    EXPECT_EQ(s.zoneProbe->Count("Enter"), 1);
    EXPECT_NEAR(s.zoneBox->bounds().size().x, 6.0f, 1e-5f);
}

TEST_F(TriggerTest, NoCallbacksWhileTheSceneIsTornDown) {
    Scenario s = ZoneAndPlayer();
    s.player->transform()->SetPosition({0, 0, 0});
    Step();
    // Copies of the shared pointers keep the logs alive, since Reset destroys the probes. The logs
    // must still end with Enter: a scene teardown sends no Exit, unlike destroying one object.
    auto zoneLog = s.zoneProbe->log;
    auto playerLog = s.playerProbe->log;
    Engine::Get().Reset();
    EXPECT_EQ(*zoneLog, (Lines{"Enter:Player@1"}));
    EXPECT_EQ(*playerLog, (Lines{"Enter:TrollyArea@1"}));
}

TEST_F(TriggerTest, ObjectsKeptAcrossScenesJoinThePersistentWorld) {
    Scenario s = ZoneAndPlayer();
    s.player->transform()->SetPosition({0, 0, 0});
    Step();
    Engine::Get().DontDestroyOnLoad(s.player);
    Step();
    // Worlds do not see each other: the pair ends as the player leaves this world.
    EXPECT_EQ(s.zoneProbe->Count("Exit"), 1);
    EXPECT_EQ(s.playerProbe->Count("Exit"), 1);
    PhysicsWorld* kept = Engine::Get().persistentScene().FindSystem<PhysicsWorld>();
    ASSERT_NE(kept, nullptr);
    // The player brought its capsule and its body; the zone, a collider without a body, stays
    // behind.
    EXPECT_EQ(kept->colliderCount(), 1u);
    EXPECT_EQ(kept->bodyCount(), 1u);
    EXPECT_EQ(world().colliderCount(), 1u);
    EXPECT_EQ(world().bodyCount(), 0u);
}

}  // namespace
