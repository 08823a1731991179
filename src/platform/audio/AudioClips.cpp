/*
 * Synthesises the game's sound effects and music loops from tones and filtered noise, and keeps
 * the finished clips in a library looked up by name. A table pairs each built-in name with a maker
 * function, which fills a SynthBuffer, sets its level and turns it into an AudioClip. Get runs a
 * maker the first time its name is asked for and hands out the stored clip from then on, while
 * SynthesizeAll makes the ones still absent ahead of time. Clips given to Add share the same
 * store, where they take precedence over makers. The library has no lock, so calls must not
 * overlap between threads.
 */
#include "audio/AudioClips.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <system_error>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "audio/AudioClip.h"
#include "audio/SynthBuffer.h"
#include "log/Log.h"

namespace {

using Wave = SynthBuffer::Wave;
using Envelope = SynthBuffer::Envelope;
using Tone = SynthBuffer::Tone;
using NoiseFilter = SynthBuffer::NoiseFilter;
using NoiseBurst = SynthBuffer::NoiseBurst;

constexpr double kPi = 3.14159265358979323846;

// The argument is a MIDI note number, so adding 12 goes up an octave and adding 7 a fifth; the
// bass lines below build their notes that way.
float Hz(float midi) { return SynthBuffer::MidiToHz(midi); }

// The defaults give a struck sound: with no sustain, the level dies away at the decay rate however
// long the note is held. Callers that want a steady level pass decay 0 and sustain 1 instead,
// often to leave the contour to a shape function.
Envelope Env(float attack, float decay, float sustain = 0.0f, float release = 0.02f) {
    return Envelope{attack, decay, sustain, release};
}

// A short ringing partial: `duration` is how long it may ring before the release.
Tone Ping(double start, float freq, float amp, float decay, double duration = 1.0, Wave wave = Wave::Sine) {
    Tone t;
    t.start = start;
    t.duration = duration;
    t.freq = freq;
    t.amp = amp;
    t.wave = wave;
    // With sustain at zero the decay sets the audible length, and duration is just an upper limit.
    // The click's main tone, for example, decays over 0.012 but may last 0.05.
    t.env = Env(0.002f, decay, 0.0f, 0.02f);
    return t;
}

// Callers set a sweep end, shape or pan on the result when they need one. The seed is passed in
// rather than drawn at random, so an effect comes out the same on each run, and layers with
// different seeds do not repeat each other's noise.
NoiseBurst Burst(double start, double duration, float amp, NoiseFilter filter, float cutoff, float q,
                 std::uint32_t seed, Envelope env) {
    NoiseBurst n;
    n.start = start;
    n.duration = duration;
    n.amp = amp;
    n.filter = filter;
    n.cutoff = cutoff;
    n.q = q;
    n.seed = seed;
    n.env = env;
    return n;
}

// Effects end with a short fade so they start and stop on silence, then share one level.
std::shared_ptr<AudioClip> Finish(SynthBuffer& b, const std::string& name, float peak = 0.8f) {
    // The fade comes before the level is set; the other way round, a peak lying inside the faded
    // edge would be cut down and leave the clip quieter than asked.
    b.FadeEdges(0.001, 0.012);
    // Because of this rescaling, the amplitudes inside an effect matter as a balance between its
    // layers, not as absolute loudness.
    b.Normalize(peak);
    return b.ToClip(name);
}

// ---- effects -------------------------------------------------------------------------------

// Two bright metallic pings a fourth apart: the first short, the second ringing.
std::shared_ptr<AudioClip> MakeCoin() {
    SynthBuffer b(0.5, 1);
    // Each ping is three partials, the upper ones weaker and quicker to die, so the sound starts
    // bright and mellows. For the second ping (amplitude 0.6, decay 0.16) the octave gets 0.132
    // and 0.08, and the top partial 0.048 and 0.048. The factor 3.01 sits just off the true
    // harmonic, for a metallic edge.
    auto ping = [&](double at, float f, float amp, float decay) {
        b.AddTone(Ping(at, f, amp, decay));
        b.AddTone(Ping(at, f * 2.0f, amp * 0.22f, decay * 0.5f));
        b.AddTone(Ping(at, f * 3.01f, amp * 0.08f, decay * 0.3f));
    };
    ping(0.0, Hz(83), 0.45f, 0.05f);   // B5
    ping(0.07, Hz(88), 0.6f, 0.16f);   // E6
    return Finish(b, "coin");
}

// Banknotes fluttering down (band-passed noise in slowing flaps), then landing softly.
std::shared_ptr<AudioClip> MakeMoneyDrop() {
    SynthBuffer b(0.45, 1);
    auto flaps = [](double t) {
        // Flap rate falls from 26 Hz with a 0.25 s time constant; phase in closed form.
        const double tau = 0.25, r0 = 26.0;
        // This is the integral of the falling rate r0 * exp(-t / tau). Multiplying t by the
        // current rate instead would make the phase run backwards once t passes tau. At t = 0.3
        // the phase is 6.5 * (1 - exp(-1.2)), about 4.5, so roughly four and a half flaps are
        // heard.
        double phase = r0 * tau * (1.0 - std::exp(-t / tau));
        double s = std::sin(kPi * phase);
        // Squaring the sine gives one hump per unit of phase. The linear fade reaches zero at
        // 0.34, the burst's 0.3 duration plus its 0.04 release, and the max stops it going
        // negative after that.
        return static_cast<float>(s * s * std::max(0.0, 1.0 - t / 0.34));
    };
    NoiseBurst paper = Burst(0.0, 0.3, 0.55f, NoiseFilter::BandPass, 2600.0f, 1.4f, 11, Env(0.01f, 0.0f, 1.0f, 0.04f));
    paper.cutoffEnd = 1800.0f;
    paper.shape = flaps;
    b.AddNoise(paper);
    NoiseBurst body = Burst(0.0, 0.3, 0.3f, NoiseFilter::LowPass, 900.0f, 0.7f, 12, Env(0.01f, 0.0f, 1.0f, 0.04f));
    // Using the same shape as the paper layer makes the low layer beat in step with it, so the two
    // are heard as one flutter.
    body.shape = flaps;
    b.AddNoise(body);
    // Landing: a soft low thump with a papery touch.
    Tone thud = Ping(0.3, 150.0f, 0.55f, 0.05f, 0.12);
    thud.freqEnd = 60.0f;
    thud.glide = 0.07f;
    b.AddTone(thud);
    b.AddNoise(Burst(0.3, 0.03, 0.35f, NoiseFilter::LowPass, 700.0f, 0.7f, 13, Env(0.001f, 0.02f)));
    return Finish(b, "moneyDrop", 0.75f);
}

// A quick rising arpeggio with a sweep and a glittering tail.
std::shared_ptr<AudioClip> MakeCollect() {
    SynthBuffer b(0.6, 1);
    const float notes[] = {84, 88, 91, 96};  // C6 E6 G6 C7
    for (int i = 0; i < 4; ++i) {
        double at = 0.045 * i;
        // Later notes ring longer, with decays of 0.09, 0.13, 0.17 and 0.21, so the run opens out
        // into its top note.
        b.AddTone(Ping(at, Hz(notes[i]), 0.35f, 0.09f + 0.04f * i));
        b.AddTone(Ping(at, Hz(notes[i]) * 2.0f, 0.08f, 0.05f));
    }
    Tone sweep;
    sweep.start = 0.0;
    sweep.duration = 0.2;
    sweep.freq = 700.0f;
    sweep.freqEnd = 2100.0f;
    sweep.amp = 0.12f;
    sweep.wave = Wave::Triangle;
    sweep.env = Env(0.01f, 0.12f, 0.0f, 0.03f);
    b.AddTone(sweep);
    NoiseBurst glitter = Burst(0.1, 0.35, 0.12f, NoiseFilter::HighPass, 6500.0f, 0.7f, 21, Env(0.02f, 0.15f, 0.0f, 0.05f));
    glitter.shape = [](double t) {
        double s = std::sin(2.0 * kPi * 23.0 * t);
        // Keeps the positive half of each sine cycle, narrowed to a spark by the fourth power: 23
        // a second, about eight in 0.35 s. The sign test matters, as an even power would turn the
        // negative halves into sparks too and double the rate.
        return static_cast<float>(s > 0 ? s * s * s * s : 0.0);
    };
    b.AddNoise(glitter);
    // Added before Finish, so the echoes are included in the closing fade and in the level.
    b.Echo(0.07, 0.45f, 3, 0.3f);
    return Finish(b, "collect");
}

// A soft wooden "tok": a falling low partial with a woody overtone and a tiny knock.
std::shared_ptr<AudioClip> MakeItemDrop() {
    SynthBuffer b(0.18, 1);
    Tone body = Ping(0.0, 380.0f, 0.7f, 0.045f, 0.15);
    body.freqEnd = 240.0f;
    body.glide = 0.04f;
    b.AddTone(body);
    b.AddTone(Ping(0.0, 990.0f, 0.22f, 0.018f, 0.1));
    b.AddNoise(Burst(0.0, 0.008, 0.35f, NoiseFilter::BandPass, 1500.0f, 1.5f, 31, Env(0.0005f, 0.005f)));
    b.LowPass(5000.0f);
    return Finish(b, "itemDrop", 0.7f);
}

// A light upward blip: something lifted off the shelf.
std::shared_ptr<AudioClip> MakeItemPick() {
    SynthBuffer b(0.15, 1);
    Tone up = Ping(0.0, 520.0f, 0.6f, 0.06f, 0.12);
    up.freqEnd = 880.0f;
    up.glide = 0.06f;
    b.AddTone(up);
    // Copied after the glide is set up, so doubling both end points keeps this layer an exact
    // octave above all the way: 520 to 880 Hz becomes 1040 to 1760 Hz.
    Tone octave = up;
    octave.freq *= 2.0f;
    octave.freqEnd *= 2.0f;
    octave.amp = 0.12f;
    octave.wave = Wave::Triangle;
    b.AddTone(octave);
    b.AddNoise(Burst(0.0, 0.005, 0.25f, NoiseFilter::BandPass, 3000.0f, 1.2f, 41, Env(0.0005f, 0.004f)));
    return Finish(b, "itemPick", 0.7f);
}

// Cash register: the drawer rattles out, thumps open, and the bell rings over it.
std::shared_ptr<AudioClip> MakeTill() {
    SynthBuffer b(1.1, 1);
    NoiseBurst rattle = Burst(0.0, 0.2, 0.45f, NoiseFilter::BandPass, 900.0f, 2.0f, 51, Env(0.005f, 0.0f, 1.0f, 0.03f));
    rattle.shape = [](double t) {
        // The magnitude of the sine has one bump per half cycle, which makes 38 knocks a second
        // and seven or so within the 0.2 s rattle. The fourth power then narrows each bump into a
        // separate knock.
        double s = std::fabs(std::sin(kPi * 38.0 * t));
        return static_cast<float>(s * s * s * s);
    };
    b.AddNoise(rattle);
    Tone thunk = Ping(0.2, 110.0f, 0.5f, 0.05f, 0.1);
    thunk.freqEnd = 70.0f;
    b.AddTone(thunk);
    b.AddNoise(Burst(0.2, 0.02, 0.3f, NoiseFilter::LowPass, 600.0f, 0.7f, 52, Env(0.001f, 0.015f)));
    // The bell: inharmonic partials with a gentle shimmer.
    const double at = 0.12;
    const float f = Hz(93);  // A6
    // Multiples of the 1760 Hz base: 1760, 3520, about 4858 and 9504 Hz. The last two are not
    // whole-number multiples, which is what makes it sound like struck metal, and the higher a
    // partial is, the weaker and shorter it is.
    const float ratios[] = {1.0f, 2.0f, 2.76f, 5.4f};
    const float amps[] = {0.5f, 0.2f, 0.18f, 0.07f};
    const float decays[] = {0.45f, 0.3f, 0.2f, 0.08f};
    for (int i = 0; i < 4; ++i) {
        Tone p = Ping(at, f * ratios[i], amps[i], decays[i]);
        p.tremoloHz = 7.0f;
        p.tremoloDepth = 0.12f;
        b.AddTone(p);
    }
    return Finish(b, "till");
}

// A twinkle: high tremolo pings scattered left and right of a glittering wash, with echoes.
std::shared_ptr<AudioClip> MakeStar() {
    SynthBuffer b(0.75, 1);
    const float notes[] = {100, 103, 107, 105};  // E7 G7 B7 A7
    for (int i = 0; i < 4; ++i) {
        // Notes start 60 ms apart but decay over 0.1, so neighbours overlap and blur into a
        // shimmer.
        Tone p = Ping(0.06 * i, Hz(notes[i]), 0.3f, 0.1f);
        p.tremoloHz = 18.0f;
        p.tremoloDepth = 0.5f;
        b.AddTone(p);
    }
    NoiseBurst wash = Burst(0.0, 0.3, 0.08f, NoiseFilter::HighPass, 8000.0f, 0.7f, 61, Env(0.01f, 0.12f, 0.0f, 0.05f));
    wash.shape = [](double t) {
        // The same half-wave gating as in the collect sound, at 31 sparks a second; the square
        // instead of the fourth power leaves each one wider and softer.
        double s = std::sin(2.0 * kPi * 31.0 * t);
        return static_cast<float>(s > 0 ? s * s : 0.0);
    };
    b.AddNoise(wash);
    b.Echo(0.09, 0.45f, 4, 0.35f);
    return Finish(b, "star", 0.75f);
}

// An ascending major arpeggio ending on a longer top note.
std::shared_ptr<AudioClip> MakeUpgrade() {
    SynthBuffer b(0.75, 1);
    const float notes[] = {72, 76, 79, 84, 88};  // C5 E5 G5 C6 E6
    for (int i = 0; i < 5; ++i) {
        const bool last = i == 4;
        // The first four notes are cut short by their 0.14 decay, while the last gets 0.3 so that
        // the phrase comes to rest on it.
        Tone t = Ping(0.065 * i, Hz(notes[i]), 0.35f, last ? 0.3f : 0.14f, 1.0, Wave::Triangle);
        t.cutoff = 3000.0f;
        t.cutoffEnv = 3000.0f;
        b.AddTone(t);
        b.AddTone(Ping(0.065 * i, Hz(notes[i]) * 2.0f, 0.1f, 0.08f));
    }
    b.Echo(0.11, 0.35f, 2, 0.25f);
    return Finish(b, "upgrade");
}

// A brassy C major chord after a pickup note, with a bell on top and a low root.
std::shared_ptr<AudioClip> MakeUnlock() {
    SynthBuffer b(1.0, 1);
    auto brass = [&](double at, double dur, float midi, float amp) {
        // Two saws 0.6% apart drift in and out of phase and thicken the note. At C5, about 523 Hz,
        // they beat roughly three times a second, and faster on higher notes. Both have the full
        // amplitude, so a note can peak near twice amp.
        for (float detune : {0.997f, 1.003f}) {
            Tone t;
            t.start = at;
            t.duration = dur;
            t.freq = Hz(midi) * detune;
            t.amp = amp;
            t.wave = Wave::Saw;
            t.cutoff = 900.0f;
            t.cutoffEnv = 2600.0f;
            t.resonance = 0.9f;
            t.env = Env(0.02f, 0.35f, 0.35f, 0.3f);
            b.AddTone(t);
        }
    };
    brass(0.0, 0.06, 67, 0.25f);  // G4 pickup
    for (float m : {72.0f, 76.0f, 79.0f, 84.0f}) brass(0.08, 0.5, m, 0.18f);
    b.AddTone(Ping(0.08, Hz(96), 0.18f, 0.3f));  // C7 bell
    Tone root = Ping(0.08, Hz(48), 0.3f, 0.4f, 0.5, Wave::Triangle);
    b.AddTone(root);
    return Finish(b, "unlock");
}

// A tiny, dry tap for buttons.
std::shared_ptr<AudioClip> MakeClick() {
    SynthBuffer b(0.06, 1);
    b.AddTone(Ping(0.0, 1800.0f, 0.6f, 0.012f, 0.05));
    b.AddTone(Ping(0.0, 3600.0f, 0.2f, 0.006f, 0.05));
    b.AddNoise(Burst(0.0, 0.004, 0.3f, NoiseFilter::HighPass, 4000.0f, 0.7f, 71, Env(0.0005f, 0.003f)));
    return Finish(b, "click", 0.6f);
}

// A short brass fanfare: triplet pickup, a held fifth, then the full chord with a cymbal.
std::shared_ptr<AudioClip> MakeLevelUp() {
    SynthBuffer b(1.5, 1);
    auto brass = [&](double at, double dur, float midi, float amp) {
        // The pair is spread wider than in the unlock chord, 0.8% against 0.6%. The square wave
        // added after the loop sits at the exact pitch between them and keeps the note centred.
        for (float detune : {0.996f, 1.004f}) {
            Tone t;
            t.start = at;
            t.duration = dur;
            t.freq = Hz(midi) * detune;
            t.amp = amp;
            t.wave = Wave::Saw;
            t.vibratoHz = 5.5f;
            t.vibratoDepth = 0.003f;
            t.cutoff = 800.0f;
            t.cutoffEnv = 3000.0f;
            t.resonance = 0.8f;
            t.env = Env(0.015f, 0.25f, 0.5f, 0.08f);
            b.AddTone(t);
        }
        Tone s;
        s.start = at;
        s.duration = dur;
        s.freq = Hz(midi);
        s.amp = amp * 0.5f;
        s.wave = Wave::Square;
        s.cutoff = 1800.0f;
        s.env = Env(0.01f, 0.2f, 0.4f, 0.08f);
        b.AddTone(s);
    };
    brass(0.0, 0.08, 67, 0.22f);   // G4
    brass(0.1, 0.08, 72, 0.22f);   // C5
    brass(0.2, 0.08, 76, 0.22f);   // E5
    // Held for 0.28 with a 0.08 release, this note lasts until 0.66 and so just meets the chord
    // that enters at 0.65.
    brass(0.3, 0.28, 79, 0.25f);   // G5
    for (float m : {72.0f, 76.0f, 79.0f, 84.0f}) brass(0.65, 0.45, m, 0.16f);
    Tone drum = Ping(0.65, 70.0f, 0.5f, 0.25f, 0.6);
    drum.freqEnd = 55.0f;
    b.AddTone(drum);
    NoiseBurst cymbal = Burst(0.65, 0.5, 0.12f, NoiseFilter::HighPass, 5000.0f, 0.7f, 81, Env(0.002f, 0.35f, 0.0f, 0.1f));
    b.AddNoise(cymbal);
    return Finish(b, "levelUp");
}

// Rubbish crumpling into the bin, then the bag landing.
std::shared_ptr<AudioClip> MakeTrash() {
    SynthBuffer b(0.5, 1);
    // The gaps widen from 30 to 45 ms while the filter centres jump up and down, so the crumples
    // sound irregular and slow down. The two tables are read in step and must keep the same length
    // as the loop count.
    const double times[] = {0.0, 0.03, 0.065, 0.1, 0.14, 0.185, 0.23};
    const float centres[] = {2200, 1400, 3000, 1800, 2600, 1200, 2000};
    for (int i = 0; i < 7; ++i) {
        // Falls in a straight line from 0.5 for the first crumple to 0.26 for the seventh.
        float amp = 0.5f * (1.0f - 0.08f * static_cast<float>(i));
        b.AddNoise(Burst(times[i], 0.02, amp, NoiseFilter::BandPass, centres[i], 1.1f, 91u + static_cast<std::uint32_t>(i),
                         Env(0.001f, 0.012f)));
    }
    Tone thud = Ping(0.27, 95.0f, 0.6f, 0.08f, 0.2);
    thud.freqEnd = 50.0f;
    thud.glide = 0.1f;
    b.AddTone(thud);
    b.AddNoise(Burst(0.27, 0.05, 0.4f, NoiseFilter::LowPass, 500.0f, 0.7f, 99, Env(0.001f, 0.04f)));
    return Finish(b, "trash", 0.75f);
}

// Air rushing past: band-passed noise swept up and back down under a smooth swell.
std::shared_ptr<AudioClip> MakeWhoosh() {
    SynthBuffer b(0.45, 1);
    NoiseBurst up = Burst(0.0, 0.42, 0.8f, NoiseFilter::BandPass, 400.0f, 1.3f, 101, Env(0.005f, 0.0f, 1.0f, 0.02f));
    up.cutoffEnd = 2800.0f;
    up.shape = [](double t) {
        // The squared sine swells from 0 to full at 0.21 s and back to 0 at 0.42 s. Clamping the
        // ratio at 1 holds it at zero through the burst's release; without that, the swell would
        // begin to rise again.
        double s = std::sin(kPi * std::min(1.0, t / 0.42));
        return static_cast<float>(s * s);
    };
    b.AddNoise(up);
    // The copy shares the swell and the timing, so both layers rise and fall together. Its sweep
    // end has to be replaced along with the cutoff, or it would keep climbing towards 2800 Hz like
    // the first, and its own seed gives it different noise.
    NoiseBurst low = up;
    low.filter = NoiseFilter::LowPass;
    low.cutoff = 600.0f;
    low.cutoffEnd = 0.0f;
    low.amp = 0.3f;
    low.seed = 102;
    b.AddNoise(low);
    return Finish(b, "whoosh", 0.7f);
}

// A bubble pop: a very fast upward chirp.
std::shared_ptr<AudioClip> MakePop() {
    SynthBuffer b(0.12, 1);
    Tone t = Ping(0.0, 300.0f, 0.8f, 0.03f, 0.09);
    t.freqEnd = 1100.0f;
    t.glide = 0.025f;
    b.AddTone(t);
    b.AddNoise(Burst(0.0, 0.003, 0.2f, NoiseFilter::HighPass, 3000.0f, 0.7f, 111, Env(0.0005f, 0.002f)));
    return Finish(b, "pop", 0.75f);
}

// Two low, buzzy notes falling a third: "not allowed".
std::shared_ptr<AudioClip> MakeError() {
    SynthBuffer b(0.42, 1);
    // The first note's 0.12 duration and 0.04 release end at 0.16, exactly where the second
    // begins, so the two stay distinct without a gap.
    auto buzz = [&](double at, double dur, float midi) {
        Tone t;
        t.start = at;
        t.duration = dur;
        t.freq = Hz(midi);
        t.amp = 0.4f;
        t.wave = Wave::Square;
        t.vibratoHz = 9.0f;
        t.vibratoDepth = 0.006f;
        t.cutoff = 1400.0f;
        t.env = Env(0.005f, 0.2f, 0.7f, 0.04f);
        b.AddTone(t);
    };
    buzz(0.0, 0.12, 64);   // E4
    buzz(0.16, 0.18, 60);  // C4
    return Finish(b, "error", 0.7f);
}

// ---- music ---------------------------------------------------------------------------------

// A loop being written: times in beats, rendered with wrap-around so it joins seamlessly.
class Song {
public:
    // The buffer is exactly as long as the beats, for instance 16 beats at 120 BPM make 8 s, so
    // the loop comes round on the beat. It has two channels, and the last argument turns on
    // wrap-around: a note still ringing at the end continues over the start.
    Song(double bpm, int beats) : bpm_(bpm), buf_(beats * 60.0 / bpm, 2, true) {}
    double Sec(double beats) const { return beats * 60.0 / bpm_; }
    SynthBuffer& buf() { return buf_; }
    // Gives each drum hit its own noise, so repeated hats do not sound like one stamped sample.
    // Seeds follow call order, so a song renders the same every time, but moving or adding a drum
    // call changes the noise of the hits after it.
    std::uint32_t NextSeed() { return ++seed_; }

