/*
 * Mixes character poses bone by bone with normalised linear blends. A quaternion and its negative
 * are the same rotation, so each blend first flips signs to agree with the first pose, and only
 * then adds and normalises.
 */
#include "anim/AnimPose.h"

#include <algorithm>

namespace {
// Normalised linear blend along the shorter arc: cheap and smooth for the small angles
// between animation poses.
glm::quat Nlerp(const glm::quat& a, const glm::quat& b, float t) {
    glm::quat bb = glm::dot(a, b) < 0.0f ? -b : b;
    glm::quat q = a * (1.0f - t) + bb * t;
    float len = glm::length(q);
    // For unit inputs the sum cannot vanish after the flip; the fallback avoids dividing by zero
    // when the inputs are degenerate.
    return len > 1e-8f ? q / len : a;
}
}  // namespace

AnimPose AnimPose::Blend(const AnimPose& a, const AnimPose& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The end values return exact copies, with no rounding from a normalise.
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    AnimPose out;
    for (std::size_t i = 0; i < CharacterBones::kCount; ++i) out.rotations[i] = Nlerp(a.rotations[i], b.rotations[i], t);
    out.hipsOffset = a.hipsOffset + (b.hipsOffset - a.hipsOffset) * t;
    return out;
}

void AnimPose::BlendMasked(AnimPose& base, const AnimPose& over, const BoneMask& mask, float weight) {
    weight = std::clamp(weight, 0.0f, 1.0f);
    if (weight <= 0.0f) return;
    for (std::size_t i = 0; i < CharacterBones::kCount; ++i)
        if (mask.test(i))
            base.rotations[i] = weight >= 1.0f ? over.rotations[i] : Nlerp(base.rotations[i], over.rotations[i], weight);
}

AnimPose AnimPose::Mix3(const AnimPose& a, float wa, const AnimPose& b, float wb, const AnimPose& c, float wc) {
    AnimPose out;
    for (std::size_t i = 0; i < CharacterBones::kCount; ++i) {
        const glm::quat& qa = a.rotations[i];
        // Both signs are matched to a, the common reference, even when its weight is zero.
        glm::quat qb = glm::dot(qa, b.rotations[i]) < 0.0f ? -b.rotations[i] : b.rotations[i];
        glm::quat qc = glm::dot(qa, c.rotations[i]) < 0.0f ? -c.rotations[i] : c.rotations[i];
        glm::quat q = qa * wa + qb * wb + qc * wc;
        float len = glm::length(q);
        out.rotations[i] = len > 1e-8f ? q / len : qa;
    }
    // Rotations are normalised but this sum is not, so weights adding up to 0.5 would halve the
    // offset.
    out.hipsOffset = a.hipsOffset * wa + b.hipsOffset * wb + c.hipsOffset * wc;
    return out;
}
