// The autopilot at a desk with no hired cashier: it walks into the service zone and stands
// while a shopper is billed (the zone takes control of the player, as it does with a real
// thumb), then takes control back by touching the stick again and walks onto the pile.
#include <gtest/gtest.h>

#include "autoplay/Autopilot.h"
#include "core/EconomyManager.h"
#include "core/SmoothCounter.h"
#include "player/PlayerControllerFixture.h"
#include "shoppers/ShopperTestScene.h"

namespace {

class AutopilotDeskTest : public PlayerWorld<ShopperTest> {
protected:
    Desk desk;
    EconomyManager* economy = nullptr;
    Autopilot* pilot = nullptr;

    void MakeHub() override {
        AddFloor();
        hub = AddHub();
        economy = scene().CreateObject("Economy")->AddComponent<EconomyManager>();
        AddDeskManager();
        desk = AddDesk("Desk", {5, 0, 5});
        auto* pileZone = desk.pile->gameObject()->AddComponent<BoxCollider>();
        pileZone->isTrigger = true;
        pileZone->size = {1.2f, 1.5f, 1.2f};
        // The player's money counter, taken by the controller when it wakes.
        player->gameObject()->AddComponent<SmoothCounter>()->countDuration = 1.0f;
    }
    Log::Capture quiet_;
};

TEST_F(AutopilotDeskTest, ServesAQueueingShopperThenWalksOffTheTillOntoThePile) {
    MakeWorld();
    ASSERT_EQ(hub->playerController(), player);
    ASSERT_TRUE(player->smoothCounter);
    pilot = scene().CreateObject("Autopilot")->AddComponent<Autopilot>();

    Customer* shopper = AddShopper("Shopper", {5, 0, -6});
    Items* good = AddGood(12);
    shopper->ReceiveItem(good);
    desk.casher->AddIntoQueue(shopper);

    bool stoodAtTill = false, pausedByTill = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (desk.casher->isPlayerAtDesk) stoodAtTill = true;
            if (desk.casher->isPlayerAtDesk && !player->enabled()) pausedByTill = true;
            return desk.casher->shoppersServed == 1;
        },
        30.0f));
    EXPECT_TRUE(stoodAtTill);
    EXPECT_TRUE(pausedByTill) << "the till took control, as it does from a player";
    EXPECT_EQ(desk.casher->itemsSold, 1);

    // The pile holds the pay: the autopilot leaves the till and collects it.
    bool leftTill = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (!desk.casher->isPlayerAtDesk) leftTill = true;
            return economy->TotalMoney >= 12.0f;
        },
        20.0f));
    EXPECT_TRUE(leftTill);
    EXPECT_EQ(desk.pile->totalMoney, 0);
    EXPECT_EQ(desk.pile->moneyCollected, 12);
    EXPECT_EQ(pilot->abandonedJobs, 0);
    // With nothing else to do it waits at the till for the next shopper.
    ASSERT_TRUE(RunUntil([&] { return desk.casher->isPlayerAtDesk; }, 10.0f));
    EXPECT_EQ(pilot->JobName(), "wait at desk");
}

// A hired cashier falls asleep while the player already stands beside it: the wake starts only
// when the player comes in, so the autopilot steps out and back instead of waiting for ever.
TEST_F(AutopilotDeskTest, WakesACashierWhoFellAsleepWhileThePlayerStoodBesideIt) {
    MakeWorld();
    auto* wakeZone = desk.bot->gameObject()->AddComponent<BoxCollider>();
    wakeZone->isTrigger = true;
    wakeZone->size = {1.4f, 2.0f, 1.4f};
    wakeZone->center = {0.0f, 1.0f, 0.0f};
    desk.bot->OnUnlock();
    player->transform()->SetPosition(desk.bot->transform()->position() + glm::vec3(0.3f, 0.0f, 0.0f));
    RunFor(0.5f);
    desk.bot->OnBrackStart();
    RunFor(0.5f);
    ASSERT_TRUE(desk.bot->bIsOnBrack);
    ASSERT_FALSE(desk.bot->isWaking()) << "no coming in, no wake";

    pilot = scene().CreateObject("Autopilot")->AddComponent<Autopilot>();
    ASSERT_TRUE(RunUntil([&] { return !desk.bot->bIsOnBrack; }, 20.0f));
    EXPECT_GE(pilot->reentries, 1);
}

}  // namespace
