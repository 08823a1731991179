/*
 * Checks SynthBuffer by rendering short tones and noise bursts and measuring the samples, not by
 * comparing them with stored audio. Times are given in seconds and turned into frame positions at
 * 44100 a second, so 0.5 s is frame 22050. Energy tells where sound landed; wrap mode, panning,
 * seeds, levels and the conversion to a clip are tested on buffers that each test builds for
 * itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio/AudioClip.h"
#include "audio/SynthBuffer.h"

namespace {

using Wave = SynthBuffer::Wave;
using Envelope = SynthBuffer::Envelope;
using Tone = SynthBuffer::Tone;
using NoiseFilter = SynthBuffer::NoiseFilter;
using NoiseBurst = SynthBuffer::NoiseBurst;

// Sums the squared samples of one channel over the frames from "from" up to but not including
// "to", so exactly zero means that the range is silent.
double Energy(const SynthBuffer& b, std::size_t from, std::size_t to, int ch = 0) {
    double e = 0;
    for (std::size_t i = from; i < to; ++i) e += b.At(i, ch) * b.At(i, ch);
    return e;
}

}  // namespace

TEST(SynthBufferTest, ToneSoundsOnlyWhereItIsPlaced) {
    SynthBuffer b(1.0, 1);
    Tone t;
    t.start = 0.5;
    t.duration = 0.2;
    t.freq = 440;
    t.env = Envelope{0.005f, 0.0f, 1.0f, 0.02f};
    b.AddTone(t);
    EXPECT_EQ(Energy(b, 0, 22000), 0.0);
    EXPECT_GT(Energy(b, 22050, 30000), 100.0);
    // The tone ends at 0.5 + 0.2 + 0.02 = 0.72 s, frame 31752, so 33000 is past its release.
    EXPECT_EQ(Energy(b, 33000, 44100), 0.0);  // after start + duration + release
    EXPECT_NEAR(b.Peak(), 0.5f, 0.01f);
}

TEST(SynthBufferTest, ToneFrequencyMatchesItsPitch) {
    // Count upward zero crossings of a held sine: one per cycle.
    SynthBuffer b(1.0, 1);
    Tone t;
    t.duration = 1.0;
    t.freq = SynthBuffer::MidiToHz(69);
    t.env = Envelope{0.001f, 0.0f, 1.0f, 0.001f};
    b.AddTone(t);
    int crossings = 0;
    for (std::size_t i = 1; i < 44000; ++i)
        if (b.At(i - 1, 0) < 0 && b.At(i, 0) >= 0) ++crossings;
    EXPECT_NEAR(crossings, 440, 2);
}

TEST(SynthBufferTest, WrapModeCarriesTailsToTheStart) {
    SynthBuffer loop(1.0, 2, true);
    SynthBuffer flat(1.0, 2, false);
    Tone t;
    t.start = 0.9;
    t.duration = 0.3;
    t.env = Envelope{0.005f, 0.0f, 1.0f, 0.02f};
    loop.AddTone(t);
    flat.AddTone(t);
    // The tone runs to 1.2 s plus release in a 1 s buffer; frames 0 to 4410 are the first 0.1 s of
    // what wraps.
    EXPECT_GT(Energy(loop, 0, 4410), 10.0);  // the note's last 0.2 s continues at the start
    EXPECT_EQ(Energy(flat, 0, 4410), 0.0);
    // Frame 39690 is 0.9 s, where the tone starts: wrapping must not alter the part that fits.
    EXPECT_NEAR(Energy(loop, 39690, 44100), Energy(flat, 39690, 44100), 1e-6);
}

TEST(SynthBufferTest, PanMovesATone) {
    SynthBuffer b(0.2, 2);
    Tone t;
    t.duration = 0.1;
    t.pan = 1.0f;
    b.AddTone(t);
    EXPECT_LT(Energy(b, 0, b.frames(), 0), 1e-6);
    EXPECT_GT(Energy(b, 0, b.frames(), 1), 10.0);
}

TEST(SynthBufferTest, NoiseIsRepeatableBySeed) {
    auto render = [](std::uint32_t seed) {
        SynthBuffer b(0.1, 1);
        NoiseBurst n;
        n.duration = 0.08;
        n.filter = NoiseFilter::BandPass;
        n.cutoff = 2000;
        n.seed = seed;
        b.AddNoise(n);
        return b.samples();
    };
    EXPECT_EQ(render(7), render(7));
    EXPECT_NE(render(7), render(8));
}

TEST(SynthBufferTest, NormalizeAndFadesShapeTheLevel) {
    SynthBuffer b(0.5, 1);
    Tone t;
    t.duration = 0.5;
    t.amp = 0.1f;
    t.env = Envelope{0.001f, 0.0f, 1.0f, 0.0f};
    b.AddTone(t);
    b.Normalize(0.8f);
    EXPECT_NEAR(b.Peak(), 0.8f, 1e-5f);
    b.FadeEdges(0.01, 0.01);
    EXPECT_EQ(b.At(0, 0), 0.0f);
    EXPECT_EQ(b.At(b.frames() - 1, 0), 0.0f);

    SynthBuffer silent(0.1, 1);
    // With a peak of zero there is nothing to scale by; the buffer must stay at zero and not turn
    // into NaN.
    silent.Normalize(0.8f);
    EXPECT_EQ(silent.Peak(), 0.0f);
}

TEST(SynthBufferTest, ToClipKeepsTheSamples) {
    SynthBuffer b(0.25, 2);
    Tone t;
    t.duration = 0.2;
    b.AddTone(t);
    auto clip = b.ToClip("test");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frames(), b.frames());
    // Frame 1000 lies inside the 0.2 s tone, so this compares sound, not silence.
    EXPECT_NEAR(clip->Sample(1000, 1), b.At(1000, 1), 1e-4f);
}
