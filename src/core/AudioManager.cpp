/*
 * Plays music and effects through two sources and runs the settings panel that switches them. Game
 * events go through PlayEffect, which drops them while sound is off; music starts through Play,
 * whose callers decide whether music is on. Start reads the saved settings or sets both on, and
 * the toggles then flip a flag and let SetSoundSetting or SetMusicSetting bring source and switch
 * into line with it. Opening the panel also stops the world's time, which must be restored on
 * closing or when the component is destroyed.
 */
#include "core/AudioManager.h"

#include <memory>

#include "audio/AudioClip.h"
#include "audio/AudioClips.h"
#include "audio/Haptics.h"
#include "core/GameManager.h"
#include "core/UiManager.h"
#include "log/Log.h"
#include "player/PlayerController.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"
#include "storage/KeyValueStore.h"
#include "time/Time.h"
#include "tween/TransformTweens.h"
#include "tween/Tweens.h"
#include "ui/ImageTweens.h"
#include "ui/RectTransform.h"
#include "util/Random.h"

// The strings repeat the members' spelling, odd ones included; data that uses a name stops
// matching if only one side is renamed.
REGISTER_COMPONENT(AudioManager, 0, [](auto& t) {
    t.Field("musicSource", &AudioManager::musicSource);
    t.Field("effectsSource", &AudioManager::effectsSource);
    t.Field("settingData", &AudioManager::settingData, kRuntime);
    t.Field("bgAudioClips", &AudioManager::bgAudioClips);
    t.Field("upgradeClip", &AudioManager::upgradeClip);
    t.Field("moneyDropClip", &AudioManager::moneyDropClip);
    t.Field("moneyCollectClip", &AudioManager::moneyCollectClip);
    t.Field("startCollectClip", &AudioManager::startCollectClip);
    t.Field("ItemDropClip", &AudioManager::ItemDropClip);
    t.Field("cashierClip", &AudioManager::cashierClip);
    t.Field("whoohClip", &AudioManager::whoohClip);
    t.Field("collectObjectClip", &AudioManager::collectObjectClip);
    t.Field("dropObjectClip", &AudioManager::dropObjectClip);
    t.Field("processClip", &AudioManager::processClip);
    t.Field("scanBeepClip", &AudioManager::scanBeepClip);
    t.Field("unlockClip", &AudioManager::unlockClip);
    t.Field("settingBackgroundPanel", &AudioManager::settingBackgroundPanel);
    t.Field("settingPanel", &AudioManager::settingPanel);
    t.Field("settingPanelBgImagel", &AudioManager::settingPanelBgImagel);
    t.Field("settingBtn", &AudioManager::settingBtn);
    t.Field("settingCloseBtn", &AudioManager::settingCloseBtn);
    t.Field("soundBtn", &AudioManager::soundBtn);
    t.Field("soundImg", &AudioManager::soundImg);
    t.Field("soundCircleImg", &AudioManager::soundCircleImg);
    t.Field("soundOnText", &AudioManager::soundOnText);
    t.Field("soundOffText", &AudioManager::soundOffText);
    t.Field("musicBtn", &AudioManager::musicBtn);
    t.Field("musicImg", &AudioManager::musicImg);
    t.Field("musicCircleImg", &AudioManager::musicCircleImg);
    t.Field("musicOnText", &AudioManager::musicOnText);
    t.Field("musicOffText", &AudioManager::musicOffText);
    t.Operation("OpneSettingPanel", &AudioManager::OpneSettingPanel);
    t.Operation("OnSoundButtunClick", &AudioManager::OnSoundButtunClick);
    t.Operation("OnMusicButtunClick", &AudioManager::OnMusicButtunClick);
});

namespace {

// The clip of that name; null for an empty or unknown name (skipped without a message).
std::shared_ptr<AudioClip> ClipNamed(const std::string& name) {
    // Has is asked first, so Get is called only with names the clip list knows.
    if (name.empty() || !AudioClips::Has(name)) return nullptr;
    return AudioClips::Get(name);
}

// Sent whatever the sound setting is; the vibration setting acts inside Haptics, through the
// SetEnabled call in ComfortSettings.
void Tap() { Haptics::Play(HapticPreset::LightImpact); }

}  // namespace

AudioManager::AudioManager() = default;
AudioManager::~AudioManager() = default;

void AudioManager::Awake() {
    // A second AudioManager does not replace the first and is not removed; it just is not the one
    // game code reaches.
    if (!instance) instance = this;
    if (!transform()->parent())
        Engine::Get().DontDestroyOnLoad(gameObject());
    else
        Log::Warning("AudioManager on {0} is not a root object; it will not survive a scene load.",
                     gameObject()->name());
}

