/*
 * Checks how shoppers are pooled, when they are sent out, how the spawn intervals are changed,
 * saved and restored, and how random ground points are picked. The pool sends a shopper per
 * interval as long as a shelf has a free stand place, so the number of places given to Make()
 * decides whether shoppers come by themselves. With none, tests take shoppers by hand or look only
 * at the intervals. Save tests call Restart(), which keeps the stored data but empties the scene,
 * and then build a second pool that must load it.
 */
#include <gtest/gtest.h>

#include "core/NumberText.h"
#include "log/Log.h"
#include "physics/BoxCollider.h"
#include "shoppers/RandomGroundPosition.h"
#include "shoppers/ShopperTestScene.h"
#include "time/Time.h"
#include "ui/Text.h"

namespace {

class PoolingManagerTest : public ShopperTest {
protected:
    // Builds the scene in one batch so that the hub finds the managers, and sets the interval
    // before anything wakes. With zero `spots` the pool sends nobody on its own; each spot allows
    // one shopper at the shelf.
    void Make(int spots, int startCount = 5) {
        Build([&] {
            AddFloor();
            rack = AddRack({0, 0, 6}, spots);
            AddHub({rack});
            AddDeskManager();
            pool = AddPool({-8, 0, -8}, startCount);
            pool->spwanDalayForMall = 1.0f;
        });
        Frame();
    }
    // Counts shoppers that are out: a pooled one stays in the list but is inactive.
    int Active() const {
        int n = 0;
        for (const auto& c : pool->customerPool) n += c->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }
    PublicRack* rack = nullptr;
    PoolingManager* pool = nullptr;
};

TEST_F(PoolingManagerTest, StartsWithItsShoppersAndGrowsOnlyWhenAllAreOut) {
    Make(0, 5);
    ASSERT_EQ(pool->customerPool.size(), 5u);
    EXPECT_EQ(Active(), 0) << "made inactive";
    std::vector<Customer*> out;
    for (int i = 0; i < 5; ++i) out.push_back(pool->GetCustomer());
    EXPECT_EQ(pool->customerPool.size(), 5u) << "free shoppers are reused";
    EXPECT_EQ(Active(), 5);
    Customer* sixth = pool->GetCustomer();
    ASSERT_NE(sixth, nullptr);
    EXPECT_EQ(pool->customerPool.size(), 6u) << "a new one when every one is out";
    // Returns one from the middle of the list, so getting the same shopper back shows that the
    // pool searches for a free one rather than taking the first or last entry.
    pool->ReturnCustomerToPool(out[2]);
    EXPECT_FALSE(out[2]->gameObject()->activeSelf());
    EXPECT_EQ(out[2]->transform()->parent(), pool->transform());
    EXPECT_EQ(pool->GetCustomer(), out[2]) << "the first free one";
    EXPECT_EQ(pool->customerPool.size(), 6u) << "the pool never shrinks";
}

TEST_F(PoolingManagerTest, SendsOnlyWhileAShelfSpotIsFree) {
    Make(1);
    rack->ReceiveItem(AddGood(3.0f));
    rack->ReceiveItem(AddGood(3.0f));
    // Time for several sends at one per second, so only the single occupied spot can be holding
    // the others back.
    RunFor(8.0f);
    EXPECT_EQ(Active(), 1) << "one spot, one shopper";
    EXPECT_TRUE(rack->registerPoses[0].bIsOccupied);
    Customer* first = nullptr;
    for (const auto& c : pool->customerPool)
        if (c->gameObject()->activeSelf()) first = c.Get();
    ASSERT_TRUE(first);
    // There is no desk yet, so the shopper cannot leave: it has either taken its one good or is
    // waiting to try again.
    EXPECT_TRUE(first->isRetrying() || first->itemStackerSetting->currentItems.size() == 1);

    // A desk opens: the first shopper leaves the shelf for it, freeing the spot.
    Build([&] { AddDesk("Desk", {8, 0, 4}); });
    ASSERT_TRUE(RunUntil([&] { return Active() == 2; }, 6.0f)) << "the next shopper comes once the spot is free";
}

TEST_F(PoolingManagerTest, EachShopperIsSentFromTheSpawnPoint) {
    Make(3);
    ASSERT_TRUE(RunUntil([&] { return Active() == 1; }, 2.0f));
    Customer* c = nullptr;
    for (const auto& s : pool->customerPool)
        if (s->gameObject()->activeSelf()) c = s.Get();
    // Compares x and z only. The 0.6 m leaves room for the shopper having already set off.
    EXPECT_LT(glm::distance(glm::vec2(c->transform()->position().x, c->transform()->position().z), glm::vec2(-8, -8)), 0.6f);
    EXPECT_EQ(c->registerRack.Get(), rack);
    ASSERT_TRUE(RunUntil([&] { return Active() == 3; }, 3.0f)) << "one per interval";
    // Three further intervals pass with every spot taken, and nobody else may be sent.
    RunFor(3.0f);
    EXPECT_EQ(Active(), 3) << "three spots";
}

TEST_F(PoolingManagerTest, IntervalsAreSavedAndRackUnlocksShortenTheMallInterval) {
    // No stand places, so no shoppers interfere while the intervals are changed.
    Make(0);
    Text* label = scene().CreateObject("Label")->AddComponent<Text>();
    pool->spwanDalayForMallText.Reset(label);
    pool->spwanDalayForCafe = 2.5f;
    PublicRack* locked = AddRack({5, 0, 6});
    locked->bIsUnlocked = false;
    Frame();
    pool->SetSpwanDalayForMall(5.0f);
    locked->OnUnlock();
    EXPECT_FLOAT_EQ(pool->spwanDalayForMall, 4.99f) << "0.01 s less per rack";
    EXPECT_EQ(label->text, "SapwanDalayForMall: " + NumberText::Format(pool->spwanDalayForMall));
    // Written straight to the fields to reach the limit quickly: 1.6 is above 1.5, so one unlock
    // takes off 0.5 and gives 1.1. That is below 1.5, so the next unlock changes nothing.
    pool->spwanDalayForMall = 1.6f;
    pool->spwanDalayDicsreingTime = 0.5f;
    locked->OnUnlock();
    EXPECT_FLOAT_EQ(pool->spwanDalayForMall, 1.1f);
    locked->OnUnlock();
    EXPECT_FLOAT_EQ(pool->spwanDalayForMall, 1.1f) << "never lowered once at or below 1.5";

    // The test never calls SaveData() itself, so the values must have been stored by the pool. The
    // cafe interval was only written to its field, and is restored because AddPool() lists both
    // fields for saving.
    Restart();
    PoolingManager* again = nullptr;
    Build([&] {
        AddHub();
        again = AddPool({0, 0, 0}, 0);
    });
    Frame();
    EXPECT_FLOAT_EQ(again->spwanDalayForMall, 1.1f);
    EXPECT_FLOAT_EQ(again->spwanDalayForCafe, 2.5f);
}

TEST_F(PoolingManagerTest, AnUnusableSavedIntervalKeepsTheScenesValue) {
    Make(0, 0);
    // Direct writes bypass the setter's lower limit, which is how unusable values get into the
    // save.
    pool->spwanDalayForMall = -2.0f;
    pool->spwanDalayForCafe = 1e-30f;  // a number, but a shopper tried every frame
    pool->SaveData();
    Restart();
    PoolingManager* again = nullptr;
    Build([&] {
        AddHub();
        again = AddPool({0, 0, 0}, 0);
        again->spwanDalayForMall = 4.0f;
    });
    // The capture opens after the batch, so the expected warnings must come from the first frame,
    // when the saved values are loaded and rejected. The mall interval then keeps the 4.0 set
    // above and the cafe interval its default of 5.0.
    Log::Capture log;
    Frame();
    EXPECT_FLOAT_EQ(again->spwanDalayForMall, 4.0f);
    EXPECT_FLOAT_EQ(again->spwanDalayForCafe, 5.0f);
    EXPECT_TRUE(log.ContainsSubstring("saved spwanDalayForMall -2 is not a usable interval"));
    EXPECT_TRUE(log.ContainsSubstring("saved spwanDalayForCafe 1e-30 is not a usable interval"));
    // Nor can the racks or the developer panel push it below the floor.
    again->SetSpwanDalayForMall(1e-30f);
    EXPECT_FLOAT_EQ(again->spwanDalayForMall, PoolingManager::kMinSpawnInterval);
    again->SetSpwanDalayForMall(0.0f);
    EXPECT_FLOAT_EQ(again->spwanDalayForMall, PoolingManager::kMinSpawnInterval);
}

TEST_F(PoolingManagerTest, ASecondPoolRemovesItself) {
    Make(0, 1);
    GameObject* other = scene().CreateObject("OtherPool");
    // The newcomer must give way: the first pool stays the instance, and the second one's whole
    // object goes, not just the component.
    other->AddComponent<PoolingManager>();
    Frame();
    EXPECT_EQ(PoolingManager::Instance.Get(), pool);
    EXPECT_EQ(scene().Find("OtherPool"), nullptr);
}

TEST_F(PoolingManagerTest, ATemplateWithoutACustomerIsNeverHandedOut) {
    Make(0, 0);
    // The pool starts empty, so GetCustomer() has to make a shopper from this template. It must
    // return null, add nothing to the list and report a single error.
    pool->customerPrefabs = {Ref<GameObject>(assets().CreateObject("NotAShopper"))};
    Log::Capture log;
    EXPECT_EQ(pool->GetCustomer(), nullptr);
    EXPECT_TRUE(pool->customerPool.empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

class RandomGroundPositionTest : public ShopperTest {};

TEST_F(RandomGroundPositionTest, PointsLieOnTheGroundInsideTheArea) {
    GameObject* ground = scene().CreateObject("Ground");
    // Centre at -0.5 with a height of 1 puts the top face at y = 0.
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {20, 1, 20};
    GameObject* areaObj = scene().CreateObject("TrollyArea");
    areaObj->transform()->SetPosition({3, 2, 2});
    auto* volume = areaObj->AddComponent<BoxCollider>();
    volume->isTrigger = true;
    // Around the centre (3, 2, 2) this spans x from 1 to 5 and z from -1 to 5, the bounds checked
    // below.
    volume->size = {4, 2, 6};
    auto* area = areaObj->AddComponent<RandomGroundPosition>();
    area->targetCollider.Reset(volume);
    Frame();
    // The points are random, so one sample would prove little about the bounds.
    for (int i = 0; i < 20; ++i) {
        Transform* p = area->GetRandomTransformOnGround();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->gameObject()->name(), "RandomGroundPoint");
        EXPECT_NEAR(p->position().y, 0.0f, 1e-3f) << "on the ground";
        EXPECT_GE(p->position().x, 1.0f - 1e-3f);
        EXPECT_LE(p->position().x, 5.0f + 1e-3f);
        EXPECT_GE(p->position().z, -1.0f - 1e-3f);
        EXPECT_LE(p->position().z, 5.0f + 1e-3f);
        EXPECT_EQ(p->rotation(), glm::quat(1, 0, 0, 0));
    }

    // The area's bottom is at y = 1, so even a search from there would end half a metre above the
    // ground. The result is then null, which callers have to expect.
    area->groundCheckDistance = 0.5f;  // the ground is out of reach
    Log::Capture log;
    EXPECT_EQ(area->GetRandomTransformOnGround(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Could not find a valid Transform on ground inside the collider."));
}

}  // namespace
