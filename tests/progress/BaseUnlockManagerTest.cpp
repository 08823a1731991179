/*
 * Checks the order in which unlock pads become active and what can hold one back: a required pad,
 * a level or the tutorial. Each test fills the row and level tables between Begin and Finish, and
 * the following Step runs the first frame on them. Unlocking a main row moves currentUnlockLevel
 * on and also starts that row's chain of sub-rows, whose position is kept in the main pad's
 * currentIndex. Both positions are saved, so they survive a Restart, after which pads and tables
 * are built again.
 */
#include <gtest/gtest.h>

#include "log/Log.h"
#include "progress/ProgressFixture.h"
#include "ui/Text.h"

namespace {

class BaseUnlockManagerTest : public ProgressTest {
protected:
    // Needs both halves: a pad whose turn has come carries the active flag even while a required
    // pad keeps it hidden.
    static bool Showing(const BaseUnlocker* p) {
        return p->bIsUnLockerActive && p->baseTransform->gameObject()->activeInHierarchy();
    }
};

TEST_F(BaseUnlockManagerTest, MainRowsAndSubRowChainsActivateInOrder) {
    Begin();
    BaseUnlocker* m0 = Pad("Main0", 0);
    BaseUnlocker* s0 = Pad("Sub0", 3);
    BaseUnlocker* s1 = Pad("Sub1", 6);
    BaseUnlocker* m1 = Pad("Main1", 9);
    unlocks->entries = {Row(m0, "Rack", 10, 1, {Row(s0, "Shelf A", 10), Row(s1, "Shelf B", 10)}),
                        Row(m1, "Desk", 10)};
    levels->levels = {Level(1, 100, 0)};
    Finish();
    Step();

    EXPECT_TRUE(Showing(m0));
    for (BaseUnlocker* p : {s0, s1, m1}) EXPECT_FALSE(p->bIsUnLockerActive) << p->name();
    EXPECT_TRUE(s0->bIsSubRow);
    EXPECT_TRUE(s0->entry().bIsSubRow) << "every sub-row is marked at start-up";
    EXPECT_EQ(s1->perentbaseUnlock.Get(), m0);

    // Calling OnUnlock directly skips the payment. It advances two sequences at once: the main one
    // from 0 to 1, which activates m1, and m0's own chain, which activates s0. currentIndex counts
    // the links activated so far, so it is 1 here and stays at 2 once s1 has had its turn.
    m0->OnUnlock();
    EXPECT_EQ(unlocks->currentUnlockLevel, 1);
    EXPECT_TRUE(Showing(m1)) << "the next main row";
    EXPECT_TRUE(Showing(s0)) << "and the first link of the chain";
    EXPECT_FALSE(s1->bIsUnLockerActive);
    EXPECT_EQ(m0->currentIndex, 1);

    s0->OnUnlock();
    EXPECT_TRUE(Showing(s1));
    EXPECT_EQ(m0->currentIndex, 2);
    EXPECT_EQ(unlocks->currentUnlockLevel, 1) << "sub-rows do not move the main sequence";

    s1->OnUnlock();
    m1->OnUnlock();
    EXPECT_EQ(unlocks->currentUnlockLevel, 2) << "equal to the number of main rows; nothing more activates";
    for (BaseUnlocker* p : {m0, s0, s1, m1}) {
        EXPECT_TRUE(p->bIsUnlock) << p->name();
        EXPECT_FALSE(p->bIsUnLockerActive) << p->name();
    }

    // The chain positions were saved with the pads: a restart shows the same state.
    Restart();
    Begin();
    // The pads get the same names as before, because saved values are stored under a key made from
    // the name, such as Save_PadA.
    m0 = Pad("Main0", 0);
    s0 = Pad("Sub0", 3);
    s1 = Pad("Sub1", 6);
    m1 = Pad("Main1", 9);
    unlocks->entries = {Row(m0, "Rack", 10, 1, {Row(s0, "Shelf A", 10), Row(s1, "Shelf B", 10)}),
                        Row(m1, "Desk", 10)};
    levels->levels = {Level(1, 100, 0)};
    Finish();
    Step();
    EXPECT_EQ(unlocks->currentUnlockLevel, 2);
    EXPECT_EQ(m0->currentIndex, 2);
    for (BaseUnlocker* p : {m0, s0, s1, m1}) EXPECT_TRUE(p->bIsUnlock) << p->name();
}

TEST_F(BaseUnlockManagerTest, ARequiredPadHoldsAPadBackUntilItIsUnlocked) {
    BaseUnlocker* first = nullptr;
    BaseUnlocker* after = nullptr;
    BaseUnlocker* gate = nullptr;
    auto build = [&] {
        Begin();
        first = Pad("First", 0);
        after = Pad("After", 3);
        gate = Pad("Gate", 6);
        // "After" waits for the gate, which comes later in the table; the gate, when it
        // unlocks, activates "After" again.
        unlocks->entries = {Row(first, "Rack", 10, 1, {Row(after, "Storage", 10)}), Row(gate, "Gate", 10)};
        levels->levels = {Level(1, 100, 0)};
        // The same list plays two roles. On a pad with bIsAcceptRuleOfUnlock it names the pads to
        // wait for; on the gate, where the flag is not set here, it names the pads to activate
        // again after its own unlock. That is why the two can name each other without blocking
        // both.
        after->requiredUnlockers = {gate};
        after->bIsAcceptRuleOfUnlock = true;
        gate->requiredUnlockers = {after};
        Finish();
        Step();
    };
    build();
    first->OnUnlock();
    EXPECT_TRUE(after->bIsUnLockerActive);
    // Returns true when the requirements are met: false while the gate is locked, true once it is
    // unlocked.
    EXPECT_FALSE(after->ChechIFAnyRequirdNeed());
    EXPECT_FALSE(after->baseTransform->gameObject()->activeInHierarchy() &&
                 after->baseTransform->localScale().x > 0.0f)
        << "its turn came, but it waits";
    EXPECT_FALSE(after->CanTakeMoney());

    gate->OnUnlock();
    EXPECT_TRUE(after->ChechIFAnyRequirdNeed());
    EXPECT_TRUE(after->baseTransform->gameObject()->activeSelf());
    EXPECT_TRUE(after->CanTakeMoney());

    // After a restart the waiting pad is first refreshed before the gate has read its saved
    // state; it still shows once everything is loaded.
    Restart();
    build();
    EXPECT_TRUE(gate->bIsUnlock);
    EXPECT_TRUE(after->CanTakeMoney());
    RunFor(0.5f);
    EXPECT_TRUE(after->baseTransform->gameObject()->activeSelf());
    EXPECT_NEAR(after->baseTransform->localScale().x, 1.0f, 1e-5f);
}

TEST_F(BaseUnlockManagerTest, ARowWithoutPadIsReportedAndTheSequenceGoesOn) {
    Log::Capture log;
    Begin();
    BaseUnlocker* a = Pad("PadA", 0);
    BaseUnlocker* c = Pad("PadC", 6);
    unlocks->entries = {Row(a, "Rack", 10, 1, {Row(nullptr, "Lost shelf", 10)}), Row(nullptr, "Ghost", 10),
                        Row(c, "Desk", 10)};
    levels->levels = {Level(1, 100, 0)};
    Finish();
    Step();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No baseUnlock foundGhost"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No baseUnlock foundLost shelf"));
    // Cleared so that the message found below must come from the unlock and not from start-up.
    log.Clear();
    a->OnUnlock();
    EXPECT_EQ(unlocks->currentUnlockLevel, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No baseUnlock foundGhost")) << "its turn is reported too";
}

