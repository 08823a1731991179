/*
 * Builds sounds by adding layers of tones and noise into one float buffer, then shaping the sum in
 * place. AddTone and AddNoise turn seconds into frames, fit the span to the buffer as wrap_
 * demands, and run an oscillator or noise generator through an envelope and an optional filter.
 * Echo, the one-pole filters, Normalize and FadeEdges work on whatever data_ holds when they are
 * called, so call order shapes the result: a layer added after LowPass is not filtered by it.
 */
#include "audio/SynthBuffer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/AudioClip.h"

namespace {

using Wave = SynthBuffer::Wave;
using Envelope = SynthBuffer::Envelope;
using Tone = SynthBuffer::Tone;
using NoiseFilter = SynthBuffer::NoiseFilter;
using NoiseBurst = SynthBuffer::NoiseBurst;

constexpr double kRate = AudioClip::kSampleRate;
constexpr double kPiD = 3.14159265358979323846;

// Sine and the warm wave by table with linear interpolation: the music loops run millions of
// oscillator samples at start-up and std::sin would dominate the synthesis time.
constexpr int kTableSize = 2048;
using Table = std::array<float, kTableSize + 1>;

// Sums sine harmonics 1 to `harmonics`, the k-th scaled by 1/k^rolloff (with 1.4 the second has
// about 0.38 of the first), then scales the peak to 1. Needs at least one harmonic, or the peak
// stays zero and the division fails. The entry past kTableSize repeats the start of the cycle, so
// Lookup can read t[i + 1] without wrapping.
Table MakeTable(int harmonics, double rolloff) {
    Table t{};
    double peak = 0;
    for (int i = 0; i <= kTableSize; ++i) {
        double v = 0;
        for (int k = 1; k <= harmonics; ++k) v += std::sin(2.0 * kPiD * k * i / kTableSize) / std::pow(k, rolloff);
        t[i] = static_cast<float>(v);
        peak = std::max(peak, std::fabs(v));
    }
    for (float& v : t) v = static_cast<float>(v / peak);
    return t;
}

// Built on first use and kept for the life of the process.
const Table& SineTable() {
    static const Table t = MakeTable(1, 1.0);
    return t;
}

// Eight harmonics falling off a little faster than a saw's: round but not dull, and free of
// aliasing up to the top of the melody range.
const Table& WarmTable() {
    static const Table t = MakeTable(8, 1.4);
    return t;
}

// `phase` in cycles, any value.
inline float Lookup(const Table& t, double phase) {
    double p = phase >= 0.0 && phase < 1.0 ? phase : phase - std::floor(phase);
    double x = p * kTableSize;
    int i = static_cast<int>(x);
    // A tiny negative phase minus its floor can round to exactly 1.0, giving x = 2048; clamping i
    // to 2047 makes f = 1, which reads the closing entry instead of running past the table.
    if (i >= kTableSize) i = kTableSize - 1;
    float f = static_cast<float>(x - i);
    return t[i] + (t[i + 1] - t[i]) * f;
}

inline float SinCycles(double phase) { return Lookup(SineTable(), phase); }

// Polynomial band-limited step, which takes the harsh aliasing off saw and square edges.
inline double PolyBlep(double p, double dt) {
    // `p` is the phase in 0..1 and `dt` the phase step per sample. The correction is non-zero only
    // within one sample of the wrap: it rises from 0 to 1 just before it and from -1 to 0 just
    // after.
    if (p < dt) {
        p /= dt;
        return p + p - p * p - 1.0;
    }
    if (p > 1.0 - dt) {
        p = (p - 1.0) / dt;
        return p * p + p + p + 1.0;
    }
    return 0.0;
}

inline float Oscillator(Wave w, double p, double dt) {
    switch (w) {
        case Wave::Sine: return SinCycles(p);
        case Wave::Warm: return Lookup(WarmTable(), p);
        case Wave::Triangle: {
            // The quarter-cycle shift makes the triangle start at zero and rise, like the sine: p
            // = 0 gives 0, p = 0.25 gives 1, p = 0.75 gives -1.
            double q = p + 0.25;
            q -= std::floor(q);
            return static_cast<float>(1.0 - 4.0 * std::fabs(q - 0.5));
        }
        // At the wrap the correction pulls both sides to the middle: 1 - 1 just before it and -1 +
        // 1 just after.
        case Wave::Saw: return static_cast<float>(2.0 * p - 1.0 - PolyBlep(p, dt));
        case Wave::Square: {
            double v = p < 0.5 ? 1.0 : -1.0;
            // The square also falls at half a cycle; `q` moves that edge to the wrap point, where
            // PolyBlep can smooth it, with the opposite sign.
            double q = p + 0.5;
            q -= std::floor(q);
            return static_cast<float>(v + PolyBlep(p, dt) - PolyBlep(q, dt));
        }
    }
    return 0.0f;
}

// State-variable filter (trapezoidal form): stable while its cutoff moves.
struct Svf {
    double a1 = 0, a2 = 0, a3 = 0, k = 1;
    // Integrator memory carried from sample to sample. Set leaves it alone, so the cutoff can
    // change in mid-sound without restarting the filter.
    double ic1 = 0, ic2 = 0;
    double lp = 0, bp = 0, hp = 0;

