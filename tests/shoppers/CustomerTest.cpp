/*
 * Drives a shopper through shop visits and checks who holds the good and the rack spot at each
 * stage: walking to the rack, taking a good, joining a desk queue, going home at night and being
 * reused from the pool. Tests call Make first, since it fills the fixture's pointers; Send then
 * reserves a spot and starts the walk, and RunUntil or RunFor moves time on. Timing checks bracket
 * a delay from both sides, and a long run after the result shows that nothing further happens.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "log/Log.h"
#include "shoppers/ShopperTestScene.h"
#include "time/Time.h"

namespace {

class CustomerTest : public ShopperTest {
protected:
    // With withDesk false, desk stays default-made, so a test must not read desk.queue. The frame
    // at the end runs the new objects once before a test touches them.
    void Make(bool withDesk) {
        Build([&] {
            AddFloor();
            rack = AddRack({0, 0, 6}, 2);
            // The hub hands the rack to nobody: these shoppers are sent by the test alone.
            hub = AddHub();
            AddDeskManager();
            pool = AddPool({-10, 0, -10}, 0);
            if (withDesk) desk = AddDesk("Desk", {8, 0, 4});
        });
        Frame();
    }
    // A shopper sent to the rack's first free spot, as the sender does.
    Customer* Send(const std::string& name = "Shopper") {
        // GetRegisterPos picks the spot and its result goes straight on, so call this while the
        // rack still has a free one. The spot counts as occupied as soon as this returns, before
        // the shopper has moved.
        Customer* c = AddShopper(name, {0, 0, -6});
        RegisterPos* spot = rack->GetRegisterPos();
        c->SetRegisterPos(rack, spot);
        return c;
    }
    // Needs both closeness and standing still, so a shopper merely passing the spot doesn't count.
    // The index isn't range-checked.
    bool AtSpot(const Customer* c, int i) const {
        return glm::distance(c->transform()->position(), rack->registerPoses[static_cast<std::size_t>(i)].transform->position()) < kNear &&
               !c->bIsMoving();
    }

    PublicRack* rack = nullptr;
    GameManager* hub = nullptr;
    PoolingManager* pool = nullptr;
    Desk desk;
};

TEST_F(CustomerTest, TakesExactlyOneGoodTheMomentTheRackHasOne) {
    Make(false);
    Customer* c = Send();
    EXPECT_TRUE(rack->registerPoses[0].bIsOccupied) << "the spot is held from the start";
    ASSERT_TRUE(RunUntil([&] { return AtSpot(c, 0); }, 10.0f));
    RunFor(2.0f);
    EXPECT_TRUE(c->itemStackerSetting->currentItems.empty()) << "the rack is empty: it waits";

    // Two goods, so the test can tell which one is taken: b arrives last and must leave first,
    // while a stays to tempt the shopper into a second take.
    Items* a = AddGood(3.0f);
    Items* b = AddGood(3.0f);
    rack->ReceiveItem(a);
    rack->ReceiveItem(b);
    const glm::vec3 onShelf = b->transform()->position();
    Frame();
    EXPECT_EQ(rack->currentItems.size(), 1u) << "owned at once: the newest apple left the rack";
    ASSERT_EQ(c->itemStackerSetting->currentItems.size(), 1u) << "and is on the shopper's list";
    EXPECT_EQ(c->itemStackerSetting->currentItems[0].Get(), b);
    // Brackets the delay: about 0.4 s after the take the good hasn't moved, at 0.6 s it has, and
    // by 1.0 s the hop is over and the good hangs under the shopper's slot.
    RunFor(0.4f);
    EXPECT_LT(glm::distance(b->transform()->position(), onShelf), 1e-3f) << "the hop waits 0.5 s";
    RunFor(0.2f);
    EXPECT_NE(b->transform()->position(), onShelf) << "then hops";
    RunFor(0.4f);
    EXPECT_EQ(b->transform()->parent(), c->stackerSetting.itemSlots[0].Get()) << "seated in the first slot";
    EXPECT_LT(glm::length(b->transform()->localPosition()), 1e-4f);
    RunFor(10.0f);
    EXPECT_EQ(c->itemStackerSetting->currentItems.size(), 1u) << "exactly one good per visit";
    EXPECT_EQ(rack->currentItems.size(), 1u);
}

TEST_F(CustomerTest, OnlyGoodsOfTheRacksKindAreTaken) {
    Make(false);
    Customer* c = Send();
    // The shelf isn't empty this time, so only the kind of the good can keep the shopper from
    // taking it.
    rack->ReceiveItem(AddGood(2.0f, ItemType::StinkItems));
    ASSERT_TRUE(RunUntil([&] { return AtSpot(c, 0); }, 10.0f));
    RunFor(3.0f);
    EXPECT_TRUE(c->itemStackerSetting->currentItems.empty()) << "asks again every 0.5 s";
    rack->ReceiveItem(AddGood(2.0f));
    // Long enough for two asks 0.5 s apart, with slack for the hop to begin.
    RunFor(1.2f);
    ASSERT_EQ(c->itemStackerSetting->currentItems.size(), 1u);
    EXPECT_EQ(c->itemStackerSetting->currentItems[0]->itemType, ItemType::Apple);
}

TEST_F(CustomerTest, WaitsAtTheShelfUntilADeskHasRoom) {
    Make(false);
    rack->ReceiveItem(AddGood(3.0f));
    Customer* c = Send();
    // Retrying starts only once the shopper has its good and finds no desk, so the size check that
    // follows must already hold.
    ASSERT_TRUE(RunUntil([&] { return c->isRetrying(); }, 10.0f));
    ASSERT_EQ(c->itemStackerSetting->currentItems.size(), 1u);
    // Spans about five tries at 2 s each; a failed try must not give up the spot or the rack.
    RunFor(10.0f);
    EXPECT_TRUE(rack->registerPoses[0].bIsOccupied) << "keeps its spot while no desk is open";
    EXPECT_EQ(c->registerRack.Get(), rack);

    Desk d;
    Build([&] { d = AddDesk("Late", {8, 0, 4}); });
    const double opened = Time::time();
    ASSERT_TRUE(RunUntil([&] { return !d.queue->customersInQueue.empty(); }, 3.0f)) << "asks again every 2 s";
    // One 2 s wait plus 0.1 s for frame steps. The limit of 3 s above is looser, so a late join
    // fails here with its measured time.
    EXPECT_LE(Time::time() - opened, 2.1);
    EXPECT_FALSE(rack->registerPoses[0].bIsOccupied) << "the spot is free for the next shopper";
    EXPECT_FALSE(c->registerRack);
    // No repeating action may outlive the join, or the shopper would go on asking for a desk while
    // it queues.
    EXPECT_EQ(c->repeatAction.Count(), 0u);
}

TEST_F(CustomerTest, NightAtTheShelfSendsTheShopperHomeForGood) {
    Make(true);
    Customer* c = Send();
    ASSERT_TRUE(RunUntil([&] { return AtSpot(c, 0); }, 10.0f));
    RunFor(1.0f);
    c->OnNightHappned();
    EXPECT_FALSE(rack->registerPoses[0].bIsOccupied);
    // The good arrives after nightfall, so an ask for goods still running from before would take
    // it and fail the count below.
    rack->ReceiveItem(AddGood(3.0f));
    ASSERT_TRUE(RunUntil([&] { return !c->gameObject()->activeSelf(); }, 20.0f)) << "walks out and is pooled";
    EXPECT_LT(glm::distance(c->transform()->position(), pool->spwanPose->position()), kNear);
    EXPECT_EQ(rack->currentItems.size(), 1u) << "takes nothing";
    RunFor(5.0f);
    EXPECT_TRUE(desk.queue->customersInQueue.empty()) << "and never joins a queue";
}

// Night falls in the half second between the rack letting a good go and its hop: the good
// goes back on the rack and never stays behind in the rack's slot, listed nowhere.
TEST_F(CustomerTest, NightJustAfterTakingAGoodLeavesNoUnlistedGoodOnTheRack) {
    Make(true);
    Customer* c = Send();
    ASSERT_TRUE(RunUntil([&] { return AtSpot(c, 0); }, 10.0f));
    Items* good = AddGood(3.0f);
    rack->ReceiveItem(good);
    // Watched through a Ref so the end of the test can ask whether the good still exists before
    // relying on it.
    Ref<Items> watched(good);
    ASSERT_TRUE(RunUntil([&] { return rack->currentItems.empty(); }, 2.0f));
    // Lands inside the 0.5 s between leaving the rack's list and hopping, when the good is off the
    // list but still sits in the rack's slot.
    RunFor(0.2f);
    c->OnNightHappned();
    ASSERT_TRUE(RunUntil([&] { return !c->gameObject()->activeSelf(); }, 20.0f));
    for (const Ref<Transform>& slot : rack->itemSlots)
        for (Transform* child : slot->children()) {
            // A slot may have children that aren't goods; only those with an Items component have
            // to be in the list.
            Items* i = child->GetComponent<Items>();
            if (!i) continue;
            EXPECT_NE(std::find(rack->currentItems.begin(), rack->currentItems.end(), Ref<Items>(i)), rack->currentItems.end())
                << "a good sits in " << slot->name() << " but not in the rack's list";
        }
    ASSERT_TRUE(watched);
    EXPECT_EQ(rack->currentItems.size(), 1u) << "the good is the rack's again";
    EXPECT_TRUE(c->stackerSetting.currentItems.empty());
}

TEST_F(CustomerTest, APooledShopperSentAgainForgetsItsOldVisit) {
    Make(false);
    Customer* c = Send();
    // The rack stands 12 units from where the shopper starts, so this cuts the first visit short.
    RunFor(0.5f);
    pool->ReturnCustomerToPool(c);
    rack->registerPoses[0].bIsOccupied = false;
    c->gameObject()->SetActive(true);
    c->transform()->SetPosition({-4, 0, -6});
    // Init comes after reactivation and the move, and before the new spot is given, so whatever it
    // clears belongs to the old visit.
    c->Init();
    rack->registerPoses[0].bIsOccupied = true;  // someone else holds the first spot
    RegisterPos* second = rack->GetRegisterPos();
    ASSERT_EQ(second, &rack->registerPoses[1]);
    c->SetRegisterPos(rack, second);
    rack->ReceiveItem(AddGood(3.0f));
    ASSERT_TRUE(RunUntil([&] { return c->itemStackerSetting->currentItems.size() == 1; }, 10.0f));
    // Checked at the moment the good is taken: a leftover walk from the first visit would have
    // drawn the shopper towards spot 0.
    EXPECT_TRUE(AtSpot(c, 1)) << "it went to its new spot only";
    RunFor(5.0f);
    EXPECT_EQ(c->itemStackerSetting->currentItems.size(), 1u);
}

TEST_F(CustomerTest, MoodIconsFollowTheVisitAndStayOffWhenSwitchedOff) {
    Make(true);
    rack->ReceiveItem(AddGood(3.0f));
    Customer* c = Send();
    ASSERT_TRUE(RunUntil([&] { return AtSpot(c, 0); }, 10.0f));
    Frame();
    EXPECT_TRUE(c->emojiController->isCycleRunning()) << "a queue icon while waiting at the shelf";
    ASSERT_TRUE(RunUntil([&] { return !desk.queue->customersInQueue.empty(); }, 5.0f));
    EXPECT_FALSE(c->emojiController->isCycleRunning()) << "cleared on joining the queue";

    // This shopper is never sent to the rack; the icon methods are called directly, so only the
    // switch can keep the icons off.
    Customer* quiet = AddShopper("Quiet", {2, 0, -6});
    quiet->bCanUseEmoji = false;
    quiet->ShowRandomQueueEmoji();
    quiet->ShowRandomInstantEmoji();
    Frame();
    EXPECT_FALSE(quiet->emojiController->isCycleRunning());
    int shown = 0;
    for (const auto& icon : quiet->emojiController->instantEmojis) shown += icon->gameObject()->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 0);
    pool->ReturnCustomerToPool(quiet);
    quiet->gameObject()->SetActive(true);
    EXPECT_FALSE(quiet->bCanUseEmoji) << "kept on every later visit";
}

TEST_F(CustomerTest, OutfitIsPickedOnceAndKeptOnReuse) {
    Make(false);
    Customer* c = AddShopper("Dressed", {0, 0, -6});
    // Two groups of three pieces, added before the next frame because the outfit is picked there.
    // One piece per group gives the two worn pieces expected below.
    for (int g = 0; g < 2; ++g) {
        ClothesGroup group;
        for (int i = 0; i < 3; ++i)
            group.objs.emplace_back(scene().CreateObject("Piece" + std::to_string(g) + std::to_string(i), c->transform()));
        c->clothes.clothesObjects.push_back(group);
    }
    Frame();
    std::vector<bool> worn;
    for (const auto& g : c->clothes.clothesObjects)
        for (const auto& p : g.objs) worn.push_back(p->activeSelf());
    EXPECT_EQ(std::count(worn.begin(), worn.end(), true), 2);
    pool->ReturnCustomerToPool(c);
    c->gameObject()->SetActive(true);
    RunFor(0.5f);
    std::vector<bool> again;
    for (const auto& g : c->clothes.clothesObjects)
        for (const auto& p : g.objs) again.push_back(p->activeSelf());
    // Compares piece by piece, since a new pick would also leave two pieces on and pass a mere
    // count.
    EXPECT_EQ(worn, again);
}

}  // namespace
