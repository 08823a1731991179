#pragma once
// A static box that the navigation mesh walks around (shelf, counter, wall): `size` centred
// at `center`, in the object's local space. It removes the floor under its outline, and
// agents keep their radius from it. The mesh is built from every active floor and obstacle
// when first needed; switching an obstacle on or off afterwards rebuilds it at the next crowd
// update. Moving one does not.
#include <array>

#include <glm/glm.hpp>

#include "scene/Component.h"

class NavMeshObstacle : public Component {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    // The eight corners in world space.
    std::array<glm::vec3, 8> WorldCorners() const;

    void OnEnable() override;
    void OnDisable() override;
};
