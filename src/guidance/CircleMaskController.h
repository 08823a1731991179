#pragma once
// The circular spotlight mask: a full-screen image that darkens everything except a round
// hole around one UI element (circleTarget). The tutorial points at a button with it: it
// sets the target, shows the mask and shrinks the hole from full screen down to `radius`.
//
// Every frame the controller writes the mask's look into its own material copy
// (runtimeMat): "_Center" (the target in canvas coordinates, 0..1 from the lower-left
// corner, a vector), "_Aspect" (screen width / height), "_Radius", "_Feather", "_GlowWidth"
// and the colours "_InnerColor", "_OuterColor", "_GlowColor". Distances are measured in
// units of the screen height (x is scaled by "_Aspect"), so the hole stays round on any
// screen. At distance d from the centre the mask is
//     base = mix(innerColor, outerColor, smoothstep(radius, radius + feather, d))
//     ring = 1 - smoothstep(0, glowWidth / 2, |d - (radius + glowWidth / 2)|)   (0 without glow)
//     mask = mix(base, glowColor, ring)
// drawn over the scene with ordinary alpha blending: an inner colour with alpha 0 gives a
// clear hole, the outer colour darkens the rest and the glow rims the hole just outside it.
//
// The image on the same object draws with runtimeMat, whose "SpotlightMask" shader evaluates
// the formula per pixel (times the image's colour); the image keeps its place in the
// canvas's draw order, so HUD elements after it still draw above it. ShadeAt is the same
// formula on the CPU.
#include <memory>

#include <glm/glm.hpp>

#include "scene/Color.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "tween/Ease.h"
#include "tween/Tween.h"

class Image;
class Material;
class RectTransform;

class CircleMaskController final : public Component {
public:
    // Name of the library material the mask draws with when its image names none (or one
    // that is not a spotlight mask); the controller works on a copy either way.
    static constexpr const char* kMaskMaterial = "SpotlightMask";

    // Editor fields.
    Ref<RectTransform> circleTarget;    // the UI element the hole is centred on
    float radius = 0.3f;                // [0, 1], hole radius in screen heights
    float feather = 0.1f;               // [0.001, 0.5], width of the soft edge
    float glowWidth = 0.05f;            // [0, 0.5], width of the glow ring
    Color innerColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color outerColor{0.0f, 0.0f, 0.0f, 0.75f};
    Color glowColor{1.0f, 1.0f, 1.0f, 1.0f};
    // The hole takes its target's size: it encloses the target's screen rectangle with
    // `targetMargin` pixels to spare, following the target as it moves or scales, and the
    // shrink ends on that size instead of on `radius`.
    bool fitToTarget = false;
    float targetMargin = 16.0f;  // pixels, >= 0

    // Run-time state.
    std::shared_ptr<Material> runtimeMat;  // this mask's own material copy, drawn by the image
    Ref<RectTransform> canvasRect;         // the rectangle of the parent canvas
    Ref<Image> image;                      // the image on the same object
    Tween radiusTween;                     // the running shrink, or none

    // Shrinks the hole from full size (radius 1) to `radius` over `duration` seconds with
    // `easeType`. Called again while a shrink runs, it starts over towards the same end
    // radius; hiding the mask mid-shrink leaves `radius` at its end value.
    void StartRadiusReduction(float duration, Ease easeType);
    // The radius that encloses the target's screen rectangle plus the margin, in screen
    // heights (0..1); false without a target on screen.
    bool FittedRadius(float& out) const;

    // The target's place for "_Center": canvas coordinates limited to the screen (0..1 on
    // each axis), so a target on screen keeps its exact place.
    static glm::vec2 NormaliseCenter(glm::vec2 uv);
    // The mask's colour at canvas coordinates `uv` (0..1 from the lower-left corner) for the
    // values held in `material` (what the shader draws, before the image's colour).
    static Color ShadeAt(const Material& material, glm::vec2 uv);

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void ClampEditorValues();
    void TakeMaterial();
    bool TargetScreenPoint(glm::vec2& out) const;
    bool CanvasUv(glm::vec2 screenPoint, glm::vec2& uv) const;
    void WriteMaterial(glm::vec2 center);

    float shrinkEnd_ = 0.3f;  // the radius a running shrink ends on
    float shrinkProgress_ = 1.0f;  // a fitted hole's shrink, 0 (full screen) to 1 (fitted)
    bool warnedImage_ = false;
    bool warnedCanvas_ = false;
    bool warnedMaterial_ = false;
};