    // Beat and len are in beats, and Sec turns them into seconds. A sine at the same pitch, with
    // 35% of the amplitude, is laid under the filtered triangle to give the low notes weight.
    void Bass(double beat, double len, float midi, float amp, float cutoff = 700.0f) {
        Tone t;
        t.start = Sec(beat);
        t.duration = Sec(len);
        t.freq = Hz(midi);
        t.amp = amp;
        t.wave = Wave::Triangle;
        t.cutoff = cutoff;
        t.cutoffEnv = 900.0f;
        t.env = Env(0.004f, 0.25f, 0.35f, 0.05f);
        buf_.AddTone(t);
        t.wave = Wave::Sine;
        t.amp = amp * 0.35f;
        t.cutoff = 0;
        buf_.AddTone(t);
    }
    // The length is fixed in seconds, not beats, so a pluck sounds the same at any tempo. The
    // reused tone adds an octave partial at a fifth of the level that dies in about half the time.
    void Pluck(double beat, float midi, float amp, float pan) {
        Tone t;
        t.start = Sec(beat);
        t.duration = 0.2;
        t.freq = Hz(midi);
        t.amp = amp;
        t.pan = pan;
        t.wave = Wave::Triangle;
        t.env = Env(0.003f, 0.11f, 0.0f, 0.05f);
        buf_.AddTone(t);
        t.freq *= 2.0f;
        t.amp *= 0.2f;
        t.wave = Wave::Sine;
        t.env.decay = 0.05f;
        buf_.AddTone(t);
    }
    // Holds full level for len and then releases beyond it, so consecutive pads overlap. With the
    // day song's 0.3 release, a chord is still fading while the next one fades in.
    void Pad(double beat, double len, float midi, float amp, float pan, float attack, float release) {
        Tone t;
        t.start = Sec(beat);
        t.duration = Sec(len);
        t.freq = Hz(midi);
        t.amp = amp;
        t.pan = pan;
        t.wave = Wave::Warm;
        t.vibratoHz = 0.4f;
        t.vibratoDepth = 0.0015f;
        t.tremoloHz = 0.5f;
        t.tremoloDepth = 0.15f;
        t.env = Env(attack, 0.0f, 1.0f, release);
        buf_.AddTone(t);
    }
    // Slower than Pad, with a 0.7 s rise and a 1.2 s release. In the night song a bar lasts 3.2 s,
    // so each chord melts into the next, and the last one into the first through the wrap-around.
    void SoftPad(double beat, double len, float midi, float amp, float pan) {
        Tone t;
        t.start = Sec(beat);
        t.duration = Sec(len);
        t.freq = Hz(midi);
        t.amp = amp;
        t.pan = pan;
        t.wave = Wave::Triangle;
        t.vibratoHz = 0.3f;
        t.vibratoDepth = 0.002f;
        t.tremoloHz = 0.25f;
        t.tremoloDepth = 0.2f;
        t.env = Env(0.7f, 0.0f, 1.0f, 1.2f);
        buf_.AddTone(t);
    }
    void Lead(double beat, double len, float midi, float amp, float pan) {
        Tone t;
        t.start = Sec(beat);
        // Releasing at 90% of the written length separates the notes of a tune: one beat at 120
        // BPM is held for 0.45 s out of 0.5 s.
        t.duration = Sec(len) * 0.9;
        t.freq = Hz(midi);
        t.amp = amp;
        t.pan = pan;
        t.wave = Wave::Square;
        t.vibratoHz = 5.5f;
        t.vibratoDepth = 0.004f;
        t.cutoff = 1500.0f;
        t.cutoffEnv = 1500.0f;
        t.env = Env(0.01f, 0.25f, 0.55f, 0.07f);
        buf_.AddTone(t);
        t.wave = Wave::Sine;
        t.amp = amp * 0.8f;
        t.cutoff = 0;
        buf_.AddTone(t);
    }
    // Two partials, the note and its octave, with the octave at 30% of the level and half the
    // decay. At decay 0.5 they fade over 0.5 and 0.25 and may ring for 1.0 s, whatever the tempo.
    void Bell(double beat, float midi, float amp, float pan, float decay = 0.6f) {
        const float f = Hz(midi);
        for (int i = 0; i < 2; ++i) {
            Tone t;
            t.start = Sec(beat);
            t.duration = decay * 2.0;
            t.freq = f * static_cast<float>(i + 1);
            t.amp = amp * (i == 0 ? 1.0f : 0.3f);
            t.pan = pan;
            t.env = Env(0.003f, decay / static_cast<float>(i + 1), 0.0f, 0.1f);
            buf_.AddTone(t);
        }
    }
    void Keys(double beat, double len, float midi, float amp, float pan) {
        // Electric-piano-like: a round, slowly wavering fundamental and a short bark on top.
        Tone t;
        t.start = Sec(beat);
        t.duration = Sec(len);
        t.freq = Hz(midi);
        t.amp = amp;
        t.pan = pan;
        t.tremoloHz = 4.5f;
        t.tremoloDepth = 0.2f;
        t.vibratoHz = 0.8f;
        t.vibratoDepth = 0.0012f;
        t.env = Env(0.004f, 1.1f, 0.2f, 0.15f);
        buf_.AddTone(t);
        // The same tone is reused for the bark at three times the pitch, so its length, envelope
        // and both modulations must be overwritten; otherwise it would waver and last as long as
        // the note.
        t.freq = Hz(midi) * 3.0f;
        t.amp = amp * 0.12f;
        t.duration = 0.12;
        t.tremoloDepth = 0;
        t.vibratoDepth = 0;
        t.env = Env(0.002f, 0.07f, 0.0f, 0.05f);
        buf_.AddTone(t);
    }
    void Vibes(double beat, double len, float midi, float amp, float pan) {
        Tone t;
        t.start = Sec(beat);
        t.duration = Sec(len);
        t.freq = Hz(midi);
        t.amp = amp;
        t.pan = pan;
        t.tremoloHz = 5.0f;
        t.tremoloDepth = 0.3f;
        // With no sustain, a long note fades away as a struck bar does, and len just limits how
        // long it may ring. The short partial added next, two octaves up, is the sound of the
        // mallet.
        t.env = Env(0.003f, 0.8f, 0.0f, 0.2f);
        buf_.AddTone(t);
        t.freq *= 4.0f;
        t.amp = amp * 0.1f;
        t.tremoloDepth = 0;
        t.env = Env(0.002f, 0.05f, 0.0f, 0.05f);
        buf_.AddTone(t);
    }
    void Kick(double beat, float amp) {
        Tone t;
        t.start = Sec(beat);
        t.duration = 0.22;
        t.freq = 120.0f;
        // The quick drop from 120 to 45 Hz gives the drum its punch, and the 4 ms noise burst adds
        // the beater's click at the front.
        t.freqEnd = 45.0f;
        t.glide = 0.09f;
        t.amp = amp;
        t.env = Env(0.001f, 0.12f, 0.0f, 0.03f);
        buf_.AddTone(t);
        buf_.AddNoise(Burst(Sec(beat), 0.004, amp * 0.3f, NoiseFilter::LowPass, 3000.0f, 0.7f, NextSeed(),
                            Env(0.0005f, 0.003f)));
    }
    void Snare(double beat, float amp) {
        NoiseBurst n = Burst(Sec(beat), 0.15, amp, NoiseFilter::BandPass, 1800.0f, 0.7f, NextSeed(),
                             Env(0.001f, 0.08f, 0.0f, 0.03f));
        buf_.AddNoise(n);
        Tone t = Ping(Sec(beat), 190.0f, amp * 0.5f, 0.05f, 0.12);
        buf_.AddTone(t);
    }
    // The burst length stays at 0.05, so decay decides whether the hat is tight (0.02) or looser
    // (0.05).
    void Hat(double beat, float amp, float pan, float decay = 0.025f) {
        NoiseBurst n = Burst(Sec(beat), 0.05, amp, NoiseFilter::HighPass, 7000.0f, 0.7f, NextSeed(),
                             Env(0.001f, decay, 0.0f, 0.01f));
        n.pan = pan;
        buf_.AddNoise(n);
    }
    void Brush(double beat, float amp, float pan) {
        NoiseBurst n = Burst(Sec(beat), 0.12, amp, NoiseFilter::BandPass, 4500.0f, 0.6f, NextSeed(),
                             Env(0.01f, 0.07f, 0.0f, 0.04f));
        n.pan = pan;
        buf_.AddNoise(n);
    }

