/*
 * Turns a sprite and a rectangle into triangles for the canvas. BuildMesh picks the sprite,
 * falling back to plain white, fits the rectangle to the sprite's aspect if asked, and then emits
 * a plain quad, a 9-slice, a cut-off bar or a pie. Positions and texture coordinates are cut by
 * the same fractions, so a partial fill reveals the picture instead of squeezing it. The sprite
 * name is resolved lazily, as the material name is in Graphic, and a sprite set from code stays
 * until the name changes.
 */
#include "ui/Image.h"

#include <algorithm>
#include <cmath>

#include "render/Texture.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "ui/RectTransform.h"
#include "ui/Sprites.h"
#include "ui/UiMeshBuilder.h"

REGISTER_ENUM(ImageType, {"Simple", "Sliced", "Filled"});
REGISTER_ENUM(FillMethod, {"Horizontal", "Vertical", "Radial360"});
REGISTER_COMPONENT(Image, 0, [](auto& t) {
    t.template Base<Graphic>();
    t.Field("spriteName", &Image::spriteName);
    // "type" names the component in a scene entry, so the image kind has a name of its own.
    t.Field("imageType", &Image::type);
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillOrigin", &Image::fillOrigin);
    t.Field("fillAmount", &Image::fillAmount);
    t.Field("fillClockwise", &Image::fillClockwise);
    t.Field("fillCenter", &Image::fillCenter);
    t.Field("preserveAspect", &Image::preserveAspect);
    t.Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
});

