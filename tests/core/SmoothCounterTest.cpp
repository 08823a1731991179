/*
 * Drives a counter that credits collected money to the economy bit by bit while a label in a
 * bubble shows the running number. The fixture builds a small scene holding an economy whose total
 * is saved, and a player object carrying the counter and a watcher of its flags. The tests add
 * amounts, let simulated time run, and compare the live total, the label and the saved JSON. A
 * count takes about three seconds, then the final value waits for a while before the bubble hides,
 * so the lengths passed to RunFor are chosen to land on either side of those two moments.
 */
#include "core/SmoothCounter.h"

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/SaveDataComponent.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"
#include "util/Guid.h"

#include <filesystem>

namespace {

// Records every change of the counter's state flags.
class CoreCounterWatch : public Component {
public:
    Ref<SmoothCounter> counter;
    int resets = 0;  // times a final value started waiting
    // Holds the flag as seen in the previous frame, so a wait that lasts many frames raises resets
    // once, on its change from false to true.
    bool waiting = false;
    void LateUpdate() override {
        if (!counter) return;
        if (counter->isWaitingToReset && !waiting) ++resets;
        waiting = counter->isWaitingToReset;
    }
};

class SmoothCounterTest : public EngineTest {
protected:
    KeyValueStore& store = KeyValueStore::Instance();
    EconomyManager* economy = nullptr;
    SmoothCounter* counter = nullptr;
    GameObject* bubble = nullptr;
    Text* label = nullptr;
    CoreCounterWatch* watch = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        store.Close();
        // The store is shared by the whole process, so entries left behind by another test would
        // otherwise reach this economy.
        store.DeleteAll();
        // The batch holds back the waking of the new components until EndBatch, when the counter
        // already has its canvas and label.
        scene().BeginBatch();
        scene().CreateObject("GameManager")->AddComponent<GameManager>();
        GameObject* eco = scene().CreateObject("Economy");
        economy = eco->AddComponent<EconomyManager>();
        eco->AddComponent<SaveDataComponent>()->componentEntries.push_back({economy, true, {"TotalMoney"}});
        GameObject* player = scene().CreateObject("Player");
        counter = player->AddComponent<SmoothCounter>();
        bubble = scene().CreateObject("Counter", player->transform());
        label = scene().CreateObject("Label", bubble->transform())->AddComponent<Text>();
        counter->canvas = bubble;
        counter->textMesh = label;
        watch = player->AddComponent<CoreCounterWatch>();
        watch->counter = counter;
        scene().EndBatch();
        Frame();
    }
    void TearDown() override {
        store.DeleteAll();
        EngineTest::TearDown();
    }
    float Stored() {
        // The path follows what SetUp registers: the single entry is the economy and its single
        // field is TotalMoney. The value is stored as text, hence the conversion.
        Json j = Json::parse(store.GetString("Save_Economy"));
        return std::stof(j["value"][0]["fields"][0]["fieldValue"].get<std::string>());
    }
};

TEST_F(SmoothCounterTest, ACollectionCountsExactlyItsAmountIntoTheEconomy) {
    EXPECT_FALSE(bubble->activeSelf()) << "hidden from the first frame";
    counter->AddInt(250);
    EXPECT_TRUE(bubble->activeSelf());
    EXPECT_TRUE(counter->isCounting);
    RunFor(1.0f);
    // One third of the way through, an out-quint curve stands at 1 - (2/3)^5, about 0.87, which
    // gives roughly 217 of 250. An even count would be near 83.
    EXPECT_GT(economy->TotalMoney, 200.0f) << "the out-quint curve front-loads the count";
    EXPECT_LT(economy->TotalMoney, 250.0f);
    EXPECT_EQ(Stored(), 250.0f) << "saved whole from the start, counted in or not";
    RunFor(2.1f);
    EXPECT_EQ(economy->TotalMoney, 250.0f);
    EXPECT_EQ(label->text, "250");
    EXPECT_TRUE(counter->isWaitingToReset);
    RunFor(1.6f);
    EXPECT_FALSE(counter->isCounting);
    EXPECT_FALSE(bubble->activeSelf());
    EXPECT_EQ(counter->currentValue, 0);
    EXPECT_EQ(watch->resets, 1);
}

