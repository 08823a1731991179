#pragma once
// A custom easing curve made of keys joined by cubic Hermite segments. Times are normalised
// progress (the curve is read at the tween's linear progress in [0, 1]); values are the eased
// progress, so a curve from (0, 0) to (1, 1) eases a tween onto its end value, and a curve
// that returns to 0 makes a tween go out and come back. Outside the first and last key the
// curve holds the end values.
#include <vector>

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; they are sorted by time.
    explicit AnimationCurve(std::vector<CurveKey> keys);

    // A straight line from (0, 0) to (1, 1).
    static AnimationCurve Linear();
    // Smooth start and stop from (0, 0) to (1, 1) (zero tangents at both ends).
    static AnimationCurve EaseInOut();

    void AddKey(const CurveKey& key);
    const std::vector<CurveKey>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }

    // The curve's value at `time`; 0 for a curve without keys.
    float Evaluate(float time) const;

private:
    std::vector<CurveKey> keys_;
};
