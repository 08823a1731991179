// One whole supermarket sale, headless, on real parts: the sender sends a shopper made from
// the shopper template to a rack of catalogue apples; it walks there on the navigation mesh,
// takes one, queues at the desk and is billed by the player standing in the desk's service
// zone; it walks out with a bag made from the bag template and goes back to the pool; the
// player steps onto the pile and its money reaches the economy through the player's counter.
#include <gtest/gtest.h>

#include <cmath>

#include "core/EconomyManager.h"
#include "items/ItemsData.h"
#include "log/Log.h"
#include "physics/BoxCollider.h"
#include "scene/SceneLoader.h"
#include "shoppers/ShopperTestScene.h"

namespace {

class SupermarketSaleTest : public ShopperTest {};

TEST_F(SupermarketSaleTest, AShopperBuysAnAppleAndThePlayerCollectsThePay) {
    std::vector<std::string> errors;
    GameObject* playerTemplate = SceneLoader::Prefab("Player", &errors);
    GameObject* shopperTemplate = SceneLoader::Prefab("Shopper", &errors);
    GameObject* bagTemplate = SceneLoader::Prefab("Bag", &errors);
    GameObject* noteTemplate = SceneLoader::Prefab("Banknote", &errors);
    GameObject* catalogueObject = SceneLoader::Prefab("ItemsData", &errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_TRUE(playerTemplate && shopperTemplate && bagTemplate && noteTemplate && catalogueObject);

    GameManager* hub = nullptr;
    EconomyManager* economy = nullptr;
    PublicRack* rack = nullptr;
    PoolingManager* pool = nullptr;
    Desk desk;
    GameObject* player = nullptr;
    Build([&] {
        AddFloor();
        GameObject* ground = scene().CreateObject("Ground");
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {40, 1, 40};
        rack = AddRack({-6, 0, 6});
        hub = AddHub({rack});
        hub->itemData.Reset(catalogueObject->GetComponent<ItemsData>());
        economy = scene().CreateObject("Economy")->AddComponent<EconomyManager>();
        AddDeskManager()->carrayBag.Reset(bagTemplate);
        desk = AddDesk("Desk", {4, 0, 4});
        auto* pileZone = desk.pile->gameObject()->AddComponent<BoxCollider>();
        pileZone->isTrigger = true;
        pileZone->size = {1.2f, 1.5f, 1.2f};
        pool = AddPool({-10, 0, -10}, 2);
        pool->customerPrefabs = {Ref<GameObject>(shopperTemplate)};
        player = Instantiate(playerTemplate, glm::vec3(10, 0, -8), glm::quat(1, 0, 0, 0));
        auto* cash = player->AddComponent<CashParticle>();
        cash->cashPrefabs = {Ref<GameObject>(noteTemplate)};
        cash->spawnPoint.Reset(player->transform());
        cash->attractTarget.Reset(player->transform()->Find("MoneyCounter"));
    });
    Frame();
    ASSERT_EQ(hub->playerController()->gameObject(), player);
    rack->ShowDisplayObjects();
    ASSERT_FALSE(rack->currentItems.empty());
    const int price = static_cast<int>(std::trunc(rack->currentItems.back()->price));
    ASSERT_GT(price, 0) << "catalogue prices are stamped on the goods";
    const std::size_t goodsBefore = rack->currentItems.size();

    // The sender sends the first shopper at once; it takes one apple and queues.
    Customer* shopper = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            for (const auto& c : pool->customerPool)
                if (c->gameObject()->activeSelf()) shopper = c.Get();
            return shopper != nullptr;
        },
        2.0f));
    ASSERT_TRUE(RunUntil([&] { return !desk.queue->customersInQueue.empty(); }, 20.0f));
    EXPECT_EQ(desk.queue->customersInQueue[0].Get(), shopper);
    EXPECT_EQ(rack->currentItems.size(), goodsBefore - 1) << "exactly one good taken";
    ASSERT_TRUE(RunUntil([&] { return desk.casher->currentCustomer && !shopper->bIsMoving(); }, 20.0f));
    EXPECT_FALSE(desk.casher->bIsprocessStarted) << "nobody at the till yet";

    // The player walks up to the till; the zone fills, slides the player in and the desk bills.
    player->transform()->SetPosition(desk.zone->transform()->position());
    ASSERT_TRUE(RunUntil([&] { return desk.casher->isPlayerAtDesk; }, 5.0f));
    ASSERT_TRUE(RunUntil([&] { return desk.pile->totalMoney == price; }, 5.0f));
    ASSERT_TRUE(RunUntil([&] { return !desk.casher->currentCustomer; }, 5.0f)) << "the shopper is sent out";
    ASSERT_TRUE(shopper->carrybag) << "with its bag";
    ASSERT_TRUE(RunUntil([&] { return !shopper->gameObject()->activeSelf(); }, 30.0f)) << "back in the pool";
    EXPECT_LT(glm::distance(shopper->transform()->position(), pool->spwanPose->position()), 0.5f);
    EXPECT_FALSE(shopper->carrybag) << "the bag went with it";

    // The player steps onto the pile: the notes burst, the counter counts the pay in.
    const float before = economy->TotalMoney;
    player->transform()->SetPosition(desk.pile->transform()->position());
    ASSERT_TRUE(RunUntil([&] { return desk.pile->totalMoney == 0; }, 2.0f));
    ASSERT_TRUE(RunUntil([&] { return economy->TotalMoney >= before + static_cast<float>(price); }, 6.0f));
    RunFor(2.0f);
    EXPECT_FLOAT_EQ(economy->TotalMoney, before + static_cast<float>(price)) << "exactly the pay, once";
    EXPECT_EQ(desk.pile->totalMoney, 0);
    EXPECT_EQ(desk.pile->currentIndex, 0);
}

}  // namespace