    // Unlike the Finish used for effects, this does not fade the edges: a fade there would be
    // heard as a dip each time the loop comes round. Filtering comes before the level is set,
    // since removing the lowest frequencies can change the peak.
    std::shared_ptr<AudioClip> Finish(const std::string& name) {
        buf_.HighPass(25.0f);  // no DC drift across the loop
        buf_.Normalize(0.7f);
        return buf_.ToClip(name);
    }

private:
    double bpm_;
    SynthBuffer buf_;
    // Starts well clear of the seeds written into the effects, which run from 11 to 111.
    std::uint32_t seed_ = 1000;
};

// Both fields are MIDI note numbers. The order of notes also sets their place in the stereo image,
// as the songs step the pan along the list.
struct Chord {
    float root;                 // bass note
    std::vector<float> notes;   // voicing
};

// Beat and len count in beats from the start of the loop, so a tune keeps its shape if the tempo
// changes.
struct Note {
    double beat;
    double len;
    float midi;
};

// Bright C major pop: bouncing bass, offbeat plucks, a soft pad, a square-and-sine tune and
// a light kit. 8 bars at 120 BPM.
std::shared_ptr<AudioClip> MakeMusicDay() {
    // The backing repeats every four bars: render it once as its own loop and lay it down
    // twice (the same as rendering eight bars, at half the cost).
    Song backing(120.0, 16);
    // C, A minor, F and G. The voicings are inverted so that no voice moves more than three
    // semitones between bars, including from the last bar back to the first.
    const Chord bars[] = {{36, {60, 64, 67}}, {45, {60, 64, 69}}, {41, {60, 65, 69}}, {43, {59, 62, 67}}};
    for (int bar = 0; bar < 4; ++bar) {
        const double b0 = bar * 4.0;
        const Chord& c = bars[bar];
        // Bass: root, root, octave, root, fifth, octave.
        backing.Bass(b0 + 0.0, 0.45, c.root, 0.21f);
        backing.Bass(b0 + 1.0, 0.4, c.root, 0.17f);
        backing.Bass(b0 + 1.5, 0.4, c.root + 12, 0.15f);
        backing.Bass(b0 + 2.0, 0.45, c.root, 0.2f);
        backing.Bass(b0 + 3.0, 0.4, c.root + 7, 0.17f);
        backing.Bass(b0 + 3.5, 0.4, c.root + 12, 0.13f);
        for (int off = 0; off < 4; ++off) {
            float pan = -0.35f;
            for (float n : c.notes) {
                // Plucks fall halfway between beats, and the three chord notes land at pans of
                // -0.35, 0 and 0.35.
                backing.Pluck(b0 + off + 0.5, n, 0.09f, pan);
                pan += 0.35f;
            }
        }
        float pan = -0.4f;
        for (float n : c.notes) {
            backing.Pad(b0, 4.0, n - 12, 0.045f, pan, 0.15f, 0.3f);
            pan += 0.4f;
        }
        // Kit: kick on 1 and 3, snare on 2 and 4, hats on every eighth.
        backing.Kick(b0 + 0, 0.36f);
        backing.Kick(b0 + 2, 0.32f);
        backing.Snare(b0 + 1, 0.14f);
        backing.Snare(b0 + 3, 0.14f);
        // Odd eighths, the offbeats, are twice as loud and lean right, while those on the beat are
        // softer and lean left.
        for (int e = 0; e < 8; ++e) backing.Hat(b0 + e * 0.5, e % 2 ? 0.07f : 0.035f, e % 2 ? 0.3f : -0.2f);
    }
    Song s(120.0, 32);
    s.buf().Mix(backing.buf(), 0.0);
    // Sixteen beats at 120 BPM are 8 s, exactly the backing's length, so the second copy begins
    // where the first ends.
    s.buf().Mix(backing.buf(), s.Sec(16));
    // Each note starts where the one before it ends, apart from a half-beat rest before beat 24,
    // and the last ends on beat 32 where the loop restarts.
    const Note tune[] = {
        // bars 1-4
        {0, 1, 76}, {1, 0.5, 79}, {1.5, 0.5, 76}, {2, 1, 72}, {3, 1, 74},
        {4, 1.5, 76}, {5.5, 0.5, 72}, {6, 1, 69}, {7, 1, 72},
        {8, 1, 81}, {9, 0.5, 79}, {9.5, 0.5, 77}, {10, 1, 76}, {11, 1, 72},
        {12, 1.5, 74}, {13.5, 0.5, 76}, {14, 0.5, 74}, {14.5, 0.5, 71}, {15, 1, 67},
        // bars 5-8: the answer, higher
        {16, 0.5, 76}, {16.5, 0.5, 79}, {17, 1, 84}, {18, 0.5, 83}, {18.5, 0.5, 79}, {19, 1, 76},
        {20, 1, 81}, {21, 0.5, 79}, {21.5, 0.5, 76}, {22, 1.5, 72},
        {24, 0.5, 77}, {24.5, 0.5, 81}, {25, 1, 84}, {26, 0.5, 81}, {26.5, 0.5, 79}, {27, 1, 77},
        {28, 1, 79}, {29, 0.5, 77}, {29.5, 0.5, 76}, {30, 1, 74}, {31, 0.5, 71}, {31.5, 0.5, 74},
    };
    for (const Note& n : tune) s.Lead(n.beat, n.len, n.midi, 0.1f, 0.15f);
    // Three quarters of a beat is 0.375 s. The echo is applied to the whole mix, so the backing is
    // echoed along with the tune.
    s.buf().Echo(s.Sec(0.75), 0.3f, 2, 0.18f);
    return s.Finish("music_day");
}

// Slow A minor colours: warm pads, a sine bass and a soft bell arpeggio with echoes.
// 4 bars at 75 BPM.
std::shared_ptr<AudioClip> MakeMusicNight() {
    Song s(75.0, 16);
    // The third chord lists 60 after 64 on purpose of position alone: notes are panned in list
    // order from -0.3 to 0.3, so here the 60 sits furthest right.
    const Chord bars[] = {{45, {57, 60, 64, 67}}, {41, {57, 60, 64, 65}}, {48, {55, 59, 64, 60}}, {43, {55, 59, 62, 64}}};
    const float arps[4][8] = {{69, 72, 76, 79, 83, 79, 76, 72},
                              {69, 72, 76, 77, 81, 77, 76, 72},
                              {67, 71, 72, 76, 79, 76, 72, 71},
                              {67, 71, 74, 76, 79, 76, 74, 71}};
    for (int bar = 0; bar < 4; ++bar) {
        const double b0 = bar * 4.0;
        const Chord& c = bars[bar];
        Tone bass;
        bass.start = s.Sec(b0);
        bass.duration = s.Sec(3.8);
        bass.freq = Hz(c.root);
        bass.amp = 0.17f;
        bass.env = Env(0.05f, 1.5f, 0.5f, 0.4f);
        s.buf().AddTone(bass);
        float pan = -0.3f;
        for (float n : c.notes) {
            s.SoftPad(b0, 4.0, n, 0.08f, pan);
            pan += 0.2f;
        }
        for (int i = 0; i < 8; ++i) {
            // Leaves out the eighth right after the top of the arpeggio. The table still has an
            // entry there, so that its index stays equal to the position in the bar.
            if (i == 5) continue;  // a breath in each bar
            s.Bell(b0 + i * 0.5, arps[bar][i], 0.075f, i % 2 ? 0.35f : -0.35f, 0.5f);
        }
        s.Hat(b0 + 1, 0.02f, 0.2f, 0.05f);
        s.Hat(b0 + 3, 0.02f, -0.2f, 0.05f);
    }
    s.buf().Echo(s.Sec(1.5), 0.35f, 3, 0.3f);
    // Comes after the echo, so the repeats are softened together with the notes.
    s.buf().LowPass(7000.0f);
    return s.Finish("music_night");
}

// A light cafe swing: ii-V-I turnaround on keys, a walking bass, brushes and vibes.
// 4 bars at 100 BPM.
std::shared_ptr<AudioClip> MakeMusicCafe() {
    Song s(100.0, 16);
    // The chords leave their roots to the bass: none of the four contains the D, G, C or A that
    // the walking line plays on the first beat of its bar. Changing either table alone changes the
    // harmony.
    const std::vector<float> voicings[] = {{53, 57, 60, 64}, {53, 59, 64, 69}, {52, 55, 59, 62}, {55, 61, 65, 70}};
    // Four notes to a bar, read as bar * 4 + q. The final 40 lies a whole tone above the opening
    // 38 and leads back into it when the loop repeats.
    const float walk[] = {38, 41, 45, 48, 43, 41, 40, 38, 36, 40, 43, 47, 45, 43, 41, 40};
    // Offbeats fall two thirds of the way through a beat instead of halfway. At 100 BPM a beat is
    // 0.6 s, so they come 0.4 s after it.
    const double swing = 2.0 / 3.0;
    for (int bar = 0; bar < 4; ++bar) {
        const double b0 = bar * 4.0;
        float pan = -0.3f;
        for (float n : voicings[bar]) {
            s.Keys(b0, 1.3, n, 0.06f, pan);
            s.Keys(b0 + 2 + swing, 1.0, n, 0.045f, pan);
            pan += 0.2f;
        }
        for (int q = 0; q < 4; ++q) {
            s.Bass(b0 + q, 0.9, walk[bar * 4 + q], 0.2f, 900.0f);
            s.Hat(b0 + q, 0.05f, 0.25f, 0.03f);
            s.Hat(b0 + q + swing, 0.03f, 0.3f, 0.02f);
        }
        s.Brush(b0 + 1, 0.06f, -0.2f);
        s.Brush(b0 + 3, 0.06f, -0.2f);
    }
    // Lengths are written in terms of swing so that notes still end on a beat: the third starts at
    // about 1.67 and lasts about 1.33, which takes it to beat 3.
    const Note tune[] = {
        {0, 1, 69}, {1, swing, 72}, {1 + swing, 1 + 1 - swing, 76}, {3, 1, 74},
        {4, 2, 71}, {6, swing, 74}, {6 + swing, 2 - swing, 77},
        {8, 1, 67}, {9, swing, 71}, {9 + swing, 2 - swing, 74}, {11, 1, 76},
        {12, 1.5, 73}, {13 + swing, 1 - swing, 76}, {14, 1, 77}, {15, 1, 76},
    };
    for (const Note& n : tune) s.Vibes(n.beat, n.len, n.midi, 0.09f, 0.2f);
    return s.Finish("music_cafe");
}

// ---- library -------------------------------------------------------------------------------

using Maker = std::shared_ptr<AudioClip> (*)();

// Adding a built-in clip takes one row here. A name beginning with "music_" is listed as music and
// gets its own thread in SynthesizeAll; any other counts as an effect. The row order is the order
// of the name lists.
const std::vector<std::pair<std::string, Maker>>& Makers() {
    static const std::vector<std::pair<std::string, Maker>> makers = {
        {"coin", MakeCoin},           {"moneyDrop", MakeMoneyDrop}, {"collect", MakeCollect},
        {"itemDrop", MakeItemDrop},   {"itemPick", MakeItemPick},   {"till", MakeTill},
        {"star", MakeStar},           {"upgrade", MakeUpgrade},     {"unlock", MakeUnlock},
        {"click", MakeClick},         {"levelUp", MakeLevelUp},     {"trash", MakeTrash},
        {"whoosh", MakeWhoosh},       {"pop", MakePop},             {"error", MakeError},
        {"music_day", MakeMusicDay},  {"music_night", MakeMusicNight}, {"music_cafe", MakeMusicCafe},
    };
    return makers;
}

// Holds made and added clips alike, plus the unknown names already reported. The transparent
// std::less<> lets a string_view be looked up without building a string first.
struct Library {
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips;
    std::set<std::string, std::less<>> warned;
    double milliseconds = 0;
};

Library& Lib() {
    // Never destroyed: clips must not release device memory during static destruction.
    static Library* lib = new Library();
    return *lib;
}

Maker FindMaker(std::string_view name) {
    for (const auto& [n, m] : Makers())
        if (n == name) return m;
    return nullptr;
}

// Runs a maker on the calling thread and adds its time to the running total. SynthesizeAll does
// its own timing instead, since workers updating that total together would race.
std::shared_ptr<AudioClip> Make(Maker maker) {
    const auto t0 = std::chrono::steady_clock::now();
    auto clip = maker();
    Lib().milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return clip;
}

}  // namespace

