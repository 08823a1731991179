/*
 * Checks how a shop worker carries goods from storage shelves to shop racks, running each scenario
 * in a simulated world until a state is reached or a time limit passes. A test builds the world,
 * stocks shelves and racks, then hires a worker, which looks for a job and reserves a shelf and
 * rack of one kind through their registerPos flags. The worker loads, walks, places, throws away
 * what no rack takes, frees both places and returns to a waiting position, where it keeps looking.
 * Later tests interrupt that cycle with breaks, nightfall, a stop order and destruction, and check
 * that no reservation is left behind.
 */
#include <gtest/gtest.h>

#include <map>

#include "guidance/ArrowIndicator.h"
#include "guidance/ArrowIndicatorManager.h"
#include "staff/WorkerWorld.h"
#include "time/Time.h"
#include "util/Random.h"

namespace {

// A shop with an apple shelf at the right, an apple rack at the left and a banana shelf and
// rack beside them; the worker manager lists them in that order.
class WorkerBehaviourTest : public WorkerWorld {
protected:
    // The defaults give level 1, where workers take no breaks, and three waiting positions. Tests
    // about breaks pass level 2, and the one about too few places passes two positions for three
    // workers.
    void Make(int level = 1, int waiting = 3) {
        Build([&] {
            AddFloor();
            levels = AddLevels(level);
            AddHub();
            manager = AddWorkerManager(waiting);
            AddPoolWithWorker();
            appleShelf = AddShelf({8, 0, 2});
            bananaShelf = AddShelf({8, 0, 6}, ItemType::Banana);
            appleRack = AddShopRack({-8, 0, 2});
            bananaRack = AddShopRack({-8, 0, 6}, ItemType::Banana);
            manager->giverBatchStackers = {Ref<StoreRack>(appleShelf), Ref<StoreRack>(bananaShelf)};
            manager->receiverBatchStackers = {Ref<PublicRack>(appleRack), Ref<PublicRack>(bananaRack)};
        });
        // One frame passes before the test body goes on, so stocking and hiring start from a world
        // that has already run.
        Frame();
    }

    // Free stand places: nobody holds a job.
    void ExpectNoJobHeld() {
        // The element type is spelled out because the four pointers are of two classes and share
        // only this base. Each pointer is dereferenced, so call this only after Make, not in tests
        // whose own Build leaves the banana pair null.
        for (ItemBatchStacker* s : std::vector<ItemBatchStacker*>{appleShelf, bananaShelf, appleRack, bananaRack})
            EXPECT_FALSE(s->registerPos.bIsOccupied) << s->name();
    }

    // Set by Make or by a test's own Build; whatever a test doesn't build stays null.
    LevelManager* levels = nullptr;
    WorkerManager* manager = nullptr;
    StoreRack* appleShelf = nullptr;
    StoreRack* bananaShelf = nullptr;
    PublicRack* appleRack = nullptr;
    PublicRack* bananaRack = nullptr;
};

TEST_F(WorkerBehaviourTest, RestocksARackFromTheShelfOfItsKindOnItsOwn) {
    Make();
    Stock(appleShelf, 3);
    Stock(bananaShelf, 2, ItemType::Banana);
    // With the banana rack full, the apple pair is the only possible job, so the random choice
    // between pairs can't change the result.
    Stock(bananaRack, 5, ItemType::Banana);  // full: nothing to do there
    WorkerBehaviour* w = Hire(manager);
    ASSERT_TRUE(w->giver);
    EXPECT_EQ(w->giver.Get(), appleShelf);
    EXPECT_EQ(w->receiver.Get(), appleRack);
    EXPECT_TRUE(appleShelf->registerPos.bIsOccupied);
    EXPECT_TRUE(appleRack->registerPos.bIsOccupied);

    // Loads all three, then walks over with the carry pose on.
    ASSERT_TRUE(RunUntil([&] { return w->carriedCount() == 3; }, 20.0f));
    EXPECT_EQ(Count(appleShelf), 0);
    ASSERT_TRUE(RunUntil([&] { return Distance(w, appleShelf->registerPos.transform.Get()) > 2.0f; }, 5.0f));
    EXPECT_EQ(w->animationController->animator->GetLayerWeight(1) > 0.0f, true) << "carrying";

    ASSERT_TRUE(RunUntil([&] { return Count(appleRack) == 3; }, 30.0f));
    // The rack counts a good before it has settled in its slot, so each pass runs half a second
    // more before it compares parents.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(appleRack->currentItems[static_cast<std::size_t>(i)]);
        RunFor(0.5f);
        EXPECT_EQ(appleRack->currentItems[static_cast<std::size_t>(i)]->transform()->parent(),
                  appleRack->itemSlots[static_cast<std::size_t>(i)].Get())
            << "the k-th good sits in the k-th slot";
    }
    // The job ends: both racks freed, the worker back at the first waiting position.
    ASSERT_TRUE(RunUntil([&] { return !w->giver && w->registerPos(); }, 5.0f));
    // The reservations are gone as soon as the job ends, while the worker may still be walking.
    // Its waiting position is likewise held from that moment, so the distance is waited for
    // separately below.
    ExpectNoJobHeld();
    // Compared by address: the worker must hold the manager's own list entry, since that entry's
    // flag tells others the place is taken.
    EXPECT_EQ(w->registerPos(), &manager->wattingList[0]);
    EXPECT_TRUE(manager->wattingList[0].bIsOccupied);
    ASSERT_TRUE(RunUntil([&] { return Distance(w, manager->wattingList[0].transform.Get()) < 0.5f; }, 20.0f));
    EXPECT_EQ(Count(bananaShelf), 2) << "the full banana rack was left alone";
}

