/*
 * Keeps task and level counters and shows them in two texts and a slider. Counting and drawing are
 * separate steps: OnProgresstionUpdate only changes the counters and raises the event, while
 * UpdateProgressUI moves the level on and redraws. A new count therefore shows at the next
 * refresh, not at the moment it is added.
 */
#include "progress/GameProgressHandler.h"

#include <algorithm>
#include <cmath>

#include "core/UiManager.h"
#include "scene/Reflection.h"
#include "tween/Tweens.h"
#include "ui/Slider.h"
#include "ui/Text.h"

REGISTER_COMPONENT(GameProgressHandler, 0, [](auto& t) {
    t.Field("progressSlider", &GameProgressHandler::progressSlider);
    t.Field("currentLevelCountText", &GameProgressHandler::currentLevelCountText);
    t.Field("currentProgressionText", &GameProgressHandler::currentProgressionText);
    t.Field("maxLevel", &GameProgressHandler::maxLevel);
    t.Field("currentLevel", &GameProgressHandler::currentLevel);
    t.Field("maxTask", &GameProgressHandler::maxTask);
    t.Field("currentTask", &GameProgressHandler::currentTask);
    t.Field("currentProgression", &GameProgressHandler::currentProgression);
    t.Operation("OnProgresstionUpdate", &GameProgressHandler::OnProgresstionUpdate);
    t.Operation("UpdateProgressUI", &GameProgressHandler::UpdateProgressUI);
    t.Operation("UpdateText", &GameProgressHandler::UpdateText);
});

namespace {
std::string MoneyText(double amount) { return UiManager::ScoreShow(amount); }
}  // namespace

void GameProgressHandler::Start() { UpdateText(); }

void GameProgressHandler::OnProgresstionUpdate() {
    currentTask += 0.5f;
    currentProgression += 1;
    OnProgrressUpdate(currentProgression);
}

void GameProgressHandler::UpdateText() {
    if (Text* t = currentLevelCountText.Get()) t->SetText(MoneyText(currentLevel));
    // Half tasks are cut off in the text but kept in the slider: 2.5 of 5 gives the text 2 while
    // the slider heads for 0.5.
    if (Text* t = currentProgressionText.Get())
        t->SetText(MoneyText(std::trunc(currentTask)) + " / " + MoneyText(maxTask));
    if (Slider* s = progressSlider.Get()) {
        // A level without tasks counts as done.
        float target = maxTask > 0 ? std::clamp(currentTask / static_cast<float>(maxTask), 0.0f, 1.0f) : 1.0f;
        // The tween runs on after this call, so it holds a Ref and checks it at each step in case
        // the slider is destroyed within the 0.3 s.
        Ref<Slider> ref(s);
        Tweens::To<float>([ref] { return ref ? ref->value() : 0.0f; },
                          [ref](float v) {
                              if (ref) ref->SetValue(v);
                          },
                          target, 0.3f)
            .SetEase(Ease::OutBounce)
            .SetTarget(s);
    }
}

// Gains at most one level per call; tasks beyond maxTask are dropped, not carried over. With
// maxTask 0 the test holds at once, so each call below maxLevel gains a level. The call that
// reaches maxLevel still shows a task count; " MAX " comes with the next one.
void GameProgressHandler::UpdateProgressUI() {
    if (currentLevel < maxLevel) {
        UpdateText();
        if (currentTask >= static_cast<float>(maxTask)) {
            currentTask = 0;
            currentLevel += 1;
        }
        UpdateText();
    } else {
        if (Text* t = currentLevelCountText.Get()) t->SetText(MoneyText(maxLevel));
        if (Text* t = currentProgressionText.Get()) t->SetText(" MAX ");
    }
}
