/*
 * Holds a sound as 16-bit samples and plays it through SDL_mixer. Float input is converted once in
 * FromSamples, and WithPitch derives resampled clips that are cached on their source. Nothing
 * reaches the mixer until StartOnChannel first calls EnsureOnDevice, which converts the samples to
 * the device's format and registers the clip with AudioSystem. ReleaseFromDevice undoes both, and
 * the next play can build them again.
 */
#include "audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "audio/AudioSystem.h"
#include "log/Log.h"

// The chunk only points at its audio: either `converted` or the clip's own samples_. That memory
// must stay unchanged and alive until the chunk is freed.
struct AudioClip::DeviceCopy {
    std::vector<Uint8> converted;  // empty when the device takes our samples as they are
    Mix_Chunk* chunk = nullptr;
};

namespace {

std::int16_t ToPcm(float v) {
    // NaN would pass through the clamp, and converting it to an integer is undefined, so
    // non-finite values become silence.
    if (!std::isfinite(v)) return 0;
    v = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(v >= 0 ? v + 0.5f : v - 0.5f);  // rounded half away from zero
}

}  // namespace

AudioClip::AudioClip(std::string name, int channels, std::vector<std::int16_t> samples)
    : name_(std::move(name)), channels_(channels), samples_(std::move(samples)) {
    int p = 0;
    // Widened to int because -32768 has no positive 16-bit counterpart; the cap below then keeps
    // its peak at 1.
    for (std::int16_t s : samples_) p = std::max(p, std::abs(static_cast<int>(s)));
    peak_ = std::min(1.0f, static_cast<float>(p) / 32767.0f);
}

// The body runs before the members are destroyed, so the mixer lets go of samples_ while it still
// exists.
AudioClip::~AudioClip() { ReleaseFromDevice(); }

std::shared_ptr<AudioClip> AudioClip::FromSamples(const std::string& name, const std::vector<float>& samples,
                                                  int channels) {
    if (channels != 1 && channels != 2) {
        Log::Error("Audio clip \"{0}\": {1} channels requested; only 1 or 2 are supported.", name, channels);
        return nullptr;
    }
    // Rounds down, dropping an incomplete last frame: 5 stereo samples give 2 frames, and 4
    // samples are kept.
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    if (frames == 0) {
        Log::Error("Audio clip \"{0}\" has no samples.", name);
        return nullptr;
    }
    std::vector<std::int16_t> pcm(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = ToPcm(samples[i]);
    return std::shared_ptr<AudioClip>(new AudioClip(name, channels, std::move(pcm)));
}

float AudioClip::Sample(std::size_t frame, int channel) const {
    // Positions outside the clip read as silence.
    if (channel < 0 || channel >= channels_ || frame >= frames()) return 0.0f;
    return static_cast<float>(samples_[frame * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel)]) /
           32767.0f;
}

std::shared_ptr<AudioClip> AudioClip::WithPitch(float pitch) {
    if (!std::isfinite(pitch)) return shared_from_this();
    // Pitch is rounded to hundredths, so 1.004 becomes key 100 and returns this clip. With the
    // clamp, the cache can hold at most 375 variants.
    const int key = static_cast<int>(std::lround(std::clamp(pitch, 0.25f, 4.0f) * 100.0f));
    if (key == 100) return shared_from_this();
    if (auto it = pitched_.find(key); it != pitched_.end()) return it->second;

    // Taken from the key, not from `pitch`, so requests sharing a key get the same sound.
    const double step = key / 100.0;
    const std::size_t srcFrames = frames();
    // Higher pitch means fewer frames: 1000 frames at 2.0 become 500. At least one is kept so the
    // result is never empty.
    const auto outFrames = std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<double>(srcFrames) / step));
    const auto ch = static_cast<std::size_t>(channels_);
    std::vector<std::int16_t> out(outFrames * ch);
    for (std::size_t j = 0; j < outFrames; ++j) {
        // Linear interpolation: with step 1.5, output frame 1 reads position 1.5, the average of
        // source frames 1 and 2. Past the end the source counts as zero.
        double pos = static_cast<double>(j) * step;
        auto i = static_cast<std::size_t>(pos);
        double f = pos - static_cast<double>(i);
        for (std::size_t c = 0; c < ch; ++c) {
            double a = i < srcFrames ? samples_[i * ch + c] : 0;
            double b = i + 1 < srcFrames ? samples_[(i + 1) * ch + c] : 0;
            out[j * ch + c] = static_cast<std::int16_t>(std::lround(a + (b - a) * f));
        }
    }
    std::ostringstream n;
    // Keeps the decimal point in the name whatever the global locale is.
    n.imbue(std::locale::classic());
    n << name_ << '@' << std::fixed << std::setprecision(2) << step;
    auto clip = std::shared_ptr<AudioClip>(new AudioClip(n.str(), channels_, std::move(out)));
    pitched_[key] = clip;
    return clip;
}

