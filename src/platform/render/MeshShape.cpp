#include "render/MeshShape.h"

#include "render/MeshFactory.h"
#include "scene/Reflection.h"

REGISTER_ENUM(MeshShapeType,
              {"None", "Box", "RoundedBox", "Sphere", "Cylinder", "Capsule", "Cone", "Plane", "TorusRing", "Quad"});

REGISTER_STRUCT(MeshShape, [](auto& t) {
    t.Field("shape", &MeshShape::shape);
    t.Field("size", &MeshShape::size);
    t.Field("offset", &MeshShape::offset);
    t.Field("radius", &MeshShape::radius);
    t.Field("tube", &MeshShape::tube);
    t.Field("segments", &MeshShape::segments);
    t.Field("rings", &MeshShape::rings);
    t.Field("flat", &MeshShape::flat);
});

// Descriptions read from files are checked once loaded, so a bad size is reported with the
// file and object instead of being silently clamped.
static const bool kMeshShapeValidator = [] {
    if (auto* st = const_cast<StructType*>(StructRegistration<MeshShape>::record))
        st->validate = [](const void* v) { return MeshFactory::Validate(*static_cast<const MeshShape*>(v)); };
    return true;
}();
