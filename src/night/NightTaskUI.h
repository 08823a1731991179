#pragma once
// The counter block of one kind of night chore (racks, trash or cooking machines) in the
// night task panel. It keeps the open chores of its kind, counts the ones done since the
// last chore was added, and shows "done/total" with a bar and, once all are done, a tick
// instead of the kind's icon. A plain record: the night manager holds three of them.
#include <vector>

#include "scene/GameObject.h"
#include "scene/Object.h"
#include "tween/Tween.h"
#include "ui/Slider.h"
#include "ui/Text.h"

struct NightTaskUI {
    static constexpr bool kReflectedStruct = true;
    static constexpr float kSliderTime = 0.3f;

    // ---- editor-set ----
    Ref<GameObject> uiContainer;      // the block; shown while chores of its kind are open
    Ref<GameObject> iconImage;        // the kind's icon, shown while chores remain
    Ref<GameObject> taskCompiteIcon;  // tick shown once every chore of the kind is done
    Ref<Slider> slider;
    Ref<Text> counterText;            // "{done}/{total}"

    // ---- run time ----
    std::vector<Ref<GameObject>> taskObjects;  // open chores; each object at most once
    float taskValue = 0;     // chores done since the last addition
    float maxTaskValue = 0;  // open chores at the last addition

    // Registers an open chore; a second registration of the same object is ignored.
    void AddTaskObject(GameObject* taskObject);
    // Marks a registered chore done; an unknown object changes nothing.
    void RemoveTaskObject(GameObject* taskObject);
    void UpdateUI();
    // Back to "nothing done" over the chores still open.
    void ResetTask();

    bool HasOpenTasks() const;
    bool Contains(const GameObject* taskObject) const;

private:
    void ShowDone(bool done);
    Tween sliderTween_;
};
