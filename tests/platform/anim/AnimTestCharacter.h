/*
 * Builds a rigged character with an Animator in a given scene and gives the tests short ways to
 * read its bones, locally, in the world or relative to the root.
 */
#pragma once
// A built character with an Animator, for the animation tests.
#include "anim/Animator.h"
#include "anim/CharacterRig.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

struct AnimTestCharacter {
    // The struct frees none of these, and copying it copies only the pointers.
    GameObject* root = nullptr;
    CharacterRig* rig = nullptr;
    Animator* animator = nullptr;

    static AnimTestCharacter Make(Scene& scene, const glm::vec3& position = glm::vec3(0.0f),
                                  float yawDegrees = 0.0f) {
        AnimTestCharacter c;
        c.root = CharacterRig::Build(scene, nullptr, CharacterLook{});
        c.root->transform()->SetPositionAndRotation(position, Math::Euler({0, yawDegrees, 0}));
        c.rig = c.root->GetComponent<CharacterRig>();
        c.animator = c.root->AddComponent<Animator>();
        return c;
    }
    // The leading :: is needed because this method hides the enum of the same name inside the
    // struct.
    Transform* Bone(::Bone b) const { return rig->GetBone(b); }
    glm::quat Local(::Bone b) const { return rig->GetBone(b)->localRotation(); }
    // Position of a bone in the character's own space.
    glm::vec3 InRoot(::Bone b) const { return root->transform()->InverseTransformPoint(Bone(b)->position()); }
};
