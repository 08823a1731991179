/*
 * Plays a fixed-time progress animation whose completion triggers the scene load. Awake and the
 * LetsGo operation share one path through StartLoading, which puts a new tween into loadingTween_;
 * its updates go to ShowProgress and its end to LoadNextScene. Disabling the component kills that
 * tween.
 */
#include "guidance/LoaderManager.h"

#include <cmath>

#include "log/Log.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "tween/Tweens.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "util/Analytics.h"

REGISTER_COMPONENT(LoaderManager, 0, [](auto& t) {
    t.Field("LoadingScreen", &LoaderManager::LoadingScreen);
    t.Field("sceneNumber", &LoaderManager::sceneNumber);
    t.Field("loadingSlider", &LoaderManager::loadingSlider);
    t.Field("percentageText", &LoaderManager::percentageText);
    t.Field("slidingTime", &LoaderManager::slidingTime);
    t.Operation("LetsGo", &LoaderManager::LetsGo);
});

// Rounding down keeps "100%" for a full bar: 0.999 becomes 99.9 and reads "99%", while 1.0 reads
// "100%".
std::string LoaderManager::PercentText(float value) {
    return Log::FormatPlaceholders("{0}%", {std::to_string(static_cast<int>(std::floor(value * 100.0f)))});
}

void LoaderManager::Awake() { LetsGo(); }

void LoaderManager::LetsGo() {
    Analytics::Initialize();
    StartLoading();
}

void LoaderManager::StartLoading() {
    if (GameObject* screen = LoadingScreen.Get()) screen->SetActive(true);
    if (!loadingSlider) Log::Warning("LoaderManager on {0} has no loading slider; the bar is not shown.", name());
    if (!percentageText) Log::Warning("LoaderManager on {0} has no percentage text; no percentage is shown.", name());
    // Must come before the restart, or an earlier tween would go on writing its own values to the
    // bar and load the scene at its own end.
    loadingTween_.Kill();
    if (Slider* slider = loadingSlider.Get()) slider->SetValue(startFillAmount);
    // The tween belongs to this component, not to the slider: without a slider the scene
    // still loads when the time is up.
    Ref<LoaderManager> self(this);
    loadingTween_ = Tweens::Value(startFillAmount, 1.0f, slidingTime,
                                  [self](float v) {
                                      if (LoaderManager* m = self.Get()) m->ShowProgress(v);
                                  })
                        .SetEase(Ease::Linear)
                        .SetTarget(this)
                        .OnComplete([self] {
                            if (LoaderManager* m = self.Get()) m->LoadNextScene();
                        });
}

void LoaderManager::ShowProgress(float value) {
    if (Slider* slider = loadingSlider.Get()) {
        slider->SetValue(value);
        // The label follows what the slider holds after the write, should it limit or round the
        // value; without a slider it shows the tween's value.
        value = slider->value();
    }
    if (Text* text = percentageText.Get()) text->SetText(PercentText(value));
}

void LoaderManager::LoadNextScene() {
    if (!Engine::Get().LoadScene(sceneNumber))
        Log::Error("LoaderManager on {0}: scene {1} cannot be loaded; the game stays on the loading screen.", name(),
                   sceneNumber);
}

// No OnEnable restarts the tween, so a loader switched off midway needs a call of LetsGo.
void LoaderManager::OnDisable() { loadingTween_.Kill(); }
