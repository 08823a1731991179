#pragma once
// A soft dark disc on the ground under its object: a cheap contact shadow for characters
// that reads well from the high camera and costs one instanced quad. It sits at `groundY`
// (the floor height) below the object and fades and shrinks as the object rises to
// `fadeHeight` above the ground.
#include <vector>

#include <glm/glm.hpp>

#include "scene/Component.h"

class BlobShadow : public Component {
public:
    // Editor fields.
    float size = 0.9f;        // diameter in metres
    float opacity = 0.35f;
    float groundY = 0.0f;
    float fadeHeight = 2.5f;

    // Where and how dark the disc is now: centre on the ground, diameter, alpha (0 = none).
    void Current(glm::vec3& center, float& diameter, float& alpha) const;

    static const std::vector<BlobShadow*>& all();
    void OnEnable() override;
    void OnDisable() override;
};
