/*
 * Builds small scenes of floors, obstacles and agents and checks the navigation mesh through point
 * sampling, paths, raycasts and agents that walk. Queries build the mesh themselves when there is
 * none yet, so many tests never call Build. Once a mesh exists, a change to the scene starts a
 * rebuild in the background: the old mesh goes on answering until a fixed number of frames has
 * passed, so tests have to step frames before they expect new results. The last test checks the
 * input hash by itself, without a scene.
 */
#include <cmath>
#include <vector>

#include "platform/nav/NavTestScene.h"

namespace {

// Sums the straight pieces between neighbouring corners; an empty list or a single corner gives 0.
float PathLength(const std::vector<glm::vec3>& corners) {
    float d = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) d += glm::distance(corners[i - 1], corners[i]);
    return d;
}

class NavMeshSystemTest : public NavTest {};

TEST_F(NavMeshSystemTest, ObstacleCarvesTheFloorKeepingTheAgentRadius) {
    FloorWithWall();
    ASSERT_TRUE(nav().Build());
    EXPECT_GT(nav().polygonCount(), 0);
    struct Case {
        glm::vec3 probe;
        bool onMesh;
        const char* what;
    };
    // The wall face is at z = 0.25 and the agent radius is 0.35, so the mesh begins near z = 0.6.
    // The probe at 0.45 is too close and the one at 0.9 is clear.
    const Case cases[] = {
        {{0, 0, 0}, false, "inside the wall"},
        {{0, 0, 0.45f}, false, "within an agent radius of the wall face"},
        {{0, 0, 0.9f}, true, "clear of the wall"},
        {{4.5f, 0, 0}, true, "beside the wall's end"},
        {{5.0f, 0, 5.0f}, true, "open floor"},
        {{5.9f, 0, 0}, false, "within an agent radius of the floor edge"},
        {{20.0f, 0, 0}, false, "off the floor"},
        {{0, 3.0f, 4.0f}, false, "high above the floor"},
    };
    for (const Case& c : cases) {
        glm::vec3 out;
        // The search range of 0.1 m is kept small so that a probe in a carved area cannot succeed
        // by snapping to mesh farther away.
        EXPECT_EQ(nav().SamplePosition(c.probe, 0.1f, out), c.onMesh) << c.what;
        if (c.onMesh) {
            EXPECT_NEAR(out.y, 0.0f, 0.1f) << c.what;
        }
    }
    glm::vec3 nearest;
    // Here the range is wide enough to leave the wall: from z = 0 the nearest mesh is about 0.6 m
    // away through the long side.
    ASSERT_TRUE(nav().SamplePosition({1, 0, 0}, 2.0f, nearest)) << "the nearest point from inside the wall";
    EXPECT_GE(DistanceToWall(nearest), 0.34f);
    EXPECT_LE(glm::distance(nearest, glm::vec3(1, 0, 0)), 2.0f);
}

TEST_F(NavMeshSystemTest, TurnedObstacleCarvesAlongItsTurnedOutline) {
    struct Case {
        float yaw;
        glm::vec3 probe;
        bool onMesh;
    };
    // The box reaches 3 m along its length and 0.25 m across. At 45 degrees (1.8, -1.8) lies 2.55
    // m out along the turned length and is covered, while (1.8, 1.8) lies as far out across it and
    // is free. The pair also pins the sign of the yaw.
    const Case cases[] = {
        {0.0f, {2.5f, 0, 0}, false}, {0.0f, {0, 0, 2.5f}, true},  {90.0f, {2.5f, 0, 0}, true},
        {90.0f, {0, 0, 2.5f}, false}, {45.0f, {1.8f, 0, -1.8f}, false}, {45.0f, {1.8f, 0, 1.8f}, true},
    };
    for (const Case& c : cases) {
        // A new scene for each case, otherwise the obstacles of earlier yaws would carve this mesh
        // too.
        Engine::Get().Reset();
        Engine::Get().NewScene("Turned");
        AddFloor({0, 0, 0}, 12.0f, 12.0f);
        AddObstacle({0, 0, 0}, {6.0f, 2.0f, 0.5f}, c.yaw);
        glm::vec3 out;
        EXPECT_EQ(nav().SamplePosition(c.probe, 0.1f, out), c.onMesh) << "yaw " << c.yaw << " probe " << c.probe.x
                                                                       << "," << c.probe.z;
    }
}