    void Set(double cutoff, double q) {
        // The tangent below grows without bound toward half the sample rate, hence the upper
        // limit.
        cutoff = std::clamp(cutoff, 10.0, kRate * 0.45);
        double g = std::tan(kPiD * cutoff / kRate);
        k = 1.0 / std::max(0.05, q);
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    void Run(double x) {
        double v3 = x - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        lp = v2;
        bp = v1;
        hp = x - k * v1 - v2;
    }
};

// Walks an Envelope one frame at a time.
class EnvelopeWalker {
public:
    // Times become frame counts. Attack and release last at least one frame because Next divides
    // by them. decayMul_ is the decay per frame: after `decay` seconds the distance to the sustain
    // level has shrunk to about 37 %.
    EnvelopeWalker(const Envelope& e, double duration)
        : attack_(std::max(1.0, e.attack * kRate)),
          holdEnd_(std::max(0.0, duration * kRate)),
          release_(std::max(1.0, e.release * kRate)),
          sustain_(std::clamp(e.sustain, 0.0f, 1.0f)),
          decayMul_(e.decay > 0 ? std::exp(-1.0 / (e.decay * kRate)) : 1.0) {}

    float Next() {
        double level;
        if (i_ < holdEnd_) {
            if (i_ < attack_) {
                level = i_ / attack_;
            } else {
                level = sustain_ + (1.0 - sustain_) * d_;
                d_ *= decayMul_;
            }
            // Release starts from the level actually reached, so a note shorter than its attack
            // fades from there without jumping to full level first. A zero duration never sets
            // this and stays silent.
            last_ = level;
        } else {
            double r = 1.0 - (i_ - holdEnd_) / release_;
            level = r > 0 ? last_ * r : 0.0;
        }
        i_ += 1.0;
        return static_cast<float>(level);
    }

private:
    double attack_, holdEnd_, release_, sustain_, decayMul_;
    double d_ = 1.0, last_ = 0.0, i_ = 0.0;
};

// xorshift32: small, fast and the same on every platform.
class Noise {
public:
    // Xorshift never leaves a zero state, so seed 0 is replaced by a fixed constant.
    explicit Noise(std::uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
    float Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        // Maps the 32-bit state linearly onto -1..1.
        return static_cast<float>(static_cast<double>(s_) / 2147483647.5 - 1.0);
    }

private:
    std::uint32_t s_;
};

// Pan -1..1 becomes an angle of 0..90 degrees. Centre gives 1 and 1, hard left about 1.41 and 0;
// mono ignores the pan.
void PanGains(int channels, float pan, float& l, float& r) {
    if (channels == 1) {
        l = r = 1.0f;
        return;
    }
    double a = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * kPiD / 4.0;
    // Equal power, scaled so a centred voice keeps unit gain on each side.
    l = static_cast<float>(std::cos(a) * std::sqrt(2.0));
    r = static_cast<float>(std::sin(a) * std::sqrt(2.0));
}

}  // namespace

// Channel counts other than 2 become mono. A length that is zero, negative or not a number gives
// an empty buffer, which the adding methods check for before they divide by frames_.
SynthBuffer::SynthBuffer(double seconds, int channels, bool wrap)
    : channels_(channels == 2 ? 2 : 1), wrap_(wrap) {
    frames_ = seconds > 0 ? static_cast<std::size_t>(std::llround(seconds * kRate)) : 0;
    data_.assign(frames_ * channels_, 0.0f);
}

double SynthBuffer::seconds() const { return static_cast<double>(frames_) / kRate; }

// Note 69 is 440 Hz and 12 notes make an octave, so 81 gives 880 Hz. Fractions of a note work too.
float SynthBuffer::MidiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// `frame` must already lie inside the buffer: wrapping or trimming is the caller's job.
void SynthBuffer::Put(std::size_t frame, float value, float gainL, float gainR) {
    if (channels_ == 1) {
        data_[frame] += value * gainL;
    } else {
        data_[frame * 2] += value * gainL;
        data_[frame * 2 + 1] += value * gainR;
    }
}

namespace {

// The per-sample loop of a tone, specialised on the waveform, the filter and the channel
// count: the music loops run millions of these samples at start-up. Hot values live in
// locals so stores into the buffer cannot make the compiler reload them.
struct ToneSetup {
    float* out;
    std::size_t frames;  // buffer length
    std::size_t s0;      // first frame
    std::size_t n;       // frames to render
    float gl, gr;
    double glideMul;
    std::size_t glideFrames;
};

template <Wave W, bool Filtered, int Channels>
void RenderTone(const Tone& t, const ToneSetup& st) {
    EnvelopeWalker env(t.env, t.duration);
    Svf filter;
    if constexpr (Filtered) filter.Set(t.cutoff, t.resonance);
    const bool movingCutoff = Filtered && t.cutoffEnv != 0.0f;
    const float cutoff = t.cutoff, cutoffEnv = t.cutoffEnv, resonance = t.resonance;
    const float amp = t.amp, vibDepth = t.vibratoDepth, tremDepth = t.tremoloDepth;
    const bool vibrato = vibDepth > 0, tremolo = tremDepth > 0;
    const double vibStep = t.vibratoHz / kRate, tremStep = t.tremoloHz / kRate;
    // A decaying ping is inaudible (-60 dB) long before its nominal end.
    const bool decaysAway = t.env.sustain <= 0.0f && t.env.decay > 0.0f;
    // The attack also starts near zero, so the early exit below must wait until it is over.
    const auto attackFrames = static_cast<std::size_t>(t.env.attack * kRate) + 1;
    const float gl = st.gl, gr = st.gr;
    float* const out = st.out;
    const std::size_t frames = st.frames, n = st.n, glideFrames = st.glideFrames;
    const double glideMul = st.glideMul;
    double freq = t.freq, phase = 0, vib = 0, trem = 0;
    std::size_t frame = st.s0 % frames;
    // The slow modulators (a few Hz) are updated every 16 samples: far too often to hear the
    // steps, and it spares two table look-ups per sample.
    constexpr std::size_t kLfoBlock = 16;
    double vibMul = 1.0;
    float tremMul = 1.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const float e = env.Next();
        // With a decay of 0.2 s, the level drops below 0.001 about 1.4 s after the attack.
        if (decaysAway && e < 1e-3f && i > attackFrames) break;
        if (i % kLfoBlock == 0) {
            if (vibrato) {
                vibMul = 1.0 + vibDepth * SinCycles(vib);
                vib += vibStep * kLfoBlock;
                if (vib >= 1.0) vib -= 1.0;
            }
            if (tremolo) {
                // Swings between 1 and 1 - tremDepth: a depth of 0.4 moves the level between 1.0
                // and 0.6, starting at 0.8.
                tremMul = 1.0f - tremDepth * 0.5f * (1.0f - SinCycles(trem));
                trem += tremStep * kLfoBlock;
                if (trem >= 1.0) trem -= 1.0;
            }
        }
        // Vibrato bends only this step and not `freq` itself, so it does not build up in the
        // glide.
        const double dt = freq * vibMul / kRate;
        float v = Oscillator(W, phase, dt);
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
        if constexpr (Filtered) {
            // Set computes a tangent, so the moving cutoff is refreshed every 16 samples only.
            if (movingCutoff && (i & 15) == 0) filter.Set(cutoff + cutoffEnv * e, resonance);
            filter.Run(v);
            v = static_cast<float>(filter.lp);
        }
        const float a = amp * e * tremMul;
        // Once the glide frames are used up, the pitch holds, through the release as well.
        if (i < glideFrames) freq *= glideMul;
        const float sample = v * a;
        if constexpr (Channels == 1) {
            out[frame] += sample;
        } else {
            out[frame * 2] += sample * gl;
            out[frame * 2 + 1] += sample * gr;
        }
        if (++frame == frames) frame = 0;
    }
}

template <Wave W, bool Filtered>
void RenderToneChannels(const Tone& t, const ToneSetup& st, int channels) {
    if (channels == 1)
        RenderTone<W, Filtered, 1>(t, st);
    else
        RenderTone<W, Filtered, 2>(t, st);
}

template <Wave W>
void RenderToneWave(const Tone& t, const ToneSetup& st, int channels) {
    if (t.cutoff > 0)
        RenderToneChannels<W, true>(t, st, channels);
    else
        RenderToneChannels<W, false>(t, st, channels);
}

}  // namespace

