#pragma once
// A pose of the character rig: one rotation per bone, relative to the bone's rest rotation,
// and an offset of the hips from their rest position (in the root's space). The rest pose
// is all identities and no offset.
#include <array>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "anim/CharacterBones.h"

struct AnimPose {
    std::array<glm::quat, CharacterBones::kCount> rotations;
    glm::vec3 hipsOffset{0.0f};

    AnimPose() { rotations.fill(glm::quat(1.0f, 0.0f, 0.0f, 0.0f)); }

    glm::quat& operator[](Bone b) { return rotations[CharacterBones::Index(b)]; }
    const glm::quat& operator[](Bone b) const { return rotations[CharacterBones::Index(b)]; }

    // Blends `a` toward `b` by `t` (0 gives a, 1 gives b), bone by bone.
    static AnimPose Blend(const AnimPose& a, const AnimPose& b, float t);
    // Blends only the bones in `mask` toward `over` by `weight`; the hips offset stays.
    static void BlendMasked(AnimPose& base, const AnimPose& over, const BoneMask& mask, float weight);
    // Weighted sum of up to three poses, weights summing to 1 (locomotion blends).
    static AnimPose Mix3(const AnimPose& a, float wa, const AnimPose& b, float wb, const AnimPose& c, float wc);
};
