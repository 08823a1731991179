/*
 * Checks the dustbin that takes goods from a carrying player who stands still in its volume. A
 * visit opens the lid, starts the particles, and moves accepted goods one at a time, newest first,
 * to the destroy point, where they are destroyed. The player's controller is switched off and its
 * velocity set by hand, so that the tests alone decide whether it counts as moving. Most checks
 * rely on timing: about 0.1 s before the first hop, then 0.4 s per good.
 */
#include <gtest/gtest.h>

#include "items/ItemDustbinHandler.h"
#include "items/ItemsFixture.h"
#include "physics/BoxCollider.h"
#include "player/PlayerController.h"
#include "render/ParticleSystem.h"

namespace {

class ItemDustbinHandlerTest : public ItemsTest {
protected:
    static constexpr glm::vec3 kBin{0, 0, 0};
    static constexpr glm::vec3 kAway{10, 0, 0};

    // Adds stinking goods to the catalogue so that a player can be handed them directly, with no
    // need to change the kind afterwards.
    void SetUp() override {
        ItemsTest::SetUp();
        World();
        Items* stink = ItemTemplate(ItemType::StinkItems, "Item_Stink");
        catalogue->entries.push_back({ItemType::StinkItems, 0, "icon:circle", stink->gameObject()});
    }

    ItemDustbinHandler* MakeBin(bool acceptAll, std::vector<ItemType> kinds = {ItemType::StinkItems}) {
        scene().BeginBatch();
        GameObject* go = scene().CreateObject("Dustbin");
        go->transform()->SetPosition(kBin);
        auto* zone = go->AddComponent<BoxCollider>();
        zone->isTrigger = true;
        zone->size = {2, 2, 2};
        // Raising the centre by 1 puts the 2 high box on the ground, from y 0 to 2.
        zone->center = {0, 1, 0};
        auto* bin = go->AddComponent<ItemDustbinHandler>();
        bin->acceptAllTypes = acceptAll;
        bin->acceptedTypes = std::move(kinds);
        GameObject* point = scene().CreateObject("DestroyPoint", go->transform());
        point->transform()->SetLocalPosition({0, 0.5f, 0});
        bin->destroyPoint = point->transform();
        bin->binCap = scene().CreateObject("Lid", go->transform())->transform();
        bin->dropPratical = scene().CreateObject("Puff", go->transform())->AddComponent<ParticleSystem>();
        scene().EndBatch();
        return bin;
    }

    // A player carrying `kinds` (oldest first), standing away from the bin.
    Player Carrier(const std::vector<ItemType>& kinds) {
        Player p = MakePlayer(6, 6, kAway);
        // The tests say whether the player moves; a running controller would read the stick.
        p.root->GetComponent<PlayerController>()->SetEnabled(false);
        Frame(0.02f);  // the column of slots is built on the first frame
        Carry(p, kinds);
        // Seats the goods by index, so later slot checks start from a known order.
        p.stack->ReloadItemsVisuals();
        return p;
    }
    // The value stays as set because the controller is disabled in Carrier().
    void SetMoving(Player& p, bool moving) {
        p.root->GetComponent<PlayerController>()->desiredVelocity = moving ? glm::vec3(1, 0, 0) : glm::vec3(0.0f);
    }
    // The lid's tilt about x in (-180, 180].
    static float LidAngle(const ItemDustbinHandler* bin) {
        // Euler angles may come back as 0 to 360, so a tilt of 350 is turned into -10 and can be
        // compared with small signed angles.
        const float x = bin->binCap->localEulerAngles().x;
        return x > 180 ? x - 360 : x;
    }
    // Returns a copy of the list. A saved copy keeps its length, while its entries turn false as
    // their goods are destroyed, which is how the tests follow single goods.
    std::vector<Ref<Items>> Held(const Player& p) const { return p.stack->itemStackerSetting.currentItems; }
};

TEST_F(ItemDustbinHandlerTest, StinkingGoodsGoNewestFirstOneHopApartAndTheRestCloseUp) {
    ItemDustbinHandler* bin = MakeBin(false);
    // The stinking goods are at indices 1 and 3, so 3 must go first and then 1.
    Player p = Carrier({ItemType::Apple, ItemType::StinkItems, ItemType::Apple, ItemType::StinkItems});
    const auto held = Held(p);
    MoveTo(p, kBin);
    // The moment the bin notices the player is time zero for the waits below.
    ASSERT_TRUE(RunUntil([&] { return bin->isPlayerHere; }, 0.1f, 0.02f));
    EXPECT_TRUE(bin->dropPratical->isPlaying());
    RunFor(0.1f, 0.02f);
    EXPECT_NEAR(LidAngle(bin), ItemDustbinHandler::kLidOpenAngle, 0.5f);

    // The first good is due at 0.1 + 0.4 = 0.5 s and the second at 0.9 s. The checks fall on both
    // sides of these: 0.44 and 0.54, then 0.88 and 0.96.
    RunFor(0.34f, 0.02f);  // 0.44 s in: the first hop is still under way
    EXPECT_TRUE(held[3]) << "the newest stinking good is still hopping";
    RunFor(0.1f, 0.02f);
    EXPECT_FALSE(held[3]) << "destroyed after 0.1 s + one 0.4 s hop";
    EXPECT_TRUE(held[1]);
    RunFor(0.34f, 0.02f);
    EXPECT_TRUE(held[1]) << "the next hop takes another 0.4 s";
    RunFor(0.08f, 0.02f);
    EXPECT_FALSE(held[1]);

    const auto left = Held(p);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].Get(), held[0].Get());
    EXPECT_EQ(left[1].Get(), held[2].Get());
    EXPECT_EQ(held[0]->transform()->parent(), p.stack->itemStackerSetting.itemSlots[0].Get());
    EXPECT_EQ(held[2]->transform()->parent(), p.stack->itemStackerSetting.itemSlots[1].Get());
    RunFor(2.0f, 0.02f);
    EXPECT_EQ(Held(p).size(), 2u) << "apples are not taken";
    EXPECT_TRUE(bin->isPlayerHere) << "no second run while the player stays";
}

