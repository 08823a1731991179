#pragma once
// The audio device and its mixer channels. One per process.
//
// Init opens the device through SDL2_mixer (44.1 kHz, 16-bit stereo, kChannels channels) and
// synthesises every built-in clip (see AudioClips). Without a sound card — build machines,
// headless runs — it falls back to SDL's silent "dummy" driver; if even that fails, audio is
// simply off: sources still keep time, so nothing in the game changes. Nothing here crashes
// for lack of audio.
//
// Sources (AudioSource) play on channels through the calls at the bottom. Each play gets an
// id; a channel answers only to the id that last started it, so a source whose sound ended
// and whose channel was reused cannot stop or re-tune someone else's sound.
//
// Call Shutdown before the process quits (it releases the device copies of every clip).
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

class AudioClip;

class AudioSystem {
public:
    static constexpr int kChannels = 32;

    static AudioSystem& Get();

    // Opens the device (once; later calls return the same answer). Returns available().
    bool Init();
    void Shutdown();
    bool initialised() const { return initialised_; }
    // True while a mixer is open, on a real device or the silent driver.
    bool available() const { return available_; }
    // The SDL driver in use ("dummy" for the silent one); empty when audio is off.
    const std::string& driverName() const { return driver_; }
    bool silentDriver() const { return driver_ == "dummy"; }
    // Counts successful openings of the mixer (a clip that failed to load retries on the next).
    int generation() const { return generation_; }

    // Master controls, applied on top of every channel's own volume.
    void SetMuted(bool muted);
    bool muted() const { return muted_; }
    void SetMasterVolume(float volume);  // clamped to 0..1
    // Silences every channel while the app is in the background or unfocused, whatever the
    // player's settings; lifting it restores them.
    void SetSuspended(bool suspended);
    bool suspended() const { return suspended_; }
    float masterVolume() const { return master_; }

    // ---- for AudioSource ----------------------------------------------------------------
    struct Playback {
        int channel = -1;          // -1: not on the device (audio off or every channel busy)
        std::uint64_t id = 0;
    };
    // Starts `clip` on a free channel at `volume` (0..1, before the master controls).
    Playback Play(AudioClip& clip, bool loop, float volume);
    bool Owns(const Playback& p) const;
    void SetVolume(const Playback& p, float volume);
    void Pause(const Playback& p);
    void Resume(const Playback& p);
    void Halt(const Playback& p);
    // Volume the mixer applies on a channel now, 0..1 (0 for a bad channel or no audio).
    float ChannelVolume(int channel) const;
    int BusyChannels() const;  // channels playing or paused

    // Clips with a device copy register themselves so Shutdown can release them.
    void TrackClip(AudioClip* clip);
    void UntrackClip(AudioClip* clip);

private:
    AudioSystem() = default;
    bool OpenMixer();
    void ApplyVolume(int channel);

    struct ChannelState {
        std::uint64_t id = 0;  // 0: free as far as we know
        float volume = 1;
    };
    std::vector<ChannelState> channels_;
    std::unordered_set<AudioClip*> clips_;
    std::string driver_;
    std::uint64_t nextId_ = 0;
    int nextChannel_ = 0;
    int generation_ = 0;  // round-robin start of the free-channel search
    float master_ = 1;
    bool muted_ = false;
    bool suspended_ = false;
    bool initialised_ = false;
    bool available_ = false;
    bool ownsSdlAudio_ = false;
};
