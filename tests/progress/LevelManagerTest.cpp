/*
 * Follows task points through the level manager: they fly in as stars or are added directly, fill
 * the bar, open the complete panel, and a claim then moves to the next level and pays its reward
 * over time. Shop prepares the scene in one batch and runs the first frame, after which tests add
 * points, claim and let time pass. Several tests restart the engine on the same store to see what
 * was saved. Timing checks depend on the delays set in BuildUi.
 */
#include <gtest/gtest.h>

#include <vector>

#include "log/Log.h"
#include "progress/ProgressFixture.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace {

// The UI pointers belong to the scene in which BuildUi last ran. Restart does not clear them, so
// after a restart without UI the tests read only the level manager and the money.
class LevelManagerTest : public ProgressTest {
protected:

    // The shop with the given levels; the level manager's UI is built when `withUi`.
    void Shop(std::vector<LevelData> list, bool withUi = true) {
        // The level list and the UI references are filled in while the batch is open, so they are
        // in place when Finish wakes the manager. The frame afterwards is the one on which the
        // claim button gets its listener.
        Begin();
        levels->levels = std::move(list);
        if (withUi) BuildUi();
        Finish();
        Frame();
    }

    // Needs the level manager that Begin creates, and has to run before Finish.
    void BuildUi() {
        GameObject* canvasGo = shop().CreateObject("Canvas");
        canvasGo->AddComponent<RectTransform>();
        canvasGo->AddComponent<Canvas>();
        canvas = canvasGo->GetComponent<RectTransform>();
        levels->canvasRect = canvas;

        target = Element("Target", canvasGo->transform(), {0.5f, 1.0f}, {0, -60});
        levels->targetRect = target;
        levels->progressBar = Element("Bar", canvasGo->transform(), {0.5f, 1.0f}, {0, -60})
                                  ->gameObject()->AddComponent<Slider>();
        levels->progressText = Label("Progress", canvasGo->transform());
        levels->levelText = Label("Level", canvasGo->transform());
        levels->levelText2 = Label("NextLevel", canvasGo->transform());
        panel = shop().CreateObject("CompletePanel", canvasGo->transform());
        panel->AddComponent<RectTransform>();
        // Starts hidden, so a test that finds the panel active knows the manager opened it.
        panel->SetActive(false);
        levels->levelCompletePanel = panel;
        levels->moneyText = Label("Reward", panel->transform());
        claim = panel->AddComponent<Button>();
        levels->climBtn = claim;

        // Four reward slots: frame / holder / image, with a caption under a holder of its own.
        slotsPanel = Element("Slots", panel->transform(), {0.5f, 0.5f}, {0, 0});
        levels->rewardSlotsPanel = slotsPanel;
        for (int j = 0; j < 4; ++j) {
            // The nesting depth matters: a slot is shown or hidden at the frame, two levels above
            // the image, and a caption at its holder, one level above the text.
            RectTransform* frame = Element("Frame" + std::to_string(j), slotsPanel->transform(), {0.5f, 0.5f}, {0, 0});
            RectTransform* holder = Element("Holder", frame->transform(), {0.5f, 0.5f}, {0, 0});
            Image* img =
                Element("Image", holder->transform(), {0.5f, 0.5f}, {0, 0})->gameObject()->AddComponent<Image>();
            levels->rewardSlots.push_back(img);
            RectTransform* capHolder = Element("CaptionHolder" + std::to_string(j), slotsPanel->transform(),
                                               {0.5f, 0.5f}, {0, 0});
            levels->rewardNames.push_back(Label("Caption", capHolder->transform()));
        }

        // The star template lives with the other templates and is never woken.
        Scene& assets = Engine::Get().assetScene();
        // Being outside the canvas, the template is not counted by Stars, which looks for copies
        // of the same name among the canvas's children.
        GameObject* star = assets.CreateObject("Star");
        star->AddComponent<RectTransform>()->sizeDelta = {60, 60};
        star->AddComponent<Image>()->spriteName = "icon:star";
        levels->starPrefab = star;
        levels->randomizationDelay = 1.0f;
        levels->finalMoveDuration = 0.5f;
        levels->initialSpawnDelay1 = 0.2f;
        levels->initialSpawnDelay2 = 0.5f;
        levels->initialSpawnDelay3 = 0.3f;
    }
    RectTransform* Element(const std::string& name, Transform* parent, glm::vec2 anchor, glm::vec2 pos) {
        GameObject* go = shop().CreateObject(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = anchor;
        rt->anchoredPosition = pos;
        return rt;
    }
    Text* Label(const std::string& name, Transform* parent) {
        return Element(name, parent, {0.5f, 0.5f}, {0, 0})->gameObject()->AddComponent<Text>();
    }
    // Counts direct children of the canvas. A landed star can still be listed while it is being
    // destroyed, so those are left out.
    int Stars() const {
        int n = 0;
        for (Transform* c : canvas->transform()->children())
            if (c->gameObject()->name() == "Star" && !c->gameObject()->isDestroying()) ++n;
        return n;
    }
    // Adds the whole requirement directly, without stars. It completes the level from any starting
    // count, because points above the requirement are dropped.
    void Complete() { levels->AddProgress(levels->GetCurrentLevel().requiredTasks); }

    RectTransform* canvas = nullptr;
    RectTransform* target = nullptr;
    RectTransform* slotsPanel = nullptr;
    GameObject* panel = nullptr;
    Button* claim = nullptr;
};

TEST_F(LevelManagerTest, EachLandingStarAddsOnePoint) {
    Shop({Level(1, 20, 0)});
    levels->AddTaskProgress(5);
    // All five stars exist as soon as the call returns, even though they appear one after another,
    // and no point is counted yet.
    EXPECT_EQ(Stars(), 5);
    EXPECT_EQ(levels->currentTaskCount, 0);

    // Five stars show 0.2 s apart, the first flies 0.7 s after the last showed, then one
    // starts every 0.3 s and lands 0.5 s later.
    std::vector<double> landings;
    const double start = Time::time();
    int last = 0;
    // The first landing is due at 4 x 0.2 + 0.7 + 0.5 = 2.0 s and the fifth at 2.0 + 4 x 0.3 = 3.2
    // s. Checking the count after every frame catches points that arrive in a lump.
    for (int f = 0; f < 50 * 5; ++f) {
        Frame(kStep);
        const int now = levels->currentTaskCount;
        ASSERT_LE(now - last, 1) << "one point per landing";
        if (now > last) landings.push_back(Time::time() - start);
        last = now;
    }
    // Stops the test here if a landing is missing, since the next check reads the first element.
    ASSERT_EQ(landings.size(), 5u);
    // Each wait ends on a frame, so the times may run a frame or so late.
    EXPECT_NEAR(landings[0], 2.0, 0.1);
    // Comparing neighbours keeps small delays from adding up over the five landings.
    for (std::size_t i = 1; i < landings.size(); ++i) EXPECT_NEAR(landings[i] - landings[i - 1], 0.3, 0.045);
    EXPECT_EQ(levels->currentTaskCount, 5);
    EXPECT_EQ(Stars(), 0) << "landed stars are destroyed";
    EXPECT_NEAR(target->transform()->localScale().x, 1.0f, 1e-6f) << "the punch settles back to one";
}

TEST_F(LevelManagerTest, TheBarShowsPointsOfTheRequirement) {
    // The bar works in points, not in a fraction, so its maximum is 10 and its value 9. The next
    // level's label is 4 + 1 = 5 even though the list holds a single level.
    Shop({Level(4, 10, 1500)});
    levels->AddProgress(9);
    Slider* bar = levels->progressBar.Get();
    EXPECT_FLOAT_EQ(bar->maxValue, 10.0f);
    EXPECT_FLOAT_EQ(bar->value(), 9.0f);
    EXPECT_EQ(levels->progressText->text, "9 / 10");
    EXPECT_EQ(levels->levelText->text, "4");
    EXPECT_EQ(levels->levelText2->text, "5");
    EXPECT_EQ(levels->moneyText->text, "1.5 k");
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(LevelManagerTest, PointsBeyondTheRequirementAreDroppedAndLateStarsCountForTheNextLevel) {
    Shop({Level(1, 10, 0), Level(2, 10, 0)});
    levels->AddProgress(9);
    // 9 + 3 would be 12, but the count stops at the requirement of 10.
    levels->AddProgress(3);
    EXPECT_EQ(levels->currentTaskCount, 10);
    EXPECT_TRUE(panel->activeSelf());
    levels->AddProgress(1);
    EXPECT_EQ(levels->currentTaskCount, 10);
    EXPECT_TRUE(panel->activeSelf());

    // Two stars in flight: one lands before the claim and adds nothing, one after.
    levels->AddTaskProgress(2);
    // The claim has to fall between the two landings, so the run stops as soon as one star is
    // left.
    ASSERT_TRUE(RunUntil([&] { return Stars() == 1; }, 5.0f));
    EXPECT_EQ(levels->currentTaskCount, 10);
    EXPECT_TRUE(panel->activeSelf());
    // A star's point goes to the level that is current when it lands, so the second star gives
    // level 2 its first point.
    levels->CollectRewardsAndAdvance();
    ASSERT_TRUE(RunUntil([&] { return Stars() == 0; }, 5.0f));
    EXPECT_EQ(levels->currentTaskCount, 1);
    EXPECT_EQ(levels->GetCurrentLevel().levelNumber, 2);
}

TEST_F(LevelManagerTest, TheClaimPaysTheRewardOverThreeSecondsAfterADelay) {
    Shop({Level(1, 2, 300), Level(2, 5, 0)});
    std::vector<int> changes;
    LevelManager::OnLevelChanged.Add([&](int n) { changes.push_back(n); });
    Complete();
    ASSERT_TRUE(panel->activeSelf());

    // Goes through the button's own listener, unlike the tests that call CollectRewardsAndAdvance
    // directly.
    ASSERT_TRUE(claim->Click());
    EXPECT_FALSE(panel->activeSelf());
    // Listeners receive 2, while the index of that level in the list is 1.
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_EQ(levels->currentLevelIndex, 1);
    EXPECT_EQ(levels->currentTaskCount, 0);
    EXPECT_EQ(levels->levelText->text, "2");
    EXPECT_EQ(levels->levelText2->text, "3");
    // Begin leaves the controller disabled, so this cannot be true from the setup alone.
    EXPECT_TRUE(playerCtl->enabled()) << "control resumes";

    // Nothing is paid at 1.4 s and part of it at 1.8 s, so the count starts in between. Three
    // seconds of counting then end before the check at 4.8 s.
    RunFor(1.4f);
    EXPECT_DOUBLE_EQ(Money(), 0.0);
    RunFor(0.4f);
    EXPECT_GT(Money(), 0.0);
    EXPECT_LT(Money(), 300.0);
    RunFor(3.0f);
    EXPECT_DOUBLE_EQ(Money(), 300.0);
    RunFor(2.0f);
    EXPECT_DOUBLE_EQ(Money(), 300.0) << "the reward is paid once";
}

TEST_F(LevelManagerTest, RewardMoneyNotYetCountedIsPaidAtOnceOnPauseOrQuit) {
    struct Case {
        const char* name;
        float waitAfterClaim;
        bool quit;
    };
    // 2.2 s falls inside the count, with part of the reward paid. 0.5 s falls inside the delay
    // before it, with all 300 still owed.
    const Case cases[] = {
        {"pause while counting", 2.2f, false},
        {"quit while waiting for the count", 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one test body, so the money and level saved by the first must be wiped
        // before the second.
        FreshStart();
        Shop({Level(1, 1, 300), Level(2, 5, 0)});
        Complete();
        levels->CollectRewardsAndAdvance();
        RunFor(c.waitAfterClaim);
        ASSERT_LT(Money(), 300.0);
        // The paid and the uncounted part add up to the reward: with 0 paid, 300 remain.
        ASSERT_EQ(levels->UncountedReward(), static_cast<std::int64_t>(300.0 - Money()));
        if (c.quit)
            Engine::Get().SendApplicationQuit();
        else
            Engine::Get().SendApplicationPause(true);
        EXPECT_DOUBLE_EQ(Money(), 300.0);
        EXPECT_EQ(levels->UncountedReward(), 0);
        // Longer than the delay and the count together, so a count that was still running would
        // show up as extra money.
        RunFor(5.0f);
        EXPECT_DOUBLE_EQ(Money(), 300.0) << "nothing is paid twice";

        // The money was saved with it.
        Restart();
        // Only the index and the task count are saved for the manager, so the level list has to be
        // supplied again.
        Shop({Level(1, 1, 300), Level(2, 5, 0)}, false);
        EXPECT_DOUBLE_EQ(Money(), 300.0);
        EXPECT_EQ(levels->currentLevelIndex, 1);
    }
}

TEST_F(LevelManagerTest, PointsStillFlyingAsStarsAreCountedOnQuit) {
    Shop({Level(1, 20, 0)});
    levels->AddTaskProgress(3);
    // The first of three stars lands at about 2 x 0.2 + 0.7 + 0.5 = 1.6 s, so at 0.5 s all three
    // points are still outstanding.
    RunFor(0.5f);
    ASSERT_EQ(levels->currentTaskCount, 0) << "the stars are still on their way";
    Engine::Get().SendApplicationQuit();
    EXPECT_EQ(levels->currentTaskCount, 3);
    // Gives the stars time to finish their flight. They are still removed, but their points were
    // already added on quit.
    RunFor(5.0f);
    EXPECT_EQ(levels->currentTaskCount, 3) << "the late landings count nothing twice";
    EXPECT_EQ(Stars(), 0);

    Restart();
    Shop({Level(1, 20, 0)}, false);
    EXPECT_EQ(levels->currentTaskCount, 3) << "and the points were saved";
}

TEST_F(LevelManagerTest, ASecondClaimDuringTheFirstCountStillPaysBothRewards) {
    Shop({Level(1, 1, 300), Level(2, 1, 500), Level(3, 5, 0)});
    Complete();
    levels->CollectRewardsAndAdvance();
    RunFor(2.0f);  // the first count is running
    // The second claim comes while part of the 300 is still unpaid. If it replaced the first
    // count, that rest would be lost and the total would stay below 800.
    Complete();
    levels->CollectRewardsAndAdvance();
    RunFor(6.0f);
    EXPECT_DOUBLE_EQ(Money(), 800.0);
}

TEST_F(LevelManagerTest, TheLastLevelRepeats) {
    Shop({Level(1, 1, 10), Level(2, 2, 20)});
    Complete();
    levels->CollectRewardsAndAdvance();
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        EXPECT_EQ(levels->GetCurrentLevel().levelNumber, 2);
        EXPECT_TRUE(levels->IsCurrentLevel(2));
        // The level needs two points, so the panel staying closed after one shows that the count
        // went back to zero on the previous claim.
        levels->AddProgress(1);
        EXPECT_FALSE(panel->activeSelf());
        levels->AddProgress(1);
        EXPECT_TRUE(panel->activeSelf());
        levels->CollectRewardsAndAdvance();
        // Lets each reward be counted in full before the next claim, which gives 10 + 3 x 20 = 70
        // at the end.
        RunFor(5.0f);
        EXPECT_EQ(levels->levelText->text, "2");
    }
    EXPECT_DOUBLE_EQ(Money(), 10.0 + 3 * 20.0);
}

TEST_F(LevelManagerTest, TheCompletePanelShowsOnlyTheRewardsTheLevelHas) {
    // Two sprites and two names for four slots: slots 0 and 1 are filled by index, 2 and 3 must be
    // hidden.
    LevelData l = Level(1, 1, 0);
    l.rewardSprites = {"icon:coffee", "icon:truck"};
    l.rewardName = {"Cafe", "Deliveries"};
    LevelData plain = Level(2, 1, 0);
    Shop({l, plain, Level(3, 1, 0)});
    Complete();
    EXPECT_TRUE(slotsPanel->gameObject()->activeSelf());
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        Image* img = levels->rewardSlots[static_cast<std::size_t>(j)].Get();
        Text* cap = levels->rewardNames[static_cast<std::size_t>(j)].Get();
        const bool used = j < 2;
        EXPECT_EQ(img->transform()->parent()->parent()->gameObject()->activeSelf(), used);
        EXPECT_EQ(cap->transform()->parent()->gameObject()->activeSelf(), used);
        if (used) {
            EXPECT_EQ(img->spriteName, l.rewardSprites[static_cast<std::size_t>(j)]);
            EXPECT_EQ(cap->text, l.rewardName[static_cast<std::size_t>(j)]);
        }
    }
    // Level 2 has no rewards, so the whole row that level 1 switched on has to go off again.
    levels->CollectRewardsAndAdvance();
    Complete();
    EXPECT_FALSE(slotsPanel->gameObject()->activeSelf()) << "a level without rewards hides the reward row";
}

TEST_F(LevelManagerTest, TheClaimButtonIsBoundOnTheFirstFrameAlone) {
    // The steps of Shop are written out because the extra listener must be on the button before
    // the first frame.
    Begin();
    levels->levels = {Level(1, 1, 0), Level(2, 1, 0)};
    BuildUi();
    int stale = 0;
    claim->onClick.Add([&] { ++stale; });
    Finish();
    Frame();
    Complete();
    ASSERT_TRUE(claim->Click());
    EXPECT_EQ(stale, 0) << "earlier listeners are removed";
    EXPECT_EQ(levels->GetCurrentLevel().levelNumber, 2);
}

TEST_F(LevelManagerTest, ASavedLevelIsClampedAndAnUnclaimedLevelWaitsForItsClaim) {
    // Has to be stored before Shop, which loads it while the scene starts. The index -3 becomes 0,
    // and the count 15 becomes 10, the requirement of that level.
    KeyValueStore::Instance().SetString(
        "Save_Levels",
        R"({"value": [{"componentName": "LevelManager", "fields": [{"fieldName": "currentLevelIndex", "fieldValue": "-3"}, {"fieldName": "currentTaskCount", "fieldValue": "15"}]}]})");
    Shop({Level(1, 10, 0), Level(2, 10, 0)});
    EXPECT_EQ(levels->currentLevelIndex, 0);
    EXPECT_EQ(levels->currentTaskCount, 10);
    // The restored count is already full, so the panel opens without a point being added in this
    // run.
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(LevelManagerTest, WithoutAStarTemplateThePointsArriveAtOnce) {
    Shop({Level(1, 10, 0)}, false);
    // Opened after Shop so that lines logged during the start are not counted. One call for three
    // points logs one error, not three.
    Log::Capture log;
    levels->AddTaskProgress(3);
    EXPECT_EQ(levels->currentTaskCount, 3);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

}  // namespace
