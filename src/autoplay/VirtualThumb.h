#pragma once
// A simulated finger for the autopilot. It plays only through PointerInput, the same entry
// points the window feeds with real touches: a thumb that goes down on a free part of the
// screen, drags away from where it went down to steer the floating joystick and lifts to
// stand, and a second finger that taps buttons at their place on the screen.
//
// Steering takes a wanted walking direction on the floor and turns it back through the
// player's joystick angle (the controller turns stick directions by customAngle about
// world up), so that the walk goes where the autopilot means whatever the camera does.
#include <glm/glm.hpp>

#include "scene/Object.h"

class Button;
class FloatingJoystick;

class VirtualThumb {
public:
    // Pointer ids of their own, apart from the window's fingers (small positive numbers),
    // the mouse (0) and the event system's tap (-1000).
    static constexpr int kThumbId = 9001;
    static constexpr int kTapId = 9002;
    // Drag length used when the stick's background cannot be measured, in pixels.
    static constexpr float kFallbackRadius = 100.0f;

    // The stick axes (each in [-1, 1]) that walk the player along `worldDirection` (its
    // horizontal part) with `deflection` in [0, 1], for a joystick angle in degrees.
    static glm::vec2 AxesFor(const glm::vec3& worldDirection, float customAngleDegrees, float deflection);

    // Holds the thumb on `stick` at the given axes: puts it down first if it is up, moves it
    // when the wanted place changed. Returns false when the stick cannot be reached (hidden,
    // or every place to put the thumb is covered by UI); the thumb is then up.
    bool Hold(FloatingJoystick* stick, glm::vec2 axes);
    // Lifts the thumb if it is down.
    void Lift();
    bool isDown() const;
    // True while the thumb is down and the joystick still follows it (a paused player's
    // stick lets go of the thumb without it being lifted).
    bool Steers(const FloatingJoystick* stick) const;

    // Taps the button at its screen centre with the tap finger. False when the button is not
    // on screen, not active, not interactable, or something else lies on top of it there.
    // Whether a tap now would reach the button: shown, interactable, on screen and not
    // covered by anything drawn over it.
    static bool CanTap(Button* button);
    static bool Tap(Button* button);

    // Where the thumb went down (screen pixels) and the axes it was last set to.
    glm::vec2 restPoint() const { return rest_; }
    glm::vec2 axes() const { return axes_; }

private:
    bool PutDown(FloatingJoystick* stick);
    static bool FreeForThumb(const FloatingJoystick* stick, glm::vec2 px);
    static float RadiusOf(const FloatingJoystick* stick);

    glm::vec2 rest_{0.0f};
    glm::vec2 at_{0.0f};
    glm::vec2 axes_{0.0f};
    float radius_ = kFallbackRadius;
    bool down_ = false;
};
