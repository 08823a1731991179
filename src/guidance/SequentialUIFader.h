#pragma once
// Fades a panel's UI elements in one after another, then lets the player close the panel
// with its continue button. Each time the panel is shown: the button is wired to
// ONBtnClick and made non-interactable, every element turns transparent (its colour kept),
// and the elements fade in in list order, each over fadeDuration followed by a pause of
// intervalBetweenFades. Only after the last pause does the button become interactable; a
// click hides the panel.
#include <vector>

#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/Object.h"

class Button;
class Graphic;

class SequentialUIFader final : public Component {
public:
    // Editor fields.
    std::vector<Ref<Graphic>> uiElements;  // in fade order
    float fadeDuration = 0.5f;
    float intervalBetweenFades = 0.3f;
    Ref<Button> contuneBtn;

    // Bound to the continue button: hides the fader's own object.
    void ONBtnClick();

    void OnEnable() override;

private:
    Routine FadeSequence();
    Routine FadeIn(Ref<Graphic> element);

    bool warnedMissing_ = false;
};
