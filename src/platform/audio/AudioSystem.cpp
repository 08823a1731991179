/*
 * Shares a pool of SDL_mixer channels among the game's sounds. Init opens a device, or SDL's dummy
 * driver if that fails, and Play claims an idle channel and returns a Playback pairing its number
 * with a fresh id. Later calls on that Playback act only while the id still matches the channel's.
 * Each channel keeps its own requested volume, and ApplyVolume combines it with the master, mute
 * and suspend state.
 */
#include "audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "audio/AudioClip.h"
#include "audio/AudioClips.h"
#include "log/Log.h"

AudioSystem& AudioSystem::Get() {
    // Never destroyed: clips may outlive static destruction order and still unregister.
    static AudioSystem* system = new AudioSystem();
    return *system;
}

bool AudioSystem::OpenMixer() {
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        // Remembered so that Shutdown quits the audio subsystem only if it was started here.
        ownsSdlAudio_ = true;
    }
    // No allowed changes: SDL converts to whatever the hardware wants, and our chunks can
    // stay in this one format.
    if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) return false;
    return true;
}

bool AudioSystem::Init() {
    // A failed start is remembered too: later calls return the same answer until Shutdown resets
    // the flag.
    if (initialised_) return available_;
    initialised_ = true;

    bool open = OpenMixer();
    if (!open) {
        // Copied now, because the quit and the second attempt below can overwrite SDL's error
        // text.
        const std::string reason = SDL_GetError();
        // The silent driver needs SDL audio started afresh, whoever started it first.
        if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSdlAudio_ = false;
        const char* current = SDL_getenv("SDL_AUDIODRIVER");
        if (!current || std::string(current) != "dummy") {
            Log::Warning("No audio device ({0}); playing on the silent driver.", reason);
            // SDL reads this variable when its audio subsystem starts, so it must be set before
            // OpenMixer runs again.
            SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
            open = OpenMixer();
        }
    }
    if (!open) {
        Log::Warning("Audio is off: {0}", SDL_GetError());
        if (ownsSdlAudio_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            ownsSdlAudio_ = false;
        }
        available_ = false;
        driver_.clear();
    } else {
        available_ = true;
        ++generation_;
        const char* d = SDL_GetCurrentAudioDriver();
        driver_ = d ? d : "";
        // SDL_mixer returns the number it really allocated, and channels_ is sized from that.
        const int n = Mix_AllocateChannels(kChannels);
        channels_.assign(static_cast<std::size_t>(std::max(0, n)), ChannelState{});
        for (int c = 0; c < n; ++c) ApplyVolume(c);
    }
    // Runs even with audio off, since AudioSource times playback from clip lengths.
    AudioClips::SynthesizeAll();
    return available_;
}

void AudioSystem::Shutdown() {
    if (!initialised_) return;
    if (available_) {
        Mix_HaltChannel(-1);
        // Releasing a clip unregisters it, so walk a copy.
        std::vector<AudioClip*> clips(clips_.begin(), clips_.end());
        for (AudioClip* c : clips) c->ReleaseFromDevice();
        Mix_CloseAudio();
    }
    clips_.clear();
    channels_.clear();
    if (ownsSdlAudio_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSdlAudio_ = false;
    }
    driver_.clear();
    available_ = false;
    initialised_ = false;
}

void AudioSystem::SetMuted(bool muted) {
    muted_ = muted;
    for (int c = 0; c < static_cast<int>(channels_.size()); ++c) ApplyVolume(c);
}

void AudioSystem::SetSuspended(bool suspended) {
    if (suspended == suspended_) return;
    suspended_ = suspended;
    for (int c = 0; c < static_cast<int>(channels_.size()); ++c) ApplyVolume(c);
}

void AudioSystem::SetMasterVolume(float volume) {
    // NaN would pass straight through clamp, so non-finite input becomes full volume.
    master_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    for (int c = 0; c < static_cast<int>(channels_.size()); ++c) ApplyVolume(c);
}

void AudioSystem::ApplyVolume(int channel) {
    if (!available_ || channel < 0 || channel >= static_cast<int>(channels_.size())) return;
    // With volume 0.5 and master 0.5, v is 0.25 and the mixer gets 32 of 128.
    const float v = muted_ || suspended_ ? 0.0f : channels_[static_cast<std::size_t>(channel)].volume * master_;
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

AudioSystem::Playback AudioSystem::Play(AudioClip& clip, bool loop, float volume) {
    Playback p;
    if (!available_ || channels_.empty()) return p;
    const int n = static_cast<int>(channels_.size());
    int channel = -1;
    for (int k = 0; k < n; ++k) {
        // The search starts after the last channel used and wraps: with 8 channels and
        // nextChannel_ 6 it tries 6, 7, 0, 1 and so on.
        const int c = (nextChannel_ + k) % n;
        // Mix_Playing also counts paused channels, so a paused sound keeps its place.
        if (!Mix_Playing(c)) {
            channel = c;
            break;
        }
    }
    if (channel < 0) return p;  // every channel busy: the sound is skipped, its time still runs
    // Volume first, so the sound never starts at the previous owner's level.
    ChannelState& st = channels_[static_cast<std::size_t>(channel)];
    st.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    ApplyVolume(channel);
    if (clip.StartOnChannel(channel, loop) < 0) {
        // Id 0 means no owner; otherwise the previous sound's Playback would still match this
        // channel.
        st.id = 0;
        return p;
    }
    st.id = ++nextId_;
    nextChannel_ = (channel + 1) % n;
    p.channel = channel;
    p.id = st.id;
    return p;
}

// If channel 3 is reused and its id goes from 10 to 11, the old Playback {3, 10} no longer matches
// and cannot disturb the new sound.
bool AudioSystem::Owns(const Playback& p) const {
    return available_ && p.channel >= 0 && p.channel < static_cast<int>(channels_.size()) && p.id != 0 &&
           channels_[static_cast<std::size_t>(p.channel)].id == p.id;
}

void AudioSystem::SetVolume(const Playback& p, float volume) {
    if (!Owns(p)) return;
    channels_[static_cast<std::size_t>(p.channel)].volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    ApplyVolume(p.channel);
}

void AudioSystem::Pause(const Playback& p) {
    if (Owns(p)) Mix_Pause(p.channel);
}

void AudioSystem::Resume(const Playback& p) {
    if (Owns(p)) Mix_Resume(p.channel);
}

void AudioSystem::Halt(const Playback& p) {
    if (!Owns(p)) return;
    Mix_HaltChannel(p.channel);
    channels_[static_cast<std::size_t>(p.channel)].id = 0;
}

float AudioSystem::ChannelVolume(int channel) const {
    if (!available_ || channel < 0 || channel >= static_cast<int>(channels_.size())) return 0.0f;
    // Passing -1 reads the level without changing it; the result already includes master, mute and
    // suspend.
    return static_cast<float>(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME;
}

int AudioSystem::BusyChannels() const { return available_ ? Mix_Playing(-1) : 0; }

// These are raw pointers, so a clip must be untracked before it is destroyed, or Shutdown would
// use a dangling one.
void AudioSystem::TrackClip(AudioClip* clip) { clips_.insert(clip); }
void AudioSystem::UntrackClip(AudioClip* clip) { clips_.erase(clip); }
