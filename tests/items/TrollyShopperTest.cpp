// Shoppers with trolleys: a shopper sent into the shop takes the front trolley of the bay
// through the hub, walks to it, takes hold of it and pushes it to the shelf, where its good
// lands in the basket; leaving (from the desk or at nightfall) it pushes the trolley onto the
// trolley ground and leaves it there for the player, and the stand point becomes the
// support point. A trolley fetched but never pushed goes back to its bay.
#include <gtest/gtest.h>

#include "items/TrollyFixture.h"
#include "shoppers/ShopperTestScene.h"
#include "util/Random.h"

namespace {

class TrollyShopperTest : public ShopperTest, public TrollyWorld {
protected:
    GameManager* hub = nullptr;
    TrollyArea* area = nullptr;
    RandomGroundPosition* ground = nullptr;
    PublicRack* rack = nullptr;
    PoolingManager* pool = nullptr;

    void SetUp() override {
        ShopperTest::SetUp();
        PlayerController::bIsCarryingTrolly = false;
    }

    // A shop with one shelf spot, a bay of ten at the entrance and the trolley ground beside
    // it; then the shopper pool, which sends a shopper at once.
    Customer* SendOne() {
        Build([&] {
            AddFloor(60, 60);
            AddFloorBox();
            rack = AddRack({0, 0, 8});
            hub = AddHub({rack});
            area = AddArea("TrollyArea", {4, 0, -6});
            area->bIsUnlocked = true;
            hub->trollyAreas.emplace_back(area);
            ground = AddGround({-8, 0, -8});
        });
        Frame();
        for (int i = 0; i < 3; ++i) rack->ReceiveItem(AddGood(5));
        Build([&] { pool = AddPool({10, 0, -12}, 1); });
        Frame();
        for (const auto& c : pool->customerPool)
            if (c && c->gameObject()->activeSelf()) return c.Get();
        return nullptr;
    }
};

TEST_F(TrollyShopperTest, AShopperTakesTheFrontTrolleyPushesItToTheShelfAndLeavesItOnTheGround) {
    Customer* shopper = SendOne();
    ASSERT_NE(shopper, nullptr);
    ASSERT_TRUE(shopper->trollyController);
    TrollyController* trolly = shopper->trollyController.Get();
    EXPECT_EQ(area->parkedCount(), 9) << "the front trolley was taken";
    Transform* stand = trolly->customerStandPos.Get();

    ASSERT_TRUE(RunUntil([&] { return trolly->bHasColletedByCustomer; }, 15.0f));
    EXPECT_FALSE(trolly->bInArea);
    EXPECT_FALSE(trolly->bHasColletedByPlayer);
    EXPECT_EQ(stand->parent(), nullptr) << "the stand point is its own object while pushed";
    EXPECT_EQ(shopper->transform()->parent(), stand);
    EXPECT_EQ(shopper->npcMovement.Get(), trolly->npcMovement.Get());

    ASSERT_TRUE(RunUntil([&] { return trolly->itemStackerSetting.currentItems.size() == 1; }, 20.0f));
    EXPECT_EQ(shopper->itemStackerSetting, &trolly->itemStackerSetting) << "the good goes in the basket";
    EXPECT_LT(glm::distance(trolly->transform()->position(), rack->registerPoses[0].transform->position()), 0.6f);
    // Pusher and trolley moved as one.
    EXPECT_NEAR(glm::distance(shopper->transform()->position(), trolly->transform()->position()), 0.8f, 0.05f);
    EXPECT_EQ(rack->currentItems.size(), 2u);

    shopper->MoveToExit();
    ASSERT_TRUE(RunUntil([&] { return trolly->IsAbandoned(); }, 30.0f));
    RunFor(0.1f);
    const glm::vec3 at = trolly->transform()->position();
    EXPECT_GE(at.x, -11.0f);
    EXPECT_LE(at.x, -5.0f);
    EXPECT_GE(at.z, -11.0f);
    EXPECT_LE(at.z, -5.0f);
    ASSERT_EQ(ground->trollyControllers.size(), 1u) << "the ground counts it";
    EXPECT_EQ(ground->trollyControllers[0].Get(), trolly);
    EXPECT_EQ(stand->parent(), trolly->transform()) << "the stand point went back on the trolley";
    EXPECT_EQ(trolly->customerStandPos.Get(), trolly->customerSupportPos.Get());
    EXPECT_FALSE(shopper->trollyController);
    EXPECT_TRUE(trolly->itemStackerSetting.currentItems.empty());
    ASSERT_TRUE(RunUntil([&] { return !shopper->gameObject()->activeSelf(); }, 30.0f)) << "walked home, pooled";
    EXPECT_LT(glm::distance(trolly->transform()->position(), at), 0.05f) << "the trolley stays where it was left";
}

// Reaches the desk's paying pose, which a shopper takes at random.
struct PayingPose : Casher {
    static void Take(Casher* desk, Customer* shopper) {
        for (std::uint64_t seed = 0;; ++seed) {
            Random::Seed(seed);
            if (!GameManager::GetRandomChance()) continue;
            Random::Seed(seed);
            break;
        }
        (desk->*(&PayingPose::HandleCustomerPaymentAnimation))(shopper, 0);
    }
};

TEST_F(TrollyShopperTest, APusherLetsGoOfTheTrolleyToPay) {
    Customer* shopper = SendOne();
    ASSERT_NE(shopper, nullptr);
    TrollyController* trolly = shopper->trollyController.Get();
    ASSERT_TRUE(RunUntil([&] { return trolly->bHasColletedByCustomer; }, 15.0f));
    Animator* body = shopper->animationController->animator.Get();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetIKPositionWeight(HandSide::Left), 1.0f) << "pushing: both hands on the handle";
    Desk desk;
    Build([&] { desk = AddDesk("Desk", {8, 0, 4}); });
    Frame();
    PayingPose::Take(desk.casher, shopper);
    for (HandSide side : {HandSide::Left, HandSide::Right}) {
        EXPECT_EQ(body->GetIKPositionWeight(side), 0.0f) << "the paying hand still holds the trolley";
        EXPECT_EQ(body->GetIKRotationWeight(side), 0.0f);
    }
}

