#pragma once
// Tweens of a Transform. Each targets the transform's GameObject, so it dies with the object,
// and checks the object is alive before touching it. A missing transform logs a warning and
// gives an empty (inactive) handle. Start values are read when the tween starts.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "tween/Tween.h"

class Transform;

// How DORotate reaches its end.
enum class RotateMode {
    Fast,           // the shortest way to the end rotation (never more than 180 degrees)
    FastBeyond360,  // animates the Euler angles numerically: 0 -> 720 turns twice
    WorldAxisAdd,   // adds the angles as turns about the world (parent, for local) axes
    LocalAxisAdd,   // adds the angles as turns about the transform's own axes
};

// Names for scene files, seen by the reflection registry before static initialisation.
extern const std::vector<std::string> kRotateModeNames;
template <class E>
struct EnumNames;
template <>
struct EnumNames<RotateMode> {
    static inline const std::vector<std::string>* names = &kRotateModeNames;
    static inline const char* typeName = "RotateMode";
};

namespace Tweens {

// ---- position ----
Tween DOMove(Transform* t, const glm::vec3& worldPosition, float duration);
Tween DOMoveX(Transform* t, float x, float duration);
Tween DOMoveY(Transform* t, float y, float duration);
Tween DOMoveZ(Transform* t, float z, float duration);
Tween DOLocalMove(Transform* t, const glm::vec3& localPosition, float duration);
Tween DOLocalMoveX(Transform* t, float x, float duration);
Tween DOLocalMoveY(Transform* t, float y, float duration);
Tween DOLocalMoveZ(Transform* t, float z, float duration);
// Hops `numJumps` times (each peaking `jumpPower` above the straight line) and lands exactly
// on the end position. The ease maps the whole flight.
Tween DOJump(Transform* t, const glm::vec3& worldEnd, float jumpPower, int numJumps, float duration);
Tween DOLocalJump(Transform* t, const glm::vec3& localEnd, float jumpPower, int numJumps, float duration);

// ---- scale ----
Tween DOScale(Transform* t, const glm::vec3& scale, float duration);
Tween DOScale(Transform* t, float uniformScale, float duration);
Tween DOScaleX(Transform* t, float x, float duration);
Tween DOScaleY(Transform* t, float y, float duration);
Tween DOScaleZ(Transform* t, float z, float duration);

// ---- rotation (Euler degrees, see Transform.h) ----
Tween DORotate(Transform* t, const glm::vec3& eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform* t, const glm::vec3& eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
Tween DORotateQuaternion(Transform* t, const glm::quat& rotation, float duration);
Tween DOLocalRotateQuaternion(Transform* t, const glm::quat& rotation, float duration);
// Turns the transform's forward (+Z) towards a world point (read at the start).
Tween DOLookAt(Transform* t, const glm::vec3& worldPoint, float duration, const glm::vec3& up = {0, 1, 0});

// ---- punches: swing about the start value and come back to it exactly ----
// `vibrato` is the number of swings, `elasticity` (0..1) how far it swings back past the start.
Tween DOPunchScale(Transform* t, const glm::vec3& punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween DOPunchScale(Transform* t, float punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween DOPunchPosition(Transform* t, const glm::vec3& punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween DOPunchRotation(Transform* t, const glm::vec3& punchDegrees, float duration, int vibrato = 10,
                      float elasticity = 1.0f);

// ---- shakes: random jolts about the start value, ending exactly on it ----
// `vibrato` is jolts per second, `randomness` (0..180 degrees) how far each jolt's direction
// strays from straight back, `fadeOut` shrinks the jolts towards the end. Position and scale
// shake the local values, rotation shakes by Euler degrees.
Tween DOShakePosition(Transform* t, float duration, float strength = 1.0f, int vibrato = 10, float randomness = 90.0f,
                      bool fadeOut = true);
Tween DOShakePosition(Transform* t, float duration, const glm::vec3& strength, int vibrato = 10,
                      float randomness = 90.0f, bool fadeOut = true);
Tween DOShakeRotation(Transform* t, float duration, float strength = 90.0f, int vibrato = 10, float randomness = 90.0f,
                      bool fadeOut = true);
Tween DOShakeRotation(Transform* t, float duration, const glm::vec3& strength, int vibrato = 10,
                      float randomness = 90.0f, bool fadeOut = true);
Tween DOShakeScale(Transform* t, float duration, float strength = 1.0f, int vibrato = 10, float randomness = 90.0f,
                   bool fadeOut = true);
Tween DOShakeScale(Transform* t, float duration, const glm::vec3& strength, int vibrato = 10,
                   float randomness = 90.0f, bool fadeOut = true);

}  // namespace Tweens
