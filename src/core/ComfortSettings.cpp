/*
 * Keeps three comfort flags and pushes them into the global haptics, frame rate and text scale.
 * Start loads the stored record or applies the defaults, then binds the buttons. Each click flips
 * one flag, calls Apply to put it into effect and redraw the switches, and then calls SaveData.
 */
#include "core/ComfortSettings.h"

#include "audio/Haptics.h"
#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "log/Log.h"
#include "scene/Reflection.h"
#include "storage/KeyValueStore.h"
#include "time/Time.h"
#include "ui/Text.h"

REGISTER_STRUCT_NAMED(ComfortSettings::Switch, ComfortSwitch, [](auto& t) {
    t.Field("button", &ComfortSettings::Switch::button);
    t.Field("fill", &ComfortSettings::Switch::fill);
    t.Field("knob", &ComfortSettings::Switch::knob);
    t.Field("onText", &ComfortSettings::Switch::onText);
    t.Field("offText", &ComfortSettings::Switch::offText);
});

REGISTER_COMPONENT(ComfortSettings, 0, [](auto& t) {
    t.Field("comfortData", &ComfortSettings::comfortData, kRuntime);
    t.Field("vibration", &ComfortSettings::vibration);
    t.Field("batterySaver", &ComfortSettings::batterySaver);
    t.Field("largerText", &ComfortSettings::largerText);
    t.Operation("OnVibrationClick", &ComfortSettings::OnVibrationClick);
    t.Operation("OnBatterySaverClick", &ComfortSettings::OnBatterySaverClick);
    t.Operation("OnLargerTextClick", &ComfortSettings::OnLargerTextClick);
});

void ComfortSettings::Start() {
    // Without a record the defaults are applied but not written yet; the first click, pause or
    // quit does that.
    if (KeyValueStore::Instance().HasKey(ComfortData::kKey))
        LoadData();
    else
        Apply();

    // Each click looks the component up through the Ref and does nothing if it is gone.
    Ref<ComfortSettings> self(this);
    auto bind = [self](Button* button, void (ComfortSettings::*handler)()) {
        if (!button) return;
        button->onClick.Add([self, handler] {
            if (ComfortSettings* c = self.Get()) (c->*handler)();
        });
    };
    bind(vibration.button.Get(), &ComfortSettings::OnVibrationClick);
    bind(batterySaver.button.Get(), &ComfortSettings::OnBatterySaverClick);
    bind(largerText.button.Get(), &ComfortSettings::OnLargerTextClick);
}

void ComfortSettings::OnVibrationClick() {
    comfortData.bIsVibrationOn = !comfortData.bIsVibrationOn;
    // Must come before the tap below: it enables haptics when the switch goes on, and has already
    // disabled them when it goes off.
    Apply();
    SaveData();
    // The switch answers with the tap it now allows.
    Haptics::Play(HapticPreset::Selection);
}

void ComfortSettings::OnBatterySaverClick() {
    comfortData.bIsBatterySaverOn = !comfortData.bIsBatterySaverOn;
    Apply();
    SaveData();
}

void ComfortSettings::OnLargerTextClick() {
    comfortData.bIsLargerTextOn = !comfortData.bIsLargerTextOn;
    Apply();
    SaveData();
}

// Sets everything from the flags on each call, so it can be repeated at will. A click on one
// switch therefore also runs the animation of the other two, towards the state they already have.
void ComfortSettings::Apply() {
    Haptics::SetEnabled(comfortData.bIsVibrationOn);
    // Switching the saver off returns to the game's own target rate.
    Time::SetTargetFrameRate(comfortData.bIsBatterySaverOn ? kBatterySaverFrameRate : GameManager::kTargetFrameRate);
    Text::SetScale(comfortData.bIsLargerTextOn ? kLargerTextScale : 1.0f);
    ShowSwitch(vibration, comfortData.bIsVibrationOn);
    ShowSwitch(batterySaver, comfortData.bIsBatterySaverOn);
    ShowSwitch(largerText, comfortData.bIsLargerTextOn);
}

void ComfortSettings::ShowSwitch(const Switch& s, bool on) {
    // This call is static, so the switches work without an AudioManager in the scene.
    AudioManager::OnButtonClick(s.fill.Get(), s.knob.Get(), s.onText.Get(), s.offText.Get(), on);
}

void ComfortSettings::SaveData() {
    // Written only when it changed; the store commits it with the frame's other writes.
    KeyValueStore& store = KeyValueStore::Instance();
    // Comparing text is enough, because ToJson writes the same flags in the same order every time.
    // A missing record is written even if the flags are still the defaults.
    const std::string record = comfortData.ToJson();
    if (!store.HasKey(ComfortData::kKey) || store.GetString(ComfortData::kKey) != record)
        store.SetString(ComfortData::kKey, record);
}

void ComfortSettings::LoadData() {
    std::string error;
    // A failed read leaves comfortData as it was, so the Apply below then works with the values
    // held before, which are the defaults when called from Start.
    if (!comfortData.FromJson(KeyValueStore::Instance().GetString(ComfortData::kKey), error))
        Log::Error("Saved settings \"{0}\" could not be read ({1}); keeping the current settings.", ComfortData::kKey,
                   error);
    Apply();
}

void ComfortSettings::OnApplicationPause(bool /*paused*/) { SaveData(); }

void ComfortSettings::OnApplicationQuit() { SaveData(); }

// Both values are global and would outlast this component; the flags and the stored record stay as
// they are.
void ComfortSettings::OnDestroy() {
    Haptics::SetEnabled(true);
    Text::SetScale(1.0f);
}
