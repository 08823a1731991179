/*
 * Exercises CashParticle from the clamped note count, through burst, pause and flight to the
 * counter, to the notes' return to their pools. The fixture makes two tagged note templates in the
 * asset scene and puts the component on a player whose child is the spawn point. Launched notes
 * become children of that same player, so the helpers count notes there and leave the spawn point
 * out.
 */
#include <gtest/gtest.h>

#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "shoppers/CashParticle.h"
#include "support/EngineFixture.h"
#include "util/Random.h"

namespace {

class CashParticleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        for (const char* tag : {"CashA", "CashB"}) {
            GameObject* note = Engine::Get().assetScene().CreateObject(std::string("Note") + tag);
            note->SetTag(tag);
            Engine::Get().assetScene().CreateObject("Model", note->transform());
            notes_.emplace_back(note);
        }
        GameObject* player = scene().CreateObject("Player");
        spawn_ = scene().CreateObject("Spawn", player->transform())->transform();
        spawn_->SetLocalPosition({0, 1, 0});
        target_ = scene().CreateObject("Counter")->transform();
        target_->SetPosition({0, 8, 4});
        cash_ = player->AddComponent<CashParticle>();
        cash_->cashPrefabs = notes_;
        cash_->spawnPoint.Reset(spawn_);
        cash_->attractTarget.Reset(target_);
        Frame();
    }
    int ActiveNotes() const {
        int n = 0;
        for (Transform* c : cash_->transform()->children())
            if (c->gameObject()->activeSelf() && c != spawn_) ++n;
        return n;
    }
    // The spawn point is the one child that is not a note. Pooled notes stay parented, so they
    // count here although they are inactive.
    int Clones() const { return static_cast<int>(cash_->transform()->childCount()) - 1; }
    std::size_t Pooled() const { return cash_->PooledCount(notes_[0]) + cash_->PooledCount(notes_[1]); }

    std::vector<Ref<GameObject>> notes_;
    Transform* spawn_ = nullptr;
    Transform* target_ = nullptr;
    CashParticle* cash_ = nullptr;
};

TEST_F(CashParticleTest, NoteCountIsBoundedToFiveAndAHundred) {
    // Requests of 0 and 3 are raised to 5, 250 is cut to 100, and values between the limits pass
    // unchanged.
    const std::pair<int, int> cases[] = {{0, 5}, {3, 5}, {5, 5}, {6, 6}, {40, 40}, {100, 100}, {250, 100}};
    for (auto [asked, launched] : cases) EXPECT_EQ(CashParticle::NoteCount(asked), launched) << asked;
}

TEST_F(CashParticleTest, BurstFliesToTheCounterAndReturnsToThePool) {
    Random::Seed(2);
    cash_->CollectCash(3);
    EXPECT_EQ(ActiveNotes(), 5);
    // Burst 1 s: notes rise above the spawn point, grown.
    RunFor(1.0f);
    for (Transform* c : cash_->transform()->children()) {
        if (c == spawn_) continue;
        EXPECT_GE(c->position().y, spawn_->position().y + cash_->burstHeight * 0.5f - 1e-3f);
        EXPECT_NEAR(c->localScale().x, cash_->scaleUp.x, 1e-3f);
    }
    // Pause 0.5 s, then 0.5 s into the counter, shrinking away.
    RunFor(1.05f);
    EXPECT_EQ(ActiveNotes(), 0) << "every note went back to its pool";
    EXPECT_EQ(Pooled(), 5u);
    // Pooled notes keep their last position and zero scale, so a relaunch has to set both again.
    for (Transform* c : cash_->transform()->children()) {
        if (c == spawn_) continue;
        EXPECT_LT(glm::distance(c->position(), target_->position()), 1e-3f);
        EXPECT_EQ(c->localScale(), glm::vec3(0.0f));
    }
}

TEST_F(CashParticleTest, PoolsAreReusedAndOnlyGrowWhenEmpty) {
    Random::Seed(4);
    cash_->CollectCash(40);
    RunFor(2.1f);
    ASSERT_EQ(Clones(), 40);
    cash_->CollectCash(250);
    EXPECT_EQ(ActiveNotes(), 100) << "never more than 100 notes";
    EXPECT_EQ(Clones(), 100) << "40 reused, 60 made";
    // Each template has its own pool. The sum of 40 reused and 60 made holds only when both pools
    // are drained.
    EXPECT_EQ(Pooled(), 0u);
    RunFor(2.1f);
    EXPECT_EQ(Pooled(), 100u);
}

TEST_F(CashParticleTest, ReturnToPoolMatchesTheTemplateByTag) {
    // This object never came from a burst, so its tag is the only link to a pool.
    GameObject* stray = scene().CreateObject("Stray");
    stray->SetTag("CashB");
    cash_->ReturnToPool(stray);
    EXPECT_FALSE(stray->activeSelf());
    EXPECT_EQ(cash_->PooledCount(notes_[1]), 1u);
    EXPECT_EQ(cash_->PooledCount(notes_[0]), 0u);
}

}  // namespace
