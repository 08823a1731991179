/*
 * Steps a night manager through its cycle on the fixture's small shop: the day timer fills, a fade
 * runs, night starts, chores are registered, and finishing the last one brings the day back. Tests
 * build the shop with Make, then either run simulated seconds or call FallNight, and add and
 * remove chores by object and kind. The night flag and its events are static, so listeners that
 * capture a test's locals last until the fixture clears them. Other cases cover bad kinds, a
 * missing overlay, panel toggling, a second manager and the saved day fraction.
 */
#include <gtest/gtest.h>

#include "night/NightFixture.h"
#include "render/Material.h"

namespace {

TEST_F(NightTest, AtLevelOneTheDayNeverEndsAndLevelTwoStartsTheTimerAtOnce) {
    Make(1);
    int starts = 0;
    NightManager::OnNightStart.Add([&] { ++starts; });
    // Longer than the default 60 second day, so a timer that ran at level 1 would have finished
    // and shown up in the checks below.
    RunFor(70, 0.05f);
    EXPECT_FALSE(NightManager::isNightActive);
    EXPECT_EQ(starts, 0);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0);
    EXPECT_FLOAT_EQ(night->currentProgress, 0);

    // The index counts from zero. It is written directly and the test raises no level event, so
    // the manager has to notice the new level by itself.
    levels->currentLevelIndex = 1;  // level 2
    Frame(0.05f);
    Frame(0.05f);
    EXPECT_GT(night->currentProgress, 0) << "the day starts running within a frame";
}

TEST_F(NightTest, TheBarFillsOverTheDayAndNightFallsAfterTheFade) {
    Make(2);
    int starts = 0;
    NightManager::OnNightStart.Add([&] {
        ++starts;
        EXPECT_TRUE(NightManager::isNightActive) << "the flag is up before listeners hear the event";
    });
    RunFor(30, 0.05f);
    // 30 of 60 seconds is 0.5; the tolerance of 0.01 allows 0.6 seconds of drift, or twelve steps.
    EXPECT_NEAR(bar->fillAmount, 0.5f, 0.01f);
    EXPECT_NEAR(night->currentProgress, 0.5f, 0.01f);
    EXPECT_TRUE(dayLight->activeSelf());

    // Brings the total to 60.1 seconds, just past the end of the day but still inside the fade.
    // The 1.05 seconds run further down then carry it over the end of the fade.
    RunFor(30.1f, 0.05f);
    // The day is over: the look has switched, the bar is empty and the fade runs.
    EXPECT_FLOAT_EQ(bar->fillAmount, 0);
    EXPECT_FALSE(night->isProgressRunning());
    EXPECT_TRUE(nightCamera->activeSelf());
    EXPECT_FALSE(dayLight->activeSelf());
    EXPECT_EQ(lamp->layer(), kNightLayer);
    EXPECT_FALSE(NightManager::isNightActive) << "night is still falling";
    EXPECT_EQ(starts, 0);

    RunFor(1.05f, 0.05f);
    EXPECT_TRUE(NightManager::isNightActive);
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(Alpha(), NightManager::kNightAlpha, 1e-4f);
    EXPECT_TRUE(night->nightUIPanel->gameObject()->activeSelf()) << "the task panel opens at night fall";
    // Two whole day lengths. A timer still counting at night would reach its end again and raise
    // the start count to 2.
    RunFor(120, 0.1f);
    EXPECT_EQ(starts, 1) << "the day timer does not run at night";
}

