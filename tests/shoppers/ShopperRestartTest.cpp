// Shoppers on the real game scene across a restart of the app on its save.
#include <gtest/gtest.h>

#include <functional>

#include "autoplay/GameRun.h"
#include "items/TrollyArea.h"
#include "shoppers/Customer.h"
#include "shoppers/PoolingManager.h"

namespace {

// Opens every pad of the sequence up to and including the one named `last`, as buying them would.
bool OpenPadsUpTo(const std::string& last) {
    GameManager* hub = GameManager::Instance.Get();
    BaseUnlockManager* unlocks = hub ? hub->baseUnlockManager() : nullptr;
    if (!unlocks) return false;
    bool reached = false;
    std::function<void(const BaseUnlockerEntry&)> open = [&](const BaseUnlockerEntry& e) {
        if (reached) return;
        if (BaseUnlocker* pad = e.baseUnlocker.Get(); pad && !pad->bIsUnlock) pad->CompleteUnlock();
        if (e.baseName == last) reached = true;
        for (const auto& sub : e.subRows) open(sub);
    };
    for (const auto& e : unlocks->entries) open(e);
    return reached;
}

// A restart on a save with the trolley bay bought: the bay parks its row in its own start,
// and the first shopper of the run, sent in the pool's start, must find it parked.
TEST(ShopperRestartTest, TheFirstShopperAfterARestartTakesATrolley) {
    GameRun game;
    GameRun::FreshSave();
    Options o;
    o.headless = true;
    ASSERT_TRUE(game.Start(o, 5));
    game.Play(0.5);
    ASSERT_TRUE(OpenPadsUpTo("Trolleys"));
    game.Play(2.0);
    game.Quit();

    ASSERT_TRUE(game.Start(o, 6));
    Customer* first = nullptr;
    game.Play(5.0, [&] {
        if (PoolingManager* pool = PoolingManager::Instance.Get())
            for (const auto& c : pool->customerPool)
                if (c && c->gameObject()->activeSelf()) first = c.Get();
        return first == nullptr;
    });
    ASSERT_NE(first, nullptr) << "no shopper was sent";
    EXPECT_TRUE(first->trollyController) << "the first shopper found the bay empty";
    int parked = 0;
    for (const auto& a : GameManager::Instance->trollyAreas)
        if (a) parked += a->parkedCount();
    EXPECT_GT(parked, 0) << "the bay parked its row";
    game.End();
}

}  // namespace
