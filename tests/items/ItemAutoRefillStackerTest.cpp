// The self-refilling cafe shelf: full on its first frame from the cafe's raw template, full
// again when the player walks away, and loud about missing or broken templates.
#include "cafe/CafeTestScene.h"

namespace {

class ItemAutoRefillStackerTest : public CafeTest {
protected:
    // The shelf comes back built but not yet run, so a test must call Frame() before it looks for
    // goods. Passing a kind the cafe has no template for, such as Apple, is how the warning path
    // is reached.
    ItemAutoRefillStacker* Shelf(ItemType type = ItemType::RawBuger) {
        ItemAutoRefillStacker* shelf = nullptr;
        Build([&] {
            AddFloor();
            Cafe();
            shelf = AddStack<ItemAutoRefillStacker>("Shelf", type, {0, 0, 0}, BatchStackerType::Giver);
        });
        return shelf;
    }
};

TEST_F(ItemAutoRefillStackerTest, FillsEverySlotWithTheCafeTemplateOnItsFirstFrame) {
    ItemAutoRefillStacker* shelf = Shelf();
    Frame();
    EXPECT_EQ(shelf->maxCapacity, 5);
    ASSERT_EQ(shelf->currentItems.size(), 5u);
    for (const auto& item : shelf->currentItems) EXPECT_EQ(item->itemType, ItemType::RawBuger);
    EXPECT_EQ(shelf->itemPrefab.Get(), rawBurger->gameObject());
}

TEST_F(ItemAutoRefillStackerTest, RefillsWhenThePlayerLeavesItsVolume) {
    ItemAutoRefillStacker* shelf = Shelf();
    // The player starts ten units off, so the first Frame() fills the shelf before anyone can take
    // from it.
    Player p = AddPlayer({10, 0, 0}, 5, 3);
    Frame();
    p.root->transform()->SetPosition({0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return CountOf(p.stack, ItemType::RawBuger) == 3; }, 3.0f));
    // Three of the five goods have gone to the player, which leaves 5 - 3 = 2. A refill triggered
    // by taking rather than by leaving would show here as a larger number.
    EXPECT_EQ(shelf->currentItems.size(), 2u) << "no refill while the player stands in it";
    p.root->transform()->SetPosition({10, 0, 0});
    RunFor(0.1f);
    EXPECT_EQ(shelf->currentItems.size(), 5u);
    // Whatever walks out other than the player refills nothing.
    shelf->GiveItemOfType(ItemType::RawBuger);
    // One good was just given away, so the shelf holds 4 and a wrongly triggered refill would
    // bring it back to 5.
    GameObject* other = scene().CreateObject("Crate");
    other->SetTag("Untagged");
    shelf->OnTriggerExit(other->AddComponent<BoxCollider>());
    EXPECT_EQ(shelf->currentItems.size(), 4u);
}

TEST_F(ItemAutoRefillStackerTest, AKindTheCafeHasNoTemplateForIsReportedAndLeftEmpty) {
    // Capturing starts before the shelf is built, so warnings from both building and the first
    // frame are caught.
    Log::Capture capture;
    ItemAutoRefillStacker* shelf = Shelf(ItemType::Apple);
    Frame();
    EXPECT_TRUE(shelf->currentItems.empty());
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "AutoRefillBatchStacker: itemPrefab is null."));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "No prefab found for item type: Apple"));
}

TEST_F(ItemAutoRefillStackerTest, ATemplateWithoutItemsStopsTheRefillWithAnError) {
    Log::Capture capture;
    ItemAutoRefillStacker* shelf = nullptr;
    Build([&] {
        AddFloor();
        Cafe();
        // The swap happens before the shelf's first frame, which is when the template is cloned.
        // The replacement is a plain object with no Items component.
        cafe->cafeRawItems[0].itemPrefab = assets().CreateObject("NotAnItem");
        shelf = AddStack<ItemAutoRefillStacker>("Shelf", ItemType::RawBuger, {0, 0, 0}, BatchStackerType::Giver);
    });
    Frame();
    EXPECT_TRUE(shelf->currentItems.empty());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Instantiated prefab does not have an Items component"));
}

}  // namespace