void SynthBuffer::AddTone(const Tone& t) {
    // The negated comparisons also turn away values that are not numbers.
    if (frames_ == 0 || !(t.freq > 0) || !(t.duration >= 0) || !(t.start >= 0)) return;
    ToneSetup st{};
    st.out = data_.data();
    st.frames = frames_;
    st.s0 = static_cast<std::size_t>(std::llround(t.start * kRate));
    st.n = static_cast<std::size_t>((t.duration + std::max(0.0f, t.env.release)) * kRate);
    if (wrap_) {
        // At most one turn, so a tone never overlaps itself. In a 4 s loop, a note from 3.5 s
        // lasting 1 s in all fills the last half second and then the first.
        st.n = std::min(st.n, frames_);
    } else {
        // Must come before the subtraction, which is unsigned and would wrap to a huge count.
        if (st.s0 >= frames_) return;
        st.n = std::min(st.n, frames_ - st.s0);
    }
    PanGains(channels_, t.pan, st.gl, st.gr);
    st.glideMul = 1.0;
    st.glideFrames = 0;
    if (t.freqEnd > 0 && t.freqEnd != t.freq) {
        const double g = std::max(1.0, (t.glide > 0 ? t.glide : t.duration) * kRate);
        st.glideFrames = static_cast<std::size_t>(g);
        // Equal ratios per frame: 440 to 880 Hz over 100 frames multiplies by 2^(1/100) each time.
        st.glideMul = std::pow(static_cast<double>(t.freqEnd) / t.freq, 1.0 / g);
    }
    // Picks the compiled loop once per tone, so the waveform is not tested for each sample.
    switch (t.wave) {
        case Wave::Sine: RenderToneWave<Wave::Sine>(t, st, channels_); break;
        case Wave::Warm: RenderToneWave<Wave::Warm>(t, st, channels_); break;
        case Wave::Triangle: RenderToneWave<Wave::Triangle>(t, st, channels_); break;
        case Wave::Square: RenderToneWave<Wave::Square>(t, st, channels_); break;
        case Wave::Saw: RenderToneWave<Wave::Saw>(t, st, channels_); break;
    }
}