TEST_F(TrollyShopperTest, AtNightfallAPusherLeavesItsTrolleyOnTheGround) {
    Customer* shopper = SendOne();
    ASSERT_NE(shopper, nullptr);
    TrollyController* trolly = shopper->trollyController.Get();
    ASSERT_TRUE(RunUntil([&] { return trolly->bHasColletedByCustomer; }, 15.0f));
    RunFor(0.5f);
    shopper->OnNightHappned();
    ASSERT_TRUE(RunUntil([&] { return trolly->IsAbandoned(); }, 30.0f));
    RunFor(0.1f);
    EXPECT_EQ(ground->trollyControllers.size(), 1u);
    EXPECT_FALSE(rack->registerPoses[0].bIsOccupied) << "the shelf spot is free again";
}

TEST_F(TrollyShopperTest, ATrolleyFetchedButNeverPushedGoesBackToItsBay) {
    Customer* shopper = SendOne();
    ASSERT_NE(shopper, nullptr);
    TrollyController* trolly = shopper->trollyController.Get();
    ASSERT_FALSE(trolly->bHasColletedByCustomer);
    shopper->OnNightHappned();  // still on the way to the trolley
    EXPECT_EQ(area->parkedCount(), 10);
    EXPECT_TRUE(trolly->bInArea);
    EXPECT_FALSE(trolly->bHasColletedByPlayer);
    RunFor(10.0f);
    EXPECT_FALSE(trolly->bHasColletedByCustomer) << "the walk to it was called off";
}

TEST_F(TrollyShopperTest, FourTrolleysOnTheGroundShowTheAlertAndThreeHideIt) {
    Build([&] {
        AddFloor(60, 60);
        AddFloorBox();
        hub = AddHub();
        AddHudAlert();
        ground = AddGround({-8, 0, -8});
    });
    Frame();
    Button* alert = hub->uiManager()->trollyAlart.Get();
    std::vector<TrollyController*> lying;
    for (int i = 0; i < 4; ++i) {
        lying.push_back(Abandoned({-10.0f + 1.2f * static_cast<float>(i), 0, -8}));
        RunFor(0.05f);
        EXPECT_EQ(alert->gameObject()->activeSelf(), i == 3) << i + 1 << " on the ground";
    }
    EXPECT_TRUE(alert->transform()->GetChild(0)->gameObject()->activeSelf());
    ground->RemoveTrollyController(lying[0]);
    EXPECT_FALSE(alert->gameObject()->activeSelf());
    EXPECT_FALSE(alert->transform()->GetChild(0)->gameObject()->activeSelf());
    // Taken away, it leaves the volume: the count follows.
    ground->AddTrollyController(lying[0]);
    EXPECT_TRUE(alert->gameObject()->activeSelf());
    lying[1]->transform()->SetPosition({20, 0, 20});
    RunFor(0.05f);
    EXPECT_EQ(ground->trollyControllers.size(), 3u);
    EXPECT_FALSE(alert->gameObject()->activeSelf());
}

}  // namespace