TEST_F(SmoothCounterTest, ASecondCollectionRetargetsTheRunningCount) {
    counter->AddInt(50);
    RunFor(1.0f);
    // startValue moves along with the count, while currentValue holds the total it is heading for.
    const int shown = counter->startValue;
    ASSERT_GT(shown, 0);
    ASSERT_LT(shown, 50);
    counter->AddInt(70);
    EXPECT_EQ(counter->currentValue, 120);
    RunFor(0.5f);
    EXPECT_GT(counter->startValue, 50) << "the count turned toward the new total";
    EXPECT_LT(counter->startValue, 120);
    // Now 2.9 s after the second amount but 3.9 s after the first, so a count that had kept its
    // first deadline would already be waiting.
    RunFor(2.4f);
    EXPECT_FALSE(counter->isWaitingToReset) << "a fresh full count from the value shown";
    RunFor(0.2f);
    EXPECT_TRUE(counter->isWaitingToReset);
    EXPECT_EQ(economy->TotalMoney, 120.0f);
    RunFor(2.0f);
    EXPECT_EQ(watch->resets, 1) << "one reset after the combined count";
    EXPECT_EQ(Stored(), 120.0f);
}

TEST_F(SmoothCounterTest, MoneyWhileWaitingCountsOnFromTheValueShown) {
    counter->AddInt(30);
    // Long enough to finish the count, short enough that the wait before hiding is still on.
    RunFor(3.2f);
    ASSERT_TRUE(counter->isWaitingToReset);
    counter->AddInt(20);
    EXPECT_FALSE(counter->isWaitingToReset);
    RunFor(3.2f);
    EXPECT_EQ(economy->TotalMoney, 50.0f);
    EXPECT_EQ(label->text, "50");
}

TEST_F(SmoothCounterTest, ZeroAndNegativeAmountsAreIgnoredEvenWhileCounting) {
    counter->AddInt(0);
    counter->AddInt(-5);
    EXPECT_FALSE(counter->isCounting);
    EXPECT_FALSE(bubble->activeSelf());
    counter->AddInt(10);
    // Must not lower the target of the running count: it stays 10 rather than 5.
    counter->AddInt(-5);
    EXPECT_EQ(counter->currentValue, 10);
    RunFor(3.2f);
    EXPECT_EQ(economy->TotalMoney, 10.0f);
}

TEST_F(SmoothCounterTest, PauseAndQuitCreditWhatIsNotCountedYet) {
    for (bool quit : {false, true}) {
        const float before = economy->TotalMoney;
        counter->AddInt(400);
        RunFor(0.5f);
        ASSERT_LT(economy->TotalMoney, before + 400.0f);
        if (quit)
            Engine::Get().SendApplicationQuit();
        else
            Engine::Get().SendApplicationPause(true);
        // No frame runs between the signal and this check, so the handler itself has to credit the
        // rest at once.
        EXPECT_EQ(economy->TotalMoney, before + 400.0f) << (quit ? "quit" : "pause");
        EXPECT_EQ(Stored(), before + 400.0f);
        EXPECT_EQ(label->text, std::to_string(counter->currentValue));
        // Longer than a count and its wait together, so a leftover count would have had time to
        // add the money again.
        RunFor(5.0f);
        EXPECT_EQ(economy->TotalMoney, before + 400.0f) << "nothing is counted twice";
        EXPECT_FALSE(counter->isCounting) << "the counter still goes away";
    }
    Engine::Get().SendApplicationPause(false);
    EXPECT_EQ(economy->TotalMoney, 800.0f);
}

// A game killed right after a pick-up (a phone kills apps) keeps the whole amount: the save
// written in the pick-up's frame already holds the money still being counted in.
TEST_F(SmoothCounterTest, MoneyStillBeingCountedIsInTheSaveFromTheFirstFrame) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("counter-" + NewGuid());
    ASSERT_TRUE(store.Open(dir / "save.db"));
    economy->AddMoney(20);
    counter->AddInt(333);
    Frame();
    ASSERT_LT(economy->TotalMoney, 353.0f) << "still counting";
    // What the frame committed, read as a restarted game would.
    EXPECT_EQ(store.PendingCount(), 0u) << "the frame's saves are committed at its end";
    // Closed first, so that the second store opens the file by itself and reads what is on disk,
    // not this store's memory.
    store.Close();
    KeyValueStore restarted;
    ASSERT_TRUE(restarted.Open(dir / "save.db"));
    Json j = Json::parse(restarted.GetString("Save_Economy"));
    EXPECT_EQ(std::stof(j["value"][0]["fields"][0]["fieldValue"].get<std::string>()), 353.0f);
    restarted.Close();
    std::filesystem::remove_all(dir);
}

}  // namespace
