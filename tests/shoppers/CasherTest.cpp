/*
 * Follows a desk's checkout from a queued shopper to money in the pile, and the ways it can be
 * held up or cut short. Billing needs two things at once: a shopper standing still at the head
 * place, and a server, either the player or a hired cashier who is awake. The tests supply these
 * in different orders, then advance the game clock and read the pile's total. The last tests cover
 * saved unlocks and how the desk manager picks a desk for a shopper.
 */
#include <gtest/gtest.h>

#include "log/Log.h"
#include "shoppers/ShopperTestScene.h"
#include "time/Time.h"
#include "util/Random.h"

namespace {

class CasherTest : public ShopperTest {
protected:
    void SetUp() override {
        ShopperTest::SetUp();
        Build([&] {
            AddFloor();
            hub = AddHub();
            desks = AddDeskManager();
            pool = AddPool({-12, 0, -12}, 0);
            desk = AddDesk("Desk", {0, 0, 4});
        });
        Frame();
    }
    // A shopper carrying goods of these prices, standing a few metres from the desk's line.
    Customer* ShopperWith(const std::vector<float>& prices, const glm::vec3& at = {3, 0, -2}) {
        // The running number gives each shopper its own name.
        Customer* c = AddShopper("Shopper" + std::to_string(++shoppers_), at);
        // Goods go straight into the shopper's hands, which skips the visit to a shelf.
        for (float p : prices) c->ReceiveItem(AddGood(p));
        return c;
    }
    // Both checks are needed. A walk that is ordered but not yet begun reports no movement, so
    // bIsMoving alone would pass too early.
    bool Still(const Customer* c) const { return !c->bIsMoving() && !c->HasPendingWalk(); }
    // Queues the shopper and waits until it stands at the head place.
    void QueueAndArrive(Customer* c) {
        // A failed ASSERT here leaves only this helper, and the calling test runs on with the
        // failure recorded.
        desk.casher->AddIntoQueue(c);
        ASSERT_TRUE(RunUntil([&] { return Still(c); }, 10.0f));
    }