TEST_F(WorkerBehaviourTest, KeepsRestockingARackThatShoppersEmpty) {
    Make();
    Stock(appleShelf, 5);
    Stock(appleRack, 5);
    WorkerBehaviour* w = Hire(manager);
    EXPECT_FALSE(w->giver) << "nothing to fill yet";
    // Longer than the 3 s between looks, so the new job must come from a repeated look and not
    // from the one made at hiring.
    RunFor(4.0f);
    // Shoppers take three goods; the worker sees it on a later look and brings more.
    for (int i = 0; i < 3; ++i) Destroy(appleRack->GiveItemOfType(ItemType::Apple)->gameObject());
    ASSERT_TRUE(RunUntil([&] { return w->giver.Get() == appleShelf; }, 4.0f));
    ASSERT_TRUE(RunUntil([&] { return Count(appleRack) == 5 && !w->giver; }, 40.0f));
    // The worker loads the whole shelf, not just what the rack lacks: 5 loaded, room for 5 - 2 =
    // 3, so 2 are left in hand.
    EXPECT_EQ(Count(appleShelf), 0) << "five loaded, three placed";
    EXPECT_EQ(w->carriedCount(), 0) << "the two that no rack took are thrown away";
    ExpectNoJobHeld();
}

TEST_F(WorkerBehaviourTest, LeftoverGoodsGoToAnotherRackOfTheirKind) {
    Make();
    PublicRack* second = nullptr;
    scene().BeginBatch();
    second = AddShopRack({-8, 0, -2});
    scene().EndBatch();
    // Make filled the manager's list before this rack existed, so it has to be added by hand or no
    // job would ever name it.
    manager->receiverBatchStackers.emplace_back(second);
    Frame();
    // Room for two and for one: five loaded, the first rack fills, the next takes one more
    // and the last two are thrown away.
    Stock(appleShelf, 5);
    Stock(appleRack, 3);
    Stock(second, 4);
    WorkerBehaviour* w = Hire(manager);
    ASSERT_TRUE(w->receiver);
    // Either apple rack may be picked first, so the test reads the choice and works out the other.
    // The end is the same both ways: 5 - 2 - 1 or 5 - 1 - 2 leaves 2 goods to throw away.
    PublicRack* first = dynamic_cast<PublicRack*>(w->receiver.Get());
    PublicRack* other = first == appleRack ? second : appleRack;
    // The receiver changes while the job goes on: the shelf is not visited again, and the goods
    // still in hand decide which rack comes next.
    ASSERT_TRUE(RunUntil([&] { return w->receiver.Get() == other; }, 40.0f));
    EXPECT_EQ(Count(first), 5);
    EXPECT_FALSE(first->registerPos.bIsOccupied) << "the full rack is freed";
    EXPECT_TRUE(other->registerPos.bIsOccupied);
    ASSERT_TRUE(RunUntil([&] { return !w->giver && !w->receiver; }, 40.0f));
    EXPECT_EQ(Count(other), 5);
    EXPECT_EQ(w->carriedCount(), 0);
    EXPECT_EQ(Count(appleShelf), 0);
    ExpectNoJobHeld();
}