bool AudioClip::EnsureOnDevice() {
    if (device_) return true;
    AudioSystem& sys = AudioSystem::Get();
    // After a failure, no new attempt is made until the audio system's generation changes.
    if (!sys.available() || failedGeneration_ == sys.generation()) return false;
    // Any early return below is a failure: warn once, not on every play.
    failedGeneration_ = sys.generation();

    int freq = 0, deviceChannels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &deviceChannels) == 0) return false;

    auto copy = std::make_unique<DeviceCopy>();
    const std::size_t bytes = samples_.size() * sizeof(std::int16_t);
    Uint8* mem = nullptr;
    Uint32 len = 0;
    SDL_AudioCVT cvt;
    const int need = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(channels_), kSampleRate, format,
                                       static_cast<Uint8>(deviceChannels), freq);
    if (need < 0) {
        Log::Warning("Audio clip \"{0}\" cannot be converted for the audio device: {1}", name_, SDL_GetError());
        return false;
    }
    if (need == 0) {
        mem = reinterpret_cast<Uint8*>(samples_.data());
        len = static_cast<Uint32>(bytes);
    } else {
        // SDL converts in place and may need more room on the way than the input takes, so the
        // buffer is sized by len_mult and trimmed to len_cvt afterwards.
        copy->converted.resize(bytes * static_cast<std::size_t>(cvt.len_mult));
        std::memcpy(copy->converted.data(), samples_.data(), bytes);
        cvt.buf = copy->converted.data();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            Log::Warning("Audio clip \"{0}\" cannot be converted for the audio device: {1}", name_, SDL_GetError());
            return false;
        }
        copy->converted.resize(static_cast<std::size_t>(cvt.len_cvt));
        mem = copy->converted.data();
        len = static_cast<Uint32>(copy->converted.size());
    }
    // The mixer does not copy this memory. Moving `copy` into device_ below moves only the
    // pointer, so the buffer's address stays valid.
    copy->chunk = Mix_QuickLoad_RAW(mem, len);
    if (!copy->chunk) {
        Log::Warning("Audio clip \"{0}\" could not be handed to the mixer: {1}", name_, Mix_GetError());
        return false;
    }
    device_ = std::move(copy);
    failedGeneration_ = 0;
    sys.TrackClip(this);
    return true;
}

int AudioClip::StartOnChannel(int channel, bool loop) {
    if (!EnsureOnDevice()) return -1;
    // The mixer counts repeats: -1 loops endlessly, 0 plays once. The result is the channel used,
    // or -1 on failure.
    return Mix_PlayChannel(channel, device_->chunk, loop ? -1 : 0);
}

void AudioClip::ReleaseFromDevice() {
    // Makes repeated calls harmless, and a clip that was never played does not touch the audio
    // system.
    if (!device_) return;
    // Freeing a chunk halts every channel still playing it.
    if (device_->chunk) Mix_FreeChunk(device_->chunk);
    // Only after the chunk is freed, since this releases the converted buffer it was playing from.
    device_.reset();
    AudioSystem::Get().UntrackClip(this);
}
