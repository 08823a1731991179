#pragma once
// What a pointer handler learns about one pointer (a finger, or the mouse as a finger).
// Positions are screen pixels, origin bottom-left, y up.
#include <glm/glm.hpp>

struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0.0f};       // where the pointer is now
    glm::vec2 pressPosition{0.0f};  // where it went down
    glm::vec2 delta{0.0f};          // movement since the previous event of this pointer
};