// Stored clips are checked before makers, so one added under a built-in name replaces the built-in
// sound. The first request for a music loop blocks the caller while it is rendered.
std::shared_ptr<AudioClip> AudioClips::Get(std::string_view name) {
    Library& lib = Lib();
    if (auto it = lib.clips.find(name); it != lib.clips.end()) return it->second;
    if (Maker m = FindMaker(name)) {
        std::string key(name);
        auto clip = Make(m);
        lib.clips[key] = clip;
        return clip;
    }
    // Insert reports true just the first time a name is seen, so a sound requested every frame
    // logs one warning rather than a flood. The caller gets nullptr each time.
    if (lib.warned.insert(std::string(name)).second)
        Log::Warning("There is no audio clip named \"{0}\".", std::string(name));
    return nullptr;
}

// Answers without synthesising anything or logging a warning, so a built-in name gives true even
// before its clip exists.
bool AudioClips::Has(std::string_view name) {
    return FindMaker(name) != nullptr || Lib().clips.find(name) != Lib().clips.end();
}

// Built once from the maker table, so clips given to Add do not appear here or in MusicNames.
const std::vector<std::string>& AudioClips::EffectNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [name, m] : Makers())
            if (name.rfind("music_", 0) != 0) n.push_back(name);
        return n;
    }();
    return names;
}