    GameManager* hub = nullptr;
    CasherManager* desks = nullptr;
    PoolingManager* pool = nullptr;
    Desk desk;
    int shoppers_ = 0;
};

TEST_F(CasherTest, EachGoodPaysItsWholePriceIntoThePileOnePerSecond) {
    Customer* c = ShopperWith({12.9f, 5.2f});
    QueueAndArrive(c);
    EXPECT_FALSE(desk.casher->bIsprocessStarted) << "no server yet";
    const double t0 = Time::time();
    desk.casher->OnPlayerTrigger();
    EXPECT_TRUE(desk.casher->bIsprocessStarted);
    ASSERT_TRUE(desk.casher->carryBag);
    EXPECT_FALSE(c->moneyShowcase->activeSelf());

    // Holds the time since t0 and the amount of each rise in the pile, sampled once per frame. Two
    // payments landing in the same frame would merge into one entry and fail the size check.
    std::vector<std::pair<double, int>> payments;
    int last = desk.pile->totalMoney;
    double exitAt = -1;
    while (Time::time() - t0 < 4.0) {
        Frame();
        if (desk.pile->totalMoney != last) {
            payments.emplace_back(Time::time() - t0, desk.pile->totalMoney - last);
            last = desk.pile->totalMoney;
        }
        if (exitAt < 0 && !desk.casher->currentCustomer) exitAt = Time::time() - t0;
    }
    ASSERT_EQ(payments.size(), 2u) << "one payment per good";
    // Cents are dropped per good, not from the sum: 12.9 gives 12 and 5.2 gives 5, so the pile
    // ends at 17 and not 18.
    EXPECT_EQ(payments[0].second, 12) << "prices are cut to whole money";
    EXPECT_EQ(payments[1].second, 5);
    EXPECT_NEAR(payments[0].first, 0.7, 0.1) << "0.3 s bag, then 0.4 s flight";
    EXPECT_NEAR(payments[1].first, 1.7, 0.1) << "the next good a second later";
    // With two goods this is 0.3 + 2 * 1.0 = 2.3 s.
    EXPECT_NEAR(exitAt, 0.3 + 2.0, 0.1) << "bag, then one second per good; out on the next frame";
    EXPECT_TRUE(c->itemStackerSetting->currentItems.empty());
    EXPECT_TRUE(desk.queue->customersInQueue.empty());
    EXPECT_FALSE(desk.casher->bIsprocessStarted);
    ASSERT_TRUE(c->carrybag) << "walks out with its bag in hand";
    EXPECT_EQ(c->carrybag->parent(), c->carrybagHandPose.Get());
    EXPECT_TRUE(RunUntil([&] { return !c->gameObject()->activeSelf(); }, 20.0f)) << "and goes back to the pool";
    EXPECT_EQ(desk.pile->totalMoney, 17);
}

TEST_F(CasherTest, WaitsForAServerAndKeepsBillingWhenThePlayerWalksAway) {
    Customer* c = ShopperWith({4.0f, 4.0f});
    QueueAndArrive(c);
    RunFor(2.0f);
    EXPECT_FALSE(desk.casher->bIsprocessStarted) << "nobody serves";
    desk.casher->OnPlayerTrigger();
    RunFor(0.8f);
    ASSERT_TRUE(desk.casher->bIsprocessStarted);
    // At 0.8 s the first good has been paid, at about 0.7 s, and the second has not. The final 8
    // therefore proves that billing went on without the player.
    desk.casher->OnPlayerExit();
    EXPECT_FALSE(desk.casher->isPlayerAtDesk);
    ASSERT_TRUE(RunUntil([&] { return !desk.casher->currentCustomer; }, 5.0f));
    EXPECT_EQ(desk.pile->totalMoney, 8) << "the checkout completed and paid in full";
}

TEST_F(CasherTest, HiredCashierBillsWithNoPlayerNear) {
    desk.bot->OnUnlock();
    EXPECT_FALSE(desk.zone->gameObject()->activeSelf()) << "the service zone is hidden for good";
    Customer* a = ShopperWith({10.0f});
    Customer* b = ShopperWith({3.0f}, {4, 0, -3});
    desk.casher->AddIntoQueue(a);
    desk.casher->AddIntoQueue(b);
    // 10 from the first shopper and 3 from the second.
    ASSERT_TRUE(RunUntil([&] { return desk.pile->totalMoney == 13; }, 20.0f)) << "both billed one after the other";
    EXPECT_FALSE(desk.casher->isPlayerAtDesk);
}

TEST_F(CasherTest, CashierOnABreakLeavesTheDeskToThePlayer) {
    desk.bot->OnUnlock();
    // Sets only the flag, so this tests how the desk reads a break, without the cashier's own
    // break steps.
    desk.bot->bIsOnBrack = true;
    Customer* c = ShopperWith({6.0f});
    QueueAndArrive(c);
    RunFor(2.0f);
    EXPECT_FALSE(desk.casher->bIsprocessStarted) << "the desk stands still during the break";
    // Sets the player's presence by hand and asks the desk to try again, which bypasses
    // OnPlayerTrigger.
    desk.casher->isPlayerAtDesk = true;
    desk.casher->OnReachAtCasher();
    EXPECT_TRUE(desk.casher->bIsprocessStarted) << "a player at the desk bills anyway";
}

TEST_F(CasherTest, AShopperStillOnItsWayIsNotBilled) {
    // The player is at the desk before the shopper is queued, so the shopper's walk is the only
    // thing left to hold billing back.
    desk.casher->OnPlayerTrigger();
    Customer* c = ShopperWith({9.0f}, {6, 0, -8});
    desk.casher->AddIntoQueue(c);
    // Its walk is ordered but has not begun: it is not standing at the desk.
    ASSERT_TRUE(c->HasPendingWalk());
    desk.casher->OnReachAtCasher();
    EXPECT_FALSE(desk.casher->bIsprocessStarted);
    RunFor(0.5f);
    desk.casher->OnReachAtCasher();
    EXPECT_FALSE(desk.casher->bIsprocessStarted) << "nor while it walks";
    ASSERT_TRUE(RunUntil([&] { return desk.casher->bIsprocessStarted; }, 10.0f)) << "billed once it has arrived";
    EXPECT_LT(glm::distance(c->transform()->position(), desk.queue->queuePositions[0]->position()), kNear);
}

TEST_F(CasherTest, NightAbandonsTheCheckoutAndUnbilledGoodsPayNothing) {
    Customer* c = ShopperWith({5.0f, 7.0f, 11.0f});
    QueueAndArrive(c);
    desk.casher->OnPlayerTrigger();
    // Stops after the first good, with the 7 and the 11 still unbilled.
    ASSERT_TRUE(RunUntil([&] { return desk.pile->totalMoney == 5; }, 3.0f));
    // The test calls the night handlers itself, on the desk, its queue and the shopper, since each
    // holds its own part of the checkout.
    desk.casher->OnNightHappned();
    desk.queue->OnNightHappned();
    c->OnNightHappned();
    // Long enough for both remaining goods at one second each, had the checkout gone on.
    RunFor(5.0f);
    EXPECT_EQ(desk.pile->totalMoney, 5) << "the goods not yet billed pay nothing";
    EXPECT_FALSE(desk.casher->currentCustomer);
    EXPECT_FALSE(desk.casher->bIsprocessStarted) << "the desk is free for the next shopper";

    Customer* next = ShopperWith({2.0f}, {5, 0, -5});
    QueueAndArrive(next);
    // 5 + 2 = 7. OnPlayerTrigger is not called again, so the player's presence at the desk has to
    // outlast the night.
    ASSERT_TRUE(RunUntil([&] { return desk.pile->totalMoney == 7; }, 5.0f));
}

TEST_F(CasherTest, AShopperPooledDuringItsCheckoutFreesTheDesk) {
    Customer* a = ShopperWith({5.0f, 5.0f, 5.0f});
    Customer* b = ShopperWith({3.0f}, {4, 0, -3});
    QueueAndArrive(a);
    desk.casher->AddIntoQueue(b);
    desk.casher->OnPlayerTrigger();
    ASSERT_TRUE(RunUntil([&] { return desk.pile->totalMoney == 5; }, 3.0f));
    // Pools the shopper with two of its three goods unpaid. The desk is not told, and has to
    // notice that its customer is gone.
    pool->ReturnCustomerToPool(a);
    ASSERT_TRUE(RunUntil([&] { return desk.casher->currentCustomer.Get() == b; }, 5.0f)) << "the line moves up";
    // 5 + 3 = 8, so the pooled shopper's other two goods added nothing.
    ASSERT_TRUE(RunUntil([&] { return desk.pile->totalMoney == 8; }, 8.0f)) << "and the next shopper is billed";
    EXPECT_TRUE(desk.queue->customersInQueue.empty() || desk.queue->customersInQueue[0].Get() != a);
}

TEST_F(CasherTest, UnlockIsSavedAndTheOpenDeskComesBackAfterARestart) {
    // The last two arguments give the desk two queue places and leave it locked.
    Build([&] { AddDesk("Second", {6, 0, 4}, 2, false); });
    Frame();
    Casher* second = scene().Find("Second")->GetComponent<Casher>();
    EXPECT_EQ(desks->availableCashers.size(), 1u) << "only the open desk takes shoppers";
    second->OnUnlock();
    EXPECT_EQ(desks->availableCashers.size(), 2u);
    // Unlocking twice must not list the desk twice, or the random pick would favour it.
    second->OnUnlock();
    EXPECT_EQ(desks->availableCashers.size(), 2u) << "listed once";

    Restart();
    // The fixture's desks and desk still point at objects from before the restart, so the rebuilt
    // manager gets its own variable.
    CasherManager* again = nullptr;
    Build([&] {
        AddHub();
        again = AddDeskManager();
        // Built locked again under the same name, so an unlocked state can only come from the
        // save.
        AddDesk("Second", {6, 0, 4}, 2, false);
    });
    Frame();
    Casher* restored = scene().Find("Second")->GetComponent<Casher>();
    EXPECT_TRUE(restored->isUnlocked);
    ASSERT_EQ(again->availableCashers.size(), 1u);
    EXPECT_EQ(again->availableCashers[0].Get(), restored);
    EXPECT_TRUE(restored->onTrigger->gameObject()->activeSelf()) << "no cashier yet: the player serves";
}

TEST_F(CasherTest, DeskPickingDrawsOneDeskAndNeverTriesAnother) {
    Desk full;
    Build([&] { full = AddDesk("Full", {8, 0, 4}, 1); });
    Frame();
    // The desk has a single queue place, and it counts as taken on joining, before the shopper has
    // walked there.
    full.casher->AddIntoQueue(ShopperWith({1.0f}, {8, 0, 0}));
    ASSERT_TRUE(full.casher->bIsQueueFull());
    ASSERT_EQ(desks->availableCashers.size(), 2u);
    // The seed makes the 200 draws repeatable. An even draw between two desks gives about 100
    // each, so the limit of 50 leaves a wide margin.
    Random::Seed(21);
    // Has to exist before the loop, so that it catches the messages logged during the draws.
    Log::Capture log;
    int none = 0, open = 0;
    for (int i = 0; i < 200; ++i) {
        Casher* got = desks->GetAvailableCasher();
        EXPECT_NE(got, full.casher) << "a full queue never takes a shopper";
        if (got == desk.casher) ++open;
        if (!got) ++none;
    }
    EXPECT_GT(none, 50) << "drawing the full desk yields no desk";
    EXPECT_GT(open, 50);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "No available cashers found."));
}

}  // namespace
