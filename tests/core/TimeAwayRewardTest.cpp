// Money earned while away: the amount for each kind of absence, and the panel on the real
// game scene (shown after a long absence, credited on Collect, kept when not collected,
// nothing after a short one, a corrupt record kept aside).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../autoplay/GameRun.h"
#include "core/TimeAwayReward.h"
#include "core/UiManager.h"
#include "ui/Button.h"
#include "ui/Text.h"

namespace {

constexpr double kHour = 3600.0;
// The amount is rate times seconds away times this share: 2.0 x 3600 x 0.1 = 720 for one hour. The
// seconds are first cut to kCap, so twenty hours give 2.0 x 28800 x 0.1 = 5760, and a stay below
// kMin gives nothing.
constexpr double kShare = 0.1;
constexpr double kCap = 8 * kHour;
constexpr double kMin = 60.0;
constexpr double kNow = 1.8e9;  // a wall clock in 2027

// A lastSeen of 0 marks a player without a record. Taken as a real time it would be a huge absence
// and pay the full cap, so it has to give 0 instead.
TEST(TimeAwayRewardTest, AmountForEachAbsence) {
    struct Case {
        const char* what;
        double rate;
        double lastSeen;
        double now;
        double expected;
    };
    // NaN is unequal to everything, itself included, so a NaN that slipped through into the result
    // would fail the comparison with 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"no staff: nothing billed by cashiers", 0.0, kNow - kHour, kNow, 0},
        {"staff, one hour", 2.0, kNow - kHour, kNow, 720},
        {"five minutes", 2.0, kNow - 300, kNow, 60},
        {"twenty hours count as eight", 2.0, kNow - 20 * kHour, kNow, 5760},
        {"under a minute", 2.0, kNow - 30, kNow, 0},
        {"clock went backwards", 2.0, kNow + kHour, kNow, 0},
        {"clock far ahead: capped", 2.0, kNow - 20 * 365 * 24 * kHour, kNow, 5760},
        {"never saved", 2.0, 0, kNow, 0},
        {"broken rate", nan, kNow - kHour, kNow, 0},
        {"broken clock", 2.0, kNow - kHour, nan, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeAwayReward::AwayAmount(c.rate, c.lastSeen, c.now, kShare, kCap, kMin), c.expected) << c.what;
}

// Smaller units are dropped, not rounded: 725 s reads as 12 min. Whole hours leave out the
// minutes.
TEST(TimeAwayRewardTest, DurationText) {
    EXPECT_EQ(TimeAwayReward::DurationText(45), "45 s");
    EXPECT_EQ(TimeAwayReward::DurationText(12 * 60 + 5), "12 min");
    EXPECT_EQ(TimeAwayReward::DurationText(2 * kHour + 5 * 60), "2 h 5 min");
    EXPECT_EQ(TimeAwayReward::DurationText(3 * kHour), "3 h");
}

// Runs the real game without a window on a clock the test owns, so an absence is made by writing
// an old lastSeen or by moving now_ between two starts.
class TimeAwayGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        now_ = kNow;
        // The lambda reads a member of this fixture, so it must be removed before the fixture is
        // gone. TearDown does that after ending the game, which thus keeps a valid clock until it
        // has stopped.
        TimeAwayReward::clock = [this] { return now_; };
        GameRun::FreshSave();
    }
    void TearDown() override {
        game_.End();
        TimeAwayReward::clock = nullptr;
    }
    // Plays one frame so that the panel has had its chance to appear. The result is null if no
    // active TimeAwayReward exists.
    TimeAwayReward* Start() {
        Options o;
        o.headless = true;
        EXPECT_TRUE(game_.Start(o, 7));
        game_.Play(GameRun::kFrame);
        return FindFirstActive<TimeAwayReward>();
    }
    // Writes the record that an earlier session would have left, so it has to be called before
    // Start.
    static void Record(double lastSeen, double rate, double pending) {
        KeyValueStore::Instance().SetString(
            TimeAwayReward::kKey,
            nlohmann::json{{"lastSeen", lastSeen}, {"rate", rate}, {"pending", pending}}.dump());
    }
    static nlohmann::json Stored() {
        return nlohmann::json::parse(KeyValueStore::Instance().GetString(TimeAwayReward::kKey));
    }
    static double Money() { return GameManager::Instance->economyManager()->totalMoney(); }

    double now_ = 0;
    GameRun game_;
};