TEST_F(BaseUnlockManagerTest, SavedPositionsOutsideTheTablesAreClamped) {
    KeyValueStore& store = KeyValueStore::Instance();
    // The values are stored before the shop is built, so they are there when it loads. With one
    // row in the table, 99 is clamped to 1, the position meaning that all main rows are done, and
    // -4 becomes 0. The price to fall back to is 10 * 3 = 30.
    store.SetString("Save_Unlocks",
                    R"({"value": [{"componentName": "BaseUnlockManager", "fields": [{"fieldName": "currentUnlockLevel", "fieldValue": "99"}]}]})");
    store.SetString("Save_PadA",
                    R"({"value": [{"componentName": "BaseUnlocker", "fields": [{"fieldName": "currentIndex", "fieldValue": "-4"}, {"fieldName": "baseUnlockCost", "fieldValue": "nan"}]}]})");
    Log::Capture log;
    Begin();
    BaseUnlocker* a = Pad("PadA", 0);
    unlocks->entries = {Row(a, "Rack", 10)};
    levels->levels = {Level(1, 100, 0)};
    Finish();
    Step();
    EXPECT_EQ(unlocks->currentUnlockLevel, 1);
    EXPECT_EQ(a->currentIndex, 0);
    EXPECT_FLOAT_EQ(a->baseUnlockCost, 30.0f) << "an unreadable remaining cost falls back to the price";
}

