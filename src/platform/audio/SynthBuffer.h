#pragma once
// A float sample buffer that sounds are synthesised into: tones from oscillators with an
// envelope, pitch glide, vibrato, tremolo and a resonant low-pass; filtered noise bursts;
// echoes; whole-buffer filters; normalising and edge fades.
//
// Samples are interleaved (mono or stereo) at AudioClip::kSampleRate. In wrap mode anything
// written past the end continues at the start, so a music loop whose last notes ring over the
// loop point joins itself without a seam. Everything is deterministic: noise comes from a
// seeded generator.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AudioClip;

class SynthBuffer {
public:
    // Warm: a soft band-limited wave of eight harmonics, for pads and keys.
    enum class Wave { Sine, Warm, Triangle, Square, Saw };

    // Attack: linear rise to full level. Decay: exponential fall toward `sustain` with time
    // constant `decay` (0 holds full level). After the note's duration the level falls linearly
    // to zero over `release`.
    struct Envelope {
        float attack = 0.005f;
        float decay = 0.2f;
        float sustain = 0.0f;
        float release = 0.02f;
    };

    struct Tone {
        double start = 0;       // seconds
        double duration = 0.1;  // seconds before the release begins
        float freq = 440;       // Hz at the start
        float freqEnd = 0;      // Hz reached by the end of `glide` (0: no glide), exponential
        float glide = 0;        // glide time in seconds (0: the whole duration)
        float amp = 0.5f;
        float pan = 0;          // -1 left .. +1 right (stereo buffers)
        Wave wave = Wave::Sine;
        float vibratoHz = 0;
        float vibratoDepth = 0;  // fraction of the frequency, e.g. 0.005
        float tremoloHz = 0;
        float tremoloDepth = 0;  // 0..1
        float cutoff = 0;        // low-pass cutoff in Hz (0: no filter)
        float cutoffEnv = 0;     // Hz added to the cutoff, scaled by the envelope level
        float resonance = 0.7f;  // filter Q
        Envelope env;
    };

    enum class NoiseFilter { None, LowPass, HighPass, BandPass };

    struct NoiseBurst {
        double start = 0;
        double duration = 0.1;
        float amp = 0.3f;
        float pan = 0;
        NoiseFilter filter = NoiseFilter::None;
        float cutoff = 1000;   // Hz (centre for band-pass)
        float cutoffEnd = 0;   // Hz at the end of the burst (0: fixed), exponential sweep
        float q = 0.7f;
        std::uint32_t seed = 1;
        Envelope env;
        // Extra amplitude factor by seconds since the start (flutter, rattle); empty for none.
        std::function<float(double)> shape;
    };

    SynthBuffer(double seconds, int channels, bool wrap = false);

    int channels() const { return channels_; }
    std::size_t frames() const { return frames_; }
    double seconds() const;
    bool wraps() const { return wrap_; }
    const std::vector<float>& samples() const { return data_; }
    float At(std::size_t frame, int channel) const { return data_[frame * channels_ + channel]; }

    void AddTone(const Tone& tone);
    void AddNoise(const NoiseBurst& burst);
    // Adds `taps` repeats of the whole buffer, each `delay` seconds later and `feedback`
    // times softer than the one before, scaled by `mix`. Stereo repeats alternate sides.
    void Echo(double delay, float feedback, int taps, float mix);
    // Adds `other` (mono is spread to both sides) starting at `at` seconds, times `gain`.
    void Mix(const SynthBuffer& other, double at, float gain = 1.0f);
    // One-pole filters over the whole buffer (run twice around in wrap mode, so the loop
    // point sees the filter's settled state).
    void LowPass(float cutoff);
    void HighPass(float cutoff);
    // Scales so the largest magnitude is `peak` (a silent buffer stays silent).
    void Normalize(float peak);
    // Linear fades from and to silence at the ends.
    void FadeEdges(double fadeIn, double fadeOut);
    float Peak() const;

    std::shared_ptr<AudioClip> ToClip(const std::string& name) const;

    static float MidiToHz(float note);

private:
    // Adds `value` at frame `frame` (wrapping or dropping past the end) with the pan law.
    void Put(std::size_t frame, float value, float gainL, float gainR);

    std::vector<float> data_;
    std::size_t frames_ = 0;
    int channels_ = 1;
    bool wrap_ = false;
};
