/*
 * Puts the money component through its life in a small scene: waking, reading the saved amount in
 * the first frame, then adding and spending. A test stores a record first if it needs one, calls
 * Build to wake the economy beside a hub and a UI manager, and steps one frame. Results are then
 * read from the TotalMoney field, the label, the count of raised events and the text stored under
 * "Save_Economy". A record must be stored before that first frame, because the frame reads it and
 * writes the result back.
 */
#include "core/EconomyManager.h"

#include "core/GameManager.h"
#include "core/SaveDataComponent.h"
#include "core/UiManager.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"

namespace {

// An economy saving TotalMoney under "Save_Economy", with a HUD label, woken with a hub as a
// scene load does it.
class EconomyManagerTest : public EngineTest {
protected:
    KeyValueStore& store = KeyValueStore::Instance();
    EconomyManager* economy = nullptr;
    Text* label = nullptr;
    // Counts the events since SetUp, including the one from the first frame, so later checks
    // compare against a snapshot.
    int raised = 0;
    EventToken listener = 0;

    void SetUp() override {
        EngineTest::SetUp();
        store.Close();
        store.DeleteAll();
        listener = EconomyManager::OnMoneyUpdate.Add([this] { ++raised; });
    }
    void TearDown() override {
        // The event is static and the listener holds this fixture's address, so leaving it
        // registered would let a later test's event write into a destroyed object.
        EconomyManager::OnMoneyUpdate.Remove(listener);
        store.DeleteAll();
        EngineTest::TearDown();
    }
    void Build(float editorMoney = 0) {
        // Nothing wakes inside the batch, so the starting amount, the label and the save entry are
        // all in place before the economy first runs.
        scene().BeginBatch();
        scene().CreateObject("GameManager")->AddComponent<GameManager>();
        scene().CreateObject("Ui")->AddComponent<UiManager>();
        GameObject* go = scene().CreateObject("Economy");
        economy = go->AddComponent<EconomyManager>();
        economy->TotalMoney = editorMoney;
        label = scene().CreateObject("MoneyText")->AddComponent<Text>();
        economy->moneyText = label;
        auto* save = go->AddComponent<SaveDataComponent>();
        save->componentEntries.push_back({economy, true, {"TotalMoney"}});
        scene().EndBatch();
    }
    std::string StoredMoney() {
        Json j = Json::parse(store.GetString("Save_Economy"));
        return j["value"][0]["fields"][0]["fieldValue"].get<std::string>();
    }
};

TEST_F(EconomyManagerTest, FirstFrameLoadsShowsRaisesOnceAndSaves) {
    store.SetString("Save_Economy",
                    R"({"value":[{"componentName":"EconomyManager","fields":[{"fieldName":"TotalMoney","fieldValue":"1500"}]}]})");
    // 7 differs from the stored 1500, so the check after the frame shows which of the two won.
    Build(7);
    EXPECT_EQ(raised, 0);
    Frame();
    EXPECT_EQ(economy->TotalMoney, 1500.0f);
    EXPECT_EQ(label->text, "1.5 k");
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(StoredMoney(), "1500");
}

TEST_F(EconomyManagerTest, FirstStartKeepsTheEditorAmount) {
    Build(25);
    Log::Capture log;
    Frame();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "No save data found."));
    EXPECT_EQ(economy->TotalMoney, 25.0f);
    EXPECT_EQ(StoredMoney(), "25");
}

TEST_F(EconomyManagerTest, SpendTakesWholeAmountsAndNeverGoesBelowZero) {
    Build();
    Frame();
    // 10.9 is cut to 10 and leaves 90, 0.5 is cut to 0 and leaves 100, and 150 stops at 0. 1e12 is
    // larger than a 32-bit int can hold and must still end at 0.
    struct Case {
        float held;
        double spend;
        float left;
    } cases[] = {
        {100, 10.9, 90}, {100, 0.5, 100}, {100, 150, 0}, {100, 100, 0}, {100, 1e12, 0},
    };
    for (const Case& c : cases) {
        economy->TotalMoney = c.held;
        const int before = raised;
        economy->SpendMoney(c.spend);
        EXPECT_EQ(economy->TotalMoney, c.left) << c.spend;
        EXPECT_EQ(raised, before + 1) << "every spend refreshes, raises and saves";
        EXPECT_EQ(StoredMoney(), std::to_string(static_cast<int>(c.left)));
    }
}

TEST_F(EconomyManagerTest, AddHasNoClampAndTheTestsCompareBothWays) {
    Build();
    Frame();
    economy->TotalMoney = 100;
    EXPECT_TRUE(economy->bCanWeSpendMoney(100));
    // The fraction counts here: 100.5 is refused with 100 held, although SpendMoney would cut it
    // to 100.
    EXPECT_FALSE(economy->bCanWeSpendMoney(100.5));
    EXPECT_TRUE(economy->CheckIntractable(100));
    EXPECT_FALSE(economy->CheckIntractable(101));

    economy->AddMoney(0.25);
    EXPECT_EQ(economy->TotalMoney, 100.25f);
    EXPECT_EQ(StoredMoney(), "100.25");
    economy->AddMoney(-200);
    EXPECT_EQ(economy->TotalMoney, -99.75f) << "adding has no floor";
    EXPECT_EQ(label->text, "-99.8 ");
}

TEST_F(EconomyManagerTest, TheDoubleViewWritesWithoutSideEffects) {
    Build();
    Frame();
    const int before = raised;
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, and it rounds to 16777216.
    economy->totalMoney(16777217.0);
    EXPECT_EQ(economy->TotalMoney, 16777216.0f) << "narrowed to single precision";
    EXPECT_EQ(economy->totalMoney(), 16777216.0);
    EXPECT_EQ(raised, before);
    EXPECT_EQ(StoredMoney(), "0") << "no save until UpdateMoneyCountUI";
}

TEST_F(EconomyManagerTest, MoneyAddedBeforeTheFirstFrameIsKeptAndTheSaveIsNotOverwritten) {
    store.SetString("Save_Economy",
                    R"({"value":[{"componentName":"EconomyManager","fields":[{"fieldName":"TotalMoney","fieldValue":"500"}]}]})");
    Build();
    // The early 40 has to be kept and joined to the 500 read later, giving 540.
    economy->AddMoney(40);  // another component's earlier first frame
    EXPECT_EQ(StoredMoney(), "500") << "the saved amount is not replaced before it was read";
    Frame();
    EXPECT_EQ(economy->TotalMoney, 540.0f);
    EXPECT_EQ(StoredMoney(), "540");
}

TEST_F(EconomyManagerTest, ABrokenRecordKeepsTheEditorAmountAndSaysWhy) {
    store.SetString("Save_Economy", "{not json");
    store.SetString("Save_Other", "untouched");
    Build(12);
    Log::Capture log;
    Frame();
    EXPECT_TRUE(log.ContainsSubstring("Save_Economy"));
    EXPECT_EQ(economy->TotalMoney, 12.0f);
    EXPECT_EQ(store.GetString("Save_Other"), "untouched");
}

}  // namespace
