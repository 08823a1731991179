/*
 * Measures the clips that AudioClips synthesises by name: length, peak, loudness, the step at the
 * loop point and the likeness between pairs. Other tests cover the store behind Get: clips are
 * made once and shared, a rebuild after Clear gives identical samples, and an unknown name warns
 * once. The store is static and outlives a test, so tests that depend on what it holds call Clear
 * or SynthesizeAll first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioClips.h"
#include "log/Log.h"

namespace {

// Every sound the game plays.
const std::vector<std::string> kEffects = {"coin",   "moneyDrop", "collect", "itemDrop", "itemPick",
                                           "till",   "star",      "upgrade", "unlock",   "click",
                                           "levelUp", "trash",    "whoosh",  "pop",      "error"};
// With the 15 effects this makes the 18 clips expected in the log line below. Order matters in
// both lists, since EffectNames and MusicNames are compared with them as whole vectors.
const std::vector<std::string> kMusic = {"music_day", "music_night", "music_cafe"};

// Correlation of two clips' first channel over their common length, -1..1.
double Correlation(const AudioClip& a, const AudioClip& b) {
    // A short effect is compared with just the opening of a longer clip, and the energy sums cover
    // the same frames.
    const std::size_t n = std::min(a.frames(), b.frames());
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double x = a.Sample(i, 0), y = b.Sample(i, 0);
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    // Dividing by the energies removes loudness: a clip against its half-volume copy gives 0.5 /
    // sqrt(1 * 0.25) = 1. Silence would divide by zero, so it counts as unrelated.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// Root mean square over all frames and channels. The clip needs at least one frame, or this is 0 /
// 0.
double Rms(const AudioClip& c) {
    double s = 0;
    for (std::size_t i = 0; i < c.frames(); ++i)
        for (int ch = 0; ch < c.channels(); ++ch) s += c.Sample(i, ch) * c.Sample(i, ch);
    return std::sqrt(s / static_cast<double>(c.frames() * c.channels()));
}

}  // namespace

TEST(AudioClipsTest, EveryEffectIsShortAudibleUnclippedAndStartsAndEndsOnSilence) {
    for (const std::string& name : kEffects) {
        // Adds the clip name to failures in this pass, since the checks do not print it
        // themselves.
        SCOPED_TRACE(name);
        ASSERT_TRUE(AudioClips::Has(name));
        auto clip = AudioClips::Get(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), name);
        EXPECT_EQ(clip->sampleRate(), 44100);
        EXPECT_GE(clip->length(), 0.05f);
        EXPECT_LE(clip->length(), 2.0f);
        EXPECT_GT(clip->peak(), 0.3f);
        EXPECT_LT(clip->peak(), 0.99f);
        EXPECT_GT(Rms(*clip), 0.01);  // not a lone spike
        for (int ch = 0; ch < clip->channels(); ++ch) {
            // A wave that starts or stops away from zero is heard as a click.
            EXPECT_NEAR(clip->Sample(0, ch), 0.0f, 0.01f);
            EXPECT_NEAR(clip->Sample(clip->frames() - 1, ch), 0.0f, 0.01f);
        }
    }
}

TEST(AudioClipsTest, MusicLoopsAreLongStereoAndJoinWithoutASeam) {
    for (const std::string& name : kMusic) {
        SCOPED_TRACE(name);
        auto clip = AudioClips::Get(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), 2);
        EXPECT_GE(clip->length(), 6.0f);
        EXPECT_LE(clip->length(), 20.0f);
        EXPECT_GT(clip->peak(), 0.3f);
        EXPECT_LT(clip->peak(), 0.99f);
        // Across the loop point the wave moves no more than between ordinary neighbours.
        double largestStep = 0;
        for (std::size_t i = 1; i < clip->frames(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                largestStep = std::max(largestStep, std::fabs(double(clip->Sample(i, ch)) - clip->Sample(i - 1, ch)));
        for (int ch = 0; ch < 2; ++ch) {
            // In a loop the last frame is followed by frame 0, so this is the jump at the join.
            const double seam = std::fabs(double(clip->Sample(0, ch)) - clip->Sample(clip->frames() - 1, ch));
            EXPECT_LT(seam, 0.02);
            EXPECT_LE(seam, largestStep);
        }
        // Sound all the way through: no silent stretch of a second anywhere in the loop.
        const std::size_t window = 44100;
        // Windows overlap by half, starting at frames 0, 22050, 44100 and so on, so a quiet second
        // that straddles two windows still fills most of a third. A last stretch too short for a
        // window is not measured.
        for (std::size_t start = 0; start + window <= clip->frames(); start += window / 2) {
            double s = 0;
            for (std::size_t i = start; i < start + window; ++i) s += std::fabs(clip->Sample(i, 0));
            EXPECT_GT(s / window, 0.005) << "quiet second at " << start / 44100.0 << " s";
        }
    }
}

TEST(AudioClipsTest, ClipsAreClearlyDistinct) {
    std::vector<std::string> all = kEffects;
    all.insert(all.end(), kMusic.begin(), kMusic.end());
    // Visits each pair once: 18 * 17 / 2 = 153 comparisons.
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            auto a = AudioClips::Get(all[i]);
            auto b = AudioClips::Get(all[j]);
            ASSERT_TRUE(a && b);
            // The absolute value also catches a clip that is another one inverted, which
            // correlates near -1.
            EXPECT_LT(std::fabs(Correlation(*a, *b)), 0.8) << all[i] << " sounds like " << all[j];
        }
}

TEST(AudioClipsTest, SynthesisIsDeterministic) {
    AudioClips::SynthesizeAll();
    std::vector<std::vector<std::int16_t>> first;
    // Stores a copy of the samples, as the plain auto below does, so both outlast the Clear.
    for (const std::string& n : kEffects) first.push_back(AudioClips::Get(n)->samples());
    auto day = AudioClips::Get("music_day")->samples();

    // Without this, Get would return the stored clips and the comparison would prove nothing.
    AudioClips::Clear();
    for (std::size_t i = 0; i < kEffects.size(); ++i) EXPECT_EQ(AudioClips::Get(kEffects[i])->samples(), first[i]) << kEffects[i];
    EXPECT_EQ(AudioClips::Get("music_day")->samples(), day);
}

TEST(AudioClipsTest, SynthesizeAllMakesEveryClipOnceAndReportsTheTime) {
    // Other tests may have made some clips already; starting empty lets the log line count all 18.
    AudioClips::Clear();
    Log::Capture cap;
    const double ms = AudioClips::SynthesizeAll();
    EXPECT_GT(ms, 0.0);
    EXPECT_DOUBLE_EQ(AudioClips::synthesisMilliseconds(), ms);
    EXPECT_TRUE(cap.ContainsSubstring("Synthesised 18 audio clips in"));
    auto coin = AudioClips::Get("coin");
    EXPECT_EQ(AudioClips::SynthesizeAll(), 0.0);  // nothing left to make
    EXPECT_EQ(AudioClips::Get("coin"), coin);     // the same clip is shared
    EXPECT_EQ(AudioClips::EffectNames(), kEffects);
    EXPECT_EQ(AudioClips::MusicNames(), kMusic);
}

TEST(AudioClipsTest, UnknownNameWarnsOnceAndGivesNothing) {
    // A fresh name on every run: the warning is given once per name per process.
    static int run = 0;
    const std::string name = "kazoo" + std::to_string(++run);
    Log::Capture cap;
    EXPECT_FALSE(AudioClips::Has(name));
    EXPECT_EQ(AudioClips::Get(name), nullptr);
    // The second miss must return null quietly, leaving the count at 1.
    EXPECT_EQ(AudioClips::Get(name), nullptr);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "There is no audio clip named \"" + name + "\"."));
}

TEST(AudioClipsTest, AddedClipIsFoundByItsName) {
    auto beep = AudioClip::FromSamples("testBeep", std::vector<float>(441, 0.25f), 1);
    ASSERT_TRUE(beep);
    AudioClips::Add(beep);
    EXPECT_TRUE(AudioClips::Has("testBeep"));
    EXPECT_EQ(AudioClips::Get("testBeep"), beep);
    // Starts after the good Add, so only the null one is counted.
    Log::Capture cap;
    AudioClips::Add(nullptr);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1u);
}
