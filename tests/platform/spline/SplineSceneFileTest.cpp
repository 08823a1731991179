/*
 * Loads a path and a follower from a scene file, checks that the JSON values and the reference
 * between them arrive, then runs frames to see the loaded pair work together. It uses no fixture,
 * so it resets the engine and creates its scene and folder itself.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "scene/GameObject.h"
#include "scene/SceneLoader.h"
#include "spline/SplineFollower.h"
#include "spline/SplinePath.h"
#include "support/EngineFixture.h"
#include "util/Guid.h"

namespace {

namespace fs = std::filesystem;

TEST(SplineSceneFileTest, SceneDataSetsPathAndFollower) {
    Engine::Get().Reset();
    Scene& scene = Engine::Get().NewScene("Splines");
    const fs::path dir = fs::temp_directory_path() / ("splinescene-" + NewGuid());
    fs::create_directories(dir);
    const fs::path file = dir / "belt.json";
    std::ofstream(file) << R"({"objects": [
        {"name": "Belt", "position": [0, 1, 0],
         "components": [{"type": "SplinePath", "points": [[0, 0, 0], [0, 0, 3]], "closed": false}]},
        {"name": "Box",
         "components": [{"type": "SplineFollower", "spline": "Belt", "followSpeed": -1.5, "follow": true,
                         "distance": 3, "applyRotation": false}]}
    ]})";
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneLoader::LoadSceneFile(file, scene, &errors)) << (errors.empty() ? "" : errors.front());
    auto* f = scene.Find("Box")->GetComponent<SplineFollower>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->spline);
    EXPECT_EQ(f->spline.Get(), scene.Find("Belt")->GetComponent<SplinePath>());
    EXPECT_FLOAT_EQ(f->followSpeed, -1.5f);
    EXPECT_FLOAT_EQ(f->distance, 3.0f);
    EXPECT_FALSE(f->applyRotation);
    int starts = 0;
    // The listener is attached after loading, so it counts arrivals raised during the frames
    // below.
    f->onBeginningReached.Add([&] { ++starts; });
    // 180 frames are 3 seconds. At -1.5 the follower covers its 3 units in 2, and the last second
    // shows that the event is not repeated.
    for (int i = 0; i < 180; ++i) Engine::Get().Frame(1.0f / 60.0f);
    EXPECT_EQ(starts, 1);
    // The path starts at local zero, so the follower ends at Belt's own position.
    EXPECT_LT(glm::distance(f->transform()->position(), glm::vec3(0, 1, 0)), 1e-4f);
    Engine::Get().Reset();
    std::error_code ec;
    // Passing an error code keeps a failed clean-up from throwing and failing the test.
    fs::remove_all(dir, ec);
}

}  // namespace
