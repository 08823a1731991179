/*
 * Checks the stacks that stand in the shop: their slots, count labels and order of giving, then
 * the shop racks with their saved records, unlocking, stand places and nightly spoiling. Most
 * tests build a stack, run one frame so that its capacity and saved state are in place, then call
 * its methods directly without a player. Records go through a shared key-value store under the
 * rack's name, so a restart is played out by destroying a rack and building another with the same
 * name. Tests that involve chance seed the random generator themselves and are repeatable.
 */
#include "items/ItemBatchStacker.h"

#include <limits>

#include "items/ItemsFixture.h"
#include "scene/Reflection.h"
#include "shoppers/PoolingManager.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "util/Random.h"

namespace {

using ItemBatchStackerTest = ItemsTest;
using PublicRackTest = ItemsTest;

TEST_F(ItemBatchStackerTest, CapacityIsTheSlotCountAndLabelsFollowTheCount) {
    World();
    auto* stack = Stack<ItemBatchStacker>("Rack", ItemType::Apple, GridPatternType::Cube, BatchStackerType::Receiver);
    auto* label = scene().CreateObject("Count", stack->transform())->AddComponent<Text>();
    GameObject* full = scene().CreateObject("Full", stack->transform());
    stack->liveCountText = label;
    stack->fullIndicatorCanvas = full;
    Frame();
    // This pattern yields 27 slots, and the capacity is taken from that number rather than set by
    // the test.
    ASSERT_EQ(stack->maxCapacity, 27);
    ASSERT_EQ(stack->itemSlots.size(), 27u);
    ASSERT_TRUE(stack->arrowIndicatorTransformOffset);
    EXPECT_EQ(stack->arrowIndicatorTransformOffset->localPosition(), glm::vec3(0, 4, 0));

    // One short of full, so the label still shows numbers. The next good switches it from 26/27 to
    // MAX and brings up the full sign.
    Fill(stack, 26, ItemType::Apple);
    EXPECT_EQ(label->text, "26/27");
    EXPECT_FALSE(full->activeSelf());
    EXPECT_EQ(stack->totalItemAtLast, 26.0f);
    Fill(stack, 1, ItemType::Apple);
    EXPECT_EQ(label->text, "MAX");
    EXPECT_TRUE(full->activeSelf());

    // A full stack ignores more; the k-th good sits in the k-th slot.
    Items* extra = NewItem(ItemType::Apple);
    stack->ReceiveItem(extra);
    EXPECT_EQ(Count(stack), 27);
    // The refused good has no parent, so it was neither seated nor half accepted.
    EXPECT_EQ(extra->transform()->parent(), nullptr);
    for (int k = 0; k < 27; ++k)
        EXPECT_EQ(stack->currentItems[static_cast<std::size_t>(k)]->transform()->parent(),
                  stack->itemSlots[static_cast<std::size_t>(k)].Get());
    EXPECT_EQ(stack->GetFirstEmptySlot(), nullptr);

    // Dropping from 27 to 26 must undo both the MAX label and the full sign.
    stack->GiveItemOfType(ItemType::Apple);
    EXPECT_EQ(label->text, "26/27");
    EXPECT_FALSE(full->activeSelf());
}

TEST_F(ItemBatchStackerTest, GiveItemOfTypeTakesTheNewestOfThatKind) {
    World();
    auto* stack = Stack<ItemBatchStacker>("Rack", ItemType::Apple, GridPatternType::Cube_2, BatchStackerType::Receiver);
    Frame();
    Fill(stack, 2, ItemType::Apple);
    Items* newestApple = stack->currentItems[1].Get();
    // Goods 2 and 3 are filled in as apples and then changed, giving apple, apple, stink, stink.
    // The newest apple is thus at index 1 and not on top.
    Fill(stack, 2, ItemType::Apple);
    stack->currentItems[2]->itemType = ItemType::StinkItems;
    stack->currentItems[3]->itemType = ItemType::StinkItems;

    EXPECT_TRUE(stack->CanGiveOfType(ItemType::Apple));
    EXPECT_FALSE(stack->CanGiveOfType(ItemType::Banana));
    Items* taken = stack->GiveItemOfType(ItemType::Apple);
    EXPECT_EQ(taken, newestApple) << "newer stinking goods are skipped";
    // The good leaves the list but keeps its old parent, so the receiver can move it from where it
    // was. Code that takes a good must re-parent or destroy it.
    EXPECT_EQ(taken->transform()->parent(), stack->itemSlots[1].Get()) << "it stays in its slot for the taker";
    EXPECT_EQ(Count(stack), 3);
    EXPECT_EQ(stack->totalItemAtLast, 3.0f);
    EXPECT_EQ(stack->GiveItemOfType(ItemType::Banana), nullptr);
    EXPECT_EQ(Count(stack), 3);
}

TEST_F(ItemBatchStackerTest, PositionBeyondTheSlotsWarnsAndLeavesTheGood) {
    World();
    auto* stack = Stack<ItemBatchStacker>("Rack", ItemType::Apple, GridPatternType::Single, BatchStackerType::Receiver);
    Frame();
    Items* item = NewItem(ItemType::Apple);
    Log::Capture log;
    // The only valid index here is 0, so 1 is the first one past the end.
    stack->PositionItem(item->gameObject(), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Not enough item slot transforms defined."));
    EXPECT_EQ(item->transform()->parent(), nullptr);
}

TEST_F(ItemBatchStackerTest, StackWithoutGridIsReportedAndHasNoRoom) {
    World();
    GameObject* go = scene().CreateObject("Broken");
    // The component is added alone, without the grid builder from which slots come. The stack must
    // report that and refuse goods instead of failing.
    auto* stack = go->AddComponent<ItemBatchStacker>();
    Log::Capture log;
    Frame();
    EXPECT_TRUE(log.ContainsSubstring("Broken has no ItemGridBuilder"));
    EXPECT_FALSE(stack->CanReceive());
}

// Stores a shop rack's record as an older run would have left it.
void StoreRackRecord(KeyValueStore& store, const std::string& name, const std::string& total,
                     const std::string& level, bool unlocked) {
    // Field values are stored as text, booleans included, spelled True and False. That is what
    // lets a test store values such as NaN.
    Json fields = Json::array({Json{{"fieldName", "ItemLevel"}, {"fieldValue", level}},
                               Json{{"fieldName", "totalItemAtLast"}, {"fieldValue", total}},
                               Json{{"fieldName", "bIsUnlocked"}, {"fieldValue", unlocked ? "True" : "False"}}});
    Json record{{"value", Json::array({Json{{"componentName", "PublicRack"}, {"fields", fields}}})}};
    // The key is built from the rack's name, so a rack must be created under exactly the same name
    // to find its record.
    store.SetString("Save_" + name, record.dump());
}

TEST_F(PublicRackTest, RestoresTheSavedCountClampedToItsSlots) {
    World(3);
    // Total and level are the saved texts; restored and look are the good count and look level
    // expected after loading.
    struct Case {
        std::string total, level;
        int restored, look;
    } cases[] = {
        {"5", "1", 4, 1},        // more than the four slots: four, and no fifth
        {"2.5", "2", 3, 2},      // a fraction counts up
        {"-3", "0", 0, 0},       // negative: none
        {"NaN", "0", 0, 0},      // not a number: none
        {"1e30", "99", 4, 2},    // huge count and look level beyond the template's levels
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh name per case gives each rack its own record, so no case can read what an
        // earlier one left.
        const std::string name = "Rack" + std::to_string(n++);
        // The record must be in the store before the rack's first frame, by the end of which the
        // goods are restored.
        StoreRackRecord(store, name, c.total, c.level, true);
        auto* rack = Stack<PublicRack>(name, ItemType::Apple, GridPatternType::HorizontalSingleLine,
                                       BatchStackerType::Receiver, {0, 0, 0}, true);
        Frame();
        EXPECT_TRUE(rack->bIsUnlocked) << name;
        EXPECT_EQ(Count(rack), c.restored) << "saved " << c.total;
        // NaN fails both comparisons, so this pair also proves that a saved NaN was replaced by a
        // real number.
        EXPECT_LE(rack->totalItemAtLast, 4.0f) << "saved " << c.total;
        EXPECT_GE(rack->totalItemAtLast, 0.0f) << "saved " << c.total;
        for (auto& item : rack->currentItems) {
            EXPECT_EQ(item->visibilityLevel, c.look) << "saved level " << c.level;
            EXPECT_EQ(item->itemsLevelType, rack->levelType);
            EXPECT_TRUE(item->levels[static_cast<std::size_t>(c.look)].perentGameObj->activeSelf());
        }
        DestroyImmediate(rack->gameObject());
    }
}

TEST_F(PublicRackTest, AGoodTakenBeforeARestartIsNotRestored) {
    World();
    StoreRackRecord(store, "Rack", "5", "0", true);
    auto* rack = Stack<PublicRack>("Rack", ItemType::Apple, GridPatternType::Cube_2, BatchStackerType::Receiver,
                                   {0, 0, 0}, true);
    Frame();
    ASSERT_EQ(Count(rack), 5);
    Items* taken = rack->GiveItemOfType(ItemType::Apple);
    ASSERT_NE(taken, nullptr);
    // The taken good is still parented to its slot, so it is destroyed first, as a buyer's good
    // would be gone by the restart.
    DestroyImmediate(taken->gameObject());
    DestroyImmediate(rack->gameObject());

    auto* again = Stack<PublicRack>("Rack", ItemType::Apple, GridPatternType::Cube_2, BatchStackerType::Receiver,
                                    {0, 0, 0}, true);
    Frame();
    // The stored record said 5 when the first rack loaded. Finding 4 shows that the lower count
    // had been written back before the second rack was built.
    EXPECT_EQ(Count(again), 4);
    EXPECT_TRUE(again->bIsUnlocked);
}

TEST_F(PublicRackTest, LockedRackHidesItsPartsAndUnlockOpensAndFillsItsShelf) {
    World(2);
    auto* shelf = Stack<StoreRack>("Shelf", ItemType::Apple, GridPatternType::Cube_2, BatchStackerType::Giver,
                                   {5, 0, 0}, true);
    // Set apart from the default so that the look restored later can be told from the template's
    // own look 0.
    shelf->ItemLevel = 1;
    auto* rack = Stack<PublicRack>("Rack", ItemType::Apple, GridPatternType::Cube_2, BatchStackerType::Receiver,
                                   {0, 0, 0}, true);
    // The link makes the rack decide over the shelf: the shelf is hidden while the rack is locked,
    // and unlocking shows and fills it.
    rack->storageRack = shelf;
    GameObject* bill = scene().CreateObject("Bill", rack->transform());
    rack->BillGameObject = bill;
    rack->billBoardImage = scene().CreateObject("Icon", bill->transform())->AddComponent<Image>();
    rack->itemPriceText = scene().CreateObject("Price", bill->transform())->AddComponent<Text>();
    Frame();
    EXPECT_FALSE(bill->activeSelf());
    EXPECT_FALSE(shelf->gameObject()->activeSelf());
    EXPECT_FALSE(rack->GetComponent<BoxCollider>()->enabled()) << "a locked rack's volume is off";
    EXPECT_EQ(Count(rack), 0);

    rack->OnUnlock();
    EXPECT_TRUE(rack->bIsUnlocked);
    EXPECT_TRUE(rack->GetComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(bill->activeSelf());
    EXPECT_EQ(rack->itemPriceText->text, "5$");
    EXPECT_EQ(rack->billBoardImage->spriteName, "icon:circle");
    EXPECT_TRUE(shelf->gameObject()->activeSelf());
    EXPECT_EQ(Count(shelf), 12) << "a newly unlocked rack's shelf is full at once";
    // The shelf's level is already 1, but goods made by the unlock itself start at look 0. The
    // saved level shows only after the restart below.
    EXPECT_EQ(shelf->currentItems[0]->visibilityLevel, 0) << "right after unlock: the template's own look";
    Frame();

    // A restart brings the shelf's goods back with the shelf's look level.
    DestroyImmediate(rack->gameObject());
    DestroyImmediate(shelf->gameObject());
    // The new shelf is not given a level here, so the look 1 found at the end must come from the
    // saved record. Both names match the old ones for the same reason.
    auto* shelf2 = Stack<StoreRack>("Shelf", ItemType::Apple, GridPatternType::Cube_2, BatchStackerType::Giver,
                                    {5, 0, 0}, true);
    auto* rack2 = Stack<PublicRack>("Rack", ItemType::Apple, GridPatternType::Cube_2, BatchStackerType::Receiver,
                                    {0, 0, 0}, true);
    rack2->storageRack = shelf2;
    Frame();
    EXPECT_TRUE(rack2->bIsUnlocked);
    EXPECT_EQ(Count(shelf2), 12);
    EXPECT_EQ(shelf2->currentItems[0]->visibilityLevel, 1);
}

TEST_F(PublicRackTest, UnlockingTwiceAddsNoStrayGoods) {
    World();
    auto* shelf = Stack<StoreRack>("Shelf", ItemType::Apple, GridPatternType::Square, BatchStackerType::Giver,
                                   {5, 0, 0});
    auto* rack = Stack<PublicRack>("Rack", ItemType::Apple, GridPatternType::Square, BatchStackerType::Receiver);
    rack->storageRack = shelf;
    Frame();
    rack->OnUnlock();
    // Counted after the first unlock, when the shelf's four slots are full. A full stack ignores
    // further goods, so surplus clones would not show in its count, only in the number of objects
    // in the scene.
    const std::size_t objects = scene().objectCount();
    rack->OnUnlock();
    EXPECT_EQ(Count(shelf), 4);
    EXPECT_EQ(scene().objectCount(), objects) << "a full shelf gets no clones that no slot would take";
}

TEST_F(PublicRackTest, FreeStandPlacesInPriorityOrder) {
    World();
    auto* rack = Stack<PublicRack>("Rack", ItemType::Apple, GridPatternType::Single, BatchStackerType::Receiver);
    // GetRegisterPos() returns pointers into this vector, so it gets its final size before any are
    // taken. Resizing later could leave them dangling.
    rack->registerPoses.resize(3);
    EXPECT_EQ(rack->GetTotalRegisterPositions(), 3);
    EXPECT_EQ(rack->GetRegisterPos(), &rack->registerPoses[0]);
    rack->registerPoses[0].bIsOccupied = true;
    EXPECT_EQ(rack->GetRegisterPos(), &rack->registerPoses[1]);
    // The caller has to set the flag itself. Two callers asking in turn without doing so would get
    // the same place.
    EXPECT_FALSE(rack->registerPoses[1].bIsOccupied) << "asking does not reserve";
    rack->registerPoses[1].bIsOccupied = rack->registerPoses[2].bIsOccupied = true;
    EXPECT_EQ(rack->GetRegisterPos(), nullptr);
}

TEST_F(PublicRackTest, NightStinkNeedsThreeGoodsAndHitsHalfTheRacks) {
    World();
    auto* rack = Stack<PublicRack>("Rack", ItemType::Apple, GridPatternType::Cube_2, BatchStackerType::Receiver);
    Frame();
    rack->OnUnlock();
    // Kinds and role must both be put back between nights, or goods spoiled under one seed would
    // be counted again under the next.
    auto reset = [&] {
        for (auto& item : rack->currentItems) item->itemType = ItemType::Apple;
        rack->stackerType = BatchStackerType::Receiver;
    };
    auto stinking = [&] {
        int n = 0;
        for (auto& item : rack->currentItems) n += item->itemType == ItemType::StinkItems;
        return n;
    };

    Fill(rack, 2, ItemType::Apple);
    // About half the nights would spoil a large enough rack, so a hundred quiet ones make a wrong
    // lower limit very unlikely to go unseen.
    for (std::uint64_t seed = 0; seed < 100; ++seed) {
        Random::Seed(seed);
        rack->OnNightOn();
        ASSERT_EQ(stinking(), 0) << "two goods never stink";
        ASSERT_EQ(rack->stackerType, BatchStackerType::Receiver);
    }

    // Brings the rack from two goods to three, the smallest number that can stink.
    Fill(rack, 1, ItemType::Apple);
    int stinky = 0;
    std::vector<int> byCount(4, 0);
    for (std::uint64_t seed = 0; seed < 400; ++seed) {
        reset();
        Random::Seed(seed);
        rack->OnNightOn();
        const int k = stinking();
        // Guards the index below: byCount has four entries, for 0 to 3 stinking goods.
        ASSERT_LE(k, 3);
        ++byCount[static_cast<std::size_t>(k)];
        if (k > 0) {
            ++stinky;
            EXPECT_EQ(rack->stackerType, BatchStackerType::NightStink);
            // With all three goods spoiled no apple may be on offer. With one or two spoiled,
            // fresh apples remain and may still be given.
            EXPECT_FALSE(rack->CanGiveOfType(ItemType::Apple) && k == 3) << "stinking goods are not apples any more";
        } else {
            EXPECT_EQ(rack->stackerType, BatchStackerType::Receiver);
        }
    }
    // An even chance gives 200 of 400 nights on average with a standard deviation of 10, so the
    // limits lie five deviations away on both sides.
    EXPECT_GT(stinky, 150);
    EXPECT_LT(stinky, 250);
    EXPECT_GT(byCount[1], 0);
    EXPECT_GT(byCount[2], 0);
    EXPECT_GT(byCount[3], 0);

    // A locked rack takes no part in the night.
    reset();
    // Locked by hand while three goods are still in the rack, so only the lock can be what keeps
    // them fresh.
    rack->bIsUnlocked = false;
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        Random::Seed(seed);
        rack->OnNightOn();
        ASSERT_EQ(stinking(), 0);
    }
}

TEST_F(PublicRackTest, EachUnlockShortensTheShopperDelayWhileAboveOneAndAHalf) {
    World();
    GameObject* go = scene().CreateObject("PoolingManager");
    // By name, so this file needs nothing of the shoppers but the type.
    auto* pool = dynamic_cast<PoolingManager*>(go->AddComponentByName("PoolingManager"));
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(PoolingManager::Instance.Get(), pool);
    // The first unlock finds 1.6, which is above 1.5, and lowers it to 1.6 - 0.5 = 1.1. The second
    // finds 1.1 and leaves it. The limit is tested before subtracting, so the delay may end below
    // 1.5.
    pool->SetSpwanDalayForMall(1.6f);
    pool->spwanDalayDicsreingTime = 0.5f;
    auto* first = Stack<PublicRack>("RackA", ItemType::Apple, GridPatternType::Single, BatchStackerType::Receiver);
    auto* second = Stack<PublicRack>("RackB", ItemType::Banana, GridPatternType::Single, BatchStackerType::Receiver);
    Frame();
    first->OnUnlock();
    EXPECT_FLOAT_EQ(pool->spwanDalayForMall, 1.1f);
    second->OnUnlock();
    EXPECT_FLOAT_EQ(pool->spwanDalayForMall, 1.1f);
}

}  // namespace
