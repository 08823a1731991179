// The shop at night: stinking racks as chores cleared into the bin, ordinary exchanges
// refused, shoppers sent home, senders and desks paused, and everything back by day.
#include <gtest/gtest.h>

#include "items/ItemDustbinHandler.h"
#include "items/ItemsFixture.h"
#include "night/NightManager.h"
#include "physics/BoxCollider.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "shoppers/ShopperTestScene.h"
#include "ui/Text.h"
#include "util/Random.h"

namespace {

// A night manager with only its overlay: no level manager, so its own day never ends and the
// tests bring the night on by hand.
NightManager* AddNight(Scene& s) {
    // The batch holds back waking until EndBatch, so the manager wakes with its overlay renderer
    // already set.
    s.BeginBatch();
    GameObject* go = s.CreateObject("NightManager");
    auto* night = go->AddComponent<NightManager>();
    night->nightMeshRenderer = s.CreateObject("Overlay", go->transform())->AddComponent<MeshRenderer>();
    s.EndBatch();
    return night;
}

// The night flag and both listener lists are static and outlive a scene. Without this reset a test
// could start in the night of the one before, or call listeners whose objects are gone.
void ResetNight() {
    NightManager::isNightActive = false;
    NightManager::OnNightStart.RemoveAll();
    NightManager::OnNightEnd.RemoveAll();
}

class NightRackTest : public ItemsTest {
protected:
    // The reset comes before World and AddNight because RemoveAll would also drop the listeners
    // that newly made objects had added.
    void SetUp() override {
        ItemsTest::SetUp();
        ResetNight();
        World();
        night = AddNight(scene());
    }
    void TearDown() override {
        ItemsTest::TearDown();
        ResetNight();
    }
    // The flag is checked after 1.1 s of running, not right after the call, which leaves time for
    // the fade. A failing ASSERT returns from this helper only, not from the calling test.
    void Fall() {
        night->ActivateNight();
        RunFor(1.1f);
        ASSERT_TRUE(NightManager::isNightActive);
    }
    // A seed whose first draw lets a rack stink.
    static void SeedForStink() {
        // Testing a seed uses up its first draw, so the seed that passes is set again to rewind
        // the generator. If 3 is the first to pass, seeds 1, 2 and 3 are each drawn once, then 3
        // is reseeded and the next caller gets the passing value.
        for (std::uint64_t seed = 1;; ++seed) {
            Random::Seed(seed);
            if (Random::Value() <= PublicRack::kStinkChance) {
                Random::Seed(seed);
                return;
            }
        }
    }
    PublicRack* UnlockedRack(const std::string& name, const glm::vec3& at, int goods) {
        auto* rack = Stack<PublicRack>(name, ItemType::Apple, GridPatternType::Cube_2, BatchStackerType::Receiver, at);
        Frame();
        rack->OnUnlock();
        Fill(rack, goods, ItemType::Apple);
        return rack;
    }
    // The bin takes only stinking goods, and its types and destroy point are filled in before the
    // batch ends, so it wakes complete.
    ItemDustbinHandler* Bin(const glm::vec3& at) {
        scene().BeginBatch();
        GameObject* go = scene().CreateObject("TrashBin");
        go->transform()->SetPosition(at);
        auto* zone = go->AddComponent<BoxCollider>();
        zone->isTrigger = true;
        zone->size = {2, 2, 2};
        auto* bin = go->AddComponent<ItemDustbinHandler>();
        bin->acceptedTypes = {ItemType::StinkItems};
        bin->destroyPoint = scene().CreateObject("Point", go->transform())->transform();
        scene().EndBatch();
        return bin;
    }
    // The comparison adds 1 or 0 for each entry; an empty entry stops at the null check and adds
    // 0.
    static int Stinking(const ItemBatchStacker* s) {
        int n = 0;
        for (const auto& item : s->currentItems) n += item && item->itemType == ItemType::StinkItems;
        return n;
    }
    Log::Capture quiet_;  // players without a model complain every frame
    NightManager* night = nullptr;
};

TEST_F(NightRackTest, AStinkingRackIsAChoreThatEndsTheNightWhenCarriedToTheBin) {
    PublicRack* rack = UnlockedRack("Rack", {0, 0, 0}, 4);
    ItemDustbinHandler* bin = Bin({0, 0, 8});
    Player p = MakePlayer(6, 6, {10, 0, 0});
    p.root->GetComponent<PlayerController>()->SetEnabled(false);
    // The rack's count label says what the puffs show.
    Text* label = scene().CreateObject("Count", rack->transform())->AddComponent<Text>();
    rack->liveCountText = label;
    Frame();
    // This must stay directly before Fall: any other random draw in between would use up the value
    // meant for the rack.
    SeedForStink();
    Fall();
    ASSERT_EQ(rack->stackerType, BatchStackerType::NightStink) << "night start made the rack stink";
    // How many goods stink is left to chance, so the later checks are worked out from this count.
    // With 3 of 4 stinking, the rack keeps 1 and its label starts with "1/".
    const int stink = Stinking(rack);
    ASSERT_GT(stink, 0);
    EXPECT_NE(label->text.find("STINKY"), std::string::npos) << label->text;
    EXPECT_TRUE(night->rackTaskObjects.Contains(rack->gameObject())) << "registered as a rack chore";

    MoveTo(p, {0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return !NightManager::isNightActive; }, 5)) << "clearing the last stinking good ends the night";
    EXPECT_EQ(Stinking(rack), 0);
    EXPECT_EQ(Count(rack), 4 - stink) << "only the stinking goods were taken";
    EXPECT_EQ(rack->stackerType, BatchStackerType::Receiver);
    EXPECT_EQ(label->text, std::to_string(4 - stink) + "/" + std::to_string(rack->maxCapacity));
    EXPECT_FALSE(night->HasOpenTasks());
    // The night ends once the rack is cleared, when goods may still be on their way to the player,
    // so the stack is counted a second later.
    RunFor(1);
    EXPECT_EQ(Count(p.stack), stink);

