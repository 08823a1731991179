#pragma once
// Base of everything a canvas draws: images, text labels, bursts. A graphic needs a
// RectTransform on its object; its rectangle is where it draws and what pointer hit tests
// use. Graphics with raycastTarget take part in pointer hit testing (see UiEventSystem).
//
// A graphic may draw with a material (see UiDraw.h for what a material does on the UI):
// scene files name a library material ("material": "SpotlightMask"), code sets one with
// SetMaterial (a per-object copy, for instance). Without one it draws with the plain UI
// program. A graphic with a material keeps its place in the canvas's draw order: what is
// emitted after it still draws above it.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "scene/Color.h"
#include "scene/Component.h"
#include "ui/Rect.h"

class Material;
class RectTransform;
class UiMeshBuilder;

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    // Multiplier set by selectable transitions (pressed, disabled); run-time state only.
    Color tint = Color::White();
    // The material drawn with, and the library name scene files give it by ("material").
    std::shared_ptr<Material> material;
    std::string materialName;

    // An explicit material wins over the name until the name changes; nullptr draws plain.
    void SetMaterial(std::shared_ptr<Material> m);
    // The material drawn with: `material`, or the library material materialName names (an
    // unknown name logs a warning once and gives the magenta fallback); nullptr for none.
    const std::shared_ptr<Material>& activeMaterial();

    RectTransform* rectTransform() const;
    // Vertex colour: colour times tint, alpha further times `groupAlpha` (canvas groups above).
    Color FinalColor(float groupAlpha) const;

    // Emits triangles for the rectangle `r` (in the element's local space).
    virtual void BuildMesh(UiMeshBuilder& mb, const Rect& r, float groupAlpha) = 0;
    // Whether a point in local space hits the element; its rectangle by default.
    virtual bool HitTest(const glm::vec2& local, const Rect& r) const;
    // A clone draws with the same material as its original.
    void CopyFrom(const Component& original) override;

private:
    std::string resolvedMaterialName_;
};
