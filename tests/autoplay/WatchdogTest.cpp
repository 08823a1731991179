// The watchdog on the real game scene: every kind of breach it knows is put into a running
// game and shows in the run report with its time, place and who, once; a clean scene shows none.
#include <gtest/gtest.h>

#include <string>

#include "autoplay/GameRun.h"
#include "autoplay/Watchdog.h"
#include "core/WatchReport.h"
#include "items/Items.h"
#include "nav/NavMeshAgent.h"
#include "scene/GameObject.h"

namespace {

class WatchdogTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameRun::FreshSave();
        Options o;
        o.headless = true;
        ASSERT_TRUE(game.Start(o, 7));
        game.Play(1.0);
        hub = GameManager::Instance.Get();
        ASSERT_NE(hub, nullptr);
        dog = Engine::Get().scene().FindFirstActive<Watchdog>();
        ASSERT_NE(dog, nullptr) << "every run of the game scene has a watchdog";
    }
    void TearDown() override { game.End(); }

    nlohmann::json Figures() { return game.Report()["watchdog"]; }
    static int Count(const nlohmann::json& w, const char* kind) {
        int n = 0;
        for (const auto& i : w["incidents"])
            if (i["kind"] == kind) ++n;
        return n;
    }

    GameRun game;
    GameManager* hub = nullptr;
    Watchdog* dog = nullptr;
};

// Nobody plays: nothing is stuck, lost or held, and the first lesson is seen waiting for
// the player (the lessons report their steps).
TEST_F(WatchdogTest, AnUnplayedSceneShowsOnlyTheFirstLessonWaiting) {
    game.Play(200.0);
    const nlohmann::json w = Figures();
    for (const char* k : {"stuck_walkers", "unlisted_goods", "held_places"})
        EXPECT_EQ(w[k].get<int>(), 0) << k << ": " << w["incidents"].dump();
    ASSERT_EQ(w["waiting_steps"].get<int>(), 1) << w["incidents"].dump();
    EXPECT_EQ(w["incidents"][0]["who"], "supermarket lesson step 0");
}

TEST_F(WatchdogTest, EveryKindOfBreachIsListedOnceWithTimePlaceAndWho) {
    Scene& s = Engine::Get().scene();
    // A character that wants to walk and cannot move.
    GameObject* walker = s.CreateObject("Frozen");
    walker->transform()->SetPosition({0, 0, -8});
    auto* agent = walker->AddComponent<NavMeshAgent>();
    agent->speed = 0.0f;
    game.Play(0.1);
    ASSERT_TRUE(agent->SetDestination({0, 0, -2}));
    // A good in a rack's slot that the rack does not list.
    PublicRack* rack = nullptr;
    for (const auto& r : hub->publicRacks)
        if (r && !r->itemSlots.empty()) rack = r.Get();
    ASSERT_NE(rack, nullptr);
    GameObject* stray = s.CreateObject("StrayGood", rack->itemSlots.back().Get());
    stray->AddComponent<Items>();
    // A rack spot held with nobody holding it.
    rack->registerPoses.front().bIsOccupied = true;
    // A step waiting for good, reported by a subsystem of its own.
    int step = 0;
    const EventToken reporter = WatchReport::Add([&step](WatchReport::Sink& sink) {
        sink.Waiting(&step, "test step", glm::vec3(1, 2, 3));
    });

    game.Play(30.0);
    nlohmann::json w = Figures();
    EXPECT_EQ(w["stuck_walkers"].get<int>(), 1) << w.dump();
    EXPECT_EQ(w["unlisted_goods"].get<int>(), 1) << w.dump();
    EXPECT_EQ(w["held_places"].get<int>(), 0) << "not yet two minutes";
    EXPECT_EQ(w["waiting_steps"].get<int>(), 0);

    game.Play(170.0);
    w = Figures();
    WatchReport::Remove(reporter);
    EXPECT_EQ(w["stuck_walkers"].get<int>(), 1) << "one breach, listed once";
    EXPECT_EQ(w["unlisted_goods"].get<int>(), 1);
    EXPECT_EQ(w["held_places"].get<int>(), 1) << w.dump();
    EXPECT_EQ(w["waiting_steps"].get<int>(), 2) << "the test's step and the unplayed first lesson";
    for (const auto& i : w["incidents"]) {
        const std::string kind = i["kind"];
        if (kind == "stuck_walker") {
            EXPECT_EQ(i["who"], "Frozen");
            EXPECT_NEAR(i["time"].get<double>(), 11.0, 1.5);
            EXPECT_GT(i["seconds"].get<double>(), 150.0) << "how long it stood, last seen";
        } else if (kind == "unlisted_good") {
            EXPECT_EQ(i["who"], rack->name());
        } else if (kind == "held_place") {
            EXPECT_EQ(i["who"], rack->name());
            EXPECT_NEAR(i["time"].get<double>(), 122.0, 3.0);
        } else if (kind == "waiting_step" && i["who"] == "test step") {
            EXPECT_EQ(i["at"], nlohmann::json::array({1.0, 2.0, 3.0}));
        }
    }
    // Mended, a breach is over and nothing new is counted.
    agent->speed = 3.5f;
    Destroy(stray);
    rack->registerPoses.front().bIsOccupied = false;
    game.Play(20.0);
    w = Figures();
    for (const auto& i : w["incidents"]) {
        if (i["kind"] != "waiting_step" || i["who"] == "test step") {
            EXPECT_TRUE(i["over"].get<bool>()) << i.dump();
        }
    }
    EXPECT_EQ(w["stuck_walkers"].get<int>(), 1);
}

}  // namespace
