/*
 * Each enable resets the panel and starts FadeSequence, which awaits FadeIn for one element at a
 * time, so the fades of a run do not overlap. Only the alpha of the graphics is written, and the
 * button is locked in OnEnable and unlocked as the last step of the sequence.
 */
#include "guidance/SequentialUIFader.h"

#include <algorithm>
#include <cstddef>

#include "log/Log.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "time/Time.h"
#include "ui/Button.h"
#include "ui/Graphic.h"

REGISTER_COMPONENT(SequentialUIFader, 0, [](auto& t) {
    t.Field("uiElements", &SequentialUIFader::uiElements);
    t.Field("fadeDuration", &SequentialUIFader::fadeDuration);
    t.Field("intervalBetweenFades", &SequentialUIFader::intervalBetweenFades);
    t.Field("contuneBtn", &SequentialUIFader::contuneBtn);
    t.Operation("ONBtnClick", &SequentialUIFader::ONBtnClick);
});

void SequentialUIFader::OnEnable() {
    if (Button* button = contuneBtn.Get()) {
        // OnEnable runs at each showing; without this the handlers would pile up on the button.
        button->onClick.RemoveAll();
        Ref<SequentialUIFader> self(this);
        button->onClick.Add([self] {
            if (SequentialUIFader* f = self.Get()) f->ONBtnClick();
        });
        button->interactable = false;
    } else {
        Log::Warning("SequentialUIFader on {0} has no continue button; the panel cannot be closed.", name());
    }
    for (std::size_t i = 0; i < uiElements.size(); ++i) {
        if (Graphic* g = uiElements[i].Get()) {
            g->color.a = 0.0f;
        } else if (!warnedMissing_) {
            Log::Warning("SequentialUIFader on {0}: uiElements[{1}] is missing; it is skipped.", name(), i);
        }
    }
    // Set after the loop, so the first showing reports each missing element and later ones stay
    // silent.
    warnedMissing_ = true;
    StartRoutine(FadeSequence());
}

Routine SequentialUIFader::FadeSequence() {
    for (const Ref<Graphic>& element : uiElements) {
        if (!element) continue;
        co_await FadeIn(element);
        co_await Seconds(intervalBetweenFades);
    }
    if (Button* button = contuneBtn.Get()) button->interactable = true;
}

Routine SequentialUIFader::FadeIn(Ref<Graphic> element) {
    float elapsed = 0.0f;
    // With fadeDuration 0.5 and frames of 0.1 s, alpha runs 0.2, 0.4, 0.6 and so on. A duration of
    // zero or less skips the loop, and with it the division.
    while (elapsed < fadeDuration) {
        elapsed += Time::deltaTime();
        if (Graphic* g = element.Get()) g->color.a = std::clamp(elapsed / fadeDuration, 0.0f, 1.0f);
        co_await NextFrame();
    }
    if (Graphic* g = element.Get()) g->color.a = 1.0f;
}

void SequentialUIFader::ONBtnClick() { gameObject()->SetActive(false); }
