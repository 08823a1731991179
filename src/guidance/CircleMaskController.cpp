/*
 * Keeps a round spotlight hole on a UI element through a private material copy. OnEnable finds the
 * image and parent canvas and hands the image its copy. LateUpdate then turns the target into a
 * screen point, that point into canvas coordinates, and writes them with the look fields to the
 * material. A shrink runs apart from this: its tween changes only radius or, for a fitted hole,
 * shrinkProgress_, and the next LateUpdate picks the value up. A step that finds no centre ends
 * the pass before the write, so the material keeps its last values.
 */
#include "guidance/CircleMaskController.h"

#include <algorithm>
#include <cmath>

#include "log/Log.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/Materials.h"
#include "render/Screen.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "tween/Tweens.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/RectUtil.h"

REGISTER_COMPONENT(CircleMaskController, 0, [](auto& t) {
    t.Field("circleTarget", &CircleMaskController::circleTarget);
    t.Field("radius", &CircleMaskController::radius);
    t.Field("feather", &CircleMaskController::feather);
    t.Field("glowWidth", &CircleMaskController::glowWidth);
    t.Field("innerColor", &CircleMaskController::innerColor);
    t.Field("outerColor", &CircleMaskController::outerColor);
    t.Field("glowColor", &CircleMaskController::glowColor);
    t.Field("fitToTarget", &CircleMaskController::fitToTarget);
    t.Field("targetMargin", &CircleMaskController::targetMargin);
});