void AudioManager::Start() {
    if (KeyValueStore::Instance().HasKey(SettingData::kKey)) {
        LoadData();
    } else {
        // With no stored record both flags are set before the setters run, because the setters
        // read them.
        settingData.bIsSoundOn = true;
        settingData.bIsMusicOn = true;
        SetSoundSetting();
        SetMusicSetting();
        // SetMusicSetting has already started a track if the list has one, so it is stopped before
        // the new pick is played.
        if (AudioSource* music = musicSource.Get()) music->Stop();
        Play(GetRandomClip());
    }

    // The handlers hold a Ref and look it up at each click, so a click does nothing once the
    // lookup gives null.
    Ref<AudioManager> self(this);
    auto bind = [self](Button* button, void (AudioManager::*handler)()) {
        if (!button) return;
        button->onClick.Add([self, handler] {
            if (AudioManager* a = self.Get()) (a->*handler)();
        });
    };
    // Both buttons share one handler, which tells opening from closing by whether the background
    // is active.
    bind(settingBtn.Get(), &AudioManager::OpneSettingPanel);
    bind(settingCloseBtn.Get(), &AudioManager::OpneSettingPanel);
    bind(soundBtn.Get(), &AudioManager::OnSoundButtunClick);
    bind(musicBtn.Get(), &AudioManager::OnMusicButtunClick);

    if (GameManager* hub = GameManager::Instance) playerController = hub->playerController();
}

void AudioManager::PlayEffect(const std::string& clip) {
    if (!settingData.bIsSoundOn) return;
    std::shared_ptr<AudioClip> c = ClipNamed(clip);
    // An unknown clip ends here, before the tap, unlike in PlayAudioClip, where the tap comes even
    // without a clip.
    if (!c) return;
    if (AudioSource* source = effectsSource.Get()) source->PlayOneShot(c);
    Tap();
}

void AudioManager::OnItemDrop() { PlayEffect(ItemDropClip); }
void AudioManager::OnMoneyDrop() { PlayEffect(moneyDropClip); }
void AudioManager::OnMonenyCollect() { PlayEffect(moneyCollectClip); }
void AudioManager::OnCashirBill() { PlayEffect(cashierClip); }
void AudioManager::OnStarCollect() { PlayEffect(startCollectClip); }
void AudioManager::OnUpgrade() { PlayEffect(upgradeClip); }

void AudioManager::PlayAudioClip(const std::string& clip) {
    if (!settingData.bIsSoundOn) return;
    std::shared_ptr<AudioClip> c = ClipNamed(clip);
    if (AudioSource* source = effectsSource.Get(); source && c) source->PlayOneShot(c);
    Tap();
}

void AudioManager::PlayTutAudio(const std::string& clip) {
    if (!settingData.bIsSoundOn) return;
    std::shared_ptr<AudioClip> c = ClipNamed(clip);
    AudioSource* source = effectsSource.Get();
    // Checked before Stop, so an unknown name does not cut off the sound now playing.
    if (!c || !source) return;
    source->Stop();
    source->PlayOneShot(c);
}

// Does not look at bIsMusicOn: Start calls it after setting the flag, SetMusicSetting after
// testing it. A name without a clip leaves the source with a null clip and does not start it, but
// the tap still comes.
void AudioManager::Play(const std::string& clip) {
    if (AudioSource* music = musicSource.Get()) {
        std::shared_ptr<AudioClip> c = ClipNamed(clip);
        music->SetClip(c);
        if (c) music->Play();
    }
    Tap();
}

std::string AudioManager::GetRandomClip() {
    if (bgAudioClips.empty()) return "";
    // With three tracks this asks for Range(0, 3) and relies on the upper bound being left out,
    // since index 3 would be past the end.
    return bgAudioClips[static_cast<std::size_t>(Random::Range(0, static_cast<int>(bgAudioClips.size())))];
}

void AudioManager::SetJoystickPanel(bool shown) {
    PlayerController* player = playerController.Get();
    // Start may have found no hub or no player, so the hub is asked again here; the result is used
    // for this call and not stored.
    if (!player)
        if (GameManager* hub = GameManager::Instance) player = hub->playerController();
    if (!player) return;
    if (Transform* panel = player->playerControllerData.joystickPanel.Get()) panel->gameObject()->SetActive(shown);
}

void AudioManager::OpneSettingPanel() {
    GameManager* hub = GameManager::Instance;
    UiManager* ui = hub ? hub->uiManager() : nullptr;
    GameObject* background = settingBackgroundPanel.Get();
    if (background && background->activeSelf()) {
        SetJoystickPanel(true);
        if (ui) ui->ClosePanel(background, settingPanelBgImagel.Get(), settingPanel.Get());
        SetGamePaused(false);
    } else {
        // Tested only on the way to opening, so this flag cannot keep the player from closing the
        // settings.
        if (UiManager::bIsUiOn) return;  // another panel is open: the tap is ignored
        SetJoystickPanel(false);
        if (ui) ui->OpenPanel(background, settingPanelBgImagel.Get(), settingPanel.Get());
        SetGamePaused(true);
    }
}

