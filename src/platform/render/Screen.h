#pragma once
// Size of the drawing surface in pixels. Headless it stays at the portrait default (720x1280)
// unless a test or the command line sets another; in a window the window keeps it up to date.
//
// Screen coordinates have their origin at the bottom-left corner with y up, like viewport
// coordinates (0..1) scaled by the size.
//
// The safe area is the part of the screen that no notch, rounded corner, camera cut-out or
// home indicator covers; buttons and text belong inside it, backgrounds may run under the
// insets. The platform sets the insets where the system reports them; headless runs and
// tests simulate a phone by setting them (the command line's --safe-area).
#include <glm/glm.hpp>

#include "util/Event.h"

// Pixels taken from each edge of the screen.
struct SafeInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SafeInsets&) const = default;
};

class Screen {
public:
    static constexpr int kDefaultWidth = 720;
    static constexpr int kDefaultHeight = 1280;

    static int width() { return width_; }
    static int height() { return height_; }
    // Drawable pixels per window point (2 on a typical high-density display, 1 headless).
    static float dpiScale() { return dpiScale_; }
    // Dots per inch of the display (a nominal 160 per unit of dpiScale when unknown).
    static float dpi() { return dpi_; }
    static float aspect() { return height_ > 0 ? static_cast<float>(width_) / static_cast<float>(height_) : 1.0f; }

    static const SafeInsets& safeInsets() { return insets_; }
    // The safe area in screen pixels (origin bottom-left): x, y, width, height. Insets that
    // would leave less than a pixel are shrunk so the area keeps at least one.
    static glm::vec4 safeArea();

    // Sizes below one pixel are raised to one. Raises onResize when the size changes.
    static void SetSize(int w, int h);
    // Negative insets count as 0. Raises onResize when they change.
    static void SetSafeInsets(const SafeInsets& insets);
    static void SetDpi(float dpiScale, float dpi);
    // Back to the headless default with no insets (tests).
    static void Reset();

    static inline Event<> onResize;

private:
    static inline int width_ = kDefaultWidth;
    static inline int height_ = kDefaultHeight;
    static inline float dpiScale_ = 1.0f;
    static inline float dpi_ = 160.0f;
    static inline SafeInsets insets_{};
};