TEST_F(ItemDustbinHandlerTest, AMovingPlayerIsIgnoredUntilItStandsStill) {
    ItemDustbinHandler* bin = MakeBin(false);
    Player p = Carrier({ItemType::StinkItems});
    // Set before the player enters, so the bin never sees it standing still on arrival.
    SetMoving(p, true);
    MoveTo(p, kBin);
    RunFor(1.0f, 0.02f);
    EXPECT_FALSE(bin->isPlayerHere);
    EXPECT_EQ(Held(p).size(), 1u);
    SetMoving(p, false);
    // Just over the 0.5 s that one good needs, counted from when the player stops.
    RunFor(0.6f, 0.02f);
    EXPECT_TRUE(Held(p).empty());
}

TEST_F(ItemDustbinHandlerTest, LeavingMidHopDestroysTheHoppingGoodAndKeepsTheRest) {
    ItemDustbinHandler* bin = MakeBin(true);
    Player p = Carrier({ItemType::Apple, ItemType::Banana, ItemType::Apple});
    const auto held = Held(p);
    MoveTo(p, kBin);
    RunFor(0.3f, 0.02f);  // the newest good is in mid-hop
    ASSERT_TRUE(held[2]);
    // A good in mid-hop already belongs to the destroy point and no longer to the player's slot,
    // so leaving cannot hand it back.
    ASSERT_EQ(held[2]->transform()->parent(), bin->destroyPoint.Get());
    MoveTo(p, kAway);
    RunFor(0.1f, 0.02f);
    EXPECT_FALSE(held[2]) << "caught mid-hop, destroyed at once";
    EXPECT_FALSE(bin->isPlayerHere);
    EXPECT_FALSE(bin->currentHandler);
    EXPECT_FALSE(bin->dropPratical->isPlaying());
    RunFor(1.0f, 0.02f);
    EXPECT_NEAR(LidAngle(bin), 0, 0.5f);
    EXPECT_EQ(Held(p).size(), 2u) << "goods not yet taken stay carried";

    // A new visit empties the rest.
    MoveTo(p, kBin);
    // Two goods need 0.1 + 2 * 0.4 = 0.9 s, so one second is enough.
    RunFor(1.0f, 0.02f);
    EXPECT_TRUE(Held(p).empty());
}

TEST_F(ItemDustbinHandlerTest, AcceptedKindsDecideWhatIsTaken) {
    struct Case {
        const char* what;
        bool all;
        std::vector<ItemType> kinds;
        // The number of goods the player should still carry out of apple, banana, apple.
        std::size_t left;
    };
    const Case cases[] = {
        {"every kind", true, {}, 0},
        {"bananas only", false, {ItemType::Banana}, 2},
        {"nothing listed", false, {}, 3},
    };
    float x = -40;
    for (const Case& c : cases) {
        ItemDustbinHandler* bin = MakeBin(c.all, c.kinds);
        // Bins are 20 units apart because those of earlier cases, and their players, stay in the
        // scene.
        bin->transform()->SetPosition({x, 0, 20});
        Player p = Carrier({ItemType::Apple, ItemType::Banana, ItemType::Apple});
        MoveTo(p, {x, 0, 20});
        // Taking all three goods needs 0.1 + 3 * 0.4 = 1.3 s, so what is left after two seconds
        // was refused and not merely waiting.
        RunFor(2.0f, 0.02f);
        EXPECT_EQ(Held(p).size(), c.left) << c.what;
        EXPECT_TRUE(bin->isPlayerHere) << c.what << ": the lid opens even when nothing is taken";
        x += 20;
    }
}

}  // namespace