const std::vector<std::string>& AudioClips::MusicNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [name, m] : Makers())
            if (name.rfind("music_", 0) == 0) n.push_back(name);
        return n;
    }();
    return names;
}

void AudioClips::Add(std::shared_ptr<AudioClip> clip) {
    if (!clip) {
        Log::Warning("An empty audio clip cannot be added to the library.");
        return;
    }
    // A clip of the same name is replaced in the library, while code already holding the old one
    // keeps it alive. Reading the name in this statement works because std::move is just a cast;
    // the pointer is emptied inside the assignment, after the key has been evaluated.
    Lib().clips[clip->name()] = std::move(clip);
}

// Returns the elapsed milliseconds, or 0 when nothing was left to make. Clips already in the
// library are skipped, so an added replacement for a built-in sound is not overwritten.
double AudioClips::SynthesizeAll() {
    Library& lib = Lib();
    std::vector<std::pair<std::string, Maker>> todo;
    for (const auto& entry : Makers())
        if (!lib.clips.count(entry.first)) todo.push_back(entry);
    if (todo.empty()) return 0.0;

    const auto t0 = std::chrono::steady_clock::now();
    // The music loops are most of the work and independent of each other: each gets a
    // thread while the effects are made here. A maker touches nothing shared, so the result
    // is the same as making them one by one.
    std::vector<std::pair<std::string, std::future<std::shared_ptr<AudioClip>>>> pending;
#if defined(__EMSCRIPTEN__)
    const bool threads = false;  // a page without threads would wait for ever on a future
#else
    const bool threads = true;
#endif
    for (const auto& [name, maker] : todo) {
        if (!threads || name.rfind("music_", 0) != 0) continue;
        try {
            // If the thread cannot be started, the exception comes before anything is appended, so
            // the name is missing from pending and the next loop makes that clip here.
            pending.emplace_back(name, std::async(std::launch::async, maker));
        } catch (const std::system_error&) {
            // No threads to be had: made below on this one.
        }
    }
    for (const auto& [name, maker] : todo) {
        // The name is captured through an initialiser because C++17 lambdas cannot capture a
        // structured binding directly.
        const bool threaded = std::any_of(pending.begin(), pending.end(), [&wanted = name](const auto& p) { return p.first == wanted; });
        if (!threaded) lib.clips[name] = maker();
    }
    // Waits for each loop in turn. Workers hand their clips back through futures, so the map is
    // changed by the calling thread alone.
    for (auto& [name, future] : pending) lib.clips[name] = future.get();
    const double spent = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // Wall-clock time for the whole batch, so loops rendered side by side are not counted
    // separately.
    lib.milliseconds += spent;
    Log::Info("Synthesised {0} audio clips in {1} ms.", todo.size(), static_cast<int>(std::lround(spent)));
    return spent;
}

double AudioClips::synthesisMilliseconds() { return Lib().milliseconds; }

// Drops the library's references; a clip in use elsewhere lives on. Built-in clips are made afresh
// on the next request, but added ones are gone until they are added again, and unknown names will
// be warned about once more.
void AudioClips::Clear() {
    Lib().clips.clear();
    Lib().warned.clear();
    Lib().milliseconds = 0;
}