TEST_F(NightTest, TheNightEndsTheMomentTheLastTaskIsDone) {
    Make(2);
    FallNight();
    int ends = 0;
    NightManager::OnNightEnd.Add([&] {
        ++ends;
        EXPECT_FALSE(NightManager::isNightActive);
    });
    GameObject* t1 = Chore("Trash1");
    GameObject* t2 = Chore("Trash2");
    GameObject* t3 = Chore("Trash3");
    GameObject* rack = Chore("Rack");
    for (GameObject* t : {t1, t2, t3}) night->AddTaskObject(t, NightManager::kTrashTask);
    night->AddTaskObject(rack, NightManager::kRackTask);
    EXPECT_TRUE(container->activeSelf());
    EXPECT_TRUE(trashBlock.container->activeSelf());
    EXPECT_TRUE(rackBlock.container->activeSelf());
    EXPECT_FALSE(machineBlock.container->activeSelf()) << "a kind with no chores stays hidden";
    EXPECT_EQ(trashBlock.label->text, "0/3");
    EXPECT_EQ(rackBlock.label->text, "0/1");

    // A finished chore raises the first number and leaves the total alone, so one of three reads
    // 1/3.
    night->RemoveTaskObject(t2, NightManager::kTrashTask);
    EXPECT_EQ(trashBlock.label->text, "1/3");
    // The label is right at once, but the bar is given 0.4 seconds to reach its new value.
    RunFor(0.4f);
    EXPECT_FLOAT_EQ(trashBlock.slider->value(), 1);
    EXPECT_FLOAT_EQ(trashBlock.slider->maxValue, 3);
    night->RemoveTaskObject(t1, NightManager::kTrashTask);
    night->RemoveTaskObject(t3, NightManager::kTrashTask);
    RunFor(0.4f);
    EXPECT_EQ(trashBlock.label->text, "3/3");
    EXPECT_TRUE(trashBlock.tick->activeSelf());
    EXPECT_FALSE(trashBlock.icon->activeSelf());
    EXPECT_TRUE(NightManager::isNightActive) << "the stinking rack is still open";
    EXPECT_EQ(ends, 0);

    night->RemoveTaskObject(rack, NightManager::kRackTask);
    // No frame runs between removing the last chore and these checks: the flag, the event, the
    // camera, the light and the layer all change within that call. Only the overlay's alpha and
    // the panel need the time run below.
    EXPECT_FALSE(NightManager::isNightActive);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(container->activeSelf());
    EXPECT_FALSE(nightCamera->activeSelf());
    EXPECT_TRUE(dayLight->activeSelf());
    EXPECT_EQ(lamp->layer(), 0);
    EXPECT_TRUE(night->isProgressRunning()) << "the next day starts";
    EXPECT_FLOAT_EQ(night->currentProgress, 0);
    RunFor(1.1f, 0.05f);
    EXPECT_NEAR(Alpha(), 0, 1e-4f);
    EXPECT_FALSE(night->nightUIPanel->gameObject()->activeSelf()) << "the task panel closes";
    // The new day counts from the moment the night ends, not from the end of the fade, so 1.1
    // seconds are already on the timer.
    EXPECT_NEAR(night->currentProgress, 1.1f / 60, 0.01f);
    RunFor(70, 0.1f);
    EXPECT_TRUE(NightManager::isNightActive) << "and the next night falls a day later";
    EXPECT_EQ(ends, 1) << "a night ends once";
}

struct TaskCase {
    const char* what;
    float kind;
    int addTwice;
};

TEST_F(NightTest, UnknownKindsAreIgnoredAndAChoreCountsOnce) {
    Make(2);
    FallNight();
    GameObject* keep = Chore("Keep");
    night->AddTaskObject(keep, NightManager::kMachineTask);  // holds the night open
    const TaskCase cases[] = {{"kind 0", 0, 1}, {"kind 4", 4, 1}, {"kind 1.5", 1.5f, 1}, {"kind -2", -2, 1}};
    for (const TaskCase& c : cases) {
        GameObject* o = Chore(c.what);
        night->AddTaskObject(o, c.kind);
        EXPECT_TRUE(night->rackTaskObjects.taskObjects.empty()) << c.what;
        EXPECT_TRUE(night->trashTaskObjects.taskObjects.empty()) << c.what;
        EXPECT_EQ(night->machinTaskObjects.taskObjects.size(), 1u) << c.what;
        // Removing with an unknown kind must be as harmless as adding with one.
        night->RemoveTaskObject(o, c.kind);
        EXPECT_TRUE(NightManager::isNightActive) << c.what << ": the open machine chore keeps the night";
    }
    GameObject* twice = Chore("Twice");
    night->AddTaskObject(twice, NightManager::kTrashTask);
    night->AddTaskObject(twice, NightManager::kTrashTask);
    EXPECT_EQ(trashBlock.label->text, "0/1");
    night->RemoveTaskObject(Chore("Stranger"), NightManager::kTrashTask);
    EXPECT_EQ(trashBlock.label->text, "0/1") << "an unknown chore changes no count";
    night->RemoveTaskObject(twice, NightManager::kTrashTask);
    // The second removal finds the chore already done; counting it again would give 2/1.
    night->RemoveTaskObject(twice, NightManager::kTrashTask);
    EXPECT_EQ(trashBlock.label->text, "1/1");
    EXPECT_TRUE(NightManager::isNightActive);
    night->RemoveTaskObject(keep, NightManager::kMachineTask);
    EXPECT_FALSE(NightManager::isNightActive);
}

TEST_F(NightTest, AChoreAddedLaterStartsTheKindsCountAfresh) {
    Make(2);
    FallNight();
    GameObject* a = Chore("A");
    GameObject* b = Chore("B");
    night->AddTaskObject(a, NightManager::kTrashTask);
    night->AddTaskObject(b, NightManager::kTrashTask);
    night->RemoveTaskObject(a, NightManager::kTrashTask);
    EXPECT_EQ(trashBlock.label->text, "1/2");
    // The new total is the open chore B plus C, and the done count returns to zero, so the label
    // reads 0/2 and not 1/3.
    night->AddTaskObject(Chore("C"), NightManager::kTrashTask);
    EXPECT_EQ(trashBlock.label->text, "0/2") << "done chores are forgotten over the new total";
}

TEST_F(NightTest, WithoutTheOverlayTheNightsLookChangesButItNeverStarts) {
    // Must exist before Make, because the warning is logged while the shop is being built.
    Log::Capture log;
    Make(2, false);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Night Mesh Renderer is not assigned!"));
    int starts = 0;
    NightManager::OnNightStart.Add([&] { ++starts; });
    // Five seconds beyond the day, far longer than the fade, so a night that was merely late would
    // have started by now.
    RunFor(65, 0.05f);
    EXPECT_TRUE(nightCamera->activeSelf());
    EXPECT_FALSE(NightManager::isNightActive);
    EXPECT_EQ(starts, 0);
}