namespace {

// Maps n, given as fractions from 0 to 1 of the sprite, into its part of the texture. With u from
// 0.2 to 0.6, n.x = 0.5 gives 0.4.
glm::vec2 UvAt(const glm::vec4& uv, glm::vec2 n) { return {uv.x + (uv.z - uv.x) * n.x, uv.y + (uv.w - uv.y) * n.y}; }

// Point where a ray from the centre of the square [-1,1]^2 at `deg` leaves it.
glm::vec2 SquareEdge(float deg) {
    float a = glm::radians(deg);
    glm::vec2 d(std::cos(a), std::sin(a));
    // Dividing by the larger component moves the point from the unit circle to the square's edge:
    // 45 degrees gives (1, 1), and 30 degrees gives (1, 0.577).
    return d / std::max(std::fabs(d.x), std::fabs(d.y));
}

// Draws the pie as a fan of triangles around the centre. It works on a square from -1 to 1 that is
// stretched onto the rectangle at the end, so the 45 degree direction meets a corner whatever the
// proportions.
void Radial(UiMeshBuilder& mb, const Rect& r, const glm::vec4& uv, const Color& c, float amount, int origin,
            bool clockwise) {
    static const float kStart[4] = {270.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
    float start = kStart[std::clamp(origin, 0, 3)];
    float sweep = amount * 360.0f;
    float dir = clockwise ? -1.0f : 1.0f;
    // Boundary points of the pie: the start, every square corner passed, the end.
    glm::vec2 pts[7];
    // The start, up to four corners and the end make at most six points.
    int n = 0;
    pts[n++] = SquareEdge(start);
    float corners[4];
    for (int k = 0; k < 4; ++k) {
        float cornerDeg = 45.0f + 90.0f * k;
        float off = clockwise ? start - cornerDeg : cornerDeg - start;
        // Degrees travelled from the start to this corner in the fill direction, wrapped into 0 to
        // 360. The inner fmod can be negative, hence the added turn: clockwise from 270, the
        // corner at 315 gives -45 and so 315.
        off = std::fmod(std::fmod(off, 360.0f) + 360.0f, 360.0f);
        corners[k] = off;
    }
    // Sorted, the corners come in the order the sweep passes them. Clockwise from the bottom with
    // amount 0.5 the sweep is 180, so the corners at offsets 45 and 135 are kept and the left half
    // is drawn.
    std::sort(corners, corners + 4);
    // A corner that coincides with the start or the end is left out, as it would only add a
    // triangle without area.
    const float eps = 1e-3f;
    for (float off : corners)
        if (off > eps && off < sweep - eps) pts[n++] = SquareEdge(start + dir * off);
    pts[n++] = SquareEdge(start + dir * sweep);

    auto toLocal = [&](glm::vec2 q) { return r.PointAt((q + glm::vec2(1.0f)) * 0.5f); };
    auto toUv = [&](glm::vec2 q) { return UvAt(uv, (q + glm::vec2(1.0f)) * 0.5f); };
    const glm::vec2 center(0.0f);
    for (int i = 0; i + 1 < n; ++i) {
        const glm::vec2 p[3] = {toLocal(center), toLocal(pts[i]), toLocal(pts[i + 1])};
        const glm::vec2 t[3] = {toUv(center), toUv(pts[i]), toUv(pts[i + 1])};
        mb.AddTriangle(p, t, c);
    }
}

// 9-slices the sprite over `r`; with `clip`, only the part inside it is emitted (a filled bar
// keeps its rounded ends instead of squeezing them).
void Sliced(UiMeshBuilder& mb, const Rect& r, const Sprite& s, const glm::vec4& uv, const Color& c, bool center,
            float ppu, const Rect* clip = nullptr) {
    // Scales border thickness on screen: a 20 pixel border with ppu 2 is drawn 10 units thick.
    // Zero or negative values count as 1.
    float k = ppu > 0 ? 1.0f / ppu : 1.0f;
    float l = s.border.x * k, b = s.border.y * k, rt = s.border.z * k, t = s.border.w * k;
    // Borders larger than the rectangle shrink together.
    if (l + rt > r.width && l + rt > 0) {
        // Borders of 20 and 40 in a width of 30 give f = 0.5, so they become 10 and 20 and the
        // middle column vanishes.
        float f = r.width / (l + rt);
        l *= f;
        rt *= f;
    }
    if (b + t > r.height && b + t > 0) {
        float f = r.height / (b + t);
        b *= f;
        t *= f;
    }
    glm::vec2 sz = s.size();
    const float xs[4] = {r.x, r.x + l, r.xMax() - rt, r.xMax()};
    const float ys[4] = {r.y, r.y + b, r.yMax() - t, r.yMax()};
    // The cuts in the texture use the unscaled borders, since ppu and shrinking change only the
    // drawn size. A left border of 20 in a sprite 100 wide cuts at 0.2.
    const float nx[4] = {0.0f, sz.x > 0 ? s.border.x / sz.x : 0.0f, sz.x > 0 ? 1.0f - s.border.z / sz.x : 1.0f, 1.0f};
    const float ny[4] = {0.0f, sz.y > 0 ? s.border.y / sz.y : 0.0f, sz.y > 0 ? 1.0f - s.border.w / sz.y : 1.0f, 1.0f};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !center) continue;
            // Skips empty cells, which also keeps the division by span below away from zero.
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            glm::vec2 p0(xs[i], ys[j]), p1(xs[i + 1], ys[j + 1]);
            glm::vec2 u0 = UvAt(uv, {nx[i], ny[j]}), u1 = UvAt(uv, {nx[i + 1], ny[j + 1]});
            if (clip) {
                glm::vec2 q0 = glm::max(p0, clip->min()), q1 = glm::min(p1, clip->max());
                if (q1.x <= q0.x || q1.y <= q0.y) continue;
                glm::vec2 span = p1 - p0;
                // Fractions of the cell that remain after clipping, applied to the texture
                // coordinates as well. A cell from 0 to 20 clipped at 5 ends at 0.25 of its
                // texture span.
                glm::vec2 a = (q0 - p0) / span, b = (q1 - p0) / span;
                glm::vec2 v0 = u0 + (u1 - u0) * a, v1 = u0 + (u1 - u0) * b;
                p0 = q0;
                p1 = q1;
                u0 = v0;
                u1 = v1;
            }
            mb.AddRect(Rect::MinMax(p0, p1), {u0.x, u0.y, u1.x, u1.y}, c);
        }
}

}  // namespace

void Image::SetSprite(std::shared_ptr<Sprite> s) {
    sprite = std::move(s);
    resolvedName_ = spriteName;  // an explicit sprite wins over the name until the name changes
}

const Sprite* Image::activeSprite() {
    // An empty name is not looked up, so clearing spriteName leaves the current sprite in place.
    if (!spriteName.empty() && resolvedName_ != spriteName) {
        resolvedName_ = spriteName;
        sprite = Sprites::ByName(spriteName);
    }
    return sprite.get();
}

void Image::SetNativeSize() {
    const Sprite* s = activeSprite();
    RectTransform* rt = rectTransform();
    if (!s || !rt) return;
    rt->SetSize(s->size());
}

