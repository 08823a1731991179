/*
 * Puts the player into a trigger zone and follows what comes next: the meter fills while the
 * player stays, a full meter takes control away and slides the player onto the spot, and the owner
 * is told through the stay event. Leaving drains the meter and raises the exit event. Three
 * counters record the events, so the tests can check both their order and that none is repeated.
 * Time advances mostly in fixed physics steps, which makes the fill amounts predictable.
 */
#include <gtest/gtest.h>

#include "PlayerControllerFixture.h"
#include "player/OnTrigger.h"

namespace {

class OnTriggerTest : public PlayerTest {
protected:
    OnTrigger* zone = nullptr;
    Image* meter = nullptr;
    int entered = 0, stayed = 0, exited = 0;

    // A till zone at `position`, facing `yaw`, with a hidden fill meter.
    OnTrigger* MakeZone(const glm::vec3& position, float yaw, float dir = 0.5f) {
        scene().BeginBatch();
        GameObject* go = scene().CreateObject("Till");
        go->transform()->SetPosition(position);
        go->transform()->SetEulerAngles({0.0f, yaw, 0.0f});
        auto* box = go->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {2.0f, 2.0f, 2.0f};
        box->center = {0.0f, 1.0f, 0.0f};
        GameObject* meterGo = scene().CreateObject("Meter", go->transform());
        meter = meterGo->AddComponent<Image>();
        meter->type = ImageType::Filled;
        meter->fillAmount = 0.0f;
        meterGo->SetActive(false);
        // The zone and its meter are wired up inside the batch, so the references are in place
        // when the zone wakes.
        zone = go->AddComponent<OnTrigger>();
        zone->fillerImage = meter;
        zone->dir = dir;
        scene().EndBatch();
        zone->onTriggerEnter.Add([this] { ++entered; });
        zone->onTriggerStay.Add([this] { ++stayed; });
        zone->onTriggerExit.Add([this] { ++exited; });
        return zone;
    }
    void Place(const glm::vec3& p) { player->transform()->SetPosition(p); }
    std::string State() const { return animator->GetCurrentStateName(Animator::kBaseLayer); }
};

TEST_F(OnTriggerTest, FillsSlidesInSetsUpAndSetsUpAgainAfterTheThumbLifts) {
    MakeWorld();
    MakeZone({3.0f, 0.0f, 0.0f}, 90.0f);
    Step(3);
    // Off the centre by 0.4 on both axes but still inside the 2-unit box, so there is a real
    // distance to slide. The zone's yaw of 90 degrees also gives the model something to turn.
    Place({2.6f, 0.0f, 0.4f});
    Step(2);
    ASSERT_EQ(entered, 1);
    EXPECT_TRUE(meter->gameObject()->activeSelf());

    // The meter fills at 0.5 a second: two seconds.
    int steps = 0;
    // At 0.02 s a step, two seconds are about 100 steps. The limit of 200 ends the loop if the
    // meter never fills.
    while (!zone->bHasCalled && steps < 200) {
        Step(1);
        ++steps;
    }
    EXPECT_NEAR(steps * Time::kFixedDeltaTime, 2.0f, 0.05f);
    EXPECT_FLOAT_EQ(meter->fillAmount, 1.0f);

    // Sliding in: control taken, walking slowly into the spot.
    EXPECT_TRUE(zone->bIsSfitedOnece);
    EXPECT_FALSE(player->enabled());
    EXPECT_EQ(stayed, 0);
    Frame();
    EXPECT_EQ(State(), "Move");
    EXPECT_FLOAT_EQ(animator->GetFloat("Velocity"), 0.2f);

    RunFor(0.25f);  // the turn ends first: the owner is told
    EXPECT_EQ(stayed, 1);
    EXPECT_EQ(State(), "Idle");
    EXPECT_GT(glm::length(Flat(player->transform()->position() - zone->transform()->position())), 1e-3f);
    RunFor(0.3f);  // then the slide ends on the spot
    EXPECT_LT(glm::length(Flat(player->transform()->position() - zone->transform()->position())), 1e-3f);
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_GT(std::abs(glm::dot(model->rotation(), zone->transform()->rotation())), 0.99999f);
    Step(10);
    EXPECT_EQ(stayed, 1);  // set up once

    // A touch gives control back; lifting without walking sets the player up again.
    PointerInput::Down(kFinger, kThumb);
    EXPECT_TRUE(player->enabled());
    PointerInput::Up(kFinger, kThumb);
    EXPECT_FALSE(zone->bIsSfitedOnece);
    Step(1);
    EXPECT_TRUE(zone->bIsSfitedOnece);
    // The player is already on the spot, so no slide is needed and the second notice arrives
    // within a single step.
    EXPECT_EQ(stayed, 2);
    EXPECT_FALSE(player->enabled());
    EXPECT_LT(glm::length(Flat(player->transform()->position() - zone->transform()->position())), 1e-3f);

    // Walking out: the owner hears the exit, the meter drains.
    Thumb(-1.0f, 0.0f);
    ASSERT_TRUE(player->enabled());
    ASSERT_TRUE(RunUntil([&] { return exited == 1; }, 2.0f));
    EXPECT_FALSE(zone->bHasCalled);
    EXPECT_FALSE(zone->bIsSfitedOnece);
    RunFor(0.32f);
    EXPECT_FLOAT_EQ(meter->fillAmount, 0.0f);
    EXPECT_EQ(stayed, 2);
    EXPECT_EQ(entered, 1);
}

TEST_F(OnTriggerTest, LeavingBeforeFullDrainsTheMeterAndTellsOnlyTheExit) {
    MakeWorld();
    MakeZone({3.0f, 0.0f, 0.0f}, 0.0f);
    Step(3);
    Place({3.0f, 0.0f, 0.5f});
    Step(1);
    ASSERT_EQ(entered, 1);
    Step(75);  // 1.5 s in the zone
    // 75 steps of 0.02 s at 0.5 a second give 0.75. One step adds 0.01, so the tolerance covers
    // being one step off.
    EXPECT_NEAR(meter->fillAmount, 0.75f, 0.011f);
    Place({-3.0f, 0.0f, 0.0f});
    Step(1);
    EXPECT_EQ(exited, 1);
    // The drain takes time: after 0.15 s the meter is only partly empty, and by 0.32 s it must
    // have reached zero.
    RunFor(0.15f);
    EXPECT_GT(meter->fillAmount, 0.0f);
    EXPECT_LT(meter->fillAmount, 0.75f);
    RunFor(0.17f);
    EXPECT_FLOAT_EQ(meter->fillAmount, 0.0f);
    EXPECT_EQ(stayed, 0);
    EXPECT_TRUE(player->enabled());
}

TEST_F(OnTriggerTest, ComingBackWhileDrainingFillsOnFromThere) {
    MakeWorld();
    MakeZone({3.0f, 0.0f, 0.0f}, 0.0f, 1.0f);
    Step(3);
    Place({3.0f, 0.0f, 0.5f});
    Step(51);  // half full
    Place({-3.0f, 0.0f, 0.0f});
    Step(5);  // draining
    const float left = meter->fillAmount;
    ASSERT_LT(left, 0.5f);
    Place({3.0f, 0.0f, 0.5f});
    Step(11);
    // Ten filling steps at 1.0 a second add 10 * 0.02 = 0.2 to what was left. The tolerance is
    // about one step.
    EXPECT_NEAR(meter->fillAmount, left + 0.2f, 0.011f);
    RunFor(0.5f);
    // A drain still running from the earlier exit would pull the meter down again, so it is
    // checked once more after longer than a drain lasts.
    EXPECT_GT(meter->fillAmount, left + 0.2f);
}

TEST_F(OnTriggerTest, PlayerAlreadyInTheSpotIsToldAtOnce) {
    MakeWorld();
    // Without this the body could still be settling after the zone is placed at its position, and
    // the drift would call for a slide.
    Step(60);  // settle on the floor
    const glm::vec3 here = player->transform()->position();
    MakeZone(here, 0.0f, 5.0f);
    // The zone takes the model's rotation, so neither a move nor a turn is left to do. At a rate
    // of 5 the meter fills in about 0.2 s.
    zone->transform()->SetRotation(model->rotation());
    ASSERT_TRUE(RunUntil([&] { return zone->bHasCalled; }, 1.0f));
    const glm::vec3 drift = player->transform()->position() - here;
    // The squared distance is compared, so the limit of 1e-10 means a drift of less than 0.00001
    // units.
    ASSERT_LT(glm::dot(drift, drift), 1e-10f);  // a body at rest stays put
    EXPECT_EQ(stayed, 1);  // told in the same step, no slide
    Frame();
    EXPECT_EQ(State(), "Idle");
    EXPECT_FALSE(player->enabled());
    RunFor(0.6f);
    EXPECT_EQ(stayed, 1);
}

TEST_F(OnTriggerTest, OtherBodiesAreIgnored) {
    MakeWorld();
    MakeZone({3.0f, 0.0f, 0.0f}, 0.0f, 5.0f);
    GameObject* crate = scene().CreateObject("Crate");
    crate->transform()->SetPosition({3.0f, 0.5f, 0.0f});
    // Kinematic, so the crate stays inside the zone for the whole second. That is five times what
    // the meter needs at this rate, so a zone that accepted the crate would show it.
    crate->AddComponent<Rigidbody>()->isKinematic = true;
    crate->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    RunFor(1.0f);
    EXPECT_EQ(entered, 0);
    EXPECT_FLOAT_EQ(meter->fillAmount, 0.0f);
    EXPECT_FALSE(meter->gameObject()->activeSelf());
}

}  // namespace