TEST_F(BaseUnlockManagerTest, ALevelLockedPadOpensWhenItsLevelIsReached) {
    Begin();
    BaseUnlocker* a = Pad("PadA", 0);
    // Compared with the level's number, not its index: the pad opens at Level(3, ...), which has
    // index 2. The next test saves that index.
    a->rquiredUnlockLevel = 3;
    unlocks->entries = {Row(a, "Cafe", 10)};
    levels->levels = {Level(1, 1, 0), Level(2, 1, 0), Level(3, 1, 0)};
    Finish();
    Step();

    Collider* col = a->GetComponent<Collider>();
    EXPECT_TRUE(a->lookedLevelPanel->activeSelf());
    EXPECT_EQ(a->lookedLevelText->text, "3");
    EXPECT_FALSE(col->enabled());
    EXPECT_FALSE(a->basePlane->activeSelf());
    EXPECT_FALSE(a->CanTakeMoney());

    levels->AddProgress(1);
    levels->CollectRewardsAndAdvance();  // level 2: still locked
    EXPECT_TRUE(a->lookedLevelPanel->activeSelf());
    EXPECT_FALSE(col->enabled());

    levels->AddProgress(1);
    levels->CollectRewardsAndAdvance();  // level 3
    EXPECT_FALSE(a->lookedLevelPanel->activeSelf());
    EXPECT_TRUE(col->enabled());
    EXPECT_TRUE(a->basePlane->activeSelf());
    EXPECT_TRUE(a->CanTakeMoney());

    SetMoney(100);
    StandOn(a);
    EXPECT_TRUE(RunUntil([&] { return a->bIsUnlock; }, 2.0f, kStep));
}

TEST_F(BaseUnlockManagerTest, APadLockedBelowTheSavedLevelIsOpenFromTheStart) {
    KeyValueStore::Instance().SetString(
        "Save_Levels",
        R"({"value": [{"componentName": "LevelManager", "fields": [{"fieldName": "currentLevelIndex", "fieldValue": "2"}]}]})");
    Begin();
    BaseUnlocker* a = Pad("PadA", 0);
    a->rquiredUnlockLevel = 3;
    unlocks->entries = {Row(a, "Cafe", 10)};
    levels->levels = {Level(1, 1, 0), Level(2, 1, 0), Level(3, 1, 0)};
    Finish();
    Step();
    EXPECT_FALSE(a->lookedLevelPanel->activeSelf());
    EXPECT_TRUE(a->GetComponent<Collider>()->enabled());
}

TEST_F(BaseUnlockManagerTest, TheTutorialHidesAPadAndShowsItsLockedLook) {
    Begin();
    BaseUnlocker* a = Pad("PadA", 0);
    GameObject* closed = shop().CreateObject("Closed");
    closed->SetActive(false);
    a->lockedObjects = {closed};
    unlocks->entries = {Row(a, "Rack", 10)};
    levels->levels = {Level(1, 100, 0)};
    Finish();
    Step();
    // The flag alone changes nothing on screen here; UpdateVisual applies it. That call also
    // switches off the whole pad object, so standing there for 60 steps costs nothing.
    a->bIsEffectedByTut = true;
    a->UpdateVisual();
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_TRUE(closed->activeSelf());
    SetMoney(1000);
    StandOn(a);
    Step(60);
    EXPECT_DOUBLE_EQ(Money(), 1000.0);

    a->bIsEffectedByTut = false;
    // The pad object is switched on again by hand before the refresh. The player was never moved
    // away, so payment starts without another StandOn.
    a->gameObject()->SetActive(true);
    a->UpdateVisual();
    EXPECT_TRUE(RunUntil([&] { return a->bIsUnlock; }, 2.0f, kStep));
}

}  // namespace