TEST_F(WorkerBehaviourTest, AShelfEmptiedMeanwhileEndsTheJobAtOnce) {
    Make();
    Stock(appleShelf, 2);
    WorkerBehaviour* w = Hire(manager);
    ASSERT_EQ(w->giver.Get(), appleShelf);
    // The player takes both goods while the worker walks there.
    RunFor(0.5f);
    while (appleShelf->CanGive()) Destroy(appleShelf->GiveItemOfType(ItemType::Apple)->gameObject());
    ASSERT_TRUE(RunUntil([&] { return !w->giver; }, 20.0f));
    ExpectNoJobHeld();
    EXPECT_EQ(w->carriedCount(), 0);
    EXPECT_TRUE(w->registerPos()) << "back to waiting";
}

TEST_F(WorkerBehaviourTest, JobsArePickedAmongFreeMatchingPairsOnly) {
    struct Case {
        const char* what;
        bool rackUnlocked, rackFull, rackHeld, shelfActive, shelfHeld;
        bool paired;
    };
    // The first row is the control; every other row spoils exactly one condition, so a failure
    // names the condition that was ignored.
    const Case cases[] = {
        {"all free", true, false, false, true, false, true},
        {"rack locked", false, false, false, true, false, false},
        {"rack full", true, true, false, true, false, false},
        {"rack held", true, false, true, true, false, false},
        {"shelf hidden", true, false, false, false, false, false},
        {"shelf held", true, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        // Each row gets a new world, so flags and goods from the row before can't decide this one.
        // Make then points the fixture's members at the new objects.
        Restart();
        Make();
        Stock(appleShelf, 2);
        if (c.rackFull) Stock(appleRack, 5);
        // The flags are set by hand after stocking, so each state is exactly what the row says
        // when the search runs. No worker is hired, so nothing else reserves a place.
        appleRack->bIsUnlocked = c.rackUnlocked;
        appleRack->registerPos.bIsOccupied = c.rackHeld;
        appleShelf->registerPos.bIsOccupied = c.shelfHeld;
        appleShelf->gameObject()->SetActive(c.shelfActive);
        // Both start as non-null on purpose: a search that fails must clear them, and stale values
        // would be caught below.
        ItemBatchStacker* g = appleRack;
        ItemBatchStacker* r = appleRack;
        EXPECT_EQ(manager->FindWorkByReceiverNeeds(g, r), c.paired) << c.what;
        EXPECT_EQ(g != nullptr, c.paired) << c.what;
        EXPECT_EQ(r != nullptr, c.paired) << c.what;
    }
}

TEST_F(WorkerBehaviourTest, EveryFreePairIsEquallyLikely) {
    Make();
    PublicRack* second = nullptr;
    scene().BeginBatch();
    second = AddShopRack({-8, 0, -2});
    scene().EndBatch();
    manager->receiverBatchStackers.emplace_back(second);
    Frame();
    Stock(appleShelf, 2);
    std::map<ItemBatchStacker*, int> picks;
    // A fixed seed makes the counts repeat from run to run.
    Random::Seed(7);
    for (int i = 0; i < 400; ++i) {
        ItemBatchStacker* g = nullptr;
        ItemBatchStacker* r = nullptr;
        ASSERT_TRUE(manager->FindWorkByReceiverNeeds(g, r));
        ++picks[r];
        // A successful search reserves both places. Without this release the second round would
        // find the only stocked shelf held and fail.
        g->registerPos.bIsOccupied = false;
        r->registerPos.bIsOccupied = false;
    }
    // For 400 even picks the expected count is 200 with a standard deviation of 10, so the
    // tolerance of 40 is four deviations wide.
    EXPECT_NEAR(picks[appleRack], 200, 40);
    EXPECT_NEAR(picks[second], 200, 40);
    // With the shelf held by one job, a second worker finds nothing.
    ItemBatchStacker* g = nullptr;
    ItemBatchStacker* r = nullptr;
    ASSERT_TRUE(manager->FindWorkByReceiverNeeds(g, r));
    // One of the two apple racks is still free here, so it is the held shelf that blocks the
    // second search.
    EXPECT_FALSE(manager->FindWorkByReceiverNeeds(g, r));
}

TEST_F(WorkerBehaviourTest, IdleWorkersTakeWaitingPositionsLowestFirst) {
    Make(1, 2);
    // Capturing starts before the hires because the warning is logged while the third worker is
    // being hired.
    Log::Capture log;
    WorkerBehaviour* a = Hire(manager);
    WorkerBehaviour* b = Hire(manager);
    WorkerBehaviour* c = Hire(manager);
    EXPECT_EQ(a->registerPos(), &manager->wattingList[0]);
    EXPECT_EQ(b->registerPos(), &manager->wattingList[1]);
    EXPECT_EQ(c->registerPos(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "No waiting position available"));
    // Every waiting worker keeps looking: goods on the shelf are picked up within 3 s.
    ASSERT_TRUE(RunUntil([&] { return Distance(a, manager->wattingList[0].transform.Get()) < 0.5f; }, 10.0f));
    Stock(appleShelf, 1);
    // Either waiting worker may look first, so both are accepted. The limit is one 3 s look
    // interval plus a small margin.
    ASSERT_TRUE(RunUntil([&] { return a->giver || b->giver; }, 3.2f));
    EXPECT_FALSE(c->giver) << "the worker without a place stands idle";
}

TEST_F(WorkerBehaviourTest, NoBreaksAtLevelOne) {
    Make(1);
    WorkerBehaviour* w = Hire(manager);
    RunFor(5.0f);
    // Twenty simulated minutes in steps of 0.25 s, which takes 4800 steps; the 5 s before it use
    // the default step for the walk to the waiting position.
    RunFor(1200.0f, 0.25f);
    // Two separate states: bIsOnBrack says a break is due, isOnBreak() that it has really begun.
    // At level 1 neither may come up.
    EXPECT_FALSE(w->bIsOnBrack);
    EXPECT_FALSE(w->isOnBreak());
}

TEST_F(WorkerBehaviourTest, FromLevelTwoABreakBeginsAtTheWaitingPosition) {
    Make(2);
    Random::Seed(3);
    WorkerBehaviour* w = Hire(manager);
    const double hired = Time::time();
    RunFor(5.0f);  // at its waiting position
    ASSERT_TRUE(RunUntil([&] { return w->bIsOnBrack; }, 3000.0f, 0.25f)) << "a break comes due sooner or later";
    // The start time is read after Hire returns and the steps are coarse, so half a second of
    // slack is allowed below the minimum.
    EXPECT_GE(Time::time() - hired, w->minTimeForTakeBrack - 0.5);
    ASSERT_TRUE(RunUntil([&] { return w->isOnBreak(); }, 3.5f)) << "begins at its next look";
    EXPECT_TRUE(w->zParticle->isPlaying());
    const std::string state = w->animationController->GetCurrentAnimationState();
    // One of two break animations is played, so either name passes.
    EXPECT_TRUE(state == "Stand_Sleep" || state == "PhoneCall") << state;
    // While on break it does nothing else.
    Stock(appleShelf, 2);
    RunFor(10.0f);
    EXPECT_FALSE(w->giver);
    // The looking routine itself has stopped, which is why the goods stocked above tempt nobody
    // during the 10 s.
    EXPECT_FALSE(w->waitingToWorkRoutine.IsRunning());
}

TEST_F(WorkerBehaviourTest, AWorkerDueABreakFinishesItsJobFirst) {
    Make(2);
    Stock(appleShelf, 3);
    WorkerBehaviour* w = Hire(manager);
    ASSERT_TRUE(w->giver);
    // Setting the flag by hand skips the long wait for the break clock. Being due must not
    // interrupt the job; it counts only once the worker is back at its waiting position.
    w->bIsOnBrack = true;  // due now, while on the job
    PlayerController* player = nullptr;
    scene().BeginBatch();
    player = AddPlayer({-8, 0, 0});
    scene().EndBatch();
    Frame();
    // Bumping into a worker that is still at work holds nobody.
    w->OnTriggerEnter(playerBody);
    EXPECT_TRUE(player->enabled());
    ASSERT_TRUE(RunUntil([&] { return Count(appleRack) == 3; }, 30.0f));
    EXPECT_FALSE(w->isOnBreak());
    ASSERT_TRUE(RunUntil([&] { return w->isOnBreak(); }, 20.0f));
    EXPECT_LT(Distance(w, w->registerPos()->transform.Get()), 0.5f);
}

TEST_F(WorkerBehaviourTest, ThePlayerWakesAWorkerOnBreak) {
    // This test needs its own world because Make adds neither a player nor the screen arrows that
    // carry the wake-up bar.
    Build([&] {
        AddFloor();
        levels = AddLevels(2);
        AddHub();
        manager = AddWorkerManager();
        AddPoolWithWorker();
        appleShelf = AddShelf({8, 0, 2});
        appleRack = AddShopRack({-8, 0, 2});
        manager->giverBatchStackers = {Ref<StoreRack>(appleShelf)};
        manager->receiverBatchStackers = {Ref<PublicRack>(appleRack)};
        AddPlayer({0, 0, -10});
        // Screen arrows for breaks, with a fill bar each.
        GameObject* arrows = scene().CreateObject("Arrows");
        auto* am = arrows->AddComponent<ArrowIndicatorManager>();
        // The arrow is made in the asset scene, so it serves as a template and not as a live
        // object of the shop.
        GameObject* prefab = assets().CreateObject("Arrow");
        auto* ai = prefab->AddComponent<ArrowIndicator>();
        GameObject* fill = assets().CreateObject("Fill", prefab->transform());
        ai->Filler.Reset(fill->AddComponent<Image>());
        am->indicatorPrefab.Reset(ai);
        am->canvasRect.Reset(arrows->AddComponent<RectTransform>());
    });
    Frame();
    PlayerController* player = GameManager::Instance->playerController();
    WorkerBehaviour* w = Hire(manager);
    RunFor(4.0f);
    w->bIsOnBrack = true;
    ASSERT_TRUE(RunUntil([&] { return w->isOnBreak(); }, 3.5f));
    // The worker has its bar only through the arrow shown for its break, so this must be checked
    // after the break has begun.
    ASSERT_TRUE(w->filler) << "the arrow's bar";
    EXPECT_TRUE(GameManager::Instance->arrowIndicatorManager()->HasTarget(w->_transform.Get()));
    Stock(appleShelf, 2);

    // Starts the three-second wake-up. The goods were stocked beforehand, so a job is ready the
    // moment it ends.
    w->OnTriggerEnter(playerBody);
    EXPECT_FALSE(player->enabled()) << "the player stands by";
    EXPECT_FALSE(w->zParticle->isPlaying());
    RunFor(1.5f);
    EXPECT_TRUE(w->isWaking());
    // After 1.5 of 3 s an even fill would stand near 0.5; the check asks only for more than 0.3 to
    // leave room for timing.
    EXPECT_GT(w->filler->fillAmount, 0.3f);
    // Brings the total to 1.5 + 1.6 = 3.1 s, just past the end of the wake-up.
    RunFor(1.6f);
    EXPECT_FALSE(w->bIsOnBrack);
    EXPECT_TRUE(player->enabled()) << "three seconds later the player walks again";
    EXPECT_EQ(player->animationController->GetCurrentAnimationState(), "Idle");
    EXPECT_FALSE(GameManager::Instance->arrowIndicatorManager()->HasTarget(w->_transform.Get()));
    EXPECT_EQ(w->giver.Get(), appleShelf) << "and the worker goes back to work";
}

TEST_F(WorkerBehaviourTest, NightFallsDuringAJob) {
    Make();
    Stock(appleShelf, 3);
    WorkerBehaviour* w = Hire(manager);
    ASSERT_TRUE(RunUntil([&] { return w->carriedCount() == 3; }, 20.0f));
    // Only the flag is set and no event is raised: the worker has to notice the night itself once
    // its job is over.
    NightManager::isNightActive = true;
    // The job is finished, then the worker sleeps at a waiting position.
    ASSERT_TRUE(RunUntil([&] { return Count(appleRack) == 3 && !w->giver; }, 30.0f));
    ASSERT_TRUE(RunUntil([&] { return w->zParticle->isPlaying(); }, 20.0f));
    Stock(appleShelf, 2);
    RunFor(10.0f);
    EXPECT_FALSE(w->giver) << "no job at night";
    EXPECT_FALSE(w->waitingToWorkRoutine.IsRunning());

    // The flag must be cleared before the event is raised, because the worker looks for a job
    // inside that call and takes none at night. No frame runs before the checks below.
    NightManager::isNightActive = false;
    NightManager::OnNightEnd();
    EXPECT_FALSE(w->zParticle->isPlaying());
    EXPECT_EQ(w->giver.Get(), appleShelf) << "the night's end sends it back to work";
}

TEST_F(WorkerBehaviourTest, NightEndDoesNotGiveAWorkerASecondJob) {
    Make();
    Stock(appleShelf, 3);
    Stock(bananaShelf, 3, ItemType::Banana);
    WorkerBehaviour* w = Hire(manager);
    // Both kinds have goods and an empty rack, so either job may be picked. The other pair stays
    // available, which gives a mistaken second search something to reserve.
    ItemBatchStacker* job = w->giver.Get();
    ASSERT_TRUE(job);
    RunFor(0.5f);
    NightManager::OnNightEnd();  // with a job under way
    EXPECT_EQ(w->giver.Get(), job);
    // The cast gives the two branches a common type, as the shelves are StoreRack pointers and the
    // result is their base.
    ItemBatchStacker* other = job == appleShelf ? static_cast<ItemBatchStacker*>(bananaShelf) : appleShelf;
    EXPECT_FALSE(other->registerPos.bIsOccupied) << "the other shelf stays free for someone else";
}

TEST_F(WorkerBehaviourTest, StopWorkingThrowsAwayTheLoadAndFreesTheRacks) {
    // Level 2 is used so that a break clock exists to be stopped; at level 1 the check on it would
    // prove nothing.
    Make(2);
    Stock(appleShelf, 3);
    WorkerBehaviour* w = Hire(manager);
    // Stops in the middle of loading, with two goods in hand and one still on the shelf. That last
    // one gives FindWork a job to take at the end.
    ASSERT_TRUE(RunUntil([&] { return w->carriedCount() == 2; }, 20.0f));
    w->StopWorking();
    EXPECT_EQ(w->carriedCount(), 0);
    ExpectNoJobHeld();
    EXPECT_FALSE(w->isBreakClockRunning());
    const glm::vec3 at = w->transform()->position();
    RunFor(3.0f);
    // The small allowance covers coming to a halt; a worker still walking would go much farther in
    // 3 s.
    EXPECT_LT(glm::length(w->transform()->position() - at), 0.3f) << "it stands still";
    w->FindWork();
    EXPECT_EQ(w->giver.Get(), appleShelf) << "the tutorial's restart";
}

TEST_F(WorkerBehaviourTest, ACapacityBeyondTheSlotsLoadsOnlyWhatTheSlotsHold) {
    Build([&] {
        AddFloor();
        AddLevels(1);
        AddHub();
        manager = AddWorkerManager();
        // A capacity of 10 but only 3 carry slots: the smaller number must win. Of 5 goods, 3
        // reach the rack, which has room for more, and 2 stay on the shelf.
        AddPoolWithWorker(10, 3);
        appleShelf = AddShelf({8, 0, 2});
        appleRack = AddShopRack({-8, 0, 2});
        manager->giverBatchStackers = {Ref<StoreRack>(appleShelf)};
        manager->receiverBatchStackers = {Ref<PublicRack>(appleRack)};
    });
    Frame();
    Stock(appleShelf, 5);
    Log::Capture log;
    WorkerBehaviour* w = Hire(manager);
    ASSERT_TRUE(RunUntil([&] { return Count(appleRack) == 3 && !w->giver; }, 40.0f));
    EXPECT_EQ(Count(appleShelf), 2);
    // Loading past the last slot could go wrong without changing the counts, so the log is checked
    // as well.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(WorkerBehaviourTest, SpeedAndCapacityReadAndWriteTheWorkersParts) {
    Make();
    WorkerBehaviour* w = Hire(manager);
    EXPECT_EQ(w->moveSpeed(), kWorkerSpeed);
    // The same name with an argument is the setter. The value is read back from the navigation
    // agent and the carry settings, so the worker can't keep a copy of its own that drifts from
    // them.
    w->moveSpeed(6.5f);
    EXPECT_EQ(w->npcModeler->navmeshAgent->speed, 6.5f);
    EXPECT_EQ(w->maxCapacity(), kWorkerCapacity);
    w->maxCapacity(7);
    EXPECT_EQ(w->batchHandler->itemStackerSetting.maxCapacity, 7);
}

TEST_F(WorkerBehaviourTest, ADestroyedWorkerLeavesNothingLocked) {
    Make();
    Stock(appleShelf, 3);
    WorkerBehaviour* w = Hire(manager);
    ASSERT_TRUE(w->giver);
    // Destroyed at once and not at the end of a frame, so the places must be freed by the worker's
    // own teardown before the next line runs. Otherwise the shelf and rack would stay reserved
    // with nobody left to release them.
    DestroyImmediate(w->gameObject());
    ExpectNoJobHeld();
    EXPECT_FALSE(manager->wattingList[0].bIsOccupied);
}

}  // namespace
