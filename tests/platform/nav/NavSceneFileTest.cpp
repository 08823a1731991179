/*
 * Writes scene JSON to a temporary file, loads it into the active scene and checks what comes out.
 * One test compares the agent's fields with the file and then lets it walk round a shelf, so the
 * loaded floor and obstacle are tried in use as well. The other gives an unknown enum value and
 * looks for the field's name in the error.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/nav/NavTestScene.h"
#include "scene/SceneLoader.h"
#include "util/Guid.h"

namespace {

namespace fs = std::filesystem;

class NavSceneFileTest : public NavTest {
protected:
    // The error_code overload keeps a failed delete from throwing out of the tear-down.
    void TearDown() override {
        NavTest::TearDown();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    bool Load(const std::string& json, std::vector<std::string>& errors) {
        fs::create_directories(dir_);
        const fs::path file = dir_ / "nav.json";
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the loader opens it.
        std::ofstream(file) << json;
        return SceneLoader::LoadSceneFile(file, active(), &errors);
    }
    fs::path dir_ = fs::temp_directory_path() / ("navscene-" + NewGuid());
};

TEST_F(NavSceneFileTest, SceneDataPlacesFloorsObstaclesAndAgents) {
    std::vector<std::string> errors;
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "Ground", "position": [0, 0, 0],
         "components": [{"type": "NavMeshFloor", "center": [0, -0.1, 0], "size": [12, 0.2, 12]}]},
        {"name": "Shelf", "position": [0, 0, 0], "rotation": [0, 90, 0],
         "components": [{"type": "NavMeshObstacle", "center": [0, 1, 0], "size": [6, 2, 0.5]}]},
        {"name": "Shopper", "position": [-3, 0, 0],
         "components": [{"type": "NavMeshAgent", "speed": 2.5, "angularSpeed": 360, "acceleration": 20,
                         "stoppingDistance": 0.25, "radius": 0.3, "height": 1.6, "autoBraking": false,
                         "updateRotation": false, "avoidance": "High"}]}
    ]})", errors)) << (errors.empty() ? "" : errors.front());
    NavMeshAgent* a = active().Find("Shopper")->GetComponent<NavMeshAgent>();
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->speed, 2.5f);
    EXPECT_FLOAT_EQ(a->angularSpeed, 360.0f);
    EXPECT_FLOAT_EQ(a->acceleration, 20.0f);
    EXPECT_FLOAT_EQ(a->stoppingDistance, 0.25f);
    EXPECT_FLOAT_EQ(a->radius, 0.3f);
    EXPECT_FLOAT_EQ(a->height, 1.6f);
    EXPECT_FALSE(a->autoBraking);
    EXPECT_FALSE(a->updateRotation);
    EXPECT_EQ(a->avoidance, NavMeshAgent::Avoidance::High);

    // The shelf is turned to lie along z at x = 0, between the shopper and its target.
    ASSERT_TRUE(a->SetDestination({3, 0, 0}));
    float closest = 1e9f;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Distance from the agent's centre to the shelf's footprint, with half sizes 0.25 in x
            // and 3 in z after the turn: 2.75 at the start (-3, 0), and 0 anywhere inside.
            const glm::vec3 p = a->transform()->position();
            closest = std::min(closest, glm::length(glm::max(glm::abs(glm::vec2(p.x, p.z)) - glm::vec2(0.25f, 3.0f),
                                                              glm::vec2(0.0f))));
            return !a->pathPending() && a->remainingDistance() <= a->stoppingDistance &&
                   glm::length(a->velocity()) < 0.05f;
        },
        20.0f));
    // A straight walk would bring this to 0; 0.25 sits 5 cm under the agent's radius of 0.3.
    EXPECT_GE(closest, 0.25f);
}

TEST_F(NavSceneFileTest, BadValuesAreNamed) {
    std::vector<std::string> errors;
    EXPECT_FALSE(Load(R"({"objects": [
        {"name": "Shopper", "components": [{"type": "NavMeshAgent", "avoidance": "Extreme"}]}]})",
                      errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("NavMeshAgent.avoidance"), std::string::npos) << errors.front();
}

}  // namespace
