/*
 * Checks how a StorageHandler answers for its racks while shelves fill, hide and are destroyed.
 * One scene runs through the whole test, so the later assertions depend on the shelf states left
 * by the steps before them. One item fills a shelf; two shelves take apples and one bananas, and
 * while both apple shelves are active the one listed first in rackers is returned.
 */
#include "items/StorageHandler.h"

#include "items/ItemsFixture.h"

namespace {

using StorageHandlerTest = ItemsTest;

TEST_F(StorageHandlerTest, RoomAndShelvesCountOnlyActiveShelves) {
    World();
    auto* apples = Stack<StoreRack>("ShelfA", ItemType::Apple, GridPatternType::Single, BatchStackerType::Giver);
    auto* bananas = Stack<StoreRack>("ShelfB", ItemType::Banana, GridPatternType::Single, BatchStackerType::Giver);
    auto* moreApples = Stack<StoreRack>("ShelfC", ItemType::Apple, GridPatternType::Single, BatchStackerType::Giver);
    GameObject* area = scene().CreateObject("Storage");
    auto* storage = area->AddComponent<StorageHandler>();
    storage->rackers = {apples, bananas, moreApples};
    GameObject* truck = scene().CreateObject("Truck", area->transform());
    // By name, so this file needs nothing of the truck but its type.
    auto* truckController = dynamic_cast<TruckController*>(truck->AddComponentByName("TruckController"));
    // The test never assigns truckController; after this frame the storage must have found the
    // truck placed under it.
    Frame();
    EXPECT_EQ(storage->truckController.Get(), truckController);

    EXPECT_TRUE(storage->CanReceive());
    EXPECT_EQ(storage->GetStorageRack(ItemType::Apple), apples);
    EXPECT_EQ(storage->GetStorageRack(ItemType::Milk), nullptr);
    Fill(apples, 1, ItemType::Apple);
    Fill(bananas, 1, ItemType::Banana);
    EXPECT_TRUE(storage->CanReceive()) << "the third shelf has room";
    moreApples->gameObject()->SetActive(false);
    EXPECT_FALSE(storage->CanReceive()) << "a hidden shelf (its rack not bought) takes nothing";
    apples->gameObject()->SetActive(false);
    EXPECT_EQ(storage->GetStorageRack(ItemType::Apple), nullptr);
    moreApples->gameObject()->SetActive(true);
    EXPECT_EQ(storage->GetStorageRack(ItemType::Apple), moreApples);
    // The shelves left are a hidden full one and a full banana one, so room could only come from
    // the destroyed entry.
    DestroyImmediate(moreApples->gameObject());
    EXPECT_FALSE(storage->CanReceive()) << "a destroyed shelf is skipped";
}

}  // namespace
