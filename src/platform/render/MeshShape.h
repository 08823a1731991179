#pragma once
// A procedural mesh described by a few numbers, so scene and prefab files can describe
// models: {"shape": "Sphere", "size": [0.3, 0.3, 0.3]}. MeshFactory::FromShape builds it
// (identical descriptions share one mesh).
//
// Every shape is centred on the origin and fits a box of `size` (plus `offset`):
//   Box         a box of that size
//   RoundedBox  a box whose edges are rounded with `radius` (in metres), `segments` per quarter
//   Sphere      an ellipsoid with those diameters; `segments` around, `rings` from pole to pole
//   Cylinder    along Y: diameters size.x and size.z, height size.y; `segments` around
//   Capsule     along Y: a cylinder with hemispherical ends, total height size.y; `segments`
//               around, `rings` per hemisphere
//   Cone        along Y: base of diameters size.x/size.z at the bottom, apex at the top
//   Plane       horizontal, facing +Y, size.x by size.z; `segments` subdivisions a side
//   TorusRing   a ring lying flat (axis Y): `radius` from the centre to the tube's centre line
//               and `tube` the tube's radius (defaults 0.4 and 0.1), then scaled by size;
//               `segments` around the ring, `rings` around the tube
//   Quad        upright in the XY plane facing -Z (towards a camera looking along +Z),
//               size.x by size.y, for billboards
// `segments` and `rings` of 0 take the shape's low-poly default (Sphere 12 x 6, Cylinder,
// Cone and Capsule 12 around with 3 rings per capsule end, RoundedBox 2 per rounded edge,
// TorusRing 24 x 8, Plane 1). `flat` gives every triangle its own face normal (a faceted
// look).
#include <glm/glm.hpp>

enum class MeshShapeType { None, Box, RoundedBox, Sphere, Cylinder, Capsule, Cone, Plane, TorusRing, Quad };

struct MeshShape {
    static constexpr bool kReflectedStruct = true;
    static constexpr int kMaxSegments = 128;

    MeshShapeType shape = MeshShapeType::None;
    glm::vec3 size{1.0f};
    glm::vec3 offset{0.0f};
    float radius = 0.0f;
    float tube = 0.0f;
    int segments = 0;
    int rings = 0;
    bool flat = false;

    static MeshShape Of(MeshShapeType type, const glm::vec3& size = glm::vec3(1.0f)) {
        MeshShape s;
        s.shape = type;
        s.size = size;
        return s;
    }
    friend bool operator==(const MeshShape&, const MeshShape&) = default;
};