TEST_F(NavMeshSystemTest, ObstacleAboveHeadHeightDoesNotCarve) {
    AddFloor({0, 0, 0}, 12.0f, 12.0f);
    AddObstacle({0, 2.5f, 0}, {2.0f, 0.3f, 2.0f}, 0.0f, "Sign");   // bottom at 2.5 m
    AddObstacle({3, 1.0f, 3}, {2.0f, 0.5f, 2.0f}, 0.0f, "Ledge");  // bottom at 1.0 m: in the way
    glm::vec3 out;
    EXPECT_TRUE(nav().SamplePosition({0, 0, 0}, 0.1f, out));
    // Blocked although the ledge does not touch the floor: 1.0 m of clearance is too low for the
    // agent.
    EXPECT_FALSE(nav().SamplePosition({3, 0, 3}, 0.1f, out));
}

TEST_F(NavMeshSystemTest, PathGoesAroundTheObstacle) {
    FloorWithWall();
    std::vector<glm::vec3> corners;
    ASSERT_TRUE(nav().CalculatePath({0, 0, -3}, {0, 0, 3}, corners));
    // Start, end and at least one turn; a path straight through the wall would have two corners.
    ASSERT_GE(corners.size(), 3u);
    EXPECT_LT(glm::distance(corners.front(), glm::vec3(0, 0, -3)), 0.05f);
    EXPECT_LT(glm::distance(corners.back(), glm::vec3(0, 0, 3)), 0.05f);
    // Round either end of the wall, keeping the radius: at least twice the slant to (3.35, 0).
    EXPECT_GT(PathLength(corners), 2.0f * std::sqrt(3.3f * 3.3f + 3.0f * 3.0f));
    // The lower bound above is 2 * sqrt(3.3^2 + 3^2), about 8.92 m, against 6 m straight through.
    // This upper bound rules out needless detours.
    EXPECT_LT(PathLength(corners), 11.0f);
    // Checks points along each segment and not just the corners, since a segment could cut across
    // the wall between two valid corners. The limit 0.3 leaves a little slack below the 0.35
    // radius.
    for (std::size_t i = 1; i < corners.size(); ++i)
        for (float f = 0.0f; f <= 1.0f; f += 0.05f)
            EXPECT_GE(DistanceToWall(glm::mix(corners[i - 1], corners[i], f)), 0.3f);
}

TEST_F(NavMeshSystemTest, UnreachableTargetGivesPartialPathToTheNearestPoint) {
    AddFloor({0, 0, 0}, 6.0f, 6.0f, 0.0f, "Left");
    AddFloor({7.5f, 0, 0}, 6.0f, 6.0f, 0.0f, "Right");  // 1.5 m gap between the two
    std::vector<glm::vec3> corners;
    // False means that the target was not reached, yet corners still holds the way to the closest
    // point. The left floor ends at x = 3 and the radius takes off 0.35, so the path ends near x =
    // 2.65.
    EXPECT_FALSE(nav().CalculatePath({0, 0, 0}, {6.0f, 0, 0}, corners));
    ASSERT_FALSE(corners.empty());
    EXPECT_LT(corners.back().x, 3.0f);
    EXPECT_GT(corners.back().x, 2.0f) << "ends at the edge nearest the target";
    EXPECT_FALSE(nav().CalculatePath({0, 0, 0}, {40.0f, 0, 0}, corners)) << "target far from any floor";
    // The list still held the partial path from the call before, so a query that finds no target
    // must clear it.
    EXPECT_TRUE(corners.empty());
}

