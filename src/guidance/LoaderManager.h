#pragma once
// The loading screen. At creation it starts the analytics service, shows the loading
// screen, fills the progress bar from startFillAmount to full over slidingTime seconds
// (linear) with the percentage beside it ("17%" ... "100%"), and then loads the scene with
// index sceneNumber. The bar is a fixed-time animation, not a measure of loading work.
#include <string>

#include "scene/Component.h"
#include "scene/Object.h"
#include "tween/Tween.h"

class GameObject;
class Slider;
class Text;

class LoaderManager final : public Component {
public:
    // Editor fields.
    Ref<GameObject> LoadingScreen;
    int sceneNumber = 0;  // index in the scene list of the scene to load
    Ref<Slider> loadingSlider;
    Ref<Text> percentageText;
    float slidingTime = 2.0f;

    // Where the bar starts; fixed.
    float startFillAmount = 0.17f;

    // The same start-up as at creation, for a button: initialise analytics, start loading.
    // A load already under way starts over.
    void LetsGo();

    // The percentage label for a bar value: value x 100 rounded down, then "%".
    static std::string PercentText(float value);

    void Awake() override;
    void OnDisable() override;

private:
    void StartLoading();
    void ShowProgress(float value);
    void LoadNextScene();

    Tween loadingTween_;
};