namespace {

float SmoothStep(float edge0, float edge1, float x) {
    // Edges that coincide, as with a feather of 0, would divide by zero; they give a hard step
    // instead, with 1 at the edge itself.
    if (!(edge1 > edge0)) return x < edge0 ? 0.0f : 1.0f;
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Keeps an editor value inside its range; a value outside it is reported and clamped.
void ClampField(float& value, float lo, float hi, float fallback, const char* field, const std::string& owner) {
    // Tested first because NaN compares false with both bounds and would pass the range check
    // below. Infinity also takes the fallback, not the nearer bound.
    if (!std::isfinite(value)) {
        Log::Warning("CircleMaskController on {0}: {1} is not a number; {2} is used.", owner, field, fallback);
        value = fallback;
    } else if (value < lo || value > hi) {
        float clamped = std::clamp(value, lo, hi);
        Log::Warning("CircleMaskController on {0}: {1} {2} is outside {3}..{4}; {5} is used.", owner, field, value, lo,
                     hi, clamped);
        value = clamped;
    }
}

}  // namespace

glm::vec2 CircleMaskController::NormaliseCenter(glm::vec2 uv) {
    if (!std::isfinite(uv.x) || !std::isfinite(uv.y)) return {0.5f, 0.5f};
    return glm::clamp(uv, glm::vec2(0.0f), glm::vec2(1.0f));
}

Color CircleMaskController::ShadeAt(const Material& m, glm::vec2 uv) {
    const glm::vec4 center = m.GetVector("_Center");
    const float aspect = m.GetFloat("_Aspect"), r = m.GetFloat("_Radius"), feather = m.GetFloat("_Feather");
    const float glowWidth = m.GetFloat("_GlowWidth");
    // Scaling x puts both axes in screen heights: with an aspect of 0.5, 0.2 across counts the
    // same as 0.1 up.
    const float d = glm::length(glm::vec2((uv.x - center.x) * aspect, uv.y - center.y));
    Color c = Color::Lerp(m.GetColor("_InnerColor"), m.GetColor("_OuterColor"), SmoothStep(r, r + feather, d));
    if (glowWidth > 0.0f) {
        const float half = glowWidth * 0.5f;
        // The ring peaks half a glow width outside the radius and fades out on both sides. With
        // radius 0.3 and glow width 0.05 it is full at 0.325 and gone at 0.3 and 0.35.
        const float ring = 1.0f - SmoothStep(0.0f, half, std::fabs(d - (r + half)));
        c = Color::Lerp(c, m.GetColor("_GlowColor"), ring);
    }
    return c;
}

void CircleMaskController::Awake() {
    ClampEditorValues();
    // Follows the clamping so that shrinkEnd_ takes the corrected radius. If a shrink already
    // runs, radius is only a passing value and shrinkEnd_ holds the end.
    if (!radiusTween.IsActive()) shrinkEnd_ = radius;
}

void CircleMaskController::ClampEditorValues() {
    ClampField(radius, 0.0f, 1.0f, 0.3f, "radius", name());
    ClampField(feather, 0.001f, 0.5f, 0.1f, "feather", name());
    ClampField(glowWidth, 0.0f, 0.5f, 0.05f, "glowWidth", name());
    ClampField(targetMargin, 0.0f, 1000.0f, 16.0f, "targetMargin", name());
}

void CircleMaskController::OnEnable() {
    image = GetComponent<Image>();
    if (!image && !warnedImage_) {
        Log::Warning("CircleMaskController on {0} has no Image on its object; the mask is not drawn.", name());
        warnedImage_ = true;
    }
    TakeMaterial();
    canvasRect.Reset();
    if (Canvas* canvas = gameObject()->GetComponentInParent<Canvas>()) canvasRect = canvas->GetComponent<RectTransform>();
    if (!canvasRect && !warnedCanvas_) {
        Log::Warning("CircleMaskController on {0} is not under a canvas; the mask is not drawn.", name());
        warnedCanvas_ = true;
    }
}

// Runs on every enable but builds the copy only once; later calls just hand it back to an image
// that shows another material.
void CircleMaskController::TakeMaterial() {
    Image* img = image.Get();
    if (!runtimeMat) {
        // The shared material is never changed: the mask works on its own copy of the
        // image's material, or of the library's mask material when the image has none.
        std::shared_ptr<Material> source = img ? img->activeMaterial() : nullptr;
        if (source && source->shader() != ShaderKind::SpotlightMask) {
            if (!warnedMaterial_) {
                Log::Warning("CircleMaskController on {0}: the image's material {1} does not draw a spotlight mask; {2} is used.",
                             name(), source->name(), kMaskMaterial);
                warnedMaterial_ = true;
            }
            source.reset();
        }
        if (!source) source = Materials::Get(kMaskMaterial);
        runtimeMat = source->Instantiate();
    }
    if (img && img->activeMaterial() != runtimeMat) img->SetMaterial(runtimeMat);
}

void CircleMaskController::OnDisable() {
    // A shrink cut short lands on its end, so the next one shrinks to the same size.
    if (radiusTween.IsActive()) {
        radiusTween.Kill();
        radius = shrinkEnd_;
        shrinkProgress_ = 1.0f;
    }
    radiusTween = Tween();
}

// A fitted hole animates progress from 0 to 1, since its end size can change on the way; a plain
// one animates radius itself. Both replace a running tween, and a duration that is zero, negative
// or NaN jumps straight to the end.
void CircleMaskController::StartRadiusReduction(float duration, Ease easeType) {
    if (fitToTarget) {
        // The end is the target's size, taken every frame (the target may still be moving).
        radiusTween.Kill();
        radiusTween = Tween();
        shrinkProgress_ = duration > 0.0f ? 0.0f : 1.0f;
        if (!(duration > 0.0f)) return;
        // The callbacks hold a Ref and look it up on each call, so a tween that outlives the
        // controller does nothing.
        Ref<CircleMaskController> self(this);
        radiusTween = Tweens::Value(0.0f, 1.0f, duration,
                                    [self](float v) {
                                        if (CircleMaskController* m = self.Get()) m->shrinkProgress_ = v;
                                    })
                          .SetEase(easeType)
                          .SetTarget(this)
                          .OnComplete([self] {
                              if (CircleMaskController* m = self.Get()) {
                                  m->shrinkProgress_ = 1.0f;
                                  m->radiusTween = Tween();
                              }
                          });
        return;
    }
    // Only a shrink still under way has the end value still to come; otherwise the current
    // radius is where the hole ends.
    const float end = radiusTween.IsActive() ? shrinkEnd_ : radius;
    // The end is read before the kill: with the tween gone, a radius caught at 0.6 on its way to
    // 0.3 would pass for the end value.
    shrinkEnd_ = end;
    radiusTween.Kill();
    radiusTween = Tween();
    if (!(duration > 0.0f)) {
        radius = end;
        return;
    }
    // Set at once, so a LateUpdate that comes before the tween's first step already draws the
    // full-size hole.
    radius = 1.0f;
    Ref<CircleMaskController> self(this);
    radiusTween = Tweens::Value(1.0f, end, duration,
                                [self](float v) {
                                    if (CircleMaskController* m = self.Get()) m->radius = v;
                                })
                      .SetEase(easeType)
                      .SetTarget(this)
                      .OnComplete([self] {
                          if (CircleMaskController* m = self.Get()) m->radiusTween = Tween();
                      });
}

bool CircleMaskController::FittedRadius(float& out) const {
    RectTransform* target = circleTarget.Get();
    glm::vec2 corners[4];
    if (!target || !target->GetScreenCorners(corners)) return false;
    const float screenHeight = static_cast<float>(Screen::height());
    if (!(screenHeight > 0.0f)) return false;
    // Half the diagonal reaches from the centre to the corners, so the circle encloses the whole
    // rectangle. A 300 by 400 pixel target with margin 16 on a screen 1000 high gives (250 + 16) /
    // 1000 = 0.266.
    const float halfDiagonal = 0.5f * glm::length(corners[2] - corners[0]);
    if (!std::isfinite(halfDiagonal)) return false;
    out = std::clamp((halfDiagonal + targetMargin) / screenHeight, 0.0f, 1.0f);
    return true;
}

bool CircleMaskController::TargetScreenPoint(glm::vec2& out) const {
    RectTransform* target = circleTarget.Get();
    Canvas* canvas = target ? target->canvas() : nullptr;
    if (!canvas) return false;
    // Brings the layout up to date before it is read. FittedRadius makes no such call itself and
    // runs after this in LateUpdate.
    target->UpdateLayoutChain();
    // The middle of the target's rectangle (its pivot may sit at an edge).
    if (glm::vec2 centre; target->GetScreenCenter(centre)) {
        out = centre;
        return true;
    }
    const glm::vec3 world = target->transform()->position();
    if (canvas->effectiveRenderMode() == CanvasRenderMode::ScreenSpaceOverlay) {
        // On a screen-space canvas world units are screen pixels.
        out = {world.x, world.y};
        return true;
    }
    Camera* cam = Camera::main();
    if (!cam) return false;
    const glm::vec3 s = cam->WorldToScreenPoint(world);
    // A point at or behind the camera has no usable projection, so the mask stays where it was.
    if (!(s.z > 0.0f)) return false;
    out = {s.x, s.y};
    return true;
}

bool CircleMaskController::CanvasUv(glm::vec2 screenPoint, glm::vec2& uv) const {
    RectTransform* canvas = canvasRect.Get();
    glm::vec2 local;
    if (!canvas || !RectUtil::ScreenPointToLocalPointInRectangle(canvas, screenPoint, &local)) return false;
    const Rect r = canvas->rect();
    if (!(r.width > 0.0f && r.height > 0.0f)) return false;
    // Subtracting the rectangle's origin allows for any pivot: with x = -640 and width 1280, local
    // 320 gives 960 / 1280 = 0.75.
    uv = {(local.x - r.x) / r.width, (local.y - r.y) / r.height};
    return std::isfinite(uv.x) && std::isfinite(uv.y);
}

void CircleMaskController::LateUpdate() {
    if (!circleTarget || !runtimeMat || !canvasRect) return;
    glm::vec2 screen, uv;
    if (!TargetScreenPoint(screen) || !CanvasUv(screen, uv)) return;
    // Progress blends from full screen to the fitted size: fitted 0.2 at progress 0.5 gives 1 -
    // 0.8 * 0.5 = 0.6. The result overwrites radius; when the fit fails, the last radius is drawn.
    if (float fitted = 0.0f; fitToTarget && FittedRadius(fitted))
        radius = 1.0f + (fitted - 1.0f) * std::clamp(shrinkProgress_, 0.0f, 1.0f);
    WriteMaterial(NormaliseCenter(uv));
}

void CircleMaskController::WriteMaterial(glm::vec2 center) {
    Material& m = *runtimeMat;
    m.SetVector("_Center", glm::vec4(center, 0.0f, 0.0f));
    m.SetFloat("_Aspect", static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()));
    m.SetFloat("_Radius", radius);
    m.SetFloat("_Feather", feather);
    m.SetFloat("_GlowWidth", glowWidth);
    m.SetColor("_InnerColor", innerColor);
    m.SetColor("_OuterColor", outerColor);
    m.SetColor("_GlowColor", glowColor);
}
