/*
 * Drives a delivery truck through whole trips: it waits parked while no active shelf has room,
 * backs down the road, lets the driver fill the shelves, then drives out and waits again. Each
 * test calls Begin, adds its shelves, calls Finish and then takes goods away, because shelves
 * start full and only missing goods give the truck a reason to leave. Progress is read from the
 * follower's distance, which is 0 when parked and the road's length at the unloading end.
 * Parameterised tests cover the reasons to stay parked and the broken setups.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "scene/Reflection.h"
#include "staff/TruckWorld.h"

namespace {

// One way of having nothing to deliver to; the name becomes the last part of the test's name, so
// it must be unique and free of spaces.
struct ParkedCase {
    const char* name;
    // Leaves the storage without usable room; the second shelf is `b`.
    std::function<void(StoreRack* a, StoreRack* b)> arrange;
};

class TruckParkedTest : public TruckTest, public ::testing::WithParamInterface<ParkedCase> {};

TEST_P(TruckParkedTest, StaysParkedUntilAnActiveShelfHasRoom) {
    Begin();
    StoreRack* a = Shelf("ShelfA", ItemType::Apple, 3);
    StoreRack* b = Shelf("ShelfB", ItemType::Banana, 8.5f);
    Finish();
    GetParam().arrange(a, b);

    RunFor(7.0f);  // three checks
    // A check must keep running while the truck is parked, or it would not notice room that
    // appears later.
    EXPECT_FALSE(truck->isOnTrip());
    EXPECT_TRUE(truck->isCheckRunning());
    EXPECT_FLOAT_EQ(TruckFollower()->distance, 0.0f);
    EXPECT_FALSE(DriverOut());

    // Shelf A is active and full in both cases, so this one taken good is the first usable room.
    // The truck must leave within one check interval, with 0.1 seconds to spare.
    Take(a, 1);
    EXPECT_TRUE(RunUntil([&] { return truck->isOnTrip(); }, TruckController::kCheckInterval + 0.1f))
        << "sets off at the next check";
    EXPECT_FALSE(truck->isCheckRunning());
    RunFor(0.5f);
    EXPECT_GT(TruckFollower()->distance, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Truck, TruckParkedTest,
    ::testing::Values(ParkedCase{"AllFull", [](StoreRack*, StoreRack*) {}},
                      ParkedCase{"RoomOnlyOnAHiddenShelf",
                                 [](StoreRack*, StoreRack* b) {
                                     // Shelf B really lacks two goods, so the truck stays only if
                                     // it leaves inactive shelves out of account.
                                     TruckTest::Take(b, 2);
                                     b->gameObject()->SetActive(false);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TruckTest, ATripFillsEveryShelfWithItsOwnKindAndParksIdle) {
    Begin();
    StoreRack* a = Shelf("ShelfA", ItemType::Apple, 3);
    StoreRack* b = Shelf("ShelfB", ItemType::Banana, 8.5f);
    Finish();
    Take(a, 3);
    Take(b, 4);
    // Wiping the store after the goods are taken means that any record read below was written
    // during the trip.
    store.DeleteAll();

    ASSERT_TRUE(RunOneTrip());

    for (StoreRack* shelf : {a, b}) {
        EXPECT_EQ(Count(shelf), shelf->maxCapacity) << shelf->name();
        ExpectTidy(shelf);
        // Every received good saved the shelf.
        const Json record = Json::parse(store.GetString("Save_" + shelf->name(), "{}"), nullptr, false);
        // Stays empty when the record is missing, cannot be parsed or lacks the field, so the
        // comparison below fails with the shelf's name instead of throwing.
        std::string saved;
        if (record.contains("value"))
            for (const Json& entry : record["value"])
                for (const Json& field : entry.value("fields", Json::array()))
                    if (field.value("fieldName", "") == "totalItemAtLast") saved = field.value("fieldValue", "");
        EXPECT_EQ(saved, "4") << shelf->name();
    }
    // Each shelf holds 4. After 3 and 4 are taken one good is left, so 7 must have been delivered
    // to make 8; a spare one left with the driver or the truck would show here.
    EXPECT_EQ(scene().FindAll<Items>(true).size(), 8u) << "exactly the room was delivered";

    // Parked and idle.
    EXPECT_FLOAT_EQ(TruckFollower()->distance, 0.0f);
    EXPECT_TRUE(truck->isCheckRunning());
    EXPECT_FALSE(DriverOut());
    EXPECT_FALSE(driver->bIsGivingItem);
    EXPECT_NEAR(shutter->localScale().y, TruckController::kShutterClosedScale, 1e-5f);
    EXPECT_LT(Math::Angle(body->localRotation(), glm::quat(1, 0, 0, 0)), 1e-3f);
    // Six more seconds give the running check time to start a needless trip, which full shelves
    // must prevent.
    RunFor(6.0f);
    EXPECT_FALSE(truck->isOnTrip()) << "nothing to fetch";
    EXPECT_FLOAT_EQ(TruckFollower()->distance, 0.0f);
}

TEST_F(TruckTest, BacksInWithTheShutterOpeningAndDrivesOutForwards) {
    Begin();
    StoreRack* a = Shelf("ShelfA", ItemType::Apple, 3);
    Finish();
    Take(a, 1);
    Transform* t = truck->transform();

    ASSERT_TRUE(RunUntil([&] { return truck->isOnTrip(); }, 3.0f));
    // The truck has to be in motion before its direction is measured. Standing still for that
    // frame would give a zero step, which cannot be normalised.
    RunFor(0.5f);
    glm::vec3 before = t->position();
    Frame();
    glm::vec3 travel = glm::normalize(t->position() - before);
    // A dot product near -1 means the body points against the travel direction, as it does when
    // reversing.
    EXPECT_LT(glm::dot(body->forward(), travel), -0.999f) << "the body faces away from the way in";

    ASSERT_TRUE(RunUntil([&] { return DriverOut(); }, 5.0f));
    // The driver gets out only at the very end of the road. The shutter is still opening then, so
    // its scale is read after the full shutter time.
    EXPECT_NEAR(TruckFollower()->distance, road->Length(), 1e-3f);
    RunFor(TruckController::kShutterTime + 0.05f);
    EXPECT_NEAR(shutter->localScale().y, TruckController::kShutterOpenScale, 1e-5f);

    ASSERT_TRUE(RunUntil([&] { return !DriverOut(); }, 20.0f));
    // The wait covers both the start of the drive out and the closing of the shutter, which are
    // checked together below.
    RunFor(0.5f);
    before = t->position();
    Frame();
    travel = glm::normalize(t->position() - before);
    EXPECT_GT(glm::dot(body->forward(), travel), 0.999f) << "the body faces the way out";
    EXPECT_NEAR(shutter->localScale().y, TruckController::kShutterClosedScale, 1e-5f);
}

TEST_F(TruckTest, AskingForATripDuringOneLeavesItAlone) {
    Begin();
    StoreRack* a = Shelf("ShelfA", ItemType::Apple, 3);
    Finish();
    Take(a, 2);
    ASSERT_TRUE(RunUntil([&] { return truck->isOnTrip(); }, 3.0f));
    RunFor(0.5f);
    // No frame runs between this reading and the comparison below, so any difference must come
    // from the two calls themselves.
    const float driven = TruckFollower()->distance;
    ASSERT_GT(driven, 1.0f);

    // The tutorial's call, through the scene operation as well as directly.
    truck->CheckReceiverNeedItem();
    (*truck->Type()->FindOperation("CheckReceiverNeedItem"))(truck);
    EXPECT_FLOAT_EQ(TruckFollower()->distance, driven);
    // The body still has its half turn for backing in; a trip started afresh or broken off would
    // be likely to disturb it.
    EXPECT_NEAR(Math::ToEuler(body->localRotation()).y, 180.0f, 1e-3f);
    EXPECT_FALSE(truck->isCheckRunning());

    ASSERT_TRUE(RunUntil([&] { return !truck->isOnTrip(); }, 40.0f));
    EXPECT_EQ(Count(a), a->maxCapacity);
    // The periodic check, off during the trip, must come back afterwards, or this would be the
    // truck's last delivery.
    EXPECT_TRUE(truck->isCheckRunning());
}

// Shoppers keep emptying the shelves; the truck keeps bringing goods. A locked rack's shelf
// at the end of the walk turns the driver back until it is unlocked half way through.
TEST_F(TruckTest, SeveralDeliveriesKeepEveryUnlockedShelfSupplied) {
    Begin();
    std::vector<StoreRack*> shelves = {
        Shelf("ShelfA", ItemType::Apple, 2.5f, GridPatternType::SixSingleLine, false, 3.0f),
        Shelf("ShelfB", ItemType::Banana, 7.0f, GridPatternType::SixSingleLine, false, 4.0f),
        Shelf("ShelfC", ItemType::Apple, 11.0f, GridPatternType::SixSingleLine, true, 2.0f),
    };
    StoreRack* locked = shelves[2];
    locked->gameObject()->SetActive(false);
    Finish();
    Log::Capture capture;
    auto unlocked = [](StoreRack* s) { return s->gameObject()->activeInHierarchy(); };

    int trips = 0;
    bool wasOnTrip = false;
    // Starts above any shelf's count, so the first frame replaces it. Sampling every frame also
    // catches a shelf that is empty only briefly between two deliveries.
    int lowest = 1000;
    const float kShopperEvery = 4.0f;
    float nextShopper = kShopperEvery;
    constexpr float dt = 1.0f / 30.0f;
    for (float t = 0; t < 120.0f; t += dt) {
        // Runs once, since the shelf is active from then on. It comes before the shopper step, so
        // at 60 seconds the newly opened shelf loses a good in the same frame and must already
        // have goods to spare.
        if (t >= 60.0f && !unlocked(locked)) {
            locked->gameObject()->SetActive(true);
            locked->OnUnlock();
        }
        if (t >= nextShopper) {
            nextShopper += kShopperEvery;
            for (StoreRack* s : shelves)
                if (unlocked(s)) Take(s, 1);
        }
        Frame(dt);
        // Counts only the change from parked to driving, so a trip lasting hundreds of frames
        // counts once.
        if (truck->isOnTrip() && !wasOnTrip) ++trips;
        wasOnTrip = truck->isOnTrip();
        for (StoreRack* s : shelves)
            if (unlocked(s)) lowest = std::min(lowest, Count(s));
    }
    EXPECT_GE(trips, 5);
    EXPECT_GE(lowest, 1) << "a shelf ran empty";

    // Once the shoppers stop, the truck comes until every unlocked shelf is full again.
    auto allFull = [&] {
        for (StoreRack* s : shelves)
            if (Count(s) < s->maxCapacity) return false;
        // Full shelves alone are not enough: the truck may still be driving back, and the parked
        // check that follows needs the trip to be over.
        return !truck->isOnTrip();
    };
    EXPECT_TRUE(RunUntil(allFull, 90.0f, dt));
    for (StoreRack* s : shelves) ExpectTidy(s);
    RunFor(6.0f, dt);
    EXPECT_FALSE(truck->isOnTrip()) << "and then stays parked";
    for (const LogLine& line : capture.Lines())  // a first unlock finds no saved record: fine
        if (line.text != "No save data found.") {
            EXPECT_EQ(line.level, LogLevel::Info) << line.text;
        }
}

// The game's own truck and driver templates, wired into a storage area as the scene does.
TEST_F(TruckTest, TheTruckAndDriverTemplatesDeliver) {
    // Set before Begin, because the truck already exists once Begin returns.
    fromTemplates = true;
    Begin();
    StoreRack* a = Shelf("ShelfA", ItemType::Apple, 3);
    Finish();
    Take(a, 2);
    EXPECT_FLOAT_EQ(truck->speed, 3.0f);
    EXPECT_EQ(truck->follower.Get(), truck->GetComponent<SplineFollower>());

    ASSERT_TRUE(RunUntil([&] { return DriverOut(); }, 15.0f));
    // Half a second after getting out the driver should be walking, which is when the animation
    // state is read.
    RunFor(0.5f);
    ASSERT_NE(driver->animationController.Get(), nullptr);
    EXPECT_EQ(driver->animationController->GetCurrentAnimationState(), "Move");
    ASSERT_TRUE(RunUntil([&] { return !truck->isOnTrip(); }, 40.0f));
    EXPECT_EQ(Count(a), a->maxCapacity);
    ExpectTidy(a);
    EXPECT_FALSE(DriverOut());
}

// One missing part of the truck's setup, with the piece of log text that must name it.
struct FaultCase {
    const char* name;
    std::function<void(TruckTest&)> breakIt;  // none: the truck is built without a follower
    const char* message;
};

class TruckFaultTest : public TruckTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(TruckFaultTest, ABrokenTruckStaysParkedAndSaysWhyOnce) {
    // A follower cannot be taken away through breakIt like the other parts, so an empty function
    // stands for that case and the flag is set before the truck is made.
    truckHasFollower = GetParam().breakIt != nullptr;
    Begin();
    StoreRack* a = Shelf("ShelfA", ItemType::Apple, 3);
    // The break has to come after Begin, when the truck exists, and before Finish. The capture
    // also opens before Finish, so a complaint made during start-up is counted.
    if (GetParam().breakIt) GetParam().breakIt(*this);
    Log::Capture capture;
    Finish();
    Take(a, 2);
    RunFor(9.0f);
    // In the case without a follower there is no distance to read, and 0 stands in for it.
    EXPECT_FLOAT_EQ(TruckFollower() ? TruckFollower()->distance : 0.0f, 0.0f);
    EXPECT_EQ(Count(a), a->maxCapacity - 2);
    int said = 0;
    for (const LogLine& line : capture.Lines())
        if (line.text.find(GetParam().message) != std::string::npos) ++said;
    // Two goods are missing for the whole 9 seconds, long enough for at least three checks, so a
    // message repeated at each check would be counted more than once.
    EXPECT_EQ(said, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Truck, TruckFaultTest,
    ::testing::Values(FaultCase{"NoDriver", [](TruckTest& w) { w.truck->truckDriver = nullptr; }, "has no truckDriver"},
                      FaultCase{"NoStorage", [](TruckTest& w) { w.truck->StorageHandler = nullptr; },
                                "has no StorageHandler"},
                      FaultCase{"NoFollower", nullptr, "has no SplineFollower"},
                      FaultCase{"NoRoad", [](TruckTest& w) { w.truck->splineComputer = nullptr; }, "has no road"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
