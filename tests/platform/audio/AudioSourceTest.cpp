/*
 * Runs AudioSource components inside a fresh Engine scene and checks playing state, voice counts,
 * clip switching, warnings and mixer channels. The shared fixture opens or closes the AudioSystem,
 * makes a new scene, and afterwards puts back the audio settings that would outlive a test. Tests
 * make a source, call its methods and step the engine in fixed 60 Hz frames, so sound lengths are
 * measured in engine time, not by real waiting. The parameterised suite runs each test with the
 * mixer open and again with audio shut down, while the mixer suite opens it for every test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "audio/AudioClip.h"
#include "audio/AudioClips.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "log/Log.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Kept free of ::testing::Test as a base: TestWithParam<bool> already contains one, and a second
// through this class would make the suite's Test base ambiguous.
class AudioSourceFixture {
protected:
    // The driver name must be in the environment before Init, since SDL reads it when audio
    // starts. The dummy driver needs no sound card, and the last argument 1 replaces a value that
    // is already set.
    void Prepare(bool withMixer) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // On failure ASSERT_TRUE returns from Prepare with scene_ still null, and gtest skips the
        // test body after a fatal failure in SetUp. The other branch has to shut down explicitly,
        // because AudioSystem is a singleton and Finish leaves it open for the next test.
        if (withMixer)
            ASSERT_TRUE(AudioSystem::Get().Init());
        else
            AudioSystem::Get().Shutdown();
        Engine::Get().Reset();
        scene_ = &Engine::Get().NewScene();
    }
    // Mute, suspension and master volume live in the singleton, so a test that ends with master
    // volume 0.5 would halve the channel volumes read by the next one.
    void Finish() {
        Engine::Get().Reset();
        AudioSystem::Get().SetMuted(false);
        AudioSystem::Get().SetSuspended(false);
        AudioSystem::Get().SetMasterVolume(1.0f);
    }

    // A source on its own object, set up before it first wakes.
    AudioSource* MakeSource(const std::string& clip = "", bool loop = false, bool playOnAwake = false) {
        GameObject* go = scene_->CreateObject("Speaker");
        // Fields are written while the object is inactive, so the SetActive(true) below wakes a
        // fully configured source. With playOnAwake the sound has started by the time MakeSource
        // returns, without a frame in between.
        go->SetActive(false);
        auto* s = go->AddComponent<AudioSource>();
        s->clipName = clip;
        s->loop = loop;
        s->playOnAwake = playOnAwake;
        go->SetActive(true);
        return s;
    }

    static void RunFor(double seconds) {
        // Rounds to the nearest whole frame: 0.15 s gives 9 frames, and a span under half a frame
        // runs none. The result can be off by up to 1/120 s, so tests keep margins of several
        // frames around the end of a sound.
        const long frames = std::lround(seconds / kFrame);
        for (long i = 0; i < frames; ++i) Engine::Get().Frame(kFrame);
    }

    // The name must belong to an existing clip, as the result is dereferenced directly.
    static float Length(const std::string& clip) { return AudioClips::Get(clip)->length(); }

    Scene* scene_ = nullptr;
};

// Every behaviour here must read the same with a mixer open and with audio off entirely.
class AudioSourceTest : public AudioSourceFixture, public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { Prepare(GetParam()); }
    void TearDown() override { Finish(); }
};

// Checks that need the (silent) mixer: channels, volumes.
class AudioSourceMixerTest : public AudioSourceFixture, public ::testing::Test {
protected:
    void SetUp() override { Prepare(true); }
    void TearDown() override { Finish(); }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(MixerOrNot, AudioSourceTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WithMixer" : "WithoutAudio"; });

TEST_P(AudioSourceTest, OneShotPlaysForItsLengthThenStops) {
    AudioSource* s = MakeSource();
    const float len = Length("coin");
    EXPECT_FALSE(s->isPlaying());
    s->PlayOneShot("coin");
    EXPECT_TRUE(s->isPlaying());
    // Leaves about 6 frames of the sound. The 9 frames that follow end about 3 frames after it, so
    // rounding in RunFor cannot flip either check.
    RunFor(len - 0.1);
    EXPECT_TRUE(s->isPlaying());
    RunFor(0.15);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->voiceCount(), 0);
}

TEST_P(AudioSourceTest, MainClipKeepsTimeAndEnds) {
    AudioSource* s = MakeSource("till");
    const float len = Length("till");
    s->Play();
    RunFor(0.5);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5f, kFrame);
    RunFor(len - 0.5 + 0.05);
    EXPECT_FALSE(s->isPlaying());
    // A main clip that reaches its end goes back to time 0 rather than staying at its length.
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_P(AudioSourceTest, PlayAgainRestartsTheMainClip) {
    AudioSource* s = MakeSource("till");
    s->Play();
    RunFor(0.5);
    s->Play();
    EXPECT_NEAR(s->time(), 0.0f, 1e-6f);
    // A second Play replaces the main voice instead of adding one, unlike PlayOneShot, whose
    // voices pile up.
    EXPECT_EQ(s->voiceCount(), 1);
    // Brings the time since the first Play to the clip length plus 0.3 s, but leaves 0.2 s of the
    // restarted clip.
    RunFor(Length("till") - 0.2);
    EXPECT_TRUE(s->isPlaying());  // it would have ended by now without the restart
}

TEST_P(AudioSourceTest, LoopPlaysUntilStopped) {
    AudioSource* s = MakeSource("whoosh", true);
    const float len = Length("whoosh");
    s->Play();
    RunFor(3.5 * len);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_LT(s->time(), len);
    // After 3.5 lengths the position has wrapped three times and stands at half a length. Two
    // frames of slack cover the rounding in RunFor and the summed frame times.
    EXPECT_NEAR(s->time(), 0.5f * len, 2 * kFrame);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->voiceCount(), 0);
}

TEST_P(AudioSourceTest, PauseFreezesTimeAndUnPauseCarriesOn) {
    AudioSource* s = MakeSource("till");
    const float len = Length("till");
    s->Play();
    RunFor(0.3);
    s->Pause();
    // A paused source counts as not playing, so isPaused is what tells it apart from a stopped
    // one.
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    const float at = s->time();
    RunFor(2.0);  // longer than the clip
    EXPECT_FLOAT_EQ(s->time(), at);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(s->isPaused());
    // 0.3 s were used before the pause, so this leaves 0.1 s. The next 0.15 s pass the end by 0.05
    // s, which holds only if the paused 2 s were not counted.
    RunFor(len - 0.3 - 0.1);
    EXPECT_TRUE(s->isPlaying());
    RunFor(0.15);
    EXPECT_FALSE(s->isPlaying());
}

TEST_P(AudioSourceTest, OneShotsOverlapTheMainClipAndStopStopsAll) {
    AudioSource* s = MakeSource("music_day", true);
    s->Play();
    s->PlayOneShot("coin", 0.5f);
    s->PlayOneShot("pop");
    // One looping main voice plus two one-shots. The 0.2 s below outlast the pop but not the coin,
    // which leaves two.
    EXPECT_EQ(s->voiceCount(), 3);
    RunFor(0.2);
    EXPECT_EQ(s->voiceCount(), 2);  // the pop is over
    s->Stop();
    EXPECT_EQ(s->voiceCount(), 0);
    EXPECT_FALSE(s->isPlaying());
}

TEST_P(AudioSourceTest, StopsWhenDisabledOrDeactivated) {
    struct Case {
        const char* what;
        void (*turnOff)(AudioSource*);
    };
    // The lambdas capture nothing, so they convert to plain function pointers. The cases reach the
    // source at three levels: the component itself, its object, and an ancestor whose change has
    // to travel down the hierarchy.
    const Case cases[] = {
        {"component disabled", [](AudioSource* s) { s->SetEnabled(false); }},
        {"object deactivated", [](AudioSource* s) { s->gameObject()->SetActive(false); }},
        {"parent deactivated",
         [](AudioSource* s) { s->transform()->parent()->gameObject()->SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* parent = scene_->CreateObject("Shelf");
        GameObject* go = scene_->CreateObject("Radio", parent->transform());
        auto* s = go->AddComponent<AudioSource>();
        s->clipName = "music_night";
        s->loop = true;
        s->Play();
        s->PlayOneShot("coin");
        ASSERT_TRUE(s->isPlaying());
        c.turnOff(s);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(s->voiceCount(), 0);
        // Stopping happens inside the call itself; these frames check that later updates do not
        // bring the sound back.
        RunFor(0.1);
        EXPECT_FALSE(s->isPlaying());
    }
}

TEST_P(AudioSourceTest, PlayOnAwakePlaysOnEveryEnable) {
    AudioSource* s = MakeSource("music_cafe", true, true);
    EXPECT_TRUE(s->isPlaying());
    RunFor(1.0);
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    s->gameObject()->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    // Enabling again starts the clip from the beginning and does not resume at the 1.0 s reached
    // before.
    EXPECT_NEAR(s->time(), 0.0f, 1e-6f);

    AudioSource* quiet = MakeSource("music_cafe", true, false);
    EXPECT_FALSE(quiet->isPlaying());
}

TEST_P(AudioSourceTest, PitchChangesHowLongASoundLasts) {
    AudioSource* s = MakeSource("till");
    s->pitch = 2.0f;
    const float len = Length("till");
    s->Play();
    s->PlayOneShot("till");
    // Pitch 2 halves the duration of the main clip and the one-shot alike, so both are alive 0.05
    // s before half the length and gone 0.05 s after it.
    RunFor(len / 2 - 0.05);
    EXPECT_EQ(s->voiceCount(), 2);
    RunFor(0.1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_P(AudioSourceTest, MisuseWarnsAndPlaysNothing) {
    struct Case {
        const char* what;
        void (*misuse)(AudioSource*);
        const char* warning;
    };
    // "Speaker" in the expected texts is the object name given by MakeSource. The null case spells
    // out the shared_ptr type to pick the overload that takes a clip instead of a name.
    const Case cases[] = {
        {"play without clip", [](AudioSource* s) { s->Play(); }, "AudioSource on Speaker has no clip to play."},
        {"unknown clip name",
         [](AudioSource* s) {
             s->clipName = "fanfare2";
             s->Play();
         },
         "AudioSource on Speaker has no clip to play."},
        {"null one-shot", [](AudioSource* s) { s->PlayOneShot(std::shared_ptr<AudioClip>()); },
         "AudioSource on Speaker: PlayOneShot was given no clip."},
        {"play while disabled",
         [](AudioSource* s) {
             s->clipName = "coin";
             s->SetEnabled(false);
             s->Play();
         },
         "AudioSource on Speaker cannot play while it is disabled."},
        {"one-shot while inactive",
         [](AudioSource* s) {
             s->gameObject()->SetActive(false);
             s->PlayOneShot("coin");
         },
         "AudioSource on Speaker cannot play while it is disabled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioSource* s = MakeSource();
        // Opened after MakeSource, so the counts cover only what the misuse logs.
        Log::Capture cap;
        c.misuse(s);
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, c.warning));
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
    }
}

TEST_F(AudioSourceMixerTest, UnknownOneShotWarnsOnceByName) {
    static int run = 0;  // the warning is given once per name per process
    // With --gtest_repeat the body runs again in the same process, so the counter gives a new name
    // each round: boing1, then boing2. A fixed name would log nothing the second time.
    const std::string name = "boing" + std::to_string(++run);
    AudioSource* s = MakeSource();
    Log::Capture cap;
    s->PlayOneShot(name);
    s->PlayOneShot(name);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "There is no audio clip named \"" + name + "\"."));
}

TEST_P(AudioSourceTest, SetClipSwitchesAndStopsTheMainClip) {
    AudioSource* s = MakeSource("music_day", true);
    s->Play();
    s->SetClip("music_night");
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->clipName, "music_night");
    ASSERT_TRUE(s->clip());
    EXPECT_EQ(s->clip()->name(), "music_night");
    s->Play();
    EXPECT_TRUE(s->isPlaying());

    Log::Capture cap;
    s->SetClip("nope");  // unknown: keeps the current clip
    EXPECT_EQ(s->clip()->name(), "music_night");
    EXPECT_TRUE(s->isPlaying());

    auto custom = AudioClip::FromSamples("blip", std::vector<float>(4410, 0.2f), 1);
    s->SetClip(custom);
    // The very same clip object is kept, and clipName follows the clip's own name.
    EXPECT_EQ(s->clip(), custom);
    EXPECT_EQ(s->clipName, "blip");
}

TEST_P(AudioSourceTest, IsRegisteredWithItsSceneFields) {
    const ComponentType* t = TypeRegistry::Get().Find("AudioSource");
    ASSERT_NE(t, nullptr);
    for (const char* f : {"clipName", "volume", "pitch", "loop", "playOnAwake", "mute"})
        EXPECT_NE(t->FindField(f), nullptr) << f;
    GameObject* go = scene_->CreateObject("FromName");
    EXPECT_NE(dynamic_cast<AudioSource*>(go->AddComponentByName("AudioSource")), nullptr);
}

TEST_F(AudioSourceMixerTest, SoundsGoToAChannelAtTheirVolume) {
    AudioSource* s = MakeSource("music_day", true);
    s->volume = 0.5f;
    s->Play();
    const int ch = s->mainChannel();
    ASSERT_GE(ch, 0);
    EXPECT_NEAR(AudioSystem::Get().ChannelVolume(ch), 0.5f, 0.01f);

    s->volume = 0.25f;  // written directly: applied by LateUpdate
    Engine::Get().Frame(kFrame);
    EXPECT_NEAR(AudioSystem::Get().ChannelVolume(ch), 0.25f, 0.01f);

    s->SetMute(true);
    // SetMute reaches the channel at once, with no frame in between, unlike the direct write to
    // volume above.
    EXPECT_EQ(AudioSystem::Get().ChannelVolume(ch), 0.0f);
    EXPECT_TRUE(s->isPlaying());  // muted, not stopped
    s->SetMute(false);
    EXPECT_NEAR(AudioSystem::Get().ChannelVolume(ch), 0.25f, 0.01f);

    AudioSystem::Get().SetMuted(true);
    EXPECT_EQ(AudioSystem::Get().ChannelVolume(ch), 0.0f);
    AudioSystem::Get().SetMuted(false);
    AudioSystem::Get().SetMasterVolume(0.5f);
    // Source volume 0.25 times master volume 0.5 gives 0.125 on the channel. effectiveVolume
    // leaves the master out and stays at 0.25.
    EXPECT_NEAR(AudioSystem::Get().ChannelVolume(ch), 0.125f, 0.01f);
    EXPECT_NEAR(s->effectiveVolume(), 0.25f, 1e-6f);

    // In the background or unfocused: silent whatever the settings do meanwhile.
    AudioSystem::Get().SetSuspended(true);
    EXPECT_EQ(AudioSystem::Get().ChannelVolume(ch), 0.0f);
    // Switching mute on and off recomputes volumes, which must not let sound through while
    // suspended. Ending the suspension brings back 0.125 from the kept source and master volumes.
    AudioSystem::Get().SetMuted(true);
    AudioSystem::Get().SetMuted(false);
    EXPECT_EQ(AudioSystem::Get().ChannelVolume(ch), 0.0f);
    EXPECT_TRUE(s->isPlaying());
    AudioSystem::Get().SetSuspended(false);
    EXPECT_NEAR(AudioSystem::Get().ChannelVolume(ch), 0.125f, 0.01f);
}

TEST_F(AudioSourceMixerTest, MoreSoundsThanChannelsAreTrackedAndFreedOnTime) {
    AudioSource* s = MakeSource();
    // Eight more than the mixer can hold: the surplus one-shots get no channel but still count as
    // voices and end on time.
    const int n = AudioSystem::kChannels + 8;
    for (int i = 0; i < n; ++i) s->PlayOneShot("click");
    EXPECT_EQ(s->voiceCount(), n);
    EXPECT_LE(AudioSystem::Get().BusyChannels(), AudioSystem::kChannels);
    RunFor(Length("click") + 0.05);
    EXPECT_FALSE(s->isPlaying());
    // The silent driver runs on wall time; our timeline frees the channels anyway.
    EXPECT_EQ(AudioSystem::Get().BusyChannels(), 0);
}

TEST_F(AudioSourceMixerTest, DestroyedSourceFreesItsChannels) {
    AudioSource* s = MakeSource("music_day", true);
    s->Play();
    s->PlayOneShot("till");
    EXPECT_EQ(AudioSystem::Get().BusyChannels(), 2);
    DestroyImmediate(s->gameObject());
    EXPECT_EQ(AudioSystem::Get().BusyChannels(), 0);

    AudioSource* later = MakeSource("music_day", true);
    later->Play();
    Destroy(later->gameObject());
    // Destroy is deferred, so a frame has to run before the channel is free; DestroyImmediate
    // above frees both channels within the call.
    Engine::Get().Frame(kFrame);
    EXPECT_EQ(AudioSystem::Get().BusyChannels(), 0);
}

TEST_F(AudioSourceMixerTest, LoopRejoinsTheDeviceAfterAudioRestarts) {
    AudioSource* s = MakeSource("music_night", true);
    s->Play();
    ASSERT_GE(s->mainChannel(), 0);
    AudioSystem::Get().Shutdown();
    EXPECT_EQ(s->mainChannel(), -1);
    EXPECT_TRUE(s->isPlaying());  // time runs on without a device
    ASSERT_TRUE(AudioSystem::Get().Init());
    // The loop gets a channel again during a frame, not inside Init. The count of 1 below shows
    // that it did not take a second one.
    Engine::Get().Frame(kFrame);
    EXPECT_GE(s->mainChannel(), 0);
    EXPECT_EQ(AudioSystem::Get().BusyChannels(), 1);
}
