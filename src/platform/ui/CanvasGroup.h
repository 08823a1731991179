#pragma once
// Settings for a whole branch of UI: alpha multiplies the alpha of every graphic at or below
// it; with interactable false the selectables in the branch ignore pointers (they still
// block them, being raycast targets); with blocksRaycasts false the branch's graphics are
// not hit at all and pointers pass through to whatever is behind, the world included.
// Groups nest: values combine with the groups above unless ignoreParentGroups is set.
#include "scene/Component.h"

class GameObject;

class CanvasGroup final : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Combined values of the enabled groups at or above an object.
    static float AlphaAt(const GameObject* go);
    static bool InteractableAt(const GameObject* go);
    static bool BlocksRaycastsAt(const GameObject* go);
};