void SynthBuffer::AddNoise(const NoiseBurst& b) {
    if (frames_ == 0 || b.duration < 0 || b.start < 0) return;
    const std::size_t s0 = static_cast<std::size_t>(std::llround(b.start * kRate));
    std::size_t n = static_cast<std::size_t>((b.duration + std::max(0.0f, b.env.release)) * kRate);
    if (wrap_) {
        n = std::min(n, frames_);
    } else {
        if (s0 >= frames_) return;
        n = std::min(n, frames_ - s0);
    }
    float gl, gr;
    PanGains(channels_, b.pan, gl, gr);
    Noise noise(b.seed);
    EnvelopeWalker env(b.env, b.duration);
    Svf filter;
    double cutoff = b.cutoff;
    double sweepMul = 1.0;
    if (b.cutoffEnd > 0 && b.cutoff > 0 && b.duration > 0)
        sweepMul = std::pow(static_cast<double>(b.cutoffEnd) / b.cutoff, 1.0 / (b.duration * kRate));
    for (std::size_t i = 0; i < n; ++i) {
        float e = env.Next();
        float v = noise.Next();
        if (b.filter != NoiseFilter::None) {
            // Runs at i = 0 as well, which sets the coefficients before the first sample passes
            // through.
            if ((i & 15) == 0) filter.Set(cutoff, b.q);
            filter.Run(v);
            v = static_cast<float>(b.filter == NoiseFilter::LowPass    ? filter.lp
                                   : b.filter == NoiseFilter::HighPass ? filter.hp
                                                                       : filter.bp);
        }
        // The sweep ends with the duration; the release keeps the final cutoff.
        if (static_cast<double>(i) < b.duration * kRate) cutoff *= sweepMul;
        float a = b.amp * e;
        // Calling an empty std::function throws, so it is tested first.
        if (b.shape) a *= b.shape(static_cast<double>(i) / kRate);
        std::size_t frame = s0 + i;
        if (frame >= frames_) frame %= frames_;
        Put(frame, v * a, gl, gr);
    }
}