// pausedGame_ makes repeated calls harmless. From a scale of 1.5, the first pause stores 1.5 and
// sets 0; a second one is ignored, where otherwise it would store 0 and the game would stay frozen
// after closing. Resuming without a pause likewise leaves the scale alone.
void AudioManager::SetGamePaused(bool paused) {
    // The world stands still behind the settings; the panel's own tweens run on real time.
    if (paused && !pausedGame_) {
        timeScaleBeforePause_ = Time::timeScale();
        Time::SetTimeScale(0.0f);
        pausedGame_ = true;
    } else if (!paused && pausedGame_) {
        Time::SetTimeScale(timeScaleBeforePause_);
        pausedGame_ = false;
    }
}

bool AudioManager::isGamePaused() const { return pausedGame_; }

// The time scale is global and outlives this component, so being destroyed with the panel open
// would otherwise leave the game at 0.
void AudioManager::OnDestroy() { SetGamePaused(false); }

void AudioManager::OnSoundButtunClick() {
    // The new value reaches the store only through SaveData, when the app pauses or quits.
    settingData.bIsSoundOn = !settingData.bIsSoundOn;
    SetSoundSetting();
}

void AudioManager::OnMusicButtunClick() {
    settingData.bIsMusicOn = !settingData.bIsMusicOn;
    SetMusicSetting();
}

// The flag only holds back new effects, so switching off also stops the source.
void AudioManager::SetSoundSetting() {
    const bool on = settingData.bIsSoundOn;
    OnButtonClick(soundImg.Get(), soundCircleImg.Get(), soundOnText.Get(), soundOffText.Get(), on);
    AudioSource* source = effectsSource.Get();
    if (!source) return;
    if (!on)
        source->Stop();
    else if (source->clip())
        source->Play();
}

void AudioManager::SetMusicSetting() {
    if (!settingData.bIsMusicOn) {
        OnButtonClick(musicImg.Get(), musicCircleImg.Get(), musicOnText.Get(), musicOffText.Get(), false);
        if (AudioSource* music = musicSource.Get()) music->Stop();
        return;
    }
    OnButtonClick(musicImg.Get(), musicCircleImg.Get(), musicOnText.Get(), musicOffText.Get(), true);
    // Switching music on picks a track afresh instead of resuming the last one. With an empty list
    // Play is skipped, as it would clear the source's clip.
    const std::string clip = GetRandomClip();
    if (!clip.empty()) Play(clip);
}

void AudioManager::SetData() {
    SetSoundSetting();
    SetMusicSetting();
}

// Moves one switch to its state, skipping parts that are null. On gives fill 1, knob x 58, onText
// scale 0 and OffText scale 1; off gives 0, -58, 1 and 0. Each tween uses SetUpdate(true) to run
// on real time, because the open panel holds the time scale at 0 and a scaled tween would not
// move.
void AudioManager::OnButtonClick(Image* img, Transform* circle, Transform* onText, Transform* OffText, bool bIsOn) {
    if (img) {
        Tweens::DOFillAmount(img, bIsOn ? 1.0f : 0.0f, kToggleTime).SetEase(Ease::InOutBounce).SetUpdate(true);
    }
    if (circle) {
        const float x = bIsOn ? kKnobX : -kKnobX;
        // A UI element's local position follows its anchored position, so that is what moves.
        if (RectTransform* rect = RectTransform::Of(circle->gameObject())) {
            // The tween reads and writes this over later frames, when the element may be gone, so
            // it holds a Ref and tests it each time.
            Ref<RectTransform> r(rect);
            Tweens::To<float>([r] { return r ? r->anchoredPosition.x : 0.0f; },
                              [r](float v) {
                                  if (r) r->anchoredPosition.x = v;
                              },
                              x, kToggleTime)
                .SetEase(Ease::InOutBounce)
                .SetUpdate(true)
                .SetTarget(circle->gameObject());
        } else {
            Tweens::DOLocalMoveX(circle, x, kToggleTime).SetEase(Ease::InOutBounce).SetUpdate(true);
        }
    }
    if (onText)
        Tweens::DOScale(onText, bIsOn ? 0.0f : 1.0f, kToggleTime)
            .SetEase(bIsOn ? Ease::OutBounce : Ease::InBounce)
            .SetUpdate(true);
    if (OffText)
        Tweens::DOScale(OffText, bIsOn ? 1.0f : 0.0f, kToggleTime)
            .SetEase(bIsOn ? Ease::InBounce : Ease::OutBounce)
            .SetUpdate(true);
}

void AudioManager::SaveData() {
    KeyValueStore& store = KeyValueStore::Instance();
    store.SetString(SettingData::kKey, settingData.ToJson());
    // Flushed at once, as an app that is pausing or quitting may get no later chance to write.
    store.Flush();
}

void AudioManager::LoadData() {
    std::string error;
    if (!settingData.FromJson(KeyValueStore::Instance().GetString(SettingData::kKey), error))
        Log::Error("Saved settings \"{0}\" could not be read ({1}); keeping the current settings.", SettingData::kKey,
                   error);
    // Run after a failed read too, so the switches and sources match whatever settingData holds.
    SetSoundSetting();
    SetMusicSetting();
}

// The argument is ignored, so the settings are written whichever way it is set.
void AudioManager::OnApplicationPause(bool /*paused*/) { SaveData(); }

void AudioManager::OnApplicationQuit() { SaveData(); }
