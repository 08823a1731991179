/*
 * Checks an effect object that circles the player on the side facing a target and tilts according
 * to how far away the target is. The fixture wires the player and target into the orbit component,
 * and the tests move those two and run one frame before reading the resulting pose. Playback is
 * tied to the target: the particles run while there is one and stop once it is cleared.
 */
#include <gtest/gtest.h>

#include "render/ParticleSystem.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "shoppers/MoneyDropOrbit.h"
#include "support/EngineFixture.h"

namespace {

class MoneyDropOrbitTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        player_ = scene().CreateObject("Player")->transform();
        target_ = scene().CreateObject("Target")->transform();
        GameObject* fx = scene().CreateObject("Rain");
        particles_ = fx->AddComponent<ParticleSystem>();
        // With automatic play off, a playing system can only have been started by the orbit
        // component.
        particles_->playOnAwake = false;
        orbit_ = fx->AddComponent<MoneyDropOrbit>();
        orbit_->player.Reset(player_);
        orbit_->target.Reset(target_);
    }
    Transform* player_ = nullptr;
    Transform* target_ = nullptr;
    ParticleSystem* particles_ = nullptr;
    MoneyDropOrbit* orbit_ = nullptr;
};

TEST_F(MoneyDropOrbitTest, RidesTheOrbitAndTiltsWithDistance) {
    struct Case {
        glm::vec3 target;
        glm::vec3 position;
        float pitch;
        float yaw;
    };
    // The expected position is 5 units from the player towards the target and 2 up. The pitches
    // fit 40 - 80 * distance / 20, with the player-to-target distance capped at 20: 10 gives 0, 40
    // gives -40 and 4 gives 24. In the last case the effect sits at x = -5, past the target at -4,
    // so it faces +x, a yaw of 90.
    const Case cases[] = {
        {{10, 0, 0}, {5, 2, 0}, 0.0f, 90.0f},     // half of maxDistance: level
        {{0, 0, 40}, {0, 2, 5}, -40.0f, 0.0f},    // beyond maxDistance: shallowest
        {{-4, 0, 0}, {-5, 2, 0}, 24.0f, 90.0f},   // the orbit passes the target: looks back
    };
    player_->SetPosition({0, 0, 0});
    for (const Case& c : cases) {
        target_->SetPosition(c.target);
        Frame();
        EXPECT_TRUE(particles_->isPlaying());
        const glm::vec3 p = orbit_->transform()->position();
        EXPECT_NEAR(glm::distance(p, c.position), 0.0f, 1e-4f);
        const glm::quat expected = Math::Euler({c.pitch, c.yaw, 0.0f});
        EXPECT_LT(Math::Angle(orbit_->transform()->rotation(), expected), 0.05f) << c.target.x << "," << c.target.z;
    }
}

// With no direction to the target the effect must stay straight above the player, with yaw 0 and
// no invalid numbers from normalising a zero vector.
TEST_F(MoneyDropOrbitTest, CoincidingPointsGiveTheSteepestPitch) {
    player_->SetPosition({3, 0, 3});
    target_->SetPosition({3, 0, 3});
    Frame();
    EXPECT_NEAR(glm::distance(orbit_->transform()->position(), glm::vec3(3, 2, 3)), 0.0f, 1e-5f);
    EXPECT_LT(Math::Angle(orbit_->transform()->rotation(), Math::Euler({40.0f, 0.0f, 0.0f})), 0.05f);
}

TEST_F(MoneyDropOrbitTest, StopsWithoutATarget) {
    Frame();
    ASSERT_TRUE(particles_->isPlaying());
    orbit_->target.Reset();
    Frame();
    EXPECT_FALSE(particles_->isPlaying());
}

}  // namespace
