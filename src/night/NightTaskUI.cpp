/*
 * Keeps the list of open chores of one kind and mirrors its progress in a counter, a bar and a
 * tick. Adding a chore restarts the count over the chores then open, and removing one raises the
 * done count while the total stays put. Both redraw through UpdateUI, whereas ResetTask sets the
 * icons and the block directly.
 */
#include "night/NightTaskUI.h"

#include <algorithm>

#include "core/NumberText.h"
#include "scene/Reflection.h"
#include "tween/Tweens.h"
#include "ui/Slider.h"
#include "ui/Text.h"

bool NightTaskUI::Contains(const GameObject* taskObject) const {
    return std::any_of(taskObjects.begin(), taskObjects.end(),
                       [taskObject](const Ref<GameObject>& o) { return o.Get() == taskObject; });
}

bool NightTaskUI::HasOpenTasks() const {
    // A chore whose object was destroyed without being marked done still counts as open:
    // the night only ends by finishing its chores.
    return !taskObjects.empty();
}

void NightTaskUI::AddTaskObject(GameObject* taskObject) {
    if (!taskObject || Contains(taskObject)) return;
    taskObjects.emplace_back(taskObject);
    // Finished chores drop out of the total: at 1/3 two are open, so adding another shows 0/3.
    taskValue = 0;
    maxTaskValue = static_cast<float>(taskObjects.size());
    UpdateUI();
    if (uiContainer) uiContainer->SetActive(!taskObjects.empty());
}

void NightTaskUI::RemoveTaskObject(GameObject* taskObject) {
    auto it = std::find_if(taskObjects.begin(), taskObjects.end(),
                           [taskObject](const Ref<GameObject>& o) { return o.Get() == taskObject; });
    // An unregistered object must not raise the done count, or the tick could appear with chores
    // still open.
    if (!taskObject || it == taskObjects.end()) return;
    taskObjects.erase(it);
    taskValue += 1;
    UpdateUI();
}

// The label is required for any redraw: without it the bar and the icons stay as they are. Without
// a bar the icons switch at once.
void NightTaskUI::UpdateUI() {
    Text* label = counterText.Get();
    if (!label) return;
    label->SetText(NumberText::Format(taskValue) + "/" + NumberText::Format(maxTaskValue));
    const bool done = taskValue >= maxTaskValue;
    Slider* bar = slider.Get();
    if (!bar) {
        ShowDone(done);
        return;
    }
    bar->maxValue = maxTaskValue;
    // A chore finished during the 0.3 second slide starts a new slide from where the bar stands,
    // in place of the old one.
    sliderTween_.Kill();
    // The tween works on copied references, not on this record, and tests them at each use because
    // the widgets may be gone before it ends.
    Ref<Slider> target(bar);
    Ref<GameObject> tick = taskCompiteIcon, icon = iconImage;
    sliderTween_ = Tweens::To<float>([target] { return target ? target->value() : 0.0f; },
                                     [target](float v) {
                                         if (target) target->SetValue(v);
                                     },
                                     std::clamp(taskValue, 0.0f, maxTaskValue), kSliderTime)
                       .SetTarget(bar)
                       .OnComplete([tick, icon, done] {
                           if (tick) tick->SetActive(done);
                           if (icon) icon->SetActive(!done);
                       });
}

void NightTaskUI::ShowDone(bool done) {
    if (taskCompiteIcon) taskCompiteIcon->SetActive(done);
    if (iconImage) iconImage->SetActive(!done);
}

void NightTaskUI::ResetTask() {
    taskValue = 0;
    maxTaskValue = static_cast<float>(taskObjects.size());
    if (taskCompiteIcon) taskCompiteIcon->SetActive(false);
    if (iconImage) iconImage->SetActive(true);
    if (uiContainer) uiContainer->SetActive(!taskObjects.empty());
}

// Only the widget references are registered; the chore list and the counts are filled at run time.
REGISTER_STRUCT(NightTaskUI, [](auto& t) {
    t.Field("uiContainer", &NightTaskUI::uiContainer);
    t.Field("iconImage", &NightTaskUI::iconImage);
    t.Field("taskCompiteIcon", &NightTaskUI::taskCompiteIcon);
    t.Field("slider", &NightTaskUI::slider);
    t.Field("counterText", &NightTaskUI::counterText);
});
