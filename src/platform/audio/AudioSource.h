#pragma once
// Plays clips from a scene object: one main clip (Play, optionally looped) plus any number of
// overlapping one-shots (PlayOneShot). Music and effects use separate sources.
//
// Playback is tracked on the game's unscaled clock from each clip's length, whether or not an
// audio device is open, so isPlaying() reads the same on a phone, on the silent driver and in
// headless tests stepping simulated frames. A device channel, when there is one, just follows
// that timeline: volume and mute changes reach it at once (or by LateUpdate when the fields
// are written directly), Pause/UnPause/Stop reach it, and a loop that could not get a
// channel (all busy, or audio restarted) takes one as soon as it can.
//
// Fields set in scene files:
//   clipName     name in AudioClips ("coin", "music_day", ...); empty for none
//   volume       0..1
//   pitch        playback speed of the main clip and one-shots, 0.25..4 (resampled copy)
//   loop         the main clip repeats until stopped
//   playOnAwake  plays the main clip whenever the source becomes enabled
//   mute         silences without stopping: time keeps running
// The source stops everything when it is disabled or destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioSystem.h"
#include "scene/Component.h"

class AudioClip;

class AudioSource : public Component {
public:
    std::string clipName;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;

    // Starts the main clip from the beginning (restarting it if it was playing or paused).
    // Warns and does nothing on a disabled source or without a clip.
    void Play();
    // Plays `clip` once at volume x volumeScale, alongside whatever is playing.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
    void PlayOneShot(std::string_view clipName, float volumeScale = 1.0f);
    // Stops the main clip and every one-shot.
    void Stop();
    // Pauses what is sounding now; UnPause carries on from the same point.
    void Pause();
    void UnPause();

    // True while any sound of this source is running and not paused.
    bool isPlaying() const;
    bool isPaused() const;
    // Seconds into the main clip (within the current pass for a loop); 0 when stopped.
    float time() const;

    // Changing the clip stops the main clip. By name it looks the clip up in AudioClips.
    void SetClip(std::shared_ptr<AudioClip> clip);
    void SetClip(const std::string& name);
    // The main clip, looked up from clipName on demand; nullptr if none.
    std::shared_ptr<AudioClip> clip();

    void SetVolume(float v);
    void SetMute(bool m);
    // volume x mute as sent to the device for the main clip, 0..1 (before the master controls).
    float effectiveVolume() const;

    // Sounds still tracked (main and one-shots), and the device channel of the main clip
    // (-1 when it is not on the device).
    int voiceCount() const;
    int mainChannel() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;  // the (pitched) clip actually played
        AudioSystem::Playback playback;
        double start = 0;     // unscaled time it started, moved on by pauses
        double duration = 0;  // seconds of one pass
        float volumeScale = 1;
        bool loop = false;
        bool main = false;
        bool paused = false;
        double pausedAt = 0;
    };

    void ResolveClip();
    void StartVoice(const std::shared_ptr<AudioClip>& clip, bool main, bool loopIt, float volumeScale);
    void StopVoice(Voice& v);
    bool Alive(const Voice& v, double now) const;
    float VoiceVolume(const Voice& v) const;
    void ApplyVolumes();
    void Prune();
    const Voice* MainVoice() const;

    std::vector<Voice> voices_;
    std::shared_ptr<AudioClip> clip_;
    std::string resolvedName_;
    bool resolved_ = false;
    float appliedVolume_ = 1.0f;
    bool appliedMute_ = false;
};
