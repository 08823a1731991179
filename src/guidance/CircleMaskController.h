#pragma once
// The circular spotlight mask: a full-screen image that darkens everything except a round
// hole around one UI element (circleTarget). The tutorial points at a button with it: it
// sets the target, shows the mask and shrinks the hole from full screen down to `radius`.
//
// Every frame the controller writes the mask's look into its own material copy
// (runtimeMat): "_Center" (the target in canvas coordinates, 0..1 from the lower-left
// corner), "_Aspect" (screen width / height), "_Radius", "_Feather", "_GlowWidth" and the
// colours "_InnerColor", "_OuterColor", "_GlowColor". Distances are measured in units of
// the screen height (x is scaled by "_Aspect"), so the hole stays round on any screen.
// At distance d from the centre the mask is
//     base = mix(innerColor, outerColor, smoothstep(radius, radius + feather, d))
//     ring = 1 - smoothstep(0, glowWidth / 2, |d - (radius + glowWidth / 2)|)   (0 without glow)
//     mask = mix(base, glowColor, ring)
// drawn over the scene with ordinary alpha blending: an inner colour with alpha 0 gives a
// clear hole, the outer colour darkens the rest and the glow rims the hole just outside it.
//
// The mask is painted from the material into a texture that the image draws as its sprite,
// so it keeps its place in the canvas's draw order; it is repainted only when the values or
// the screen change. The material holds "_Center" in the red and green channels of a
// colour property.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "scene/Color.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "tween/Ease.h"
#include "tween/Tween.h"

class Image;
class Material;
class RectTransform;
class Sprite;
class Texture;

class CircleMaskController final : public Component {
public:
    // Name of the library material the mask image draws with (the image has no material
    // slot of its own); the controller works on a copy.
    static constexpr const char* kMaskMaterial = "SpotlightMask";

    // Editor fields.
    Ref<RectTransform> circleTarget;    // the UI element the hole is centred on
    float radius = 0.3f;                // [0, 1], hole radius in screen heights
    float feather = 0.1f;               // [0.001, 0.5], width of the soft edge
    float glowWidth = 0.05f;            // [0, 0.5], width of the glow ring
    Color innerColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color outerColor{0.0f, 0.0f, 0.0f, 0.75f};
    Color glowColor{1.0f, 1.0f, 1.0f, 1.0f};

    // Run-time state.
    std::shared_ptr<Material> runtimeMat;  // this mask's own material copy
    Ref<RectTransform> canvasRect;         // the rectangle of the parent canvas
    Ref<Image> image;                      // the image on the same object
    Tween radiusTween;                     // the running shrink, or none

    // Shrinks the hole from full size (radius 1) to `radius` over `duration` seconds with
    // `easeType`. Called again while a shrink runs, it starts over towards the same end
    // radius; hiding the mask mid-shrink leaves `radius` at its end value.
    void StartRadiusReduction(float duration, Ease easeType);

    // The target's place for "_Center": canvas coordinates limited to the screen (0..1 on
    // each axis), so a target on screen keeps its exact place.
    static glm::vec2 NormaliseCenter(glm::vec2 uv);
    // The mask's colour at canvas coordinates `uv` (0..1 from the lower-left corner) for the
    // values held in `material`.
    static Color ShadeAt(const Material& material, glm::vec2 uv);

    // The texture the mask is painted into (nullptr before the first paint).
    const std::shared_ptr<Texture>& maskTexture() const { return texture_; }

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void ClampEditorValues();
    bool TargetScreenPoint(glm::vec2& out) const;
    bool CanvasUv(glm::vec2 screenPoint, glm::vec2& uv) const;
    void WriteMaterial(glm::vec2 center);
    void Paint();

    struct PaintKey {
        int width = 0, height = 0;
        glm::vec2 uvMin{0.0f}, uvMax{0.0f};
        glm::vec4 center{0.0f};
        float aspect = 0, radius = 0, feather = 0, glowWidth = 0;
        Color inner, outer, glow;
        friend bool operator==(const PaintKey&, const PaintKey&) = default;
    };

    static PaintKey ReadMaterial(const Material& material);
    static Color Shade(const PaintKey& values, glm::vec2 uv);

    float shrinkEnd_ = 0.3f;  // the radius a running shrink ends on
    std::shared_ptr<Texture> texture_;
    std::shared_ptr<Sprite> sprite_;
    std::shared_ptr<Sprite> originalSprite_;
    std::vector<std::uint8_t> pixels_;
    PaintKey painted_;
    bool hasPainted_ = false;
    bool warnedImage_ = false;
    bool warnedCanvas_ = false;
};