    MoveTo(p, {0, 0, 8});
    // The time limit grows with the load: 3 goods get 1 + 3 * 0.4 = 2.2 s. It is day again by now,
    // so the bin must take stinking goods by day too.
    ASSERT_TRUE(RunUntil([&] { return Count(p.stack) == 0; }, 1 + 0.4f * static_cast<float>(stink)));
    EXPECT_TRUE(bin->isPlayerHere);
}

TEST_F(NightRackTest, AtNightOrdinaryGoodsNeitherComeNorGo) {
    PublicRack* rack = UnlockedRack("Rack", {0, 0, 0}, 1);  // too few goods to stink
    auto* shelf = Stack<StoreRack>("Shelf", ItemType::Apple, GridPatternType::Cube_2, BatchStackerType::Giver, {0, 0, 8});
    Frame();
    Fill(shelf, 4, ItemType::Apple);
    Player p = MakePlayer(6, 6, {10, 0, 0});
    Frame();
    Carry(p, {ItemType::Apple, ItemType::Apple});
    GameObject* chore = scene().CreateObject("Chore");
    Fall();
    // The rack gives no chore here, so this one is what later ends the night, at a moment the test
    // picks.
    night->AddTaskObject(chore, NightManager::kTrashTask);  // keeps the night open
    MoveTo(p, {0, 0, 0});
    RunFor(1.5f);
    EXPECT_EQ(Count(rack), 1) << "a receiving rack takes nothing at night";
    MoveTo(p, {0, 0, 8});
    RunFor(1.5f);
    EXPECT_EQ(Count(shelf), 4) << "a storage shelf gives nothing at night";
    EXPECT_EQ(Count(p.stack), 2);

    // The player steps away from the shelf before day returns, or the shelf could hand over apples
    // again. It then reaches the rack with just its own two, and 1 + 2 makes the 3 awaited below.
    MoveTo(p, {10, 0, 0});
    RunFor(0.2f);
    // Removing the last open task ends the night within the call, so the flag is checked without
    // running a frame.
    night->RemoveTaskObject(chore, NightManager::kTrashTask);
    ASSERT_FALSE(NightManager::isNightActive);
    MoveTo(p, {0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return Count(rack) == 3; }, 2)) << "by day the rack is stocked again";
}

