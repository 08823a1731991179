#pragma once
// A small progress widget of its own counters: a level number, a "done / total" text and a
// slider. Each progress event adds half a task; a full level of tasks moves to the next
// level, up to maxLevel, after which the widget shows the last level and " MAX ".
#include "scene/Component.h"
#include "scene/Object.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "util/Event.h"

class GameProgressHandler : public Component {
public:
    // Raised with the new currentProgression by every progress event.
    static inline Event<int> OnProgrressUpdate;

    Ref<Slider> progressSlider;        // progress, 0 to 1
    Ref<Text> currentLevelCountText;   // level number
    Ref<Text> currentProgressionText;  // "a / b" or " MAX "
    int maxLevel = 0;                  // editor-set: last level
    int currentLevel = 0;              // level shown
    int maxTask = 0;                   // editor-set: tasks per level
    float currentTask = 0;             // tasks done in the level
    int currentProgression = 0;        // count of progress events

    // Half a task more, one more progress event, and the event raised.
    void OnProgresstionUpdate();
    // Advances the level once its tasks are done, or shows the maximum.
    void UpdateProgressUI();
    void UpdateText();

    void Start() override;
};
