// What the command line adds to the game scene: the recorder behind the run report, the
// autopilot, the unlock of every pad and the developer panel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/GameSceneSetup.h"
#include "app/RunReport.h"
#include "autoplay/Autopilot.h"
#include "autoplay/DevUnlockAll.h"
#include "autoplay/PlayRecorder.h"
#include "core/AdMoney.h"
#include "progress/ProgressFixture.h"

namespace {

// Adds to the progress fixture what these tests share: removal of the installed setup and a count
// of components in the shop.
class GameSceneSetupTest : public ProgressTest {
protected:
    void TearDown() override {
        // An installed setup acts on scenes loaded later, so it has to go before the next test
        // loads one. It is removed first, while the fixture's own state still stands.
        GameSceneSetup::Uninstall();
        ProgressTest::TearDown();
    }
    // Passes true to FindAll, the same argument with which the unlock test finds DevUnlockAll
    // after it has been disabled. The cast gives a signed count to compare with the table.
    template <class T>
    int CountOf() {
        return static_cast<int>(shop().FindAll<T>(true).size());
    }
};

TEST_F(GameSceneSetupTest, OptionsDecideWhatJoinsTheGameSceneAsItLoads) {
    struct Case {
        bool autoplay, unlockAll;
        const char* scene;
        int autopilots, unlockers, recorders;
    };
    // The recorder joins the game scene whatever the options are, while the autopilot and the
    // unlocker each follow their flag. The last row turns both flags on for the loading screen,
    // which must still get nothing.
    const Case cases[] = {
        {false, false, "game", 0, 0, 1},
        {true, false, "game", 1, 0, 1},
        {true, true, "game", 1, 1, 1},
        {true, true, "loading", 0, 0, 0},
    };
    // The engine keeps its scene list for the whole process: list both in the app's order.
    for (const char* name : {"loading", "game"})
        if (Engine::Get().SceneIndex(name) < 0) Engine::Get().AddScene(name, [](Scene&) { return true; });
    for (const Case& c : cases) {
        Options o;
        o.autoplay = c.autoplay;
        o.unlockAll = c.unlockAll;
        GameSceneSetup::Install(o);
        // This loader creates nothing and reports success, so the components counted below are the
        // setup's work.
        Engine::Get().AddScene(c.scene, [](Scene&) { return true; });
        ASSERT_TRUE(Engine::Get().LoadScene(c.scene));
        EXPECT_EQ(CountOf<Autopilot>(), c.autopilots) << c.scene << " " << c.autoplay;
        EXPECT_EQ(CountOf<DevUnlockAll>(), c.unlockers) << c.scene << " " << c.unlockAll;
        EXPECT_EQ(CountOf<PlayRecorder>(), c.recorders) << c.scene;
        // Taken down in each pass, so that the next row counts only what its own options add.
        GameSceneSetup::Uninstall();
    }
    // Uninstalled: nothing joins any more.
    ASSERT_TRUE(Engine::Get().LoadScene("game"));
    EXPECT_EQ(CountOf<PlayRecorder>(), 0);
}

TEST_F(GameSceneSetupTest, UnlockAllOpensEveryPadThroughItsOwnUnlockAsIfPaid) {
    Begin();
    BaseUnlocker* m0 = Pad("Main0", 0);
    BaseUnlocker* s0 = Pad("Sub0", 3);
    BaseUnlocker* s1 = Pad("Sub1", 6);
    BaseUnlocker* m1 = Pad("Main1", 9);
    BaseUnlocker* loose = Pad("Loose", 12);  // in no row
    // The only level defined below is level 1, so this requirement of 3 is not met and the pad
    // opens only if the unlock goes past the level lock.
    m1->rquiredUnlockLevel = 3;              // level-locked
    unlocks->entries = {Row(m0, "Rack", 10, 1, {Row(s0, "Shelf A", 10), Row(s1, "Shelf B", 10)}), Row(m1, "Desk", 10)};
    levels->levels = {Level(1, 100, 0)};
    Finish();
    Options o;
    o.unlockAll = true;
    GameSceneSetup::Apply(shop(), o);
    Step(2);

    for (BaseUnlocker* p : {m0, s0, s1, m1, loose}) {
        EXPECT_TRUE(p->bIsUnlock) << p->name();
        EXPECT_FALSE(p->gameObject()->activeSelf()) << p->name() << " goes as a paid pad does";
    }
    EXPECT_GE(unlocks->currentUnlockLevel, 2) << "both main rows, in order";
    // One step per link: Shelf A takes the index from 0 to 1 and Shelf B from 1 to 2.
    EXPECT_EQ(m0->currentIndex, 2) << "the chain opened link by link";
    EXPECT_DOUBLE_EQ(Money(), 0.0) << "nothing charged";
    auto* dev = shop().FindAll<DevUnlockAll>(true).front();
    // Four pads from the rows and the loose one make five.
    EXPECT_EQ(dev->unlockedAtStart, 5);
    EXPECT_FALSE(dev->enabled()) << "once, at the start";

    // Saved through the pads' own path: a restart finds them unlocked.
    Restart();
    // The shop is built again with the same pad names and rows but without unlockAll, so a pad
    // found open can only have got that from the save.
    Begin();
    m0 = Pad("Main0", 0);
    s0 = Pad("Sub0", 3);
    s1 = Pad("Sub1", 6);
    m1 = Pad("Main1", 9);
    unlocks->entries = {Row(m0, "Rack", 10, 1, {Row(s0, "Shelf A", 10), Row(s1, "Shelf B", 10)}), Row(m1, "Desk", 10)};
    levels->levels = {Level(1, 100, 0)};
    Finish();
    Step();
    for (BaseUnlocker* p : {m0, s0, s1, m1}) EXPECT_TRUE(p->bIsUnlock) << p->name();
    EXPECT_EQ(unlocks->currentUnlockLevel, 2);
}

TEST_F(GameSceneSetupTest, RecorderTimesEachPadAndLevelAndReportsTheRun) {
    Begin();
    BaseUnlocker* rack = Pad("RackPad", 0);
    BaseUnlocker* desk = Pad("DeskPad", 6);
    unlocks->entries = {Row(rack, "Fruit Rack", 10), Row(desk, "Desk", 20)};
    // Level 1 is complete after a single point, so opening one pad is enough to claim it; level 2
    // needs five.
    levels->levels = {Level(1, 1, 0), Level(2, 5, 0)};
    Finish();
    GameSceneSetup::Apply(shop(), Options{});
    PlayRecorder* recorder = shop().FindFirstActive<PlayRecorder>();
    ASSERT_TRUE(recorder);
    Step();
    economy->AddMoney(100);
    Step(50);  // one second of nothing

    // The player stands on the first pad: it drains over its one second and unlocks.
    StandOn(rack);
    ASSERT_TRUE(RunUntil([&] { return rack->bIsUnlock; }, 3.0f, kStep));
    WalkAway();
    ASSERT_EQ(recorder->padsUnlocked.size(), 1u);
    EXPECT_EQ(recorder->padsUnlocked[0].name, "Fruit Rack");
    EXPECT_EQ(recorder->padsUnlocked[0].object, "RackPad");
    // The idle second and the one-second drain put the unlock at about two seconds after the
    // start, and the bounds leave a second on either side.
    EXPECT_GT(recorder->padsUnlocked[0].seconds, 1.0);
    EXPECT_LT(recorder->padsUnlocked[0].seconds, 3.0);
    // The row's cost of 10 is charged as 30, because the in-game value multiplier, 3 here, is
    // applied to it.
    EXPECT_DOUBLE_EQ(recorder->padsUnlocked[0].price, 30.0);

    // The level completes with that pad's point; the claim moves to level 2.
    ASSERT_EQ(levels->currentTaskCount, 1);
    // The recorder counts seconds from its own start and not from the engine's time zero, so the
    // expected moment is shifted the same way.
    const double claimAt = Time::time() - recorder->startedAt;
    levels->CollectRewardsAndAdvance();
    Step();
    // The level the run starts on is entered at second 0, so one claim gives two entries.
    ASSERT_EQ(recorder->levelsReached.size(), 2u);
    EXPECT_EQ(recorder->levelsReached[0].level, 1);
    EXPECT_DOUBLE_EQ(recorder->levelsReached[0].seconds, 0.0);
    EXPECT_EQ(recorder->levelsReached[1].level, 2);
    // The recorder has a step to notice the claim. Fifty steps make a second, so one step is 0.02
    // s and the tolerance covers two of them.
    EXPECT_NEAR(recorder->levelsReached[1].seconds, claimAt, 0.05);
    EXPECT_DOUBLE_EQ(recorder->LevelSeconds(2), recorder->levelsReached[1].seconds);
    EXPECT_DOUBLE_EQ(recorder->FirstPadSeconds(), recorder->padsUnlocked[0].seconds);

    nlohmann::json report;
    recorder->Write(report);
    EXPECT_EQ(report["pads_unlocked"], 1);
    EXPECT_EQ(report["pads_total"], 2);
    EXPECT_EQ(report["level"], 2);
    // 100 was added and the pad took 30, which leaves 70; the earned figure below stays at the
    // full 100.
    EXPECT_DOUBLE_EQ(report["money"].get<double>(), 70.0);
    EXPECT_DOUBLE_EQ(report["money_spent"].get<double>(), 30.0);
    EXPECT_DOUBLE_EQ(report["money_earned"].get<double>(), 100.0);
    EXPECT_EQ(report["pads_unlocked_at"][0]["name"], "Fruit Rack");
    EXPECT_EQ(report["levels_reached"].size(), 2u);
    EXPECT_FALSE(report.contains("autopilot")) << "no autopilot played";
}

// A broken amount is shown in the report as what it is, so a soak sees it (0 would hide it).
TEST_F(GameSceneSetupTest, ReportShowsABrokenMoneyAmountAsText) {
    Begin();
    Pad("RackPad", 0);
    Finish();
    GameSceneSetup::Apply(shop(), Options{});
    PlayRecorder* recorder = shop().FindFirstActive<PlayRecorder>();
    ASSERT_NE(recorder, nullptr);
    Step();
    // JSON has no literal for NaN or infinity, and nlohmann dumps such a number as null, so text
    // is needed to tell the three apart.
    const struct {
        float money;
        const char* text;
    } cases[] = {{std::nanf(""), "nan"}, {INFINITY, "inf"}, {-INFINITY, "-inf"}};
    for (const auto& c : cases) {
        // Set directly on the field, so the broken value reaches the report without passing
        // through AddMoney.
        economy->TotalMoney = c.money;
        nlohmann::json report;
        recorder->Write(report);
        EXPECT_EQ(report["money"], c.text);
    }
}

TEST_F(GameSceneSetupTest, ReportHoldsProvidersFiguresAndTheSimulationSpeed) {
    Begin();
    Finish();
    GameSceneSetup::Install(Options{});
    // The shop is already built, so the recorder is put into it directly instead of waiting for a
    // scene load.
    GameSceneSetup::Apply(shop(), Options{});
    RunReport::ProviderToken extra = RunReport::AddProvider([](nlohmann::json& j) { j["extra"] = 7; });
    Step();
    nlohmann::json r = RunReport::Build(120.0, 7200, 4.0, {1.0, 2.0, 3.0});
    // 120 simulated seconds are 2 minutes, and 2 minutes over 4 wall seconds give 0.5.
    EXPECT_DOUBLE_EQ(r["sim_minutes_per_wall_second"].get<double>(), 0.5);
    EXPECT_EQ(r["extra"], 7);
    EXPECT_TRUE(r.contains("pads_total")) << "the recorder's figures";
    // The mean of the three samples: (1 + 2 + 3) / 3 = 2.
    EXPECT_DOUBLE_EQ(r["update_ms_mean"].get<double>(), 2.0);
    // The token identifies this one provider; the recorder's figures go separately, with
    // Uninstall.
    RunReport::RemoveProvider(extra);
    GameSceneSetup::Uninstall();
    // With a wall time of 0 the speed would be a division by zero, so the report must give 0
    // instead.
    r = RunReport::Build(1.0, 60, 0.0, {});
    EXPECT_FALSE(r.contains("extra"));
    EXPECT_FALSE(r.contains("pads_total"));
    EXPECT_DOUBLE_EQ(r["sim_minutes_per_wall_second"].get<double>(), 0.0) << "no wall time measured";
}

TEST_F(GameSceneSetupTest, DevPanelIsShownWhenTheSceneHasOne) {
    Log::Capture log;
    EXPECT_FALSE(GameSceneSetup::ShowDevPanel(shop()));
    EXPECT_TRUE(log.ContainsSubstring("the scene has no developer panel"));

    GameObject* panel = shop().CreateObject("DevPanel");
    panel->AddComponent<AdMoney>();
    // Hidden first, so that finding it active afterwards proves that Apply showed it.
    panel->SetActive(false);
    Options o;
    o.devPanel = true;
    GameSceneSetup::Apply(shop(), o);
    EXPECT_TRUE(panel->activeInHierarchy());

    // A HUD kept across scene loads is searched too.
    GameObject* hud = shop().CreateObject("Hud");
    GameObject* kept = shop().CreateObject("DevPanel", hud->transform());
    kept->AddComponent<AdMoney>();
    kept->SetActive(false);
    // Only the root is handed over, and the panel goes along as its child.
    Engine::Get().DontDestroyOnLoad(hud);
    // The shop's own panel is still there from the steps above, so the search must not end with
    // it: the kept one has to be shown as well.
    EXPECT_TRUE(GameSceneSetup::ShowDevPanel(shop()));
    EXPECT_TRUE(kept->activeInHierarchy());
}

}  // namespace
