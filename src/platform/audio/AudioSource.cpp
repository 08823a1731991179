/*
 * Turns Play and PlayOneShot requests into entries in voices_, each holding a pitched clip, a
 * start time on the unscaled clock and a handle to a mixer channel. Both paths end in StartVoice,
 * and Alive then decides from start, duration, loop and paused whether an entry still counts, so a
 * missing channel changes nothing in the answers given. Finished entries stay in the list until
 * Prune halts and erases them, which happens before new sounds start and in LateUpdate. LateUpdate
 * also passes on volume and mute values that were written straight to the fields.
 */
#include "audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioClip.h"
#include "audio/AudioClips.h"
#include "log/Log.h"
#include "scene/Reflection.h"
#include "time/Time.h"

REGISTER_COMPONENT(AudioSource, 0, [](auto& t) {
    t.Field("clipName", &AudioSource::clipName);
    t.Field("volume", &AudioSource::volume);
    t.Field("pitch", &AudioSource::pitch);
    t.Field("loop", &AudioSource::loop);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Field("mute", &AudioSource::mute);
});

namespace {

// NaN would pass through std::clamp unchanged, so a value that is not finite reads as full volume.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

double Now() { return Time::unscaledTime(); }

}  // namespace

// Looks the name up again only when clipName differs from the last one resolved. A failed lookup
// is remembered as well, so an unknown name does not cost a search on each call.
void AudioSource::ResolveClip() {
    if (resolved_ && resolvedName_ == clipName) return;
    resolved_ = true;
    resolvedName_ = clipName;
    clip_ = clipName.empty() ? nullptr : AudioClips::Get(clipName);
}

std::shared_ptr<AudioClip> AudioSource::clip() {
    ResolveClip();
    return clip_;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> c) {
    const std::string name = c ? c->name() : std::string();
    // Setting the clip that is already in place leaves its playback running.
    if (resolved_ && c == clip_ && name == clipName) return;
    for (Voice& v : voices_)
        if (v.main) StopVoice(v);
    Prune();
    clip_ = std::move(c);
    clipName = name;
    // Marking the name as resolved keeps ResolveClip from replacing the given clip with whatever
    // AudioClips holds under that name.
    resolvedName_ = name;
    resolved_ = true;
}

void AudioSource::SetClip(const std::string& name) {
    if (name.empty()) {
        SetClip(std::shared_ptr<AudioClip>());
        return;
    }
    auto c = AudioClips::Get(name);
    if (!c) return;  // Get has warned; the current clip stays
    SetClip(std::move(c));
}

float AudioSource::VoiceVolume(const Voice& v) const { return mute ? 0.0f : Clamp01(volume) * v.volumeScale; }

float AudioSource::effectiveVolume() const { return mute ? 0.0f : Clamp01(volume); }

void AudioSource::StartVoice(const std::shared_ptr<AudioClip>& c, bool main, bool loopIt, float volumeScale) {
    Voice v;
    v.clip = c->WithPitch(std::isfinite(pitch) ? pitch : 1.0f);
    // The length comes from the pitched copy rather than from c, so the timeline matches what is
    // heard.
    v.duration = v.clip->length();
    v.start = Now();
    v.loop = loopIt;
    v.main = main;
    v.volumeScale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1.0f;
    v.playback = AudioSystem::Get().Play(*v.clip, loopIt, VoiceVolume(v));
    voices_.push_back(std::move(v));
    appliedVolume_ = volume;
    appliedMute_ = mute;
}

// Makes the voice fail Alive without erasing it, so callers can use this while looping over
// voices_. The loop flag has to go too, because Alive accepts a looping voice before it looks at
// any time.
void AudioSource::StopVoice(Voice& v) {
    AudioSystem::Get().Halt(v.playback);
    v.playback = {};
    v.duration = 0;
    v.loop = false;
    v.paused = false;
    v.start = -1e30;  // reads as finished
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on {0} cannot play while it is disabled.", name());
        return;
    }
    ResolveClip();
    if (!clip_) {
        Log::Warning("AudioSource on {0} has no clip to play.", name());
        return;
    }
    // Only the main voice is cut; one-shots play on. This leaves at most one live main voice,
    // which MainVoice relies on.
    for (Voice& v : voices_)
        if (v.main) StopVoice(v);
    Prune();
    StartVoice(clip_, true, loop, 1.0f);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c) {
        Log::Warning("AudioSource on {0}: PlayOneShot was given no clip.", name());
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on {0} cannot play while it is disabled.", name());
        return;
    }
    Prune();
    StartVoice(c, false, false, volumeScale);
}

