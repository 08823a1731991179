/*
 * Tests generated meshes from shape description to renderer. The first group builds each shape and
 * checks its geometry against closed formulas, then checks that equal requests share a cached
 * mesh, that FromShape survives nonsense numbers, and that Validate names the wrong value. The
 * second group writes small JSON scenes to a temporary file and loads them, which shows that a
 * file's shape reaches the same cached mesh and that a validation message comes back with the
 * object and field it belongs to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "log/Log.h"
#include "render/Materials.h"
#include "render/Mesh.h"
#include "render/MeshFactory.h"
#include "render/MeshRenderer.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/SceneLoader.h"
#include "support/EngineFixture.h"

namespace {

// Sizes are full extents, not radii: a sphere of size 0.3 has radius 0.15, and the volume formulas
// are written that way.
struct ShapeCase {
    const char* name;
    MeshShape shape;
    bool closed;           // encloses a volume
    float expectedVolume;  // analytic, for closed shapes
    float volumeTolerance;  // relative: low-poly shapes fall short of the smooth one
};

// Fills in the fields that MeshShape::Of doesn't take. Zero is passed for radius and tube by
// shapes that have no use for them.
MeshShape Make(MeshShapeType t, glm::vec3 size, float radius = 0, float tube = 0, bool flat = false) {
    MeshShape s = MeshShape::Of(t, size);
    s.radius = radius;
    s.tube = tube;
    s.flat = flat;
    return s;
}

constexpr float kPi = 3.14159265f;

// The rounded box starts from the full 1 x 0.5 x 2 block. Its corners lose (8 - 4π/3)r³, eight
// small cubes less one sphere, and its edges lose (4 - π)r² along the straight lengths 0.8 + 0.3 +
// 1.8, leaving about 0.971. The capsule is a cylinder of length 1.8 - 0.5 = 1.3 plus one sphere of
// radius 0.25. The squat capsule is lower than it is wide, so no cylinder remains and the formula
// is that of an ellipsoid with half axes 0.5, 0.3 and 0.5.
const ShapeCase kShapes[] = {
    {"box", Make(MeshShapeType::Box, {1, 2, 3}), true, 6.0f, 1e-4f},
    {"rounded box", Make(MeshShapeType::RoundedBox, {1, 0.5f, 2}, 0.1f), true,
     1.0f * 0.5f * 2.0f - (8 - 4 * kPi / 3) * 0.001f - (4 - kPi) * 0.01f * (0.8f + 0.3f + 1.8f), 0.01f},
    {"sphere", Make(MeshShapeType::Sphere, {0.3f, 0.3f, 0.3f}), true, 4.0f / 3 * kPi * 0.15f * 0.15f * 0.15f, 0.12f},
    {"ellipsoid, faceted", Make(MeshShapeType::Sphere, {1, 2, 0.5f}, 0, 0, true), true, 4.0f / 3 * kPi * 0.5f * 1 * 0.25f, 0.12f},
    {"cylinder", Make(MeshShapeType::Cylinder, {0.4f, 1, 0.4f}), true, kPi * 0.04f, 0.05f},
    {"capsule", Make(MeshShapeType::Capsule, {0.5f, 1.8f, 0.5f}), true,
     kPi * 0.0625f * 1.3f + 4.0f / 3 * kPi * 0.015625f, 0.1f},
    {"squat capsule", Make(MeshShapeType::Capsule, {1, 0.6f, 1}), true, 4.0f / 3 * kPi * 0.25f * 0.3f, 0.12f},
    {"cone", Make(MeshShapeType::Cone, {1, 1.5f, 1}), true, kPi * 0.25f * 1.5f / 3, 0.1f},
    {"torus ring", Make(MeshShapeType::TorusRing, {1, 1, 1}, 0.4f, 0.1f), true, 2 * kPi * kPi * 0.4f * 0.01f, 0.12f},
    {"plane", Make(MeshShapeType::Plane, {4, 1, 2}), false, 0, 0},
    {"quad", Make(MeshShapeType::Quad, {0.5f, 0.5f, 1}), false, 0, 0},
};

TEST(MeshFactoryTest, ShapesAreWellFormedAndWoundOutward) {
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Mesh> m = MeshFactory::FromShape(c.shape);
        ASSERT_TRUE(m);
        std::string why;
        ASSERT_TRUE(m->IsValid(&why)) << why;
        // These sizes are asserted, not just expected, because the loop below uses position
        // indices to read the normals.
        ASSERT_EQ(m->normals.size(), m->vertexCount());
        ASSERT_EQ(m->uvs.size(), m->vertexCount());
        for (const glm::vec3& n : m->normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
        double volume = 0;
        std::size_t degenerate = 0;
        for (std::size_t i = 0; i < m->indices.size(); i += 3) {
            const glm::vec3& a = m->positions[m->indices[i]];
            const glm::vec3& b = m->positions[m->indices[i + 1]];
            const glm::vec3& d = m->positions[m->indices[i + 2]];
            // The cross product points to the side the triangle faces, and its length is twice the
            // area.
            glm::vec3 face = glm::cross(b - a, d - a);
            // Adds the signed volume of the tetrahedron between the origin and the triangle. Over
            // a closed mesh the parts outside cancel, leaving the enclosed volume, positive when
            // the triangles wind outward. For the 1 x 2 x 3 box the sum is 6.
            volume += glm::dot(a, glm::cross(b, d)) / 6.0;
            // A triangle without area has no direction to compare, so it is counted and skipped;
            // the count must end at zero.
            if (glm::length(face) < 1e-9f) {
                ++degenerate;
                continue;
            }
            // The three normals are summed because on smooth shapes each one leans away from the
            // flat face. Only the sign of the dot product matters, so no normalizing is needed.
            glm::vec3 vn = m->normals[m->indices[i]] + m->normals[m->indices[i + 1]] + m->normals[m->indices[i + 2]];
            EXPECT_GT(glm::dot(face, vn), 0.0f) << "triangle " << i / 3 << " faces against its normals";
        }
        EXPECT_EQ(degenerate, 0u);
        // The shape fills the box it was asked for.
        glm::vec3 want = c.shape.size;
        // Planes have no height and quads no depth, whatever the request says on that axis.
        if (c.shape.shape == MeshShapeType::Plane) want.y = 0;
        if (c.shape.shape == MeshShapeType::Quad) want.z = 0;
        // The ring's extents come from its radii: 2 x (0.4 + 0.1) = 1 across and 2 x 0.1 = 0.2
        // high.
        if (c.shape.shape == MeshShapeType::TorusRing) want = {1.0f, 0.2f, 1.0f};
        glm::vec3 got = m->bounds().size();
        // Allows 3% for coarse round shapes. On an axis that should be flat this share is zero,
        // and the fixed 1e-5 is what remains.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], want[k] * 0.03f + 1e-5f) << "axis " << k;
        EXPECT_NEAR(glm::length(m->bounds().center), 0.0f, 1e-4f);
        if (c.closed) {
            EXPECT_GT(volume, 0.0) << "a closed shape wound outward has positive volume";
            EXPECT_NEAR(volume, c.expectedVolume, c.expectedVolume * c.volumeTolerance);
        }
    }
}

TEST(MeshFactoryTest, IdenticalRequestsShareOneMesh) {
    auto a = MeshFactory::Sphere({0.3f, 0.3f, 0.3f});
    auto b = MeshFactory::FromShape(Make(MeshShapeType::Sphere, {0.3f, 0.3f, 0.3f}));
    auto c = MeshFactory::Sphere({0.3f, 0.3f, 0.3f}, 6, 12);  // the defaults, spelled out
    // A difference of 0.01 on one axis is enough for a separate mesh, and so is a different
    // segment count.
    auto d = MeshFactory::Sphere({0.3f, 0.3f, 0.31f});
    auto e = MeshFactory::Sphere({0.3f, 0.3f, 0.3f}, 4, 8);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_NE(a, d);
    EXPECT_NE(a, e);
    EXPECT_LT(e->vertexCount(), a->vertexCount());
    EXPECT_EQ(MeshFactory::Box(), MeshFactory::Box({1, 1, 1}));
    EXPECT_EQ(MeshFactory::FromShape(MeshShape()), nullptr) << "None draws nothing";
    std::size_t before = MeshFactory::CacheSize();
    for (int i = 0; i < 100; ++i) MeshFactory::Box({0.5f, 0.5f, 0.5f});
    // At most one new entry, not exactly one: the cache outlives a single test, so this box may
    // have been there already.
    EXPECT_LE(MeshFactory::CacheSize(), before + 1);
}

// FromShape has to repair what Validate would reject. The input mixes a NaN, a negative and a huge
// size, a negative radius and far too many segments.
TEST(MeshFactoryTest, GarbageNumbersStillGiveADrawableMesh) {
    MeshShape s = Make(MeshShapeType::RoundedBox, {std::nanf(""), -2, 1e9f}, -1.0f);
    s.segments = 100000;
    auto m = MeshFactory::FromShape(s);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->IsValid());
    for (const glm::vec3& p : m->positions) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

// Validate returns the message for a bad shape and an empty string for a good one. Each case
// breaks a single rule, so the message can't come from another field.
TEST(MeshFactoryTest, ValidationNamesTheBadValue) {
    struct Bad {
        MeshShape shape;
        const char* message;
    };
    MeshShape negative = Make(MeshShapeType::Box, {1, -1, 1});
    MeshShape tooMany = Make(MeshShapeType::Sphere, {1, 1, 1});
    tooMany.segments = 500;
    MeshShape badRadius = Make(MeshShapeType::RoundedBox, {1, 1, 1}, -0.2f);
    const Bad cases[] = {{negative, "size must be three positive numbers"},
                         {tooMany, "segments must be 0 (default) to 128"},
                         {badRadius, "radius must not be negative"}};
    for (const Bad& b : cases) EXPECT_EQ(MeshFactory::Validate(b.shape), b.message);
    EXPECT_EQ(MeshFactory::Validate(Make(MeshShapeType::Capsule, {0.4f, 1.2f, 0.4f})), "");
}

class MeshRendererFileTest : public EngineTest {
protected:
    std::filesystem::path Write(const std::string& text) {
        // The process id keeps test processes that run side by side out of each other's files. The
        // file name is fixed, so a second Write in the same test replaces the first scene.
        auto dir = std::filesystem::temp_directory_path() / ("render-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        auto file = dir / "scene.json";
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned.
        std::ofstream(file) << text;
        return file;
    }
};

TEST_F(MeshRendererFileTest, SceneFilesDescribeModelsByShape) {
    auto file = Write(R"({"objects": [{"name": "Apple", "components": [
        {"type": "MeshRenderer", "mesh": {"shape": "Sphere", "size": [0.3, 0.3, 0.3]}, "material": "AppleRed",
         "castShadows": false}],
        "children": [{"name": "Stem", "position": [0, 0.17, 0], "components": [
        {"type": "MeshRenderer", "mesh": {"shape": "Cylinder", "size": [0.03, 0.08, 0.03], "segments": 6},
         "material": "Stem"}]}]}]})");
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneLoader::LoadSceneFile(file, scene(), &errors)) << (errors.empty() ? "" : errors[0]);
    GameObject* apple = scene().Find("Apple");
    ASSERT_TRUE(apple);
    auto* r = apple->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->castShadows);
    EXPECT_EQ(r->sharedMaterial(), Materials::Get("AppleRed"));
    // Pointer equality: the shape read from the file must lead to the same cached mesh as a direct
    // request.
    EXPECT_EQ(r->mesh(), MeshFactory::Sphere({0.3f, 0.3f, 0.3f}));
    auto* stem = scene().Find("Apple/Stem")->GetComponent<MeshRenderer>();
    // The apple has no position in the file, so the stem's local offset of 0.17 is also its height
    // in the scene.
    EXPECT_NEAR(stem->bounds().center.y, 0.17f, 1e-5f);
    EXPECT_NEAR(stem->bounds().size().y, 0.08f, 1e-5f);
}

TEST_F(MeshRendererFileTest, BadShapeInAFileIsReportedWithItsField) {
    auto file = Write(R"({"objects": [{"name": "Crate", "components": [
        {"type": "MeshRenderer", "mesh": {"shape": "Box", "size": [1, 0, 1]}}]}]})");
    std::vector<std::string> errors;
    EXPECT_FALSE(SceneLoader::LoadSceneFile(file, scene(), &errors));
    ASSERT_FALSE(errors.empty());
    // The error must be enough to find the mistake: the object's name, the component and field,
    // and the text that Validate gives for the zero in the size.
    EXPECT_NE(errors[0].find("Crate"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("MeshRenderer.mesh"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("size must be three positive numbers"), std::string::npos) << errors[0];

    auto unknown = Write(R"({"objects": [{"name": "Crate", "components": [
        {"type": "MeshRenderer", "mesh": {"shape": "Teapot"}}]}]})");
    // Emptied so that errors[0] comes from the second load.
    errors.clear();
    EXPECT_FALSE(SceneLoader::LoadSceneFile(unknown, scene(), &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("Teapot"), std::string::npos) << errors[0];
}

}  // namespace
