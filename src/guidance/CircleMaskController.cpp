#include "guidance/CircleMaskController.h"

#include <algorithm>
#include <cmath>

#include "log/Log.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/Materials.h"
#include "render/Screen.h"
#include "render/Texture.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "tween/Tweens.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/RectUtil.h"
#include "ui/Sprite.h"

REGISTER_COMPONENT(CircleMaskController, 0, [](auto& t) {
    t.Field("circleTarget", &CircleMaskController::circleTarget);
    t.Field("radius", &CircleMaskController::radius);
    t.Field("feather", &CircleMaskController::feather);
    t.Field("glowWidth", &CircleMaskController::glowWidth);
    t.Field("innerColor", &CircleMaskController::innerColor);
    t.Field("outerColor", &CircleMaskController::outerColor);
    t.Field("glowColor", &CircleMaskController::glowColor);
});

namespace {

// The mask texture has a quarter of the screen's pixels a side (the edges are soft, so
// bilinear filtering hides the difference), and at most this many on its longer side.
constexpr float kPixelScale = 0.25f;
constexpr int kMaxTextureSide = 320;
constexpr int kMinTextureSide = 8;

float SmoothStep(float edge0, float edge1, float x) {
    if (!(edge1 > edge0)) return x < edge0 ? 0.0f : 1.0f;
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

std::uint8_t ToByte(float c) {
    float v = std::isfinite(c) ? std::clamp(c, 0.0f, 1.0f) : 0.0f;
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

// Keeps an editor value inside its range; a value outside it is reported and clamped.
void ClampField(float& value, float lo, float hi, float fallback, const char* field, const std::string& owner) {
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

CircleMaskController::PaintKey CircleMaskController::ReadMaterial(const Material& m) {
    PaintKey k;
    const Color c = m.GetColor("_Center");
    k.center = {c.r, c.g, c.b, c.a};
    k.aspect = m.GetFloat("_Aspect");
    k.radius = m.GetFloat("_Radius");
    k.feather = m.GetFloat("_Feather");
    k.glowWidth = m.GetFloat("_GlowWidth");
    k.inner = m.GetColor("_InnerColor");
    k.outer = m.GetColor("_OuterColor");
    k.glow = m.GetColor("_GlowColor");
    return k;
}

Color CircleMaskController::Shade(const PaintKey& k, glm::vec2 uv) {
    const glm::vec2 diff((uv.x - k.center.x) * k.aspect, uv.y - k.center.y);
    const float d = glm::length(diff);
    Color c = Color::Lerp(k.inner, k.outer, SmoothStep(k.radius, k.radius + k.feather, d));
    if (k.glowWidth > 0.0f) {
        const float half = k.glowWidth * 0.5f;
        const float ring = 1.0f - SmoothStep(0.0f, half, std::fabs(d - (k.radius + half)));
        c = Color::Lerp(c, k.glow, ring);
    }
    return c;
}

Color CircleMaskController::ShadeAt(const Material& material, glm::vec2 uv) { return Shade(ReadMaterial(material), uv); }

void CircleMaskController::Awake() {
    ClampEditorValues();
    if (!radiusTween.IsActive()) shrinkEnd_ = radius;
}

void CircleMaskController::ClampEditorValues() {
    ClampField(radius, 0.0f, 1.0f, 0.3f, "radius", name());
    ClampField(feather, 0.001f, 0.5f, 0.1f, "feather", name());
    ClampField(glowWidth, 0.0f, 0.5f, 0.05f, "glowWidth", name());
}

void CircleMaskController::OnEnable() {
    image = GetComponent<Image>();
    if (!image && !warnedImage_) {
        Log::Warning("CircleMaskController on {0} has no Image on its object; the mask is not drawn.", name());
        warnedImage_ = true;
    }
    // The shared material is never changed: the mask works on its own copy.
    if (!runtimeMat)
        if (auto shared = Materials::Get(kMaskMaterial)) runtimeMat = shared->Instantiate();
    canvasRect.Reset();
    if (Canvas* canvas = gameObject()->GetComponentInParent<Canvas>()) canvasRect = canvas->GetComponent<RectTransform>();
    if (!canvasRect && !warnedCanvas_) {
        Log::Warning("CircleMaskController on {0} is not under a canvas; the mask is not drawn.", name());
        warnedCanvas_ = true;
    }
    hasPainted_ = false;
}

void CircleMaskController::OnDisable() {
    // A shrink cut short lands on its end, so the next one shrinks to the same size.
    if (radiusTween.IsActive()) {
        radiusTween.Kill();
        radius = shrinkEnd_;
    }
    radiusTween = Tween();
    if (Image* img = image.Get(); img && sprite_ && img->sprite == sprite_) img->SetSprite(originalSprite_);
    hasPainted_ = false;
}

void CircleMaskController::StartRadiusReduction(float duration, Ease easeType) {
    // Only a shrink still under way has the end value still to come; otherwise the current
    // radius is where the hole ends.
    const float end = radiusTween.IsActive() ? shrinkEnd_ : radius;
    shrinkEnd_ = end;
    radiusTween.Kill();
    radiusTween = Tween();
    if (!(duration > 0.0f)) {
        radius = end;
        return;
    }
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

bool CircleMaskController::TargetScreenPoint(glm::vec2& out) const {
    RectTransform* target = circleTarget.Get();
    Canvas* canvas = target ? target->canvas() : nullptr;
    if (!canvas) return false;
    target->UpdateLayoutChain();
    const glm::vec3 world = target->transform()->position();
    if (canvas->effectiveRenderMode() == CanvasRenderMode::ScreenSpaceOverlay) {
        // On a screen-space canvas world units are screen pixels.
        out = {world.x, world.y};
        return true;
    }
    Camera* cam = Camera::main();
    if (!cam) return false;
    const glm::vec3 s = cam->WorldToScreenPoint(world);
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
    uv = {(local.x - r.x) / r.width, (local.y - r.y) / r.height};
    return std::isfinite(uv.x) && std::isfinite(uv.y);
}

void CircleMaskController::LateUpdate() {
    if (!circleTarget || !runtimeMat || !canvasRect) return;
    glm::vec2 screen, uv;
    if (!TargetScreenPoint(screen) || !CanvasUv(screen, uv)) return;
    WriteMaterial(NormaliseCenter(uv));
    Paint();
}

void CircleMaskController::WriteMaterial(glm::vec2 center) {
    Material& m = *runtimeMat;
    m.SetColor("_Center", Color(center.x, center.y, 0.0f, 0.0f));
    m.SetFloat("_Aspect", static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()));
    m.SetFloat("_Radius", radius);
    m.SetFloat("_Feather", feather);
    m.SetFloat("_GlowWidth", glowWidth);
    m.SetColor("_InnerColor", innerColor);
    m.SetColor("_OuterColor", outerColor);
    m.SetColor("_GlowColor", glowColor);
}

void CircleMaskController::Paint() {
    Image* img = image.Get();
    RectTransform* rt = img ? img->rectTransform() : nullptr;
    glm::vec2 corners[4];
    if (!rt || !rt->GetScreenCorners(corners)) return;

    // Where the image's corners lie in canvas coordinates: a full-screen image spans 0..1.
    PaintKey key;
    if (!CanvasUv(corners[0], key.uvMin) || !CanvasUv(corners[2], key.uvMax)) return;
    const glm::vec2 pixels = glm::abs(corners[2] - corners[0]);
    if (!(pixels.x >= 1.0f && pixels.y >= 1.0f)) return;
    float scale = kPixelScale;
    const float longer = std::max(pixels.x, pixels.y) * scale;
    if (longer > kMaxTextureSide) scale *= kMaxTextureSide / longer;
    key.width = std::max(kMinTextureSide, static_cast<int>(std::lround(pixels.x * scale)));
    key.height = std::max(kMinTextureSide, static_cast<int>(std::lround(pixels.y * scale)));

    {
        PaintKey values = ReadMaterial(*runtimeMat);
        values.width = key.width;
        values.height = key.height;
        values.uvMin = key.uvMin;
        values.uvMax = key.uvMax;
        key = values;
    }
    if (hasPainted_ && key == painted_ && texture_ && img->sprite == sprite_) return;

    if (!texture_ || texture_->width() != key.width || texture_->height() != key.height) {
        texture_ = Texture::Create(key.width, key.height, nullptr, true);
        if (!texture_) return;
        sprite_ = Sprite::Create(texture_, {static_cast<float>(key.width), static_cast<float>(key.height)},
                                 {0.0f, 0.0f, static_cast<float>(key.width), static_cast<float>(key.height)}, {},
                                 "SpotlightMask");
    }
    pixels_.resize(static_cast<std::size_t>(key.width) * static_cast<std::size_t>(key.height) * 4);
    // Inside the hole and beyond the soft edge and the ring the colour is constant: only the
    // band between is shaded texel by texel.
    const std::uint8_t inner[4] = {ToByte(key.inner.r), ToByte(key.inner.g), ToByte(key.inner.b), ToByte(key.inner.a)};
    const std::uint8_t outer[4] = {ToByte(key.outer.r), ToByte(key.outer.g), ToByte(key.outer.b), ToByte(key.outer.a)};
    const float innerSq = key.radius > 0.0f ? key.radius * key.radius : -1.0f;
    const float edge = key.radius + std::max(key.feather, key.glowWidth);
    const float outerSq = edge * edge;
    // Row 0 of the pixel data is the top of the sprite; samples sit at texel centres.
    for (int y = 0; y < key.height; ++y) {
        const float fy = (static_cast<float>(y) + 0.5f) / static_cast<float>(key.height);
        const float v = key.uvMax.y + (key.uvMin.y - key.uvMax.y) * fy;
        const float dy = v - key.center.y;
        std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(key.width) * 4;
        for (int x = 0; x < key.width; ++x) {
            const float fx = (static_cast<float>(x) + 0.5f) / static_cast<float>(key.width);
            const float u = key.uvMin.x + (key.uvMax.x - key.uvMin.x) * fx;
            const float dx = (u - key.center.x) * key.aspect;
            const float dSq = dx * dx + dy * dy;
            std::uint8_t* px = row + x * 4;
            if (dSq <= innerSq) {
                std::copy(inner, inner + 4, px);
            } else if (dSq >= outerSq) {
                std::copy(outer, outer + 4, px);
            } else {
                const Color c = Shade(key, {u, v});
                px[0] = ToByte(c.r);
                px[1] = ToByte(c.g);
                px[2] = ToByte(c.b);
                px[3] = ToByte(c.a);
            }
        }
    }
    texture_->Update(pixels_.data());
    if (img->sprite != sprite_) {
        img->activeSprite();  // resolves a sprite given by name, so it can be put back
        if (img->sprite != sprite_) originalSprite_ = img->sprite;
        img->SetSprite(sprite_);
    }
    painted_ = key;
    hasPainted_ = true;
}
