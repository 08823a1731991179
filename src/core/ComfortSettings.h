#pragma once
// The comfort rows of the settings panel: vibration (apart from sound), a battery saver that
// holds the game at kBatterySaverFrameRate, and larger text (every label at kLargerTextScale,
// see Text::SetScale). The settings are read on the first frame, applied at once, and written
// to the store whenever one changes (it commits them within a second) and, if they differ
// from the stored record, when the app pauses or quits. Each row is a switch drawn like the
// sound and music ones.
#include "core/ComfortData.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "scene/Transform.h"
#include "ui/Button.h"
#include "ui/Image.h"

class ComfortSettings : public Component {
public:
    static constexpr int kBatterySaverFrameRate = 30;
    static constexpr float kLargerTextScale = 1.15f;

    // One switch: the button, its fill, its knob and its two labels.
    struct Switch {
        static constexpr bool kReflectedStruct = true;
        Ref<Button> button;
        Ref<Image> fill;
        Ref<Transform> knob;
        Ref<Transform> onText;   // shown while off (the label the knob uncovers)
        Ref<Transform> offText;  // shown while on
    };

    ComfortData comfortData;
    Switch vibration;
    Switch batterySaver;
    Switch largerText;

    void OnVibrationClick();
    void OnBatterySaverClick();
    void OnLargerTextClick();

    // Applies the settings held now: haptics, frame rate, text scale, and the switches.
    void Apply();
    void SaveData();
    void LoadData();

    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    // Leaves haptics on and text at its normal size for whatever comes next.
    void OnDestroy() override;

private:
    void ShowSwitch(const Switch& s, bool on);
};
