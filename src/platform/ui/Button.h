#pragma once
// A button: raises onClick when a pointer goes down and comes up over it while it is
// interactable. Listeners are C++ callbacks (`onClick.Add(...)`, `onClick.RemoveAll()`).
#include <glm/glm.hpp>

#include "ui/Selectable.h"
#include "util/Event.h"

class Button : public Selectable {
public:
    Event<> onClick;

    void OnPointerClick(const PointerEventData& e) override;
    // Raises onClick as a click would; false (and nothing raised) when not interactable.
    bool Click();
    // Screen pixel of the button's centre, for a simulated tap; (-1, -1) when it is not on screen.
    glm::vec2 ScreenCenter() const;
};
