#pragma once
// Conversions between screen pixels and UI rectangles. Work for elements on screen-space
// canvases and on world-space canvases (through the main camera; false without one).
#include <glm/glm.hpp>

#include "ui/Rect.h"

class Camera;
class RectTransform;

namespace RectUtil {

// Point in `rect`'s local space (the space of rect->rect()) under a screen pixel. False when
// the element is not on a canvas or the point cannot be mapped onto its plane.
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, glm::vec2 screenPoint, glm::vec2* local);
// World point on the element's plane under a screen pixel.
bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, glm::vec2 screenPoint, glm::vec3* world);
// Whether a screen pixel falls inside the element's rectangle (edges included).
bool RectangleContainsScreenPoint(const RectTransform* rect, glm::vec2 screenPoint);

// Screen pixels of the corners (lower-left, upper-left, upper-right, lower-right) of a
// rectangle given in the element's local space, using its Transform as it is now (no layout).
bool ScreenCornersOf(const RectTransform* rect, const Rect& local, glm::vec2 corners[4]);
// The same for a given local-to-world matrix: on a screen-space canvas world units are
// pixels; on a world-space one the corners go through `camera` (false when any is behind it).
bool ProjectCorners(const glm::mat4& localToWorld, const Rect& local, bool worldSpace, const Camera* camera,
                    glm::vec2 corners[4]);
// Maps a screen point into normalised coordinates of the quad `corners` (lower-left,
// upper-left, upper-right, lower-right): (0,0) at the first corner, (1,1) at the third. The
// inverse of the projective map from the unit square, so it is exact for rectangles seen in
// perspective. False for a degenerate quad.
bool ScreenToQuad(const glm::vec2 corners[4], glm::vec2 screenPoint, glm::vec2* normalised);

}  // namespace RectUtil
