/*
 * Checks AudioSystem, the process-wide audio singleton, without needing a sound card: the fixture
 * points SDL at its dummy driver through an environment variable that must be in place before
 * Init. The tests drive the real object through Init, Play, Halt and Shutdown, and use the
 * Playback handle returned by Play to ask who holds a channel. Since the singleton outlives a
 * test, those that depend on a fresh start call Shutdown first, and TearDown puts the shared
 * settings back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioClips.h"
#include "audio/AudioSystem.h"
#include "log/Log.h"

namespace {

class AudioSystemTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override {
        // The fallback test leaves a driver name that does not exist in the environment, which
        // would otherwise reach whatever calls Init next.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AudioSystem::Get().SetMuted(false);
        AudioSystem::Get().SetMasterVolume(1.0f);
    }
};

}  // namespace

TEST_F(AudioSystemTest, WithoutADeviceItFallsBackToTheSilentDriver) {
    AudioSystem& a = AudioSystem::Get();
    // Init does nothing on a running system, so without this Shutdown the changed driver name
    // would not be tried.
    a.Shutdown();
    setenv("SDL_AUDIODRIVER", "no-such-sound-card", 1);
    Log::Capture cap;
    EXPECT_TRUE(a.Init());
    EXPECT_TRUE(a.available());
    EXPECT_EQ(a.driverName(), "dummy");
    EXPECT_TRUE(a.silentDriver());
    EXPECT_TRUE(cap.ContainsSubstring("No audio device ("));
    EXPECT_TRUE(cap.ContainsSubstring("playing on the silent driver."));
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

TEST_F(AudioSystemTest, InitIsIdempotentAndShutdownIsSafeToRepeat) {
    AudioSystem& a = AudioSystem::Get();
    a.Shutdown();
    a.Shutdown();
    EXPECT_FALSE(a.initialised());
    EXPECT_FALSE(a.available());
    EXPECT_EQ(a.BusyChannels(), 0);
    EXPECT_EQ(a.ChannelVolume(0), 0.0f);
    ASSERT_TRUE(a.Init());
    Log::Capture cap;
    EXPECT_TRUE(a.Init());
    EXPECT_TRUE(cap.Lines().empty());
    EXPECT_TRUE(a.initialised());
    // Init has synthesised every clip already.
    EXPECT_EQ(AudioClips::SynthesizeAll(), 0.0);
}

TEST_F(AudioSystemTest, MasterVolumeIsClamped) {
    AudioSystem& a = AudioSystem::Get();
    struct Case {
        float in, out;
    };
    // NaN needs its own case because it compares false with both limits; the expected result is
    // full volume, 1.0.
    for (Case c : {Case{0.4f, 0.4f}, Case{2.0f, 1.0f}, Case{-1.0f, 0.0f}, Case{std::nanf(""), 1.0f}}) {
        a.SetMasterVolume(c.in);
        EXPECT_FLOAT_EQ(a.masterVolume(), c.out) << c.in;
    }
}

TEST_F(AudioSystemTest, ClipsGoOnTheDeviceWhenPlayedAndLeaveItAtShutdown) {
    AudioSystem& a = AudioSystem::Get();
    ASSERT_TRUE(a.Init());
    auto mono = AudioClip::FromSamples("monoTest", std::vector<float>(4410, 0.1f), 1);
    ASSERT_TRUE(mono);
    EXPECT_FALSE(mono->loadedOnDevice());
    AudioSystem::Playback p = a.Play(*mono, false, 1.0f);
    EXPECT_GE(p.channel, 0);
    EXPECT_TRUE(mono->loadedOnDevice());
    EXPECT_TRUE(a.Owns(p));
    a.Shutdown();
    EXPECT_FALSE(mono->loadedOnDevice());
    EXPECT_FALSE(a.Owns(p));
    a.Halt(p);  // stale: harmless
    ASSERT_TRUE(a.Init());
}

TEST_F(AudioSystemTest, AStalePlaybackCannotTouchTheChannelsNextSound) {
    AudioSystem& a = AudioSystem::Get();
    ASSERT_TRUE(a.Init());
    auto clip = AudioClip::FromSamples("ownerTest", std::vector<float>(44100, 0.1f), 1);
    AudioSystem::Playback first = a.Play(*clip, true, 0.8f);
    ASSERT_GE(first.channel, 0);
    a.Halt(first);
    EXPECT_FALSE(a.Owns(first));
    // Take every channel so the freed one is certainly reused.
    std::vector<AudioSystem::Playback> all;
    for (int i = 0; i < AudioSystem::kChannels; ++i) all.push_back(a.Play(*clip, true, 0.3f));
    AudioSystem::Playback none = a.Play(*clip, true, 0.3f);
    EXPECT_EQ(none.channel, -1);  // all busy
    a.SetVolume(first, 1.0f);
    a.Pause(first);
    // The channel must still read 0.3, set by the Play that reused it; 1.0 would mean the stale
    // handle got through.
    EXPECT_NEAR(a.ChannelVolume(first.channel), 0.3f, 0.01f);
    for (const auto& p : all) {
        EXPECT_TRUE(a.Owns(p));
        a.Halt(p);
    }
    EXPECT_EQ(a.BusyChannels(), 0);
}