void SynthBuffer::Echo(double delay, float feedback, int taps, float mix) {
    const auto d = static_cast<std::size_t>(std::llround(delay * kRate));
    if (d == 0 || taps <= 0 || frames_ == 0) return;
    // Repeats read this copy, not the buffer being written, so echoes do not feed further echoes.
    // Mix 0.5 with feedback 0.5 gives gains 0.5, 0.25, 0.125.
    const std::vector<float> dry = data_;
    float gain = mix;
    for (int k = 1; k <= taps; ++k, gain *= feedback) {
        const std::size_t offset = d * static_cast<std::size_t>(k);
        if (!wrap_ && offset >= frames_) break;
        // Odd repeats swap left and right, even ones return to the original sides.
        const bool cross = channels_ == 2 && (k % 2 == 1);
        for (std::size_t i = 0; i < frames_; ++i) {
            std::size_t from;
            if (i >= offset) {
                from = i - offset;
            } else if (wrap_) {
                // Adding frames_ first keeps the unsigned result from going below zero: with 100
                // frames and offset 30, frame 10 reads frame 80.
                from = (i + frames_ - offset % frames_) % frames_;
            } else {
                continue;
            }
            for (int c = 0; c < channels_; ++c) {
                int src = cross ? 1 - c : c;
                data_[i * channels_ + c] += gain * dry[from * channels_ + src];
            }
        }
    }
}

