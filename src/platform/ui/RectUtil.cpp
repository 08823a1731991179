/*
 * Maps screen pixels onto the plane of a UI element and tests them against its rectangle. A query
 * projects the four corners of a local rectangle to pixels, inverts the square-to-quad map at the
 * given pixel, and scales the normalised result back into that rectangle. The world-point and
 * containment queries both start from this local point. Failure at any step travels up as false,
 * and the caller's output is then left unwritten.
 */
#include "ui/RectUtil.h"

#include <algorithm>
#include <cmath>

#include "render/Camera.h"
#include "scene/GameObject.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"

namespace RectUtil {

namespace {
// Projective map from the unit square to the quad p0 (0,0), p1 (1,0), p2 (1,1), p3 (0,1).
bool SquareToQuad(const glm::vec2 p[4], glm::mat3& m) {
    float sx = p[0].x - p[1].x + p[2].x - p[3].x;
    float sy = p[0].y - p[1].y + p[2].y - p[3].y;
    float a, b, c, d, e, f, g, h;
    // Both sums vanish when p0 + p2 equals p1 + p3, a parallelogram; the map is then affine and
    // needs no perspective terms.
    if (std::fabs(sx) < 1e-6f && std::fabs(sy) < 1e-6f) {
        a = p[1].x - p[0].x; b = p[3].x - p[0].x; c = p[0].x;
        d = p[1].y - p[0].y; e = p[3].y - p[0].y; f = p[0].y;
        g = 0; h = 0;
    } else {
        float dx1 = p[1].x - p[2].x, dx2 = p[3].x - p[2].x;
        float dy1 = p[1].y - p[2].y, dy2 = p[3].y - p[2].y;
        // For (0,0), (4,0), (3,2), (1,2) the sums are -2 and 0 and den is -4, so g = 0 and h = 1;
        // the square's centre then lands at (2, 1.33), where the diagonals cross. den is zero when
        // p1, p2 and p3 lie on one line.
        float den = dx1 * dy2 - dx2 * dy1;
        if (std::fabs(den) < 1e-12f) return false;
        g = (sx * dy2 - dx2 * sy) / den;
        h = (dx1 * sy - sx * dy1) / den;
        a = p[1].x - p[0].x + g * p[1].x; b = p[3].x - p[0].x + h * p[3].x; c = p[0].x;
        d = p[1].y - p[0].y + g * p[1].y; e = p[3].y - p[0].y + h * p[3].y; f = p[0].y;
    }
    // glm is column-major: columns are (a d g), (b e h), (c f 1).
    m = glm::mat3(a, d, g, b, e, h, c, f, 1.0f);
    // The affine branch has no test of its own, so a flat parallelogram is caught here, before
    // ScreenToQuad inverts the matrix.
    return std::isfinite(glm::determinant(m)) && std::fabs(glm::determinant(m)) > 1e-12f;
}
}  // namespace

bool ScreenToQuad(const glm::vec2 corners[4], glm::vec2 screenPoint, glm::vec2* normalised) {
    // Our corner order is lower-left, upper-left, upper-right, lower-right.
    const glm::vec2 sq[4] = {corners[0], corners[3], corners[2], corners[1]};
    glm::mat3 m;
    if (!SquareToQuad(sq, m)) return false;
    glm::vec3 uvw = glm::inverse(m) * glm::vec3(screenPoint, 1.0f);
    // Here the pixel lies on the plane's horizon, which corresponds to no finite point.
    if (std::fabs(uvw.z) < 1e-12f) return false;
    glm::vec2 uv(uvw.x / uvw.z, uvw.y / uvw.z);
    if (!std::isfinite(uv.x) || !std::isfinite(uv.y)) return false;
    // The result is not clamped: a pixel outside the quad gives coordinates outside 0..1, which
    // dragging past an edge relies on.
    if (normalised) *normalised = uv;
    return true;
}

bool ProjectCorners(const glm::mat4& m, const Rect& local, bool worldSpace, const Camera* camera,
                    glm::vec2 corners[4]) {
    const glm::vec2 lc[4] = {{local.x, local.y}, {local.x, local.yMax()}, {local.xMax(), local.yMax()},
                             {local.xMax(), local.y}};
    if (!worldSpace) {
        for (int i = 0; i < 4; ++i)
            corners[i] = {m[0][0] * lc[i].x + m[1][0] * lc[i].y + m[3][0], m[0][1] * lc[i].x + m[1][1] * lc[i].y + m[3][1]};
        return true;
    }
    if (!camera) return false;
    // Collected apart so that a corner behind the camera leaves the caller's array untouched.
    glm::vec2 out[4];
    for (int i = 0; i < 4; ++i) {
        glm::vec3 s = camera->WorldToScreenPoint(glm::vec3(m * glm::vec4(lc[i], 0.0f, 1.0f)));
        // Written as a negation so that a NaN depth fails too.
        if (!(s.z > 0.0f)) return false;  // behind the camera
        out[i] = {s.x, s.y};
    }
    for (int i = 0; i < 4; ++i) corners[i] = out[i];
    return true;
}

bool ScreenCornersOf(const RectTransform* rect, const Rect& local, glm::vec2 corners[4]) {
    if (!rect) return false;
    Canvas* canvas = rect->canvas();
    if (!canvas) return false;
    bool world = canvas->effectiveRenderMode() == CanvasRenderMode::WorldSpace;
    return ProjectCorners(rect->transform()->localToWorldMatrix(), local, world, world ? Camera::main() : nullptr,
                          corners);
}

bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, glm::vec2 screenPoint, glm::vec2* local) {
    if (!rect) return false;
    Rect r = rect->rect();
    // A zero-sized element still has a plane: map through a unit square around its pivot.
    Rect probe = (r.width > 1e-6f && r.height > 1e-6f) ? r : Rect(-0.5f, -0.5f, 1.0f, 1.0f);
    glm::vec2 corners[4];
    if (!ScreenCornersOf(rect, probe, corners)) return false;
    glm::vec2 n;
    if (!ScreenToQuad(corners, screenPoint, &n)) return false;
    if (local) *local = probe.PointAt(n);
    return true;
}

bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, glm::vec2 screenPoint, glm::vec3* world) {
    glm::vec2 l;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, &l)) return false;
    if (world) *world = rect->transform()->TransformPoint(glm::vec3(l, 0.0f));
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform* rect, glm::vec2 screenPoint) {
    glm::vec2 l;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, &l)) return false;
    Rect r = rect->rect();
    // The tolerance grows with the element, 0.02 units for 200 x 50, and absorbs rounding from the
    // projection and its inverse.
    const float eps = 1e-4f * std::max(1.0f, std::max(r.width, r.height));
    return l.x >= r.x - eps && l.y >= r.y - eps && l.x <= r.xMax() + eps && l.y <= r.yMax() + eps;
}

}  // namespace RectUtil
