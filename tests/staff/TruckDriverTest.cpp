#include <algorithm>
#include <string>

#include "staff/TruckWorld.h"

namespace {

class TruckDriverTest : public TruckTest {
protected:
    // Waits for the driver to be sent out, then holds it at `distance` along its walk.
    void HoldDriverAt(float distance) {
        ASSERT_TRUE(RunUntil([&] { return DriverOut(); }, 10.0f));
        SplineFollower* f = DriverFollower();
        f->follow = false;
        f->SetDistance(distance);
    }
};

TEST_F(TruckDriverTest, FillsAShelfOneHopAtATimeOnlyWhileInItsZone) {
    Begin();
    StoreRack* a = Shelf("ShelfA", ItemType::Apple, 3, GridPatternType::SixSingleLine);
    Finish();
    Take(a, 6);
    HoldDriverAt(0.0f);  // outside the zone (x 1..5)
    RunFor(1.0f);
    ASSERT_EQ(Count(a), 0);

    DriverFollower()->SetDistance(3.0f);
    ASSERT_TRUE(RunUntil([&] { return Count(a) == 1; }, 0.1f)) << "the first good comes as the driver enters";
    RunFor(TruckDriver::kHopTime + 0.05f);
    EXPECT_EQ(Count(a), 2) << "the next one after the first has landed";
    RunFor(TruckDriver::kHopTime);
    EXPECT_EQ(Count(a), 3);

    DriverFollower()->SetDistance(8.0f);  // out of the zone
    RunFor(2.0f);
    EXPECT_EQ(Count(a), 3) << "leaving the zone stops the deliveries";
    ExpectTidy(a);
    EXPECT_EQ(driver->currentInteractingStacker.Get(), nullptr);

    DriverFollower()->SetDistance(3.0f);  // a new visit fills again
    RunFor(2.0f);
    EXPECT_EQ(Count(a), a->maxCapacity);
    ExpectTidy(a);
}

TEST_F(TruckDriverTest, AShelfFullOnEntryGetsNothingDuringThatVisit) {
    Begin();
    StoreRack* a = Shelf("ShelfA", ItemType::Apple, 3);
    StoreRack* b = Shelf("ShelfB", ItemType::Banana, 8.5f);
    Finish();
    Take(b, 1);  // the truck comes for b
    HoldDriverAt(3.0f);
    RunFor(0.2f);
    ASSERT_EQ(driver->currentInteractingStacker.Get(), a);

    Take(a, 2);
    RunFor(2.0f);
    EXPECT_EQ(Count(a), a->maxCapacity - 2);
}

// Zones that overlap along the walk: the driver steps into the banana shelf's zone while the
// apple shelf is still being filled; the apple shelf still gets apples only, and once the
// driver is out of its zone the banana shelf is filled instead.
TEST_F(TruckDriverTest, EachShelfGetsItsOwnKindWhenZonesOverlap) {
    Begin();
    StoreRack* a = Shelf("ShelfA", ItemType::Apple, 3, GridPatternType::SixSingleLine);
    StoreRack* b = Shelf("ShelfB", ItemType::Banana, 6, GridPatternType::SixSingleLine);  // zones 1..5 and 4..8
    Finish();
    Take(a, 6);
    Take(b, 6);
    HoldDriverAt(3.0f);
    RunFor(0.1f);
    ASSERT_EQ(driver->currentInteractingStacker.Get(), a);
    DriverFollower()->SetDistance(4.5f);  // in both zones now
    RunFor(2.0f);
    ASSERT_GT(Count(a), 1);
    for (const auto& item : a->currentItems) EXPECT_EQ(item->itemType, ItemType::Apple);

    // Out of the apple shelf's zone: its fill ends there and the banana shelf gets its turn.
    Take(a, Count(a));
    DriverFollower()->SetDistance(6.5f);
    RunFor(2.0f);
    EXPECT_EQ(Count(a), 0) << "no goods for a shelf the driver has left";
    EXPECT_GT(Count(b), 0);
    for (const auto& item : b->currentItems) EXPECT_EQ(item->itemType, ItemType::Banana);
}

TEST_F(TruckDriverTest, TurnsBackAtTheFirstLockedShelf) {
    Begin();
    StoreRack* a = Shelf("ShelfA", ItemType::Apple, 2, GridPatternType::Square, false, 2.0f);
    StoreRack* locked = Shelf("ShelfL", ItemType::Banana, 6, GridPatternType::Square, true, 2.0f);
    StoreRack* c = Shelf("ShelfC", ItemType::Banana, 10, GridPatternType::Square, false, 2.0f);
    locked->gameObject()->SetActive(false);
    Finish();
    Take(a, 2);
    Take(c, 3);

    float farthest = 0;
    ASSERT_TRUE(RunUntil([&] { return truck->isOnTrip(); }, 3.0f));
    ASSERT_TRUE(RunUntil(
        [&] {
            if (DriverOut()) farthest = std::max(farthest, DriverFollower()->distance);
            return !truck->isOnTrip();
        },
        40.0f));
    EXPECT_LT(farthest, 6.0f) << "the driver turned at the locked shelf's zone (x 5..7)";
    EXPECT_GT(farthest, 4.5f);
    EXPECT_EQ(Count(a), a->maxCapacity);
    EXPECT_EQ(Count(c), c->maxCapacity - 3) << "shelves beyond wait for a later trip";
    EXPECT_EQ(Count(locked), 0);
}

TEST_F(TruckDriverTest, ALockedShelfAtTheTruckEndsTheTripAtOnce) {
    Begin();
    StoreRack* locked = Shelf("ShelfL", ItemType::Banana, 0, GridPatternType::Square, true, 2.0f);
    StoreRack* a = Shelf("ShelfA", ItemType::Apple, 6);
    locked->gameObject()->SetActive(false);
    Finish();
    Take(a, 1);

    HoldDriverAt(0.0f);  // still standing at the truck when the zone reports
    EXPECT_TRUE(RunUntil([&] { return !DriverOut(); }, 0.5f)) << "turned back where it stood";
    EXPECT_FALSE(driver->bIsGivingItem);
    EXPECT_TRUE(RunUntil([&] { return !truck->isOnTrip(); }, 10.0f)) << "the truck drove back and parked";
    EXPECT_EQ(Count(a), a->maxCapacity - 1);
}

TEST_F(TruckDriverTest, AGoodTakenDuringItsHopStaysWithTheTaker) {
    Begin();
    StoreRack* a = Shelf("ShelfA", ItemType::Apple, 3);
    Finish();
    Take(a, 4);
    HoldDriverAt(3.0f);
    ASSERT_TRUE(RunUntil([&] { return Count(a) == 1; }, 0.2f));
    RunFor(0.1f);  // mid-hop

    GameObject* hand = scene().CreateObject("Hand");
    hand->transform()->SetPosition({20, 1, 20});
    Items* item = a->GiveItemOfType(ItemType::Apple);
    ASSERT_NE(item, nullptr);
    item->transform()->SetParent(hand->transform(), false);
    item->transform()->SetLocalPosition(glm::vec3(0.0f));

    RunFor(0.5f);
    EXPECT_EQ(item->transform()->parent(), hand->transform());
    EXPECT_LT(glm::length(item->transform()->localPosition()), 1e-5f) << "the hop let go of it";
}

TEST_F(TruckDriverTest, AKindMissingFromTheCatalogueGetsNothingAndIsReportedOnce) {
    Begin();
    StoreRack* a = Shelf("ShelfA", ItemType::Apple, 3);
    StoreRack* odd = Shelf("ShelfOdd", ItemType::Milk, 8.5f);
    Log::Capture capture;
    Finish();
    // The shelf of a kind the catalogue lacks could never be filled at unlock either.
    ASSERT_EQ(Count(odd), 0);
    Take(a, 1);

    ASSERT_TRUE(RunOneTrip());
    ASSERT_TRUE(RunOneTrip()) << "the empty shelf keeps calling the truck";
    EXPECT_EQ(Count(a), a->maxCapacity);
    EXPECT_EQ(Count(odd), 0);
    int said = 0;
    for (const LogLine& line : capture.Lines())
        if (line.text.find("no catalogue template for Milk") != std::string::npos) ++said;
    EXPECT_EQ(said, 1);
}

}  // namespace
