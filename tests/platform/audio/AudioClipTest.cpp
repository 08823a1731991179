/*
 * Checks how AudioClip::FromSamples turns interleaved floats into a clip, and how WithPitch
 * derives resampled clips from it. Bad input gives a null clip and an error in the log, whereas
 * out-of-range or non-finite values are repaired and the clip is still made. Results are read back
 * through Sample(frame, channel), which answers 0 outside the clip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "audio/AudioClip.h"
#include "log/Log.h"

TEST(AudioClipTest, FromSamplesKeepsLengthPeakAndChannels) {
    std::vector<float> stereo(44100 * 2);  // one second
    // Even indices are channel 0 and odd ones channel 1. The peak is the largest absolute value,
    // so -0.5 sets it.
    for (std::size_t i = 0; i < stereo.size(); ++i) stereo[i] = (i % 2 ? -0.5f : 0.25f);
    auto clip = AudioClip::FromSamples("tone", stereo, 2);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "tone");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frames(), 44100u);
    EXPECT_FLOAT_EQ(clip->length(), 1.0f);
    EXPECT_NEAR(clip->peak(), 0.5f, 1e-4f);
    EXPECT_NEAR(clip->Sample(10, 0), 0.25f, 1e-4f);
    EXPECT_NEAR(clip->Sample(10, 1), -0.5f, 1e-4f);
    EXPECT_EQ(clip->Sample(44100, 0), 0.0f);  // past the end
    EXPECT_EQ(clip->Sample(0, 2), 0.0f);      // no such channel
    EXPECT_FALSE(clip->loadedOnDevice());
}

TEST(AudioClipTest, OutOfRangeAndNonFiniteSamplesAreTamed) {
    const float inf = std::numeric_limits<float>::infinity();
    // Finite values are clamped to -1..1, but infinity becomes 0 like NaN, not 1.
    auto clip = AudioClip::FromSamples("wild", {2.0f, -3.0f, std::nanf(""), inf, 0.5f}, 1);
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->Sample(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(clip->Sample(1, 0), -1.0f);
    EXPECT_FLOAT_EQ(clip->Sample(2, 0), 0.0f);
    EXPECT_FLOAT_EQ(clip->Sample(3, 0), 0.0f);
    EXPECT_NEAR(clip->Sample(4, 0), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(clip->peak(), 1.0f);
}

TEST(AudioClipTest, BadInputGivesNoClipAndAnErrorNamingIt) {
    struct Case {
        std::vector<float> samples;
        int channels;
        const char* message;
    };
    // Whole frames are what count: one sample over two channels is 1 / 2 = 0 frames, so it earns
    // the same message as an empty list.
    const Case cases[] = {
        {{0.1f, 0.2f}, 3, "Audio clip \"bad\": 3 channels requested; only 1 or 2 are supported."},
        {{0.1f, 0.2f}, 0, "Audio clip \"bad\": 0 channels requested; only 1 or 2 are supported."},
        {{}, 1, "Audio clip \"bad\" has no samples."},
        {{0.3f}, 2, "Audio clip \"bad\" has no samples."},  // half a frame
    };
    for (const Case& c : cases) {
        Log::Capture cap;
        EXPECT_EQ(AudioClip::FromSamples("bad", c.samples, c.channels), nullptr);
        EXPECT_TRUE(cap.Contains(LogLevel::Error, c.message)) << c.message;
    }
}

TEST(AudioClipTest, TrailingHalfFrameIsDropped) {
    auto clip = AudioClip::FromSamples("odd", {0.1f, 0.2f, 0.3f}, 2);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frames(), 1u);
}

TEST(AudioClipTest, PitchResamplesOnceAndChangesLength) {
    std::vector<float> ramp(4410);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 4410.0f;
    auto clip = AudioClip::FromSamples("ramp", ramp, 1);
    ASSERT_TRUE(clip);

    // Pointer equality: an unchanged pitch hands back the same clip, and NaN counts as unchanged.
    EXPECT_EQ(clip->WithPitch(1.0f), clip);
    EXPECT_EQ(clip->WithPitch(1.004f), clip);  // rounds to hundredths
    EXPECT_EQ(clip->WithPitch(std::nanf("")), clip);

    auto fast = clip->WithPitch(2.0f);
    ASSERT_TRUE(fast);
    EXPECT_NE(fast, clip);
    EXPECT_EQ(fast, clip->WithPitch(2.0f));
    EXPECT_EQ(fast->name(), "ramp@2.00");
    EXPECT_NEAR(fast->length(), clip->length() / 2.0f, 1e-3f);
    // Frame 100 at pitch 2 reads source frame 200, about 200 / 4410 = 0.045.
    EXPECT_NEAR(fast->Sample(100, 0), clip->Sample(200, 0), 1e-3f);  // twice the speed

    auto slow = clip->WithPitch(0.5f);
    EXPECT_NEAR(slow->length(), clip->length() * 2.0f, 1e-3f);
    // Frame 201 at pitch 0.5 falls at source position 100.5, hence the mean of frames 100 and 101.
    EXPECT_NEAR(slow->Sample(201, 0), (clip->Sample(100, 0) + clip->Sample(101, 0)) / 2, 1e-3f);  // interpolated

    // Clamped to 0.25 .. 4.
    EXPECT_NEAR(clip->WithPitch(100.0f)->length(), clip->length() / 4.0f, 1e-3f);
    // A pitch of 0 is held to 0.25, so the 0.1 s ramp lasts 0.4 s.
    EXPECT_NEAR(clip->WithPitch(0.0f)->length(), clip->length() * 4.0f, 1e-3f);
}
