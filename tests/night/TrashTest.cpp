/*
 * Drives the night-time trash chore from spawning to sweeping, against a small shop built by hand.
 * MoreInBatch lays out thirteen places, a trash template, and a player with a hidden broom. The
 * tests then either let the night fall, which spawns through the whole game flow, or set the range
 * on the manager and call SpawnTrash directly. Trash and SpotOf turn the scene back into facts to
 * check: which pieces are alive and which place each lies on. A Frame follows each spawn before
 * the pieces are looked up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "night/NightFixture.h"
#include "night/TrashBehavior.h"
#include "night/TrashManager.h"
#include "physics/BoxCollider.h"
#include "physics/Rigidbody.h"
#include "player/PlayerController.h"
#include "util/Random.h"

namespace {

class TrashTest : public NightTest {
protected:
    void MoreInBatch() override {
        trash = shop().CreateObject("TrashManager")->AddComponent<TrashManager>();
        for (int i = 0; i < 13; ++i) {
            GameObject* spot = shop().CreateObject("Spot" + std::to_string(i));
            // Places run along x from -18 (i = 0) to 18 (i = 12), 3 apart. The trigger zones are
            // 1.5 wide, so neighbours never overlap and a player standing on one piece touches
            // only that one.
            spot->transform()->SetPosition({static_cast<float>(i) * 3.0f - 18.0f, 0, 6});
            trash->trashObjects.emplace_back(spot->transform());
        }
        // The template lives in the asset scene, not in the shop, so Trash(), which scans the
        // shop's roots, doesn't count it as a piece.
        GameObject* tmpl = Engine::Get().assetScene().CreateObject("Trash");
        auto* zone = tmpl->AddComponent<BoxCollider>();
        zone->isTrigger = true;
        zone->size = {1.5f, 1, 1.5f};
        zone->center = {0, 0.5f, 0};
        tmpl->AddComponent<TrashBehavior>();
        trash->trashPrefab = tmpl;

        GameObject* body = shop().CreateObject("Player");
        body->SetTag("Player");
        // The player starts 36 units from the row of places, so nothing is swept until a test
        // moves the body onto a piece.
        body->transform()->SetPosition(kAway);
        body->AddComponent<Rigidbody>()->isKinematic = true;
        body->AddComponent<BoxCollider>()->size = {0.6f, 1.8f, 0.6f};
        player = body->AddComponent<PlayerController>();
        broom = shop().CreateObject("Broom", body->transform());
        broom->SetActive(false);
        player->sweeper = broom;
    }

    // Looks at root objects only, so a piece parented under something else would not be found.
    // Pieces already being destroyed are left out.
    std::vector<TrashBehavior*> Trash() {
        std::vector<TrashBehavior*> out;
        for (Transform* root : shop().roots())
            if (auto* t = root->gameObject()->GetComponent<TrashBehavior>(); t && !t->isDestroying()) out.push_back(t);
        return out;
    }
    // Index of the spawn place a trash object lies on, or -1.
    int SpotOf(const TrashBehavior* t) const {
        for (std::size_t i = 0; i < trash->trashObjects.size(); ++i)
            if (glm::distance(trash->trashObjects[i]->position(), t->transform()->position()) < 1e-3f)
                return static_cast<int>(i);
        return -1;
    }

    // Lies at z = -30, while the places are at z = 6.
    static constexpr glm::vec3 kAway{0, 0, -30};
    TrashManager* trash = nullptr;
    PlayerController* player = nullptr;
    GameObject* broom = nullptr;
};

TEST_F(TrashTest, AtLevelTwoTwoOfTheFirstThreePlacesGetTrashEachAChore) {
    Make(2);
    // The choice of places is random. A fixed seed makes a failure repeatable, though the checks
    // hold for whichever two of the first three places are drawn.
    Random::Seed(7);
    FallNight();
    Frame();
    auto pieces = Trash();
    ASSERT_EQ(pieces.size(), 2u);
    std::set<int> spots;
    for (TrashBehavior* t : pieces) {
        const int s = SpotOf(t);
        EXPECT_GE(s, 0);
        EXPECT_LT(s, 3);
        spots.insert(s);
        // Must be an ASSERT, because the next line dereferences the offset.
        ASSERT_TRUE(t->arrowIndicatorTransformOffset);
        EXPECT_EQ(t->arrowIndicatorTransformOffset->localPosition(), glm::vec3(0, 3, 0));
        EXPECT_TRUE(night->trashTaskObjects.Contains(t->gameObject()));
    }
    EXPECT_EQ(spots.size(), 2u) << "a place is used once a night";
    EXPECT_EQ(trash->endIndex, 3);
    EXPECT_EQ(trashBlock.label->text, "0/2");
}

// One level with the count held before the call, and the range end and count expected after it.
struct LevelCase {
    int level;
    int previous;
    int endIndex;
    int lowest;
    int highest;  // inclusive
};

TEST_F(TrashTest, TheRangeAndCountGrowWithTheLevelAndNeverFallWithinARun) {
    Make(1);
    const LevelCase cases[] = {
        {1, 3, 0, 3, 3},  // below 2: unchanged
        {2, 9, 3, 2, 2},  {3, 1, 6, 1, 5},  {4, 5, 6, 5, 5},  // the only value in [5, 6)
        {5, 3, 8, 3, 7},  {6, 10, 13, 10, 12}, {7, 4, 0, 4, 4},  // above 6: unchanged
    };
    for (const LevelCase& c : cases) {
        // The index is zero-based and levelNumber starts at 1, so level 3 sits at index 2.
        levels->currentLevelIndex = c.level - 1;
        levels->levels.resize(7);
        for (int i = 0; i < 7; ++i) levels->levels[static_cast<std::size_t>(i)].levelNumber = i + 1;
        for (int round = 0; round < 20; ++round) {
            // SetIndexCount writes both fields, and the old count is the lower bound of the new
            // roll. They are put back each round, or the count would creep upwards. Level 3 with a
            // previous count of 1 rolls in [1, 6), so 1 to 5.
            trash->endIndex = 0;
            trash->numberToSpawn = c.previous;
            trash->SetIndexCount();
            EXPECT_EQ(trash->endIndex, c.endIndex) << "level " << c.level;
            EXPECT_GE(trash->numberToSpawn, c.lowest) << "level " << c.level;
            EXPECT_LE(trash->numberToSpawn, c.highest) << "level " << c.level;
        }
    }
}

// The end of the range is exclusive: 2 to 6 offers places 2, 3, 4 and 5, so nine requested pieces
// become four.
TEST_F(TrashTest, MoreTrashThanPlacesFillsEveryPlaceOfTheRangeOnce) {
    Make(1);
    trash->startIndex = 2;
    trash->endIndex = 6;
    trash->numberToSpawn = 9;
    trash->SpawnTrash();
    Frame();
    std::set<int> spots;
    for (TrashBehavior* t : Trash()) spots.insert(SpotOf(t));
    EXPECT_EQ(spots, (std::set<int>{2, 3, 4, 5}));
    EXPECT_EQ(Trash().size(), 4u);
}

struct RangeCase {
    const char* what;
    int startIndex;
    int endIndex;
    bool withTemplate;
    bool withPlaces;
};

TEST_F(TrashTest, ABrokenSpawnSetUpSpawnsNothingAndSaysSo) {
    Make(1);
    const RangeCase cases[] = {
        {"end past the places", 0, 14, true, true},
        {"negative start", -1, 3, true, true},
        {"start at the end", 3, 3, true, true},
        {"start after the end", 5, 3, true, true},
        {"no template", 0, 3, false, true},
        {"no places", 0, 0, true, false},
    };
    GameObject* tmpl = trash->trashPrefab.Get();
    // A copy, because the cases overwrite the manager's list and later ones need the full list
    // back.
    auto places = trash->trashObjects;
    for (const RangeCase& c : cases) {
        // A new capture for each case, so a warning from an earlier case can't satisfy this one.
        Log::Capture log;
        trash->startIndex = c.startIndex;
        trash->endIndex = c.endIndex;
        trash->numberToSpawn = 2;
        trash->trashPrefab = c.withTemplate ? tmpl : nullptr;
        trash->trashObjects = c.withPlaces ? places : std::vector<Ref<Transform>>{};
        trash->SpawnTrash();
        Frame();
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "TrashManager: Invalid spawn range or configuration.")) << c.what;
        EXPECT_TRUE(Trash().empty()) << c.what;
    }
}

TEST_F(TrashTest, SweepingFreezesThePlayerForFourSecondsThenTheTrashIsGone) {
    Make(2);
    Random::Seed(3);
    FallNight();
    Frame();
    auto pieces = Trash();
    ASSERT_EQ(pieces.size(), 2u);
    // A Ref rather than a raw pointer, because the piece is destroyed during the test and the Ref
    // then tests false.
    Ref<TrashBehavior> first(pieces[0]);
    player->transform()->SetPosition(first->transform()->position());
    Frame(0.02f);
    Frame(0.02f);
    ASSERT_TRUE(first->isSweeping());
    EXPECT_FALSE(player->enabled()) << "the player cannot move while sweeping";
    EXPECT_TRUE(broom->activeSelf());
    // With the two frames above this makes 3.84 s, just short of the four seconds. The next 0.3 s
    // brings it to 4.14 s, just past them.
    RunFor(3.8f, 0.02f);
    EXPECT_TRUE(first) << "still sweeping";
    EXPECT_EQ(trashBlock.label->text, "0/2");
    RunFor(0.3f, 0.02f);
    EXPECT_FALSE(first) << "swept away";
    EXPECT_TRUE(player->enabled());
    EXPECT_FALSE(broom->activeSelf());
    EXPECT_EQ(trashBlock.label->text, "1/2");
    EXPECT_TRUE(NightManager::isNightActive);

    player->transform()->SetPosition(Trash()[0]->transform()->position());
    RunFor(4.2f, 0.02f);
    EXPECT_TRUE(Trash().empty());
    EXPECT_FALSE(NightManager::isNightActive) << "the last chore ends the night";
}

TEST_F(TrashTest, OnlyThePlayerSweeps) {
    Make(1);
    trash->endIndex = 1;
    trash->numberToSpawn = 1;
    trash->SpawnTrash();
    Frame();
    ASSERT_EQ(Trash().size(), 1u);
    GameObject* cart = shop().CreateObject("Cart");
    cart->SetTag("Untagged");
    cart->AddComponent<Rigidbody>()->isKinematic = true;
    cart->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    cart->transform()->SetPosition(Trash()[0]->transform()->position());
    // Longer than a full four-second sweep, so a sweep started by the cart would have removed the
    // piece by now.
    RunFor(5, 0.02f);
    ASSERT_EQ(Trash().size(), 1u);
    EXPECT_FALSE(Trash()[0]->isSweeping());
}

}  // namespace