void AudioSource::PlayOneShot(std::string_view name, float volumeScale) {
    auto c = AudioClips::Get(name);
    if (c) PlayOneShot(c, volumeScale);
}

void AudioSource::Stop() {
    for (Voice& v : voices_) StopVoice(v);
    voices_.clear();
}

void AudioSource::Pause() {
    const double now = Now();
    for (Voice& v : voices_) {
        // A voice already paused keeps its first pausedAt. A finished one is skipped, or isPaused
        // would report it until the next Prune.
        if (v.paused || !Alive(v, now)) continue;
        v.paused = true;
        v.pausedAt = now;
        AudioSystem::Get().Pause(v.playback);
    }
}

void AudioSource::UnPause() {
    const double now = Now();
    for (Voice& v : voices_) {
        if (!v.paused) continue;
        v.paused = false;
        // Moving start by the length of the pause keeps the position: started at 10, paused at 12
        // and resumed at 15, start becomes 13 and the voice is still 2 seconds in.
        v.start += now - v.pausedAt;
        AudioSystem::Get().Resume(v.playback);
    }
}

bool AudioSource::Alive(const Voice& v, double now) const {
    if (v.loop) return true;
    const double at = v.paused ? v.pausedAt : now;
    return at - v.start < v.duration;
}

bool AudioSource::isPlaying() const {
    const double now = Now();
    for (const Voice& v : voices_)
        if (!v.paused && Alive(v, now)) return true;
    return false;
}

bool AudioSource::isPaused() const {
    for (const Voice& v : voices_)
        if (v.paused) return true;
    return false;
}

// The pointer goes into voices_, so it is good only until that vector changes.
const AudioSource::Voice* AudioSource::MainVoice() const {
    const double now = Now();
    for (const Voice& v : voices_)
        if (v.main && Alive(v, now)) return &v;
    return nullptr;
}

float AudioSource::time() const {
    const Voice* v = MainVoice();
    if (!v || v->duration <= 0) return 0.0f;
    double t = (v->paused ? v->pausedAt : Now()) - v->start;
    // With a 9.6 second loop, 25 seconds after the start gives 5.8, the place within the third
    // pass.
    if (v->loop) t = std::fmod(t, v->duration);
    return static_cast<float>(std::clamp(t, 0.0, v->duration));
}

int AudioSource::voiceCount() const {
    const double now = Now();
    int n = 0;
    for (const Voice& v : voices_)
        if (Alive(v, now)) ++n;
    return n;
}

int AudioSource::mainChannel() const {
    const Voice* v = MainVoice();
    return v && AudioSystem::Get().Owns(v->playback) ? v->playback.channel : -1;
}

void AudioSource::SetVolume(float v) {
    volume = v;
    ApplyVolumes();
}

void AudioSource::SetMute(bool m) {
    mute = m;
    ApplyVolumes();
}

void AudioSource::ApplyVolumes() {
    AudioSystem& sys = AudioSystem::Get();
    for (const Voice& v : voices_) sys.SetVolume(v.playback, VoiceVolume(v));
    appliedVolume_ = volume;
    appliedMute_ = mute;
}

void AudioSource::Prune() {
    const double now = Now();
    AudioSystem& sys = AudioSystem::Get();
    for (Voice& v : voices_)
        if (!Alive(v, now)) {
            // On the silent driver the mixer runs on wall time, which a headless game
            // outpaces; free the channel when our timeline says the sound is over.
            sys.Halt(v.playback);
            v.playback = {};
        }
    // Uses the same now as the loop above, so exactly the voices that were halted are erased.
    std::erase_if(voices_, [&](const Voice& v) { return !Alive(v, now); });
}

void AudioSource::OnEnable() {
    if (!playOnAwake) return;
    // Checking for a clip first spares a source with none the warning that Play would log.
    ResolveClip();
    if (clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::LateUpdate() {
    Prune();
    if (volume != appliedVolume_ || mute != appliedMute_) ApplyVolumes();
    // A loop without a channel (all were busy, or audio restarted) joins the device now.
    AudioSystem& sys = AudioSystem::Get();
    if (!sys.available()) return;
    // Only loops are retried; a one-shot that found no channel runs out its time in silence.
    for (Voice& v : voices_)
        if (v.loop && !v.paused && !sys.Owns(v.playback)) v.playback = sys.Play(*v.clip, true, VoiceVolume(v));
}
