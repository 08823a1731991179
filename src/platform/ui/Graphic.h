#pragma once
// Base of everything a canvas draws: images, text labels, bursts. A graphic needs a
// RectTransform on its object; its rectangle is where it draws and what pointer hit tests
// use. Graphics with raycastTarget take part in pointer hit testing (see UiEventSystem).
#include <glm/glm.hpp>

#include "scene/Color.h"
#include "scene/Component.h"
#include "ui/Rect.h"

class RectTransform;
class UiMeshBuilder;

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    // Multiplier set by selectable transitions (pressed, disabled); run-time state only.
    Color tint = Color::White();

    RectTransform* rectTransform() const;
    // Vertex colour: colour times tint, alpha further times `groupAlpha` (canvas groups above).
    Color FinalColor(float groupAlpha) const;

    // Emits triangles for the rectangle `r` (in the element's local space).
    virtual void BuildMesh(UiMeshBuilder& mb, const Rect& r, float groupAlpha) = 0;
    // Whether a point in local space hits the element; its rectangle by default.
    virtual bool HitTest(const glm::vec2& local, const Rect& r) const;
};
