// The trolley templates as the game uses them: the trolley is wired to its own stand and
// support points, hands, basket and mover; the bay builds ten slots for its ten trolleys; the
// player's train finds the handle of its first trolley and its player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/TrollyFixture.h"
#include "scene/SceneLoader.h"

namespace {

class TrollyPrefabsTest : public TrollyTest {
protected:
    // Loads the named template and reports each failed load with the first error text. The check
    // inside is non-fatal, so null can still come back; callers assert on the result before
    // instantiating it.
    static GameObject* Template(const std::string& name) {
        std::vector<std::string> errors;
        GameObject* t = SceneLoader::Prefab(name, &errors);
        EXPECT_TRUE(errors.empty()) << name << ": " << (errors.empty() ? "" : errors.front());
        return t;
    }
};

TEST_F(TrollyPrefabsTest, TheTrolleyIsWiredToItsOwnParts) {
    GameObject* t = Template("Trolly");
    ASSERT_NE(t, nullptr);
    GameObject* go = Instantiate(t, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    Frame();
    EXPECT_TRUE(go->CompareTag("Trolly"));
    auto* trolly = go->GetComponent<TrollyController>();
    ASSERT_NE(trolly, nullptr);
    // Each reference has to point into this instance. A wire that still led to the template, or to
    // another trolley, would be non-null and pass the first check, so the parent test is what
    // catches it.
    for (Transform* part : {trolly->customerStandPos.Get(), trolly->customerSupportPos.Get(), trolly->L_Hand.Get(),
                            trolly->R_Hand.Get()}) {
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(part->IsChildOf(go->transform()));
    }
    EXPECT_EQ(trolly->npcMovement.Get(), go->GetComponent<NPCMovement>());
    EXPECT_FALSE(go->GetComponent<NavMeshAgent>()->enabled()) << "a parked trolley is not in the crowd";
    EXPECT_EQ(trolly->itemStackerSetting.itemSlots.size(), 2u);
    // Measured in the trolley's local space, so the result does not depend on where or how the
    // trolley is placed.
    EXPECT_LT(trolly->customerStandPos->localPosition().z, -0.5f) << "the shopper stands behind the handle";
    EXPECT_TRUE(trolly->IsAbandoned());
}

TEST_F(TrollyPrefabsTest, TheBayParksTenTrolleysInItsTenSlots) {
    GameObject* t = Template("TrollyArea");
    ASSERT_NE(t, nullptr);
    GameObject* go = Instantiate(t, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    auto* area = go->GetComponent<TrollyArea>();
    // Unlocking is called by hand here, and the slots and parked trolleys are checked straight
    // after it without running a frame.
    area->OnUnlock();
    EXPECT_EQ(area->trollySlots.size(), 10u);
    EXPECT_EQ(area->parkedCount(), 10);
    // The count alone would also accept two trolleys sharing a slot; the list of indices shows
    // that 0 to 9 are each used once.
    EXPECT_EQ(SlotIndices(area), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(go->CompareTag("TrollyArea"));
}

TEST_F(TrollyPrefabsTest, ThePlayersTrainHoldsTheHandleOfItsFirstTrolley) {
    GameObject* t = Template("Player");
    ASSERT_NE(t, nullptr);
    GameObject* player = Instantiate(t, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    Frame();
    auto* train = player->GetComponentInChildren<TrollyBatchHandler>(true);
    ASSERT_NE(train, nullptr);
    EXPECT_EQ(train->playerController.Get(), player->GetComponent<PlayerController>());
    // Fatal, because the first dummy trolley is indexed below.
    ASSERT_FALSE(train->dummyTrolly.empty());
    // The train may not carry more trolleys than it has dummies to show for them: with five
    // dummies, a capacity of five passes and six fails.
    EXPECT_LE(train->maxCapacity, static_cast<int>(train->dummyTrolly.size()));
    ASSERT_NE(train->L_Hand.Get(), nullptr);
    ASSERT_NE(train->R_Hand.Get(), nullptr);
    EXPECT_TRUE(train->L_Hand->IsChildOf(train->dummyTrolly[0]->transform()));
    EXPECT_EQ(train->trollyCollider.Get(), train->GetComponent<BoxCollider>());
    EXPECT_TRUE(train->trollyCollider->isTrigger);
}

}  // namespace
