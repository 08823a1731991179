/*
 * Drives particle systems through simulated time and checks when they play, how many particles
 * they hold and how those particles move and change. Make builds a system on an inactive object
 * and then activates it; RunFor and RunUntil advance the engine. Two states are kept apart
 * throughout: isPlaying turns false as soon as Stop is called, while isAlive lasts until the
 * remaining particles have died.
 */
#include <gtest/gtest.h>

#include "render/ParticleSystem.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "support/EngineFixture.h"

namespace {

class ParticleSystemTest : public EngineTest {
protected:
    ParticleSystem* Make(ParticlePreset preset, bool playOnAwake = true) {
        GameObject* go = scene().CreateObject("Fx");
        // Height 2 is the level against which the preset test judges rising and falling.
        go->transform()->SetPosition({1, 2, 3});
        go->SetActive(false);  // set up before it wakes
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->preset = preset;
        ps->playOnAwake = playOnAwake;
        go->SetActive(true);
        return ps;
    }
};

TEST_F(ParticleSystemTest, OneShotPlaysUntilItsLastParticleDies) {
    ParticleSystem* ps = Make(ParticlePreset::Sparkle);
    EXPECT_TRUE(ps->isPlaying());
    // No time has passed yet, so these particles come from the start of play itself and not from a
    // later update.
    EXPECT_EQ(ps->particleCount(), 14u) << "the burst comes out on Play";
    // Just past the duration, emission has ended; the system then counts as playing until its
    // particles are gone, which RunUntil waits for.
    RunFor(ps->duration + 0.05f);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(RunUntil([&] { return !ps->isPlaying(); }, 2.0f));
    EXPECT_EQ(ps->particleCount(), 0u);
    ps->Play();
    EXPECT_TRUE(ps->isPlaying()) << "a finished one-shot plays again";
    EXPECT_EQ(ps->particleCount(), 14u);
}

TEST_F(ParticleSystemTest, StopEndsPlayingAtOnceAndLetsParticlesFinish) {
    ParticleSystem* ps = Make(ParticlePreset::Smoke);
    RunFor(1.0f);
    ASSERT_TRUE(ps->isPlaying());
    ASSERT_GT(ps->particleCount(), 0u);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isAlive());
    std::size_t left = ps->particleCount();
    RunFor(0.2f);
    EXPECT_LE(ps->particleCount(), left) << "no new particles after Stop";
    EXPECT_TRUE(RunUntil([&] { return !ps->isAlive(); }, 3.0f));
    ps->Play();
    RunFor(0.5f);
    // Passing true also removes the live particles, where the plain Stop above left them to
    // finish.
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0u);
}

TEST_F(ParticleSystemTest, LoopingEmitsAtItsRateWithinTheCap) {
    ParticleSystem* ps = Make(ParticlePreset::None, false);
    ps->emissionRate = 20.0f;
    ps->burstCount = 0;
    // With a lifetime of 10 nothing dies during the test, so the particle count equals the number
    // emitted.
    ps->startLifetime = {10.0f, 10.0f};
    ps->duration = 1.0f;
    ps->maxParticles = 1000;
    EXPECT_FALSE(ps->isPlaying()) << "playOnAwake off";
    ps->Play();
    RunFor(2.5f);
    EXPECT_TRUE(ps->isPlaying());
    // 20 per second over 2.5 seconds gives 50, with 2 to spare for frame steps. The duration is 1
    // second, so a system that didn't loop would stop near 20.
    EXPECT_NEAR(static_cast<float>(ps->particleCount()), 50.0f, 2.0f);
    ps->maxParticles = 30;
    // Clear removes the particles but leaves the system playing. The next 3 seconds would bring
    // 60, and the cap holds the count at 30.
    ps->Clear();
    RunFor(3.0f);
    EXPECT_EQ(ps->particleCount(), 30u);
}

TEST_F(ParticleSystemTest, DisablingTheObjectStopsAndClears) {
    ParticleSystem* ps = Make(ParticlePreset::SleepMarks);
    RunFor(1.0f);
    ASSERT_GT(ps->particleCount(), 0u);
    ps->gameObject()->SetActive(false);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0u);
    ps->gameObject()->SetActive(true);
    EXPECT_TRUE(ps->isPlaying()) << "plays again on enable";
}

TEST_F(ParticleSystemTest, PresetsMoveTheWayTheyShould) {
    struct Case {
        ParticlePreset preset;
        ParticleRenderMode mode;
        bool rises;  // else falls
    };
    const Case cases[] = {{ParticlePreset::Smoke, ParticleRenderMode::Billboard, true},
                          {ParticlePreset::SleepMarks, ParticleRenderMode::Billboard, true},
                          {ParticlePreset::BanknoteRain, ParticleRenderMode::Mesh, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.preset));
        ParticleSystem* ps = Make(c.preset);
        EXPECT_EQ(ps->renderMode, c.mode);
        RunFor(1.2f);
        ASSERT_GT(ps->particleCount(), 0u);
        float meanY = 0;
        // The average is used because single particles start and move differently; the trend of
        // the whole group is what the preset promises.
        for (const Particle& p : ps->particles()) meanY += p.position.y;
        meanY /= static_cast<float>(ps->particleCount());
        if (c.rises)
            EXPECT_GT(meanY, 2.1f);
        else
            EXPECT_LT(meanY, 2.0f);
        if (c.mode == ParticleRenderMode::Mesh) {
            // Notes tumble as they fall.
            const Particle& p = ps->particles().front();
            EXPECT_GT(glm::length(p.angularVelocity), 100.0f);
        }
        // Removed before the next preset is made, so that one system at a time is being simulated.
        DestroyImmediate(ps->gameObject());
    }
}

TEST_F(ParticleSystemTest, ColourAndSizeFollowTheLifetime) {
    ParticleSystem* ps = Make(ParticlePreset::None, false);
    ps->startColor = Color(1, 0, 0, 1);
    ps->endColor = Color(0, 0, 1, 0);
    ps->endSize = 3.0f;
    Particle p;
    p.size = 0.5f;
    p.lifetime = 2.0f;
    // Age 1 of 2 is halfway, so the colour is the midpoint of red and blue with alpha 0.5. The
    // size factor is halfway from 1 to 3, and 0.5 x 2 = 1.
    p.age = 1.0f;
    EXPECT_EQ(ps->ColorAt(p), Color(0.5f, 0, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(ps->SizeAt(p), 1.0f);
}

TEST_F(ParticleSystemTest, PausedTimeFreezesParticles) {
    ParticleSystem* ps = Make(ParticlePreset::Smoke);
    RunFor(0.5f);
    std::size_t n = ps->particleCount();
    glm::vec3 p0 = ps->particles().front().position;
    Time::SetTimeScale(0.0f);
    RunFor(1.0f);
    // Time scale is global, so it goes back to 1 before the results are checked.
    Time::SetTimeScale(1.0f);
    EXPECT_EQ(ps->particleCount(), n);
    // Compared exactly: a frozen particle may not drift even slightly.
    EXPECT_EQ(ps->particles().front().position, p0);
}

}  // namespace