TEST_F(NavMeshSystemTest, RaycastStopsAtTheObstacleEdge) {
    FloorWithWall();
    NavMeshSystem::Hit hit;
    ASSERT_TRUE(nav().Raycast({0, 0, -3}, {0, 0, 3}, hit));
    // Half the wall thickness plus 0.4 gives z = -0.65. The tolerance accepts -0.80 to -0.50,
    // which includes the -0.60 of an exact 0.35 radius.
    EXPECT_NEAR(hit.position.z, -0.25f - 0.4f, 0.15f);
    EXPECT_NEAR(hit.distance, 3.0f - 0.65f, 0.15f);
    EXPECT_LT(hit.normal.z, -0.9f) << "the edge faces the ray";
    // A clear ray returns false but still fills the hit, with the end point and the full length of
    // 10 m.
    EXPECT_FALSE(nav().Raycast({-5, 0, -3}, {5, 0, -3}, hit));
    EXPECT_NEAR(hit.position.x, 5.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
}

TEST_F(NavMeshSystemTest, SwitchingAFloorOnRebuildsTheMesh) {
    AddFloor({0, 0, 0}, 6.0f, 6.0f, 0.0f, "Start");
    // The floors meet at x = 3, so with both active the mesh joins up and x = 7 can be reached.
    NavMeshFloor* extension = AddFloor({6.0f, 0, 0}, 6.0f, 6.0f, 0.0f, "Extension");
    extension->gameObject()->SetActive(false);
    std::vector<glm::vec3> corners;
    // This first query builds the mesh at once, without the extension, and so sets the old mesh
    // that the steps below rely on.
    EXPECT_FALSE(nav().CalculatePath({0, 0, 0}, {7.0f, 0, 0}, corners));
    extension->gameObject()->SetActive(true);
    // The rebuild runs on the worker; the old mesh answers until the swap, which comes after
    // a fixed number of crowd updates whatever the worker's speed.
    EXPECT_FALSE(nav().CalculatePath({0, 0, 0}, {7.0f, 0, 0}, corners)) << "the old mesh still answers";
    EXPECT_TRUE(nav().rebuildPending());
    // Starts at 1 to stop one frame short of the swap; the single Frame below is the one that
    // completes it.
    for (std::uint64_t i = 1; i < NavMeshSystem::kSwapDelayFrames; ++i) Frame();
    EXPECT_TRUE(nav().rebuildPending());
    EXPECT_FALSE(nav().CalculatePath({0, 0, 0}, {7.0f, 0, 0}, corners));
    Frame();
    EXPECT_FALSE(nav().rebuildPending());
    EXPECT_TRUE(nav().CalculatePath({0, 0, 0}, {7.0f, 0, 0}, corners)) << "swapped in";
    extension->SetEnabled(false);
    // One frame more than the swap delay, so the mesh without the extension is in use before the
    // query.
    RunFor((NavMeshSystem::kSwapDelayFrames + 1) * kFrame);
    EXPECT_FALSE(nav().CalculatePath({0, 0, 0}, {7.0f, 0, 0}, corners));
    // Switching back to the inputs of the mesh in use starts no rebuild.
    extension->SetEnabled(true);
    extension->SetEnabled(false);
    Frame();
    EXPECT_FALSE(nav().rebuildPending());
}

TEST_F(NavMeshSystemTest, AgentsKeepWalkingWhileTheMeshRebuilds) {
    AddFloor({0, 0, 0}, 20.0f, 6.0f, 0.0f, "Hall");
    NavMeshObstacle* crate = AddObstacle({0, 0, 2.0f}, {1, 1, 1});
    // Off before SetDestination builds the first mesh, so that switching it on later changes the
    // inputs and forces a rebuild in mid-walk. At z = 2 it stands beside the straight route along
    // z = 0.
    crate->SetEnabled(false);
    NavMeshAgent* agent = AddAgent("Walker", {-8.0f, 0, 0});
    ASSERT_TRUE(agent->SetDestination({8.0f, 0, 0}));
    RunFor(0.5f);
    const float before = agent->transform()->position().x;
    crate->SetEnabled(true);
    Frame();
    ASSERT_TRUE(nav().rebuildPending());
    RunFor(0.25f);
    EXPECT_GT(agent->transform()->position().x, before + 0.3f) << "the crowd runs on the old mesh meanwhile";
    RunFor(0.5f);
    EXPECT_FALSE(nav().rebuildPending());
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_TRUE(RunUntil([&] { return agent->remainingDistance() < 0.5f; }, 10.0f)) << "replanned and arrived";
}

TEST_F(NavMeshSystemTest, SceneWithoutFloorWarnsAndAnswersNothing) {
    Log::Capture log;
    AddObstacle({0, 0, 0}, {1, 1, 1});
    EXPECT_FALSE(nav().Build());
    EXPECT_FALSE(nav().hasMesh());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Navigation mesh not built: the scene has no active NavMeshFloor."));
    glm::vec3 out;
    std::vector<glm::vec3> corners;
    NavMeshSystem::Hit hit;
    EXPECT_FALSE(nav().SamplePosition({0, 0, 0}, 5.0f, out));
    EXPECT_FALSE(nav().CalculatePath({0, 0, 0}, {1, 0, 0}, corners));
    // Without a mesh a raycast reports a hit, so a caller that takes false as a clear way is not
    // misled.
    EXPECT_TRUE(nav().Raycast({0, 0, 0}, {1, 0, 0}, hit)) << "no ground to walk on";
    NavMeshAgent* agent = AddAgent("Walker", {0, 0, 0});
    EXPECT_FALSE(agent->SetDestination({1, 0, 0}));
    RunFor(0.2f);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "warned once, not every frame";
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(NavMeshSystemTest, BadInputsAreRefusedWithANamedReason) {
    Log::Capture log;
    NavMeshSystem::Settings s;
    s.cellSize = 0.0f;
    EXPECT_FALSE(nav().SetSettings(s));
    EXPECT_TRUE(log.ContainsSubstring("cellSize"));
    // Back to defaults, so that agentRadius is the one bad value and the log must name it.
    s = {};
    // NaN makes every ordered comparison false, so a test like "radius <= 0" alone would let it
    // pass.
    s.agentRadius = std::nanf("");
    EXPECT_FALSE(nav().SetSettings(s));
    EXPECT_TRUE(log.ContainsSubstring("agentRadius"));
    EXPECT_FLOAT_EQ(nav().settings().agentRadius, 0.35f) << "old settings kept";

    AddFloor({0, 0, 0}, 6.0f, 6.0f);
    NavMeshFloor* broken = AddFloor({20, 0, 0}, 6.0f, 6.0f, 0.0f, "Broken");
    broken->size.x = std::nanf("");
    NavMeshObstacle* bad = AddObstacle({0, 0, 0}, {1, 1, 1});
    bad->center.y = INFINITY;
    // Broken parts are named in the log and skipped, and the build succeeds with the good floor.
    // The bad obstacle sits at the origin, where it would carve the point sampled below if it were
    // used.
    EXPECT_TRUE(nav().Build());
    EXPECT_TRUE(log.ContainsSubstring("NavMeshFloor Broken"));
    EXPECT_TRUE(log.ContainsSubstring("NavMeshObstacle Obstacle"));
    glm::vec3 out;
    EXPECT_TRUE(nav().SamplePosition({0, 0, 0}, 0.1f, out)) << "the broken obstacle is left out";
    EXPECT_FALSE(nav().SamplePosition({0, 0, 0}, std::nanf(""), out));
    std::vector<glm::vec3> corners;
    EXPECT_FALSE(nav().CalculatePath({NAN, 0, 0}, {1, 0, 0}, corners));
}

TEST_F(NavMeshSystemTest, InputHashFollowsEveryInput) {
    NavMeshBuilder::Input a;
    a.floors.push_back({glm::vec3(-1, 0, -1), glm::vec3(-1, 0, 1), glm::vec3(1, 0, 1), glm::vec3(1, 0, -1)});
    a.obstacles.push_back({});
    NavMeshBuilder::Settings s;
    const std::uint64_t h = NavMeshBuilder::Hash(a, s);
    EXPECT_EQ(NavMeshBuilder::Hash(a, s), h);
    // Each variant starts from a fresh copy of the inputs or settings and changes one thing, so a
    // failed check points to the input that the hash ignores. Even a shift of one corner by 0.01
    // has to show.
    NavMeshBuilder::Input moved = a;
    moved.obstacles[0][3].x += 0.01f;
    EXPECT_NE(NavMeshBuilder::Hash(moved, s), h);
    NavMeshBuilder::Input noObstacle = a;
    noObstacle.obstacles.clear();
    EXPECT_NE(NavMeshBuilder::Hash(noObstacle, s), h);
    NavMeshBuilder::Settings wider = s;
    wider.agentRadius = 0.4f;
    EXPECT_NE(NavMeshBuilder::Hash(a, wider), h);
}

}  // namespace
