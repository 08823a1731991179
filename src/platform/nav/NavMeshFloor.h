#pragma once
// A walkable area for the navigation mesh: a box of `size` centred at `center` (both in the
// object's local space), whose top face is floor. Scale and rotation of the transform apply.
// The mesh is built from every active floor and obstacle when first needed; switching a floor
// on or off afterwards rebuilds it at the next crowd update. Moving one does not.
#include <array>

#include <glm/glm.hpp>

#include "scene/Component.h"

class NavMeshFloor : public Component {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{10.0f, 0.2f, 10.0f};

    // The top face in world space, four corners in order around it.
    std::array<glm::vec3, 4> WorldTopFace() const;

    void OnEnable() override;
    void OnDisable() override;
};