class NightShoppersTest : public ShopperTest {
protected:
    void SetUp() override {
        ShopperTest::SetUp();
        ResetNight();
    }
    void TearDown() override {
        ShopperTest::TearDown();
        ResetNight();
    }
    // The night manager is added after the shop's own batch, and a frame runs before the rack is
    // filled. The 1 s sending delay keeps the waits in the tests short.
    void Make() {
        Build([&] {
            AddFloor();
            rack = AddRack({0, 0, 6}, 3);
            AddHub({rack});
            AddDeskManager();
            desk = AddDesk("Desk", {8, 0, 4});
            pool = AddPool({-8, 0, -8}, 3);
            pool->spwanDalayForMall = 1.0f;
        });
        night = AddNight(scene());
        Frame();
        for (int i = 0; i < 2; ++i) rack->ReceiveItem(AddGood(3.0f));
    }
    // Each pool entry is used without a null check, so the pool must be filled before this is
    // called.
    int Active() const {
        int n = 0;
        for (const auto& c : pool->customerPool) n += c->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }
    PublicRack* rack = nullptr;
    Desk desk;
    PoolingManager* pool = nullptr;
    NightManager* night = nullptr;
};

TEST_F(NightShoppersTest, ShoppersGoHomeNobodyIsSentAtNightAndTradingResumesByDay) {
    Make();
    // Waiting for a queue first gives the later checks meaning: an empty line at night then shows
    // that it was cleared, not that nobody had come.
    ASSERT_TRUE(RunUntil([&] { return !desk.queue->customersInQueue.empty(); }, 20)) << "someone queues at the desk";
    ASSERT_GT(Active(), 0);

    GameObject* chore = scene().CreateObject("Chore");
    night->ActivateNight();
    RunFor(1.1f);
    ASSERT_TRUE(NightManager::isNightActive);
    night->AddTaskObject(chore, NightManager::kTrashTask);
    EXPECT_TRUE(desk.queue->customersInQueue.empty()) << "the line is forgotten";
    EXPECT_EQ(desk.queue->QueueIndex(), 0);
    EXPECT_FALSE(desk.casher->currentCustomer) << "the desk forgets its shopper";
    for (const RegisterPos& spot : rack->registerPoses) EXPECT_FALSE(spot.bIsOccupied);
    ASSERT_TRUE(RunUntil([&] { return Active() == 0; }, 25)) << "every shopper walks home and is pooled";
    // Eight seconds span several turns of the 1 s sending delay, so a sender that ignored the
    // night would show up here.
    RunFor(8);
    EXPECT_EQ(Active(), 0) << "nobody is sent at night";
    EXPECT_TRUE(pool->isSendingToMall()) << "the sender keeps its rhythm";

    night->RemoveTaskObject(chore, NightManager::kTrashTask);
    ASSERT_FALSE(NightManager::isNightActive);
    // The sender kept running through the night, so its next turn comes within about 1 s of
    // daybreak and 2.5 s leaves room to spare.
    ASSERT_TRUE(RunUntil([&] { return Active() > 0; }, 2.5f)) << "sending resumes by day";
    // Shoppers may have emptied the rack before nightfall; one more good makes sure there is
    // something to bring to the desk.
    rack->ReceiveItem(AddGood(3.0f));
    EXPECT_TRUE(RunUntil([&] { return !desk.queue->customersInQueue.empty(); }, 20)) << "and shoppers queue again";
}

TEST_F(NightShoppersTest, AHiredCashierSleepsThroughTheNight) {
    Make();
    // The cashier is unlocked and given its particles before the night begins, so both are in
    // place when night start reaches it.
    desk.bot->IsUnlocked = true;
    desk.bot->zParticle = scene().CreateObject("Zzz", desk.bot->transform())->AddComponent<ParticleSystem>();
    GameObject* chore = scene().CreateObject("Chore");
    night->ActivateNight();
    RunFor(1.1f);
    night->AddTaskObject(chore, NightManager::kTrashTask);
    EXPECT_TRUE(desk.bot->zParticle->isPlaying());
    night->RemoveTaskObject(chore, NightManager::kTrashTask);
    // The particles must stop within the call that ends the night, as no frame runs before this
    // check.
    EXPECT_FALSE(desk.bot->zParticle->isPlaying());
}

}  // namespace
