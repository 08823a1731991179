#pragma once
// A sound: 16-bit samples at 44.1 kHz, mono or stereo, interleaved. Clips are shared
// (std::shared_ptr) and immutable once made.
//
// A clip is a plain data object first: its samples, length and peak can be read whether or
// not an audio device is open. When the AudioSystem is up, the clip also holds the device's
// copy of its samples, made on first play and released when the system shuts down.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AudioClip : public std::enable_shared_from_this<AudioClip> {
public:
    static constexpr int kSampleRate = 44100;

    // Makes a clip from interleaved float samples in [-1, 1] (values outside are clamped,
    // non-finite ones read as silence). `channels` must be 1 or 2 and `samples` non-empty;
    // otherwise an error naming the clip is logged and nullptr returned. A trailing partial
    // frame is dropped.
    static std::shared_ptr<AudioClip> FromSamples(const std::string& name, const std::vector<float>& samples,
                                                  int channels);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int sampleRate() const { return kSampleRate; }
    std::size_t frames() const { return samples_.size() / static_cast<std::size_t>(channels_); }
    float length() const { return static_cast<float>(frames()) / kSampleRate; }  // seconds
    float peak() const { return peak_; }  // largest magnitude, 0..1
    const std::vector<std::int16_t>& samples() const { return samples_; }
    float Sample(std::size_t frame, int channel) const;  // as -1..1; 0 outside the clip

    // The same sound played at `pitch` times the speed (and so 1/pitch as long), resampled
    // once and cached. Pitch is clamped to [0.25, 4] and rounded to hundredths; 1 (or a
    // non-finite value) gives this clip.
    std::shared_ptr<AudioClip> WithPitch(float pitch);

    // True while the device holds a copy of the samples.
    bool loadedOnDevice() const { return device_ != nullptr; }

private:
    friend class AudioSystem;
    struct DeviceCopy;

    AudioClip(std::string name, int channels, std::vector<std::int16_t> samples);

    // Device side, used by AudioSystem only.
    bool EnsureOnDevice();        // converts and hands the samples to the mixer if needed
    int StartOnChannel(int channel, bool loop);  // mixer channel, or -1
    void ReleaseFromDevice();

    std::string name_;
    int channels_;
    std::vector<std::int16_t> samples_;
    float peak_ = 0;
    std::unique_ptr<DeviceCopy> device_;
    int failedGeneration_ = 0;  // AudioSystem generation in which loading failed (0: none)
    std::map<int, std::shared_ptr<AudioClip>> pitched_;  // by pitch in hundredths
};
