/*
 * Tells OpenGL where each vertex and instance attribute lies inside the currently bound buffer,
 * and derives the matrix that turns normals. The offsets here must match the float order of a
 * vertex and the fields of InstanceData.
 */
#include "render/RenderLayout.h"

#include "render/GlApi.h"

#include <cmath>
#include <cstdint>

namespace RenderLayout {

void SetVertexAttributes() {
    const GLsizei stride = kVertexFloats * sizeof(float);
    // Offsets are counted in floats and passed as bytes: colour starts after 3 + 3 + 2 floats, at
    // byte 32.
    auto at = [](int floats) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(floats * sizeof(float))); };
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, at(0));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, at(3));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride, at(6));
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride, at(8));
}

void SetInstanceAttributes(std::size_t firstInstance) {
    const GLsizei stride = sizeof(InstanceData);
    // Shifting every offset by whole instances lets a draw start in the middle of a shared buffer.
    const std::uintptr_t base = firstInstance * sizeof(InstanceData);
    auto at = [base](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    for (int i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(kInstanceModel + i);
        glVertexAttribPointer(kInstanceModel + i, 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(InstanceData, model) + sizeof(glm::vec4) * i));
        // Divisor 1 advances the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(kInstanceModel + i, 1);
    }
    const std::size_t normals[3] = {offsetof(InstanceData, normal0), offsetof(InstanceData, normal1),
                                    offsetof(InstanceData, normal2)};
    for (int i = 0; i < 3; ++i) {
        glEnableVertexAttribArray(kInstanceNormal + i);
        glVertexAttribPointer(kInstanceNormal + i, 4, GL_FLOAT, GL_FALSE, stride, at(normals[i]));
        glVertexAttribDivisor(kInstanceNormal + i, 1);
    }
    glEnableVertexAttribArray(kInstanceColor);
    glVertexAttribPointer(kInstanceColor, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, color)));
    glVertexAttribDivisor(kInstanceColor, 1);
}

void FillNormalMatrix(InstanceData& d) {
    glm::mat3 m(d.model);
    float det = glm::determinant(m);
    // The inverse transpose keeps normals perpendicular under uneven scale: a scale of 2 along x
    // multiplies a normal's x by 0.5. A nearly flat matrix has no usable inverse, so it is used as
    // it is.
    glm::mat3 n = std::abs(det) > 1e-20f ? glm::transpose(glm::inverse(m)) : m;
    d.normal0 = glm::vec4(n[0], 0.0f);
    d.normal1 = glm::vec4(n[1], 0.0f);
    d.normal2 = glm::vec4(n[2], 0.0f);
}

}  // namespace RenderLayout
