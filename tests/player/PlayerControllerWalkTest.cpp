// The player walked by a thumb on the joystick, headless, through the real trigger volumes:
// from a storage shelf that hands goods over to a shop rack that takes them.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayerControllerFixture.h"
#include "items/ItemBatchHandler.h"
#include "items/ItemsFixture.h"

namespace {

class PlayerControllerWalkTest : public PlayerWorld<ItemsTest> {
protected:

    void MakeHub() override {
        ItemsTest::Hub();
        hub = ItemsTest::hub;
    }

    // Steers the thumb toward a world point until the player is within `reach` of it, then
    // lifts it. The stick direction is the world direction turned back by customAngle.
    bool WalkTo(const glm::vec3& goal, float reach = 0.3f, float limit = 10.0f) {
        const float angle = player->playerControllerData.customAngle;
        bool arrived = RunUntil(
            [&] {
                glm::vec3 d = Flat(goal - player->transform()->position());
                if (glm::length(d) < reach) return true;
                glm::vec3 s = Math::Euler({0.0f, -angle, 0.0f}) * glm::normalize(d);
                Thumb(s.x, s.z);
                return false;
            },
            limit);
        Lift();
        return arrived;
    }
};

TEST_F(PlayerControllerWalkTest, CarriesGoodsFromAShelfToARack) {
    Items* apple = ItemTemplate(ItemType::Apple, "Item_Apple");
    Catalogue({{ItemType::Apple, 5, "icon:circle", apple->gameObject()}});
    MakeWorld();
    ASSERT_EQ(hub->playerController(), player);
    GiveCarryStack(4);

    auto* shelf = Stack<ItemBatchStacker>("Shelf", ItemType::Apple, GridPatternType::Cube, BatchStackerType::Giver,
                                          {0.0f, 0.0f, 6.0f});
    auto* rack = Stack<ItemBatchStacker>("Rack", ItemType::Apple, GridPatternType::Cube, BatchStackerType::Receiver,
                                         {6.0f, 0.0f, 6.0f});
    Frame();
    Fill(shelf, 3, ItemType::Apple);
    ASSERT_EQ(Count(shelf), 3);
    ASSERT_GE(rack->maxCapacity, 3);

    // To the shelf: the goods hop onto the carried stack one by one.
    ASSERT_TRUE(WalkTo(shelf->transform()->position()));
    ASSERT_TRUE(RunUntil([&] { return Count(carried) == 3; }, 3.0f));
    EXPECT_EQ(Count(shelf), 0);
    Frame();
    EXPECT_TRUE(PlayerController::bIsCarrying);
    EXPECT_EQ(animator->GetCurrentStateName(Animator::kUpperBodyLayer), "Carry");

    // Carrying the tower across the shop to the rack.
    ASSERT_TRUE(WalkTo(rack->transform()->position()));
    EXPECT_GT(animator->GetLayerWeight(Animator::kUpperBodyLayer), 0.5f);
    ASSERT_TRUE(RunUntil([&] { return Count(rack) == 3; }, 3.0f));
    EXPECT_EQ(Count(carried), 0);
    RunFor(0.5f);
    EXPECT_FALSE(PlayerController::bIsCarrying);
    for (const auto& item : rack->currentItems) {
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->transform()->IsChildOf(rack->transform()));
    }
    RunFor(2.0f);
    EXPECT_LT(animator->GetLayerWeight(Animator::kUpperBodyLayer), 0.1f);
}

}  // namespace
