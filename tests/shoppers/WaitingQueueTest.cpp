/*
 * Runs a queue of three places against four walking shoppers and checks who stands where, how far
 * the cursor has moved and how often the end-reached event fires. The fixture builds the floor,
 * the places and the shoppers, and counts the events in one shared counter. Each test changes the
 * line through the queue's methods or its list, and those that check positions let frames run
 * until the line stands still before they measure.
 */
#include <gtest/gtest.h>

#include "log/Log.h"
#include "time/Time.h"
#include "shoppers/ShopperTestScene.h"
#include "util/Random.h"

namespace {

class WaitingQueueTest : public ShopperTest {
protected:
    void SetUp() override {
        ShopperTest::SetUp();
        AddFloor();
        GameObject* go = scene().CreateObject("Queue");
        queue = go->AddComponent<WaitingQueue>();
        // Places lie at z = 0, -2 and -4; place 0 is the head of the line.
        for (int i = 0; i < 3; ++i)
            queue->queuePositions.emplace_back(AddSpot("Place" + std::to_string(i), {0, 0, -2.0f * i}, 0.0f));
        ended = queue->OnQueueEndReached.Add([this] { ++endReached; });
        // One shopper more than there are places, so a test can overfill the line.
        for (int i = 0; i < 4; ++i)
            shoppers.push_back(AddShopper("Shopper" + std::to_string(i), {6.0f, 0, -2.0f * i}));
        Frame();
    }
    bool AllStill() const {
        for (Customer* c : queue->customersInQueue)
            if (c->bIsMoving() || c->HasPendingWalk()) return false;
        return true;
    }
    void Settle() { ASSERT_TRUE(RunUntil([&] { return AllStill(); }, 15.0f)); }
    float DistanceToPlace(const Customer* c, int i) const {
        return glm::distance(c->transform()->position(), queue->queuePositions[static_cast<std::size_t>(i)]->position());
    }

