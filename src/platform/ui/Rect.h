/*
 * Stores a corner and a size, and works out edges, centre and inner points from them on each call.
 */
#pragma once
// An axis-aligned rectangle: position of its lower-left corner and its size.
#include <glm/glm.hpp>

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    // Corners (1, 2) and (4, 6) give width 3 and height 4; swapped corners give negative sizes.
    static Rect MinMax(const glm::vec2& mn, const glm::vec2& mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }

    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    // All four edges count as inside, so touching rectangles share their border points.
    bool Contains(const glm::vec2& p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    // Point at normalised coordinates (0,0) lower-left .. (1,1) upper-right.
    glm::vec2 PointAt(const glm::vec2& n) const { return {x + width * n.x, y + height * n.y}; }
    // Compares the floats exactly, without a tolerance.
    friend bool operator==(const Rect&, const Rect&) = default;
};