TEST_F(TimeAwayGameTest, HoursAwayShowThePanelAndCollectCreditsThem) {
    // Two hours at rate 2.0 give 7200 x 2.0 x 0.1 = 1440.
    Record(kNow - 2 * kHour, 2.0, 0);
    TimeAwayReward* away = Start();
    ASSERT_NE(away, nullptr);
    ASSERT_TRUE(away->isShowing());
    EXPECT_EQ(away->pendingAmount(), 1440);
    EXPECT_EQ(away->amountText->text, "+" + UiManager::ScoreShow(1440));
    EXPECT_EQ(away->timeText->text, "Your cashiers kept working for 2 h.");
    EXPECT_EQ(Stored()["pending"], 1440) << "shown, not collected: kept if the app is killed now";

    const double before = Money();
    ASSERT_TRUE(away->collectBtn->Click());
    game_.Play(GameRun::kFrame);
    EXPECT_EQ(Money(), before + 1440);
    EXPECT_FALSE(away->isShowing());
    EXPECT_EQ(Stored()["pending"], 0);
    EXPECT_EQ(Stored()["lastSeen"], kNow);

    // A restart a few seconds later: nothing more.
    game_.Quit();
    // Five seconds is under the one-minute minimum, so the second start has nothing new to offer.
    now_ += 5;
    away = Start();
    ASSERT_NE(away, nullptr);
    EXPECT_FALSE(away->isShowing());
    EXPECT_EQ(away->rate(), 2.0) << "the rate is kept across restarts";
}

TEST_F(TimeAwayGameTest, UncollectedAmountWaitsForTheNextStart) {
    Record(kNow - kHour, 1.0, 0);
    ASSERT_TRUE(Start()->isShowing());
    game_.Quit();  // killed or closed with the panel up
    now_ += 10;
    TimeAwayReward* away = Start();
    ASSERT_TRUE(away->isShowing());
    // Still the 360 from 3600 x 1.0 x 0.1: the ten extra seconds are too short to add anything,
    // and the earlier amount is carried over from the record.
    EXPECT_EQ(away->pendingAmount(), 360);
}

TEST_F(TimeAwayGameTest, FirstStartAndNoStaffShowNothing) {
    EXPECT_FALSE(Start()->isShowing()) << "a new player";
    game_.Quit();
    now_ += 5 * kHour;
    TimeAwayReward* away = Start();
    EXPECT_FALSE(away->isShowing()) << "no cashier was hired, so nothing was earned";
    EXPECT_EQ(away->pendingAmount(), 0);
}

TEST_F(TimeAwayGameTest, CorruptRecordIsKeptAside) {
    // This is valid JSON with a wrong type in one field, so parsing succeeds and the check of the
    // field itself has to catch it.
    KeyValueStore::Instance().SetString(TimeAwayReward::kKey, R"({"lastSeen":"yesterday","rate":1,"pending":0})");
    Log::Capture log;
    TimeAwayReward* away = Start();
    EXPECT_FALSE(away->isShowing());
    // The copy must match the bad record character for character.
    EXPECT_EQ(KeyValueStore::Instance().GetString(std::string(TimeAwayReward::kKey) + ".corrupt"),
              R"({"lastSeen":"yesterday","rate":1,"pending":0})");
    EXPECT_TRUE(log.ContainsSubstring("\"lastSeen\" is missing or not a number")) << "the message names the field";
}

}  // namespace