    WaitingQueue* queue = nullptr;
    std::vector<Customer*> shoppers;
    int endReached = 0;
    EventToken ended = 0;
};

TEST_F(WaitingQueueTest, RefusesWhenFullAndMovesEveryoneUpAfterARemoval) {
    for (int i = 0; i < 3; ++i) queue->AddToQueue(shoppers[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(queue->IsQueueFull());
    // Capturing starts after the three accepted shoppers, so the count below covers the two
    // refused tries alone.
    Log::Capture log;
    queue->AddToQueue(shoppers[3]);
    EXPECT_EQ(queue->customersInQueue.size(), 3u) << "the fourth is refused";
    queue->AddToQueue(shoppers[3]);
    EXPECT_EQ(log.Count(LogLevel::Info), 1u) << "a full queue is said once, not at every try";
    EXPECT_TRUE(log.Contains(LogLevel::Info, "A queue is full: a shopper is not added."));
    EXPECT_FALSE(log.Contains(LogLevel::Info, "AddToQueue position Shopper3"));
    queue->AddToQueue(shoppers[1]);
    EXPECT_EQ(queue->customersInQueue.size(), 3u) << "nobody queues twice";
    Settle();
    for (int i = 0; i < 3; ++i) EXPECT_LT(DistanceToPlace(shoppers[static_cast<std::size_t>(i)], i), kNear) << i;

    // Taking out the head drops the cursor from 3 to 2: shoppers 1 and 2 move up to places 0 and
    // 1, and shopper 3 then gets place 2.
    queue->RemoveFromQueue(shoppers[0]);
    EXPECT_EQ(queue->QueueIndex(), 2);
    queue->AddToQueue(shoppers[3]);
    EXPECT_EQ(queue->QueueIndex(), 3);
    Settle();
    ASSERT_EQ(queue->customersInQueue.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_LT(DistanceToPlace(queue->customersInQueue[static_cast<std::size_t>(i)], i), kNear);
    EXPECT_EQ(queue->customersInQueue[0].Get(), shoppers[1]);
    EXPECT_EQ(queue->customersInQueue[2].Get(), shoppers[3]);

    queue->RemoveFromQueue(shoppers[0]);  // not in line: ignored
    EXPECT_EQ(queue->customersInQueue.size(), 3u);
}

TEST_F(WaitingQueueTest, OnlyTheHeadArrivingRaisesTheEvent) {
    // The second shopper stands right at its place; the head comes from far away.
    shoppers[1]->transform()->SetPosition(queue->queuePositions[1]->position());
    // About 14 units from place 0, so the head is still walking when the second shopper is checked
    // after one second.
    shoppers[0]->transform()->SetPosition({12, 0, 8});
    Frame();
    queue->AddToQueue(shoppers[0]);
    queue->AddToQueue(shoppers[1]);
    RunFor(1.0f);
    EXPECT_FALSE(shoppers[1]->bIsMoving()) << "already arrived";
    EXPECT_EQ(endReached, 0) << "an arrival behind the head raises nothing";
    Settle();
    EXPECT_EQ(endReached, 1) << "the head arrived";

    queue->RemoveFromQueue(shoppers[0]);
    Settle();
    EXPECT_EQ(endReached, 2) << "the new head arrives at place 0 and raises it again";
    EXPECT_LT(DistanceToPlace(shoppers[1], 0), kNear);

    // A reorder sends even a shopper standing on its place again: it arrives again.
    queue->AddToQueue(shoppers[2]);
    Settle();
    // Removing the tail reorders the line too, so the head arrives at place 0 once more and the
    // count goes from 2 to 3.
    queue->RemoveFromQueue(shoppers[2]);
    Settle();
    EXPECT_EQ(endReached, 3);
}

TEST_F(WaitingQueueTest, NightStartForgetsTheLine) {
    queue->AddToQueue(shoppers[0]);
    queue->AddToQueue(shoppers[1]);
    queue->OnNightHappned();
    // The shoppers walk home on the same event.
    shoppers[0]->OnNightHappned();
    shoppers[1]->OnNightHappned();
    EXPECT_TRUE(queue->customersInQueue.empty());
    EXPECT_EQ(queue->QueueIndex(), 0);
    queue->AddToQueue(shoppers[2]);
    EXPECT_EQ(queue->QueueIndex(), 1);
    Settle();
    EXPECT_LT(DistanceToPlace(shoppers[2], 0), kNear) << "the next shopper takes place 0";
}

TEST_F(WaitingQueueTest, CursorIsClampedToThePlaces) {
    queue->SetQueueIndex(7);
    // The cursor runs from 0 to 3; with three places, 3 means full.
    EXPECT_EQ(queue->QueueIndex(), 3);
    queue->SetQueueIndex(-2);
    EXPECT_EQ(queue->QueueIndex(), 0);
}

TEST_F(WaitingQueueTest, ReorderWithMoreShoppersThanPlacesWarns) {
    // Filled directly, because AddToQueue would refuse the fourth. Five in line less one removed
    // leaves four for three places, so one gets no place and the cursor stops at 3.
    for (Customer* c : shoppers) queue->customersInQueue.emplace_back(c);
    Customer* extra = AddShopper("Extra", {8, 0, 8});
    queue->customersInQueue.emplace_back(extra);
    Log::Capture log;
    queue->RemoveFromQueue(shoppers[0]);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Queue index exceeds queue size. Skipping reorder for remaining customers."));
    EXPECT_EQ(queue->QueueIndex(), 3);
}

TEST_F(WaitingQueueTest, MoodRoutineNeverPicksTheSamePlaceTwiceInARow) {
    for (int i = 0; i < 3; ++i) queue->AddToQueue(shoppers[static_cast<std::size_t>(i)]);
    Settle();
    // One pick every 10 s, restarted now; each pick is looked at half a second later.
    queue->minRandomTime = 10.0f;
    queue->maxRandomTime = 10.0f;
    Random::Seed(9);
    // Switching the object off and on restarts the routine, so it waits by the new times and its
    // picks line up with t0.
    queue->gameObject()->SetActive(false);
    queue->gameObject()->SetActive(true);
    const double t0 = Time::time();
    int picks = 0, clears = 0;
    for (int round = 1; round <= 30; ++round) {
        const int before = queue->flostLastIndex;
        while (Time::time() - t0 < 10.0 * round + 0.5) Frame();
        // Round 1 is read at 10.5 s and round 30 at 300.5 s, one pick apart. An unchanged index
        // means the same place was drawn again.
        const int after = queue->flostLastIndex;
        ASSERT_GE(after, 0);
        EmojisController* icons = queue->customersInQueue[static_cast<std::size_t>(after)]->emojiController.Get();
        if (after == before) {
            ++clears;
            EXPECT_FALSE(icons->isCycleRunning()) << "the same place drawn again: its icon is cleared";
        } else {
            ++picks;
            EXPECT_TRUE(icons->isCycleRunning()) << "a new place shows a queue icon";
        }
    }
    // Both bounds are loose; they show that each branch above really ran several times in the 30
    // rounds.
    EXPECT_GT(picks, 10);
    EXPECT_GT(clears, 3);
}

}  // namespace
