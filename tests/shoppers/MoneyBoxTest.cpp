/*
 * Checks a cash pile from payment to credit: AddMoney raises the total and shows bricks over time,
 * stepping on moves the total to the player's counter with flying notes, and the counter later
 * credits the economy. SetUp builds the pile and a player with all the parts this needs. StepOn
 * and StepOff call the pile's trigger handlers directly, so no test has to move the player. The
 * last two tests save a pile, restart and build another of the same name to see what is loaded.
 */
#include <gtest/gtest.h>

#include "core/EconomyManager.h"
#include "core/SmoothCounter.h"
#include "log/Log.h"
#include "physics/BoxCollider.h"
#include "player/PlayerController.h"
#include "shoppers/CashParticle.h"
#include "shoppers/ShopperTestScene.h"

namespace {

class MoneyBoxTest : public ShopperTest {
protected:
    void SetUp() override {
        ShopperTest::SetUp();
        // The template lives in the asset scene, outside the shop. Its tag is how FlyingNotes
        // recognises the copies.
        GameObject* note = assets().CreateObject("Note");
        note->SetTag("Banknote");
        Build([&] {
            AddHub();
            economy = scene().CreateObject("Economy")->AddComponent<EconomyManager>();
            GameObject* player = scene().CreateObject("Player");
            player->SetTag("Player");
            AddModel(player->transform());
            playerBody = player->AddComponent<BoxCollider>();
            counter = player->AddComponent<SmoothCounter>();
            controller = player->AddComponent<PlayerController>();
            cash = player->AddComponent<CashParticle>();
            cash->cashPrefabs.emplace_back(note);
            cash->spawnPoint = player->transform();
            cash->attractTarget = AddSpot("Counter", {0, 3, 0}, 0.0f, player->transform());
            pile = AddPile("Pile", 12);
        });
        Frame();
    }
    int ShownBricks() const {
        int n = 0;
        for (const auto& b : pile->bricks) n += b->activeSelf() ? 1 : 0;
        return n;
    }
    int FlyingNotes() const {
        int n = 0;
        // The player's model and counter spot are children too, hence the tag test. Inactive notes
        // are skipped, so those of an earlier hand-over don't count.
        for (Transform* c : cash->transform()->children()) n += c->gameObject()->CompareTag("Banknote") && c->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }
    void StepOn() { pile->OnTriggerEnter(playerBody); }
    void StepOff() { pile->OnTriggerExit(playerBody); }

