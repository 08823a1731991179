#pragma once
// A button: raises onClick when a pointer goes down and comes up over it while it is
// interactable. Listeners are C++ callbacks (`onClick.Add(...)`, `onClick.RemoveAll()`).
// Scene files wire clicks to operations by name with the field "onClick":
//   "onClick": [{"target": "Panel#AdMoney", "call": "OnBtnPress"}]
// Those calls run after the C++ listeners on every click; RemoveAll leaves them in place,
// since they belong to the scene, not to the code that attached listeners.
#include <vector>

#include <glm/glm.hpp>

#include "scene/SceneCall.h"
#include "ui/Selectable.h"
#include "util/Event.h"

class Button : public Selectable {
public:
    Event<> onClick;
    std::vector<SceneCall> onClickCalls;  // scene field "onClick"

    void OnPointerClick(const PointerEventData& e) override;
    // Raises onClick as a click would; false (and nothing raised) when not interactable.
    bool Click();
    // Screen pixel of the button's centre, for a simulated tap; (-1, -1) when it is not on screen.
    glm::vec2 ScreenCenter() const;
};