namespace {

// One-pole low-pass over interleaved frames; `highPass` keeps what the low-pass removes. In
// wrap mode a first pass settles the filter so the loop point sees its steady state.
template <int Channels>
void OnePole(std::vector<float>& data, std::size_t frames, float a, bool wrap, bool highPass) {
    float y[Channels] = {};
    // This pass only reads the samples; it leaves `y` as it stands at the end of the loop, ready
    // for frame 0.
    if (wrap)
        for (std::size_t i = 0; i < frames; ++i)
            for (int c = 0; c < Channels; ++c) y[c] += a * (data[i * Channels + c] - y[c]);
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < Channels; ++c) {
            float& x = data[i * Channels + c];
            // `y` must take in the old sample before `x` is overwritten in place.
            y[c] += a * (x - y[c]);
            x = highPass ? x - y[c] : y[c];
        }
}

}  // namespace

void SynthBuffer::LowPass(float cutoff) {
    if (frames_ == 0 || !(cutoff > 0)) return;
    // The coefficient lies between 0 and 1; a higher cutoff brings it nearer 1, so the output
    // follows the input more closely.
    const float a = static_cast<float>(1.0 - std::exp(-2.0 * kPiD * cutoff / kRate));
    if (channels_ == 1)
        OnePole<1>(data_, frames_, a, wrap_, false);
    else
        OnePole<2>(data_, frames_, a, wrap_, false);
}

void SynthBuffer::HighPass(float cutoff) {
    if (frames_ == 0 || !(cutoff > 0)) return;
    const float a = static_cast<float>(1.0 - std::exp(-2.0 * kPiD * cutoff / kRate));
    if (channels_ == 1)
        OnePole<1>(data_, frames_, a, wrap_, true);
    else
        OnePole<2>(data_, frames_, a, wrap_, true);
}

void SynthBuffer::Mix(const SynthBuffer& other, double at, float gain) {
    if (frames_ == 0 || other.frames_ == 0 || !(at >= 0)) return;
    const auto s0 = static_cast<std::size_t>(std::llround(at * kRate));
    std::size_t n = other.frames_;
    if (wrap_) {
        // A source longer than the loop is cut after one turn, not folded over itself.
        n = std::min(n, frames_);
    } else {
        if (s0 >= frames_) return;
        n = std::min(n, frames_ - s0);
    }
    std::size_t frame = s0 % frames_;
    for (std::size_t i = 0; i < n; ++i) {
        for (int c = 0; c < channels_; ++c) {
            // Mono feeds both sides; a stereo source going into a mono buffer contributes its left
            // channel only.
            const int src = std::min(c, other.channels_ - 1);
            data_[frame * channels_ + c] += gain * other.data_[i * other.channels_ + src];
        }
        if (++frame == frames_) frame = 0;
    }
}

float SynthBuffer::Peak() const {
    float p = 0;
    for (float v : data_) p = std::max(p, std::fabs(v));
    return p;
}

void SynthBuffer::Normalize(float peak) {
    float p = Peak();
    // Avoids dividing by zero and blowing up rounding residue. One gain serves both channels, so
    // the stereo balance stays.
    if (p <= 1e-9f) return;
    float g = peak / p;
    for (float& v : data_) v *= g;
}

void SynthBuffer::FadeEdges(double fadeIn, double fadeOut) {
    const auto in = std::min(frames_, static_cast<std::size_t>(std::max(0.0, fadeIn) * kRate));
    const auto out = std::min(frames_, static_cast<std::size_t>(std::max(0.0, fadeOut) * kRate));
    for (std::size_t i = 0; i < in; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(in);
        for (int c = 0; c < channels_; ++c) data_[i * channels_ + c] *= g;
    }
    for (std::size_t i = 0; i < out; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(out);
        // Counts back from the end, so the very last frame gets gain 0. Fades that overlap in a
        // short buffer multiply.
        std::size_t f = frames_ - 1 - i;
        for (int c = 0; c < channels_; ++c) data_[f * channels_ + c] *= g;
    }
}

std::shared_ptr<AudioClip> SynthBuffer::ToClip(const std::string& name) const {
    return AudioClip::FromSamples(name, data_, channels_);
}