    EconomyManager* economy = nullptr;
    BoxCollider* playerBody = nullptr;
    SmoothCounter* counter = nullptr;
    PlayerController* controller = nullptr;
    CashParticle* cash = nullptr;
    MoneyBox* pile = nullptr;
};

TEST_F(MoneyBoxTest, BricksGrowOnePerThreeAndStopWhenAllAreShown) {
    // Bricks shown are the total divided by 3, rounded down: 2 gives 0, and 32 gives 10.
    pile->AddMoney(2);
    RunFor(0.2f);
    EXPECT_EQ(pile->totalMoney, 2);
    EXPECT_EQ(ShownBricks(), 0) << "below 3 shows nothing";

    pile->AddMoney(30);
    EXPECT_EQ(pile->totalMoney, 32);
    Frame();
    const int early = ShownBricks();
    EXPECT_GE(early, 1);
    EXPECT_LT(early, 10) << "one brick about every 0.01 s";
    RunFor(0.3f);
    EXPECT_EQ(ShownBricks(), 10);
    EXPECT_EQ(pile->currentIndex, 10);

    // 62 / 3 would be 20 bricks, but the pile has 12, so the display stops there while the total
    // goes on.
    pile->AddMoney(30);
    RunFor(0.3f);
    EXPECT_EQ(ShownBricks(), 12) << "every brick shown";
    EXPECT_EQ(pile->totalMoney, 62) << "the money still counts";
    EXPECT_NE(KeyValueStore::Instance().GetString("Save_Pile", "").find("62"), std::string::npos) << "saved";
}

TEST_F(MoneyBoxTest, SteppingOnHandsTheWholeAmountToTheCounter) {
    struct Case {
        int amount;
        int notes;
    };
    // Notes follow the amount but stay between 5 and 100: 3 is raised to 5, 250 is cut to 100, and
    // 40 stays 40.
    const Case cases[] = {{3, 5}, {250, 100}, {40, 40}};
    // The economy isn't reset between cases, so the expected sum runs 3, 253, 293.
    float expectedMoney = 0;
    for (const Case& c : cases) {
        pile->AddMoney(c.amount);
        RunFor(1.0f);
        StepOn();
        EXPECT_EQ(FlyingNotes(), c.notes) << c.amount;
        EXPECT_EQ(pile->totalMoney, 0);
        EXPECT_EQ(pile->currentIndex, 0);
        EXPECT_EQ(ShownBricks(), 0);
        StepOff();
        // The credit comes only when the count has finished, so the wait is built from
        // countDuration; the rest also lets the notes clear before the next case.
        RunFor(counter->countDuration + 2.5f);
        expectedMoney += static_cast<float>(c.amount);
        EXPECT_FLOAT_EQ(economy->TotalMoney, expectedMoney) << "the counter credited " << c.amount;
    }
}

TEST_F(MoneyBoxTest, EmptyPileDoesNothingAndPaymentsWhileStandingAreHandedOverAtOnce) {
    // The player steps on first, so the pile must remember who stands there: no further trigger
    // call comes when the money arrives.
    StepOn();
    EXPECT_EQ(FlyingNotes(), 0);
    EXPECT_FALSE(counter->isCounting);
    pile->AddMoney(12);
    Frame();
    EXPECT_EQ(pile->totalMoney, 0) << "handed over as soon as it arrives";
    EXPECT_EQ(ShownBricks(), 0);
    EXPECT_EQ(counter->currentValue, 12);
    pile->AddMoney(7);
    Frame();
    EXPECT_EQ(pile->totalMoney, 0);
    // 12 + 7: a payment during a running count adds to it instead of replacing it.
    EXPECT_EQ(counter->currentValue, 19) << "and so is every later one";
    StepOff();
    pile->AddMoney(9);
    RunFor(0.2f);
    EXPECT_EQ(pile->totalMoney, 9) << "stays once the player has left";
    EXPECT_EQ(ShownBricks(), 3);
}

TEST_F(MoneyBoxTest, WithoutACounterTheMoneyStaysInThePile) {
    // Takes away the one place the money could go; the pile must then keep both its total and its
    // 30 / 3 = 10 bricks.
    controller->smoothCounter.Reset();
    pile->AddMoney(30);
    RunFor(0.3f);
    Log::Capture log;
    StepOn();
    EXPECT_EQ(pile->totalMoney, 30);
    EXPECT_EQ(ShownBricks(), 10);
    EXPECT_TRUE(log.ContainsSubstring("has no money counter"));
}

TEST_F(MoneyBoxTest, SavedPileComesBackAfterARestart) {
    KeyValueStore::Instance().DeleteAll();
    // 7 deliberately doesn't match 40 / 3 = 13, so seeing 7 bricks shows the saved index was
    // loaded and not worked out from the total.
    pile->currentIndex = 7;
    pile->totalMoney = 40;
    pile->SaveData();
    Restart();
    MoneyBox* again = nullptr;
    Build([&] {
        AddHub();
        // The name must match the old pile's, because the save key is built from it (Save_Pile).
        again = AddPile("Pile", 12);
    });
    Frame();
    EXPECT_EQ(again->totalMoney, 40);
    EXPECT_EQ(again->currentIndex, 7);
    int shown = 0;
    for (const auto& b : again->bricks) shown += b->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 7);
}

TEST_F(MoneyBoxTest, LoadedCountsAreKeptToWhatThePileHas) {
    KeyValueStore::Instance().DeleteAll();
    // Both values are out of range in different ways: 99 is cut to the 12 bricks there are, while
    // -5 is refused when the field is read, leaving the total at 0 and a line in the log.
    pile->currentIndex = 99;
    pile->totalMoney = -5;
    pile->SaveData();
    Restart();
    MoneyBox* again = nullptr;
    Build([&] { again = AddPile("Pile", 12); });
    // Opened before the frame because the saved fields are read during it.
    Log::Capture log;
    Frame();
    EXPECT_EQ(again->currentIndex, 12);
    EXPECT_EQ(again->totalMoney, 0);
    EXPECT_TRUE(log.ContainsSubstring("field MoneyBox.totalMoney: Deserialization failed for type int: \"-5\" is below zero"));
}

}  // namespace
