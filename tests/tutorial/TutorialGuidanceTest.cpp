// The lessons as a new player meets them in the real game scene: the starting gift given
// once over restarts, the manager and chef lessons leaving only their hire to buy whatever
// money arrives, one guidance element on the screen at a time, a lesson that comes back
// after a restart in its middle, and the night panel that closes by its own button.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "autoplay/GameRun.h"
#include "cafe/CafeManager.h"
#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/UiManager.h"
#include "guidance/CircleMaskController.h"
#include "night/NightManager.h"
#include "progress/BaseUnlocker.h"
#include "progress/LevelManager.h"
#include "shoppers/MoneyBox.h"
#include "staff/WorkerManager.h"
#include "tutorial/TutorialManager.h"
#include "ui/Button.h"
#include "ui/RectTransform.h"
#include "upgrades/CafeUpgradeManager.h"
#include "upgrades/UpgradeManager.h"

namespace {

// Tests here play the real game scene through GameRun: Start opens a session, Play or PlayUntil
// moves it on, and Tut() and Hub() read its state. What the game stores stays in the KeyValueStore
// singleton across Quit and Start, so a test can restart the game on the same save.
class TutorialGuidanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The save has to be fresh before a test's Start, because steps and flags left in the
        // store would make the tutorial resume in the middle.
        GameRun::FreshSave();
        // A new app: no panel of an earlier run is open.
        UiManager::bIsUiOn = false;
        // This flag is static and outlives a session, so a test that ended at night would hand the
        // night on to the next one.
        NightManager::isNightActive = false;
    }
    void TearDown() override {
        // The session ends before the store is emptied, so nothing it writes while running or
        // ending is left for the next test.
        game.End();
        KeyValueStore::Instance().DeleteAll();
    }

    // Opens a session on the current store, with the fixed seed 11 so that runs can be compared. A
    // helper that returns a value cannot use ASSERT, so it records the error with EXPECT and the
    // caller stops the test with ASSERT_TRUE(Start()).
    bool Start() {
        Options o;
        o.headless = true;
        std::string error;
        const bool ok = game.Start(o, 11, &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    // Plays until `done` holds or `seconds` have passed; true when it held.
    bool PlayUntil(double seconds, const std::function<bool()>& done) {
        // Play goes on while its callback returns true, so the callback returns !met and stops on
        // the first success. If the time runs out, met holds the last answer, which is false.
        bool met = false;
        game.Play(seconds, [&] {
            met = done();
            return !met;
        });
        return met;
    }
    // Tut() and Hub() look the instance up on each call instead of keeping it, so they still hold
    // good after a Quit and a new Start within one test.
    static TutorialManager* Tut() { return TutorialManager::instance.Get(); }
    static GameManager* Hub() { return GameManager::Instance.Get(); }
    // A hand under a hidden parent counts as not shown. An empty reference also gives false, so
    // waiting for it runs into the time limit instead of crashing.
    static bool Shown(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }
    static void AddMoney(double amount) { Hub()->economyManager()->AddMoney(amount); }
    // The level the manager lesson waits for, reached as if its tasks were done, with the
    // first loop it comes after behind the player.
    static void ReachLevelTwo() {
        // The index counts from 0, so 1 means level 2.
        Hub()->levelManager()->currentLevelIndex = 1;
        Tut()->IsStartTutorialComplete = true;
    }
    // Opens the upgrade panel through the manager lesson's alert, up to the Staff tab's hand.
    void WalkManagerLessonToTheTab() {
        // Call ReachLevelTwo first, as the lesson waits for that level. A failing ASSERT in here
        // leaves just this helper, and the calling test carries on with its next line.
        TutorialManager* tut = Tut();
        ASSERT_TRUE(PlayUntil(30.0, [&] { return Shown(tut->managerAlartBtnHand); })) << "the manager alert comes";
        Button* alert = tut->managerAlartBtn->gameObject()->GetComponent<Button>();
        // Click returns false when the button refuses the tap, so this also proves that the alert
        // is open to taps by the time its hand shows.
        ASSERT_TRUE(alert && alert->Click());
        ASSERT_TRUE(PlayUntil(5.0, [&] { return Shown(tut->workerSelectBtnHand); })) << "the panel opens";
    }

    GameRun game;
};

// The gift is left uncollected over three starts on one save. The check is for the exact sum, so a
// gift given again would show up as double on the second start.
TEST_F(TutorialGuidanceTest, TheStartingGiftIsGivenOnceOverRepeatedStartsBeforeItIsCollected) {
    for (int start = 0; start < 3; ++start) {
        ASSERT_TRUE(Start());
        game.Play(6.0);
        MoneyBox* pile = Tut()->moneyBox.Get();
        ASSERT_NE(pile, nullptr);
        EXPECT_EQ(pile->totalMoney, TutorialManager::kStartMoneyGift) << "start " << start;
        // Quit closes the session and leaves the store as it is, so the next round starts from a
        // save in which the gift has already been given.
        game.Quit();
    }
}

// Money arrives once on the Manager tab and once on the Staff tab, because a money change is a
// moment at which rows could become buyable again. After the hire, the test checks that the locks
// are gone.
TEST_F(TutorialGuidanceTest, DuringTheManagerLessonNoMoneyEventLetsAnotherRowBeBought) {
    ASSERT_TRUE(Start());
    game.Play(1.0);
    ReachLevelTwo();
    WalkManagerLessonToTheTab();
    UpgradeManager* panel = Hub()->upgradeManager();
    ASSERT_TRUE(panel->isPanelOpen());

    // Still on the Manager tab: money arrives, and none of its rows can be bought.
    AddMoney(100000);
    // Half a second of frames gives whatever answers the money change time to run before the
    // buttons are read.
    game.Play(0.5);
    // Both tabs use the same row objects. The hire row is therefore locked here too, and opens
    // once the Staff tab is chosen.
    for (CommonProperties& row : panel->commonProperties) EXPECT_FALSE(row.cashBtn->interactable);
    EXPECT_FALSE(panel->closeBtn->interactable);
    // The tap is tried as well as the flag read, so a button that looks locked but still acts
    // would be caught.
    EXPECT_FALSE(panel->closeBtn->Click()) << "the panel cannot be closed";

    ASSERT_TRUE(panel->opstion_2_Btn->Click());
    ASSERT_TRUE(PlayUntil(5.0, [&] { return Tut()->workBuyBtnHand->activeInHierarchy(); }));
    EXPECT_FALSE(panel->opstion_1_Btn->Click()) << "the Manager tab stays locked";
    AddMoney(100000);
    game.Play(0.5);
    // The levels are noted before the taps, so a purchase is caught even if Click were to return
    // false.
    const int speedBefore = panel->staffOptions[UpgradeManager::kStaffSpeedRow].currUpVal;
    const int loadBefore = panel->staffOptions[UpgradeManager::kStaffCapacityRow].currUpVal;
    EXPECT_FALSE(panel->commonProperties[UpgradeManager::kStaffSpeedRow].cashBtn->Click());
    EXPECT_FALSE(panel->commonProperties[UpgradeManager::kStaffCapacityRow].cashBtn->Click());
    EXPECT_EQ(panel->staffOptions[UpgradeManager::kStaffSpeedRow].currUpVal, speedBefore);
    EXPECT_EQ(panel->staffOptions[UpgradeManager::kStaffCapacityRow].currUpVal, loadBefore);
    for (std::size_t i = 0; i < panel->commonProperties.size(); ++i) {
        // A row may have no video button, so the reference is checked before use.
        if (Button* rv = panel->commonProperties[i].rvBtn.Get()) {
            EXPECT_FALSE(rv->gameObject()->activeInHierarchy()) << i;
        }
    }

    // The hire, and everything is as it was.
    ASSERT_TRUE(panel->commonProperties[UpgradeManager::kHireRow].cashBtn->Click());
    ASSERT_TRUE(PlayUntil(5.0, [&] { return Tut()->IsManagerTutorialComplete; }));
    EXPECT_FALSE(Hub()->workerManager()->workers.empty());
    // One second for the panel to finish closing before its state is read.
    game.Play(1.0);
    EXPECT_FALSE(panel->isPanelOpen());
    EXPECT_FALSE(panel->lessonHold().active);
    EXPECT_TRUE(panel->closeBtn->interactable);
    EXPECT_TRUE(panel->opstion_1_Btn->interactable);
    for (const Ref<GameObject>& hand : {Tut()->managerAlartBtnHand, Tut()->workerSelectBtnHand, Tut()->workBuyBtnHand})
        EXPECT_FALSE(Shown(hand)) << hand->name();
    EXPECT_FALSE(Shown(Tut()->managerAlartBtn->gameObject()));
    EXPECT_FALSE(Hub()->circleMaskController->gameObject()->activeInHierarchy()) << "no spotlight outlives its lesson";
}

TEST_F(TutorialGuidanceTest, DuringTheChefLessonNoMoneyEventLetsAnotherRowBeBought) {
    ASSERT_TRUE(Start());
    game.Play(1.0);
    TutorialManager* tut = Tut();
    // The chef lesson waits for this base to be unlocked. Setting the flag stands in for buying
    // it.
    tut->chefRequiedBase->bIsUnlock = true;
    ASSERT_TRUE(PlayUntil(30.0, [&] { return Shown(tut->chefAlartBtnHand); })) << "the chef alert comes";
    ASSERT_TRUE(tut->chefAlartBtn->gameObject()->GetComponent<Button>()->Click());
    ASSERT_TRUE(PlayUntil(8.0, [&] { return Shown(tut->chefBuyBtnHand); }));
    CafeUpgradeManager* panel = Hub()->cafeUpgradeManager();
    ASSERT_TRUE(panel->isPanelOpen());

    AddMoney(100000);
    panel->UpdateAllBts();  // as a purchase or a tab choice would
    EXPECT_FALSE(panel->opstion_2_Btn->Click()) << "the Waiter tab stays locked";
    const int speedBefore = panel->chefOptions[CafeUpgradeManager::kSpeedRow].currUpVal;
    // Both levels are read before the tab is tapped again and the rows are tried, so they cover
    // the reload as well.
    const int thirdBefore = panel->chefOptions[CafeUpgradeManager::kThirdRow].currUpVal;
    // Tapping the Chef tab again reloads the rows: still only the hire answers.
    panel->opstion_1_Btn->Click();
    game.Play(0.5);
    EXPECT_FALSE(panel->commonProperties[CafeUpgradeManager::kSpeedRow].cashBtn->Click());
    EXPECT_FALSE(panel->commonProperties[CafeUpgradeManager::kThirdRow].cashBtn->Click());
    EXPECT_EQ(panel->chefOptions[CafeUpgradeManager::kSpeedRow].currUpVal, speedBefore);
    EXPECT_EQ(panel->chefOptions[CafeUpgradeManager::kThirdRow].currUpVal, thirdBefore);
    EXPECT_FALSE(panel->closeBtn->Click());

    ASSERT_TRUE(panel->commonProperties[CafeUpgradeManager::kHireRow].cashBtn->Click());
    ASSERT_TRUE(PlayUntil(5.0, [&] { return tut->IsChefTutorialComplete; }));
    EXPECT_FALSE(Hub()->cafeManager()->cafeChefs.empty());
    game.Play(1.0);
    EXPECT_FALSE(panel->isPanelOpen());
    EXPECT_TRUE(panel->closeBtn->interactable);
    EXPECT_TRUE(panel->opstion_2_Btn->interactable);
    EXPECT_FALSE(Shown(tut->chefBuyBtnHand));
}

TEST_F(TutorialGuidanceTest, TheSpotlightHoleFitsItsTargetAndTheHandSitsOnIt) {
    ASSERT_TRUE(Start());
    game.Play(1.0);
    ReachLevelTwo();
    WalkManagerLessonToTheTab();
    game.Play(1.0);  // the shrink is over
    CircleMaskController* mask = Hub()->circleMaskController.Get();
    ASSERT_TRUE(mask->gameObject()->activeInHierarchy());
    EXPECT_EQ(mask->innerColor.a, 0.0f) << "a clear hole";
    RectTransform* tab = Hub()->upgradeManager()->opstion_2_Btn->GetComponent<RectTransform>();
    ASSERT_EQ(mask->circleTarget.Get(), tab);
    glm::vec2 c[4];
    ASSERT_TRUE(tab->GetScreenCorners(c));
    // Half the diagonal is the radius of the smallest circle that covers the whole rectangle. A
    // tab of 300 by 100 px has a diagonal of about 316, so the hole needs a radius of at least 158
    // px.
    const float halfDiagonal = 0.5f * glm::length(c[2] - c[0]);
    // The mask keeps its radius as a share of the screen height: 0.2 on a screen 1000 px high is
    // 200 px.
    const float holePx = mask->radius * static_cast<float>(Screen::height());
    EXPECT_GE(holePx, halfDiagonal) << "the whole tab shows";
    // The upper bound leaves room for the margin twice and one pixel of rounding. With a half
    // diagonal of 158 and a margin of 20, the radius may reach 199 px.
    EXPECT_LE(holePx, halfDiagonal + 2.0f * mask->targetMargin + 1.0f) << "and not much more";

    glm::vec2 tabCentre, hand[4];
    ASSERT_TRUE(tab->GetScreenCenter(tabCentre));
    ASSERT_TRUE(Tut()->workerSelectBtnHand->GetComponent<RectTransform>()->GetScreenCorners(hand));
    // Corners 0 and 2 are taken as the lowest and highest x and y of the hand, with one pixel of
    // tolerance on each side.
    EXPECT_TRUE(tabCentre.x >= hand[0].x - 1.0f && tabCentre.x <= hand[2].x + 1.0f && tabCentre.y >= hand[0].y - 1.0f &&
                tabCentre.y <= hand[2].y + 1.0f)
        << "the hand covers the middle of its target: " << tabCentre.x << "," << tabCentre.y << " hand " << hand[0].x << ","
        << hand[0].y << " .. " << hand[2].x << "," << hand[2].y;
}

TEST_F(TutorialGuidanceTest, TheRestockingHintWaitsForTheLevelPanel) {
    // A start at the stored restocking step brings its hint about 2 s in.
    KeyValueStore::Instance().SetInt(TutorialManager::kTutorialStepKey,
                                     static_cast<int>(TutorialManager::TutorialSteps::TakeAppleTutorialComplet));
    ASSERT_TRUE(Start());
    LevelManager* levels = Hub()->levelManager();
    // A tenth of a second gets the scene going while staying well short of the 2 s at which the
    // hint would come.
    game.Play(0.1);
    levels->levelCompletePanel->SetActive(true);
    game.Play(10.0);
    EXPECT_FALSE(Shown(Tut()->StorageTutPanel)) << "the hint stays away while the level panel is up";
    levels->levelCompletePanel->SetActive(false);
    EXPECT_TRUE(PlayUntil(4.0, [&] { return Shown(Tut()->StorageTutPanel); })) << "and comes once it is closed";
}

TEST_F(TutorialGuidanceTest, ARestartInTheMiddleOfTheManagerLessonBringsItBack) {
    ASSERT_TRUE(Start());
    game.Play(1.0);
    ReachLevelTwo();
    WalkManagerLessonToTheTab();
    game.Quit();

    ASSERT_TRUE(Start());
    // The helper changes live objects, and the new session has its own, so the level and the
    // finished first loop are set again.
    ReachLevelTwo();
    ASSERT_TRUE(PlayUntil(30.0, [&] { return Shown(Tut()->managerAlartBtnHand); })) << "the alert and its hand come back";
    EXPECT_TRUE(Tut()->managerAlartBtn->gameObject()->GetComponent<Button>()->Click());
    EXPECT_TRUE(PlayUntil(5.0, [&] { return Shown(Tut()->workerSelectBtnHand); }));
}

TEST_F(TutorialGuidanceTest, TheNightPanelClosesByItsButtonAndByATapOutsideIt) {
    ASSERT_TRUE(Start());
    game.Play(1.0);
    NightManager* night = NightManager::Instance.Get();
    ASSERT_NE(night, nullptr);
    EXPECT_FALSE(night->nightButton->gameObject()->activeInHierarchy()) << "no night button before nights can fall";
    ReachLevelTwo();
    game.Play(0.5);
    EXPECT_TRUE(night->nightButton->gameObject()->activeInHierarchy());
    // The second round opens the panel again after the first closer has been used, so it also
    // shows that closing leaves the night button working.
    for (Button* closer : {night->nightPanelCloseBtn.Get(), night->nightPanelBackdrop.Get()}) {
        ASSERT_NE(closer, nullptr);
        ASSERT_TRUE(night->nightButton->Click());
        game.Play(1.0);
        ASSERT_TRUE(night->nightUIPanel->gameObject()->activeInHierarchy());
        EXPECT_TRUE(closer->Click()) << closer->name();
        game.Play(1.0);
        EXPECT_FALSE(night->nightUIPanel->gameObject()->activeInHierarchy()) << closer->name();
        // This static flag marks an open panel. Left at true, it would go on telling the rest of
        // the game that a panel is up.
        EXPECT_FALSE(UiManager::bIsUiOn);
    }
}

TEST_F(TutorialGuidanceTest, TheDayClockStandsStillWhileALessonHoldsThePlayer) {
    KeyValueStore::Instance().SetInt(TutorialManager::kTutorialStepKey,
                                     static_cast<int>(TutorialManager::TutorialSteps::TakeAppleTutorialComplet));
    ASSERT_TRUE(Start());
    game.Play(0.1);
    // The night button appears from level two on, so the clock is tested at a level where nights
    // can fall and not before they begin.
    ReachLevelTwo();
    ASSERT_TRUE(PlayUntil(10.0, [&] { return Shown(Tut()->StorageTutPanel); }));
    NightManager* night = NightManager::Instance.Get();
    // The two readings are compared for exact equality: over ten seconds the clock must not be
    // advanced at all, not merely slowly.
    const float before = night->currentProgress;
    game.Play(10.0);
    EXPECT_EQ(night->currentProgress, before) << "the hint is up";
}

}  // namespace
