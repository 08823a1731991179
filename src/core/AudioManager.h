#pragma once
// The single sound service: background music picked at random from a list, short effects
// for game events (each with a light haptic tap), and the settings panel with its sound and
// music toggles. The settings are read on the first frame and written when the app pauses
// or quits. Game code reaches it through AudioManager::instance.
//
// Clips are named as AudioClips knows them ("coin", "music_day", ...); an empty or unknown
// name is no clip.
#include <string>
#include <vector>

#include "audio/AudioSource.h"
#include "core/SettingData.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "scene/Transform.h"
#include "ui/Button.h"
#include "ui/Image.h"

class PlayerController;

class AudioManager : public Component {
public:
    static constexpr float kToggleTime = 0.2f;
    static constexpr float kKnobX = 58.0f;  // local x of a toggle's knob: + on, - off

    // The first one created.
    static inline Ref<AudioManager> instance;

    Ref<AudioSource> musicSource;
    Ref<AudioSource> effectsSource;
    SettingData settingData;

    std::vector<std::string> bgAudioClips;  // music tracks
    std::string upgradeClip, moneyDropClip, moneyCollectClip, startCollectClip, ItemDropClip, cashierClip;
    std::string whoohClip, collectObjectClip, dropObjectClip, processClip, scanBeepClip, unlockClip;

    // Setting panel.
    Ref<GameObject> settingBackgroundPanel;
    Ref<GameObject> settingPanel;
    Ref<Image> settingPanelBgImagel;
    Ref<Button> settingBtn;
    Ref<Button> settingCloseBtn;
    // Sound toggle.
    Ref<Button> soundBtn;
    Ref<Image> soundImg;
    Ref<Transform> soundCircleImg;
    Ref<Transform> soundOnText;
    Ref<Transform> soundOffText;
    // Music toggle.
    Ref<Button> musicBtn;
    Ref<Image> musicImg;
    Ref<Transform> musicCircleImg;
    Ref<Transform> musicOnText;
    Ref<Transform> musicOffText;

    Ref<PlayerController> playerController;  // taken from the hub on the first frame

    // Event effects: the clip once on the effects source, then a light haptic tap; only while
    // sound is on and the clip exists.
    void OnItemDrop();
    void OnMoneyDrop();
    void OnMonenyCollect();
    void OnCashirBill();
    void OnStarCollect();
    void OnUpgrade();

    // While sound is on: `clip` once on the effects source, with the haptic tap.
    void PlayAudioClip(const std::string& clip);
    // While sound is on and the clip exists: stops the effects source and plays `clip` once.
    void PlayTutAudio(const std::string& clip);
    // Puts `clip` on the music source, starts it, and taps.
    void Play(const std::string& clip);
    // A uniformly chosen music track, "" when the list is empty.
    std::string GetRandomClip();

    // Opens the settings panel, or closes it when it is open.
    void OpneSettingPanel();
    void OnSoundButtunClick();
    void OnMusicButtunClick();
    void SetSoundSetting();
    void SetMusicSetting();
    void SetData();
    // The toggle animation, 0.2 s (the comfort switches share it).
    static void OnButtonClick(Image* img, Transform* circle, Transform* onText, Transform* OffText, bool bIsOn);
    void SaveData();
    void LoadData();

    // Out of line: the player's type is only declared here.
    AudioManager();
    ~AudioManager() override;

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // Whether the open settings panel holds the game still (time scale 0).
    bool isGamePaused() const;

private:
    void PlayEffect(const std::string& clip);
    void SetGamePaused(bool paused);

    bool pausedGame_ = false;
    float timeScaleBeforePause_ = 1.0f;
    void SetJoystickPanel(bool shown);
};
