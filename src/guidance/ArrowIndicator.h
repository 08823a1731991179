#pragma once
// One screen arrow: a base placed at a screen point, an arrow part turned to point, an icon
// of what it points at and a fill bar its caller may drive. Arrows live on a screen-space
// canvas, whose world units are screen pixels.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "ui/Image.h"

class ArrowIndicator : public Component {
public:
    // Editor fields.
    Ref<GameObject> baseObject;   // placed at the screen point
    Ref<GameObject> arrowObject;  // rotated to point
    Ref<Image> tagetImage;        // the target's icon
    Ref<Image> Filler;            // a progress fill

    // World position of the base (screen pixels on the arrows' canvas).
    void SetPosition(const glm::vec3& position);
    // World rotation of the arrow part.
    void SetRotation(const glm::quat& rotation);
    // Shows or hides both parts.
    void SetActive(bool active);
};