TEST_F(NightTest, TheButtonTogglesThePanelAndNightFallTogglesItToo) {
    Make(2);
    EXPECT_FALSE(night->nightUIPanel->gameObject()->activeSelf());
    button->Click();
    // The fixture sets the pop-up time to 0.25 seconds, so half a second lets the panel finish
    // opening or closing before it is checked.
    RunFor(0.5f);
    EXPECT_TRUE(night->nightUIPanel->gameObject()->activeSelf());
    EXPECT_FALSE(hud->activeSelf());
    button->Click();
    RunFor(0.5f);
    EXPECT_FALSE(night->nightUIPanel->gameObject()->activeSelf());
    EXPECT_TRUE(hud->activeSelf());

    // Opened by day, the panel is closed by the night fall's toggle.
    button->Click();
    RunFor(0.5f);
    FallNight();
    RunFor(0.5f);
    EXPECT_FALSE(night->nightUIPanel->gameObject()->activeSelf());
}

TEST_F(NightTest, NightEndLeavesAnotherOpenPanelAlone) {
    Make(2);
    FallNight();
    button->Click();  // the player closes the night panel
    RunFor(0.5f);
    ASSERT_FALSE(night->nightUIPanel->gameObject()->activeSelf());
    GameObject* settings = shop().CreateObject("Settings");
    settings->SetActive(false);
    // From here the open panel belongs to someone else. Closing the night must not toggle its own
    // panel, which would disturb the shared UI flag and the hidden HUD.
    ui->OpenPanel(nullptr, nullptr, settings);
    RunFor(0.5f);
    GameObject* chore = Chore("Trash");
    night->AddTaskObject(chore, NightManager::kTrashTask);
    // A night with no chores stays open; adding one and finishing it is the shortest way to end
    // it.
    night->RemoveTaskObject(chore, NightManager::kTrashTask);
    RunFor(0.5f);
    EXPECT_TRUE(settings->activeSelf());
    EXPECT_TRUE(UiManager::bIsUiOn) << "the settings panel is still the open panel";
    EXPECT_FALSE(hud->activeSelf());
}

TEST_F(NightTest, ASecondManagerNeverTakesOverTheNight) {
    Make(2);
    Log::Capture log;
    shop().BeginBatch();
    auto* second = shop().CreateObject("Second")->AddComponent<NightManager>();
    // With a one second day, this manager would bring night within the five seconds run below,
    // while the first one is still far from its 60.
    second->nightProgressDuration = 1;
    shop().EndBatch();
    Frame();
    EXPECT_EQ(NightManager::Instance.Get(), night);
    EXPECT_TRUE(log.ContainsSubstring("another NightManager"));
    RunFor(5, 0.05f);
    EXPECT_FALSE(NightManager::isNightActive) << "the idle one runs no day of its own";
}

TEST_F(NightTest, TheDayGoesOnFromTheSavedFractionAfterARestart) {
    Make(2);
    RunFor(45, 0.05f);
    const float before = night->currentProgress;
    ASSERT_NEAR(before, 0.75f, 0.01f);
    // The pause is the only prompt to save that this test gives before the engine is thrown away.
    Engine::Get().SendApplicationPause(true);

    // The old scene goes with the engine, so the fixture's pointers are stale until Make sets them
    // again. The fraction was copied to a local beforehand for that reason.
    Restart();
    Make(2);
    EXPECT_NEAR(night->currentProgress, before, 0.01f);
    EXPECT_NEAR(bar->fillAmount, before, 0.01f);
    // A quarter of 60 seconds is 15, so this just passes the end of the day. Starting again from
    // zero would only reach about 0.26.
    RunFor(15.5f, 0.05f);
    EXPECT_TRUE(night->nightCamera->activeSelf()) << "the rest of the day is a quarter of it";
}

TEST_F(NightTest, ABrokenSavedFractionOrDayLengthIsReportedAndReplaced) {
    // Written before Make so that the manager finds it when it loads. A day fraction runs from 0
    // to 1, which puts 7.5 out of range.
    KeyValueStore::Instance().SetString(
        "Save_NightManager",
        R"({"value": [{"componentName": "NightManager", "fields": [{"fieldName": "currentProgress", "fieldValue": "7.5"}]}]})");
    Log::Capture log;
    Make(2, true, -3);
    EXPECT_TRUE(log.ContainsSubstring("saved currentProgress 7.5"));
    EXPECT_TRUE(log.ContainsSubstring("nightProgressDuration -3"));
    EXPECT_FLOAT_EQ(night->nightProgressDuration, 60);
    RunFor(1, 0.05f);
    // One second of the replacement 60 second day, counted from zero: about 0.017.
    EXPECT_NEAR(night->currentProgress, 1.0f / 60, 0.005f);
}

}  // namespace