void Image::CopyFrom(const Component& original) {
    Graphic::CopyFrom(original);
    if (auto* o = dynamic_cast<const Image*>(&original)) {
        sprite = o->sprite;
        resolvedName_ = o->resolvedName_;
    }
}

void Image::BuildMesh(UiMeshBuilder& mb, const Rect& rect, float groupAlpha) {
    const Sprite* s = activeSprite();
    // Holds a reference to the fallback sprite while s points at it.
    std::shared_ptr<Sprite> white;
    if (!s) {
        white = Sprites::White();
        s = white.get();
    }
    Color c = FinalColor(groupAlpha);
    // Besides skipping invisible images, this guarantees a positive height for the aspect division
    // below.
    if (c.a <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f) return;
    mb.SetTexture(s->texture.get());
    glm::vec4 uv = s->uvRect();

    Rect r = rect;
    glm::vec2 sz = s->size();
    if (preserveAspect && type != ImageType::Sliced && sz.x > 0 && sz.y > 0) {
        float aspect = sz.x / sz.y;
        // The rectangle is wider than the sprite, so the width shrinks and the result is centred.
        // A 100 by 50 sprite in 300 by 100 has aspect 2 against 3, so it is drawn 200 wide and
        // moved in by 50.
        if (r.width / r.height > aspect) {
            float w = r.height * aspect;
            r = Rect(r.x + (r.width - w) * 0.5f, r.y, w, r.height);
        } else {
            float h = r.width / aspect;
            r = Rect(r.x, r.y + (r.height - h) * 0.5f, r.width, h);
        }
    }

    if (type == ImageType::Sliced && s->hasBorder()) {
        Sliced(mb, r, *s, uv, c, fillCenter, pixelsPerUnitMultiplier);
        return;
    }
    // Also takes Sliced images whose sprite has no border.
    if (type != ImageType::Filled) {
        mb.AddRect(r, uv, c);
        return;
    }
    // std::clamp would let NaN through, so non-finite amounts are treated as 0 and draw nothing.
    float amount = std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 0.0f;
    if (amount <= 0.0f) return;
    if (s->hasBorder() && fillMethod != FillMethod::Radial360) {
        // A bordered sprite fills as a 9-sliced shape cut off at the amount.
        Rect part = r;
        if (fillMethod == FillMethod::Horizontal) {
            part.width = r.width * amount;
            // Origin 1 fills from the far side, here the right; other values fill from the left.
            if (fillOrigin == 1) part.x = r.xMax() - part.width;
        } else {
            part.height = r.height * amount;
            if (fillOrigin == 1) part.y = r.yMax() - part.height;
        }
        // The slices are laid out for the full rectangle and only cut by part, so the borders do
        // not move as the amount changes.
        Sliced(mb, r, *s, uv, c, fillCenter, pixelsPerUnitMultiplier, &part);
        return;
    }
    switch (fillMethod) {
        case FillMethod::Horizontal: {
            float w = r.width * amount;
            if (fillOrigin == 1) {
                Rect part(r.xMax() - w, r.y, w, r.height);
                // The left u moves back from the right edge: with u from 0 to 1 and amount 0.25 it
                // is 0.75, so the right quarter shows the sprite's right quarter.
                mb.AddRect(part, {uv.z + (uv.x - uv.z) * amount, uv.y, uv.z, uv.w}, c);
            } else {
                mb.AddRect(Rect(r.x, r.y, w, r.height), {uv.x, uv.y, uv.x + (uv.z - uv.x) * amount, uv.w}, c);
            }
            break;
        }
        case FillMethod::Vertical: {
            float h = r.height * amount;
            if (fillOrigin == 1) {
                // The same from the top: the top edge keeps its v and the bottom v moves down from
                // it by the amount.
                mb.AddRect(Rect(r.x, r.yMax() - h, r.width, h), {uv.x, uv.w + (uv.y - uv.w) * amount, uv.z, uv.w}, c);
            } else {
                mb.AddRect(Rect(r.x, r.y, r.width, h), {uv.x, uv.y, uv.z, uv.y + (uv.w - uv.y) * amount}, c);
            }
            break;
        }
        case FillMethod::Radial360:
            // A full turn covers the whole rectangle, so one quad replaces the fan.
            if (amount >= 1.0f)
                mb.AddRect(r, uv, c);
            else
                Radial(mb, r, uv, c, amount, fillOrigin, fillClockwise);
            break;
    }
}
