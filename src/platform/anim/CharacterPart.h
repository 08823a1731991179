#pragma once
// One primitive of a character's body (head, sleeve, shoe, ...), attached to a bone.
//
// CharacterRig gives every part its own child object of the bone, placed at the part's
// centre and turned by `euler` (its scale stays 1). The mesh drawn on it is centred on the
// object and fits a box of `size`: capsules and cylinders stand along Y, spheres are
// ellipsoids with those diameters, rounded boxes have edges rounded by `radius`.
#include <string>

#include <glm/glm.hpp>

#include "anim/CharacterBones.h"
#include "scene/Color.h"

enum class CharacterPartShape { Box, RoundedBox, Sphere, Capsule, Cylinder };

struct CharacterPart {
    std::string name;     // object name, e.g. "HeadMesh", "SleeveL"
    Bone bone = Bone::Root;
    CharacterPartShape shape = CharacterPartShape::Box;
    glm::vec3 center{0.0f};  // in the bone's space
    glm::vec3 size{1.0f};
    glm::vec3 euler{0.0f};   // degrees
    Color color;
    float radius = 0.0f;     // RoundedBox edge radius in metres
};
