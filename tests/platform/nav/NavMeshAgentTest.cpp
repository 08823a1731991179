/*
 * Walks agents through small test scenes, frame by frame, and compares where they end up with what
 * NavMeshAgent reports. A test usually lays a floor, adds an agent, calls SetDestination and then
 * runs frames: the path stays pending until the next crowd update, after which distance, status
 * and velocity mean something. Agents join a crowd held by the scene's navigation system, so
 * disabling, destroying or moving one to another scene is also judged by that system's counts.
 * Tests that compare several runs reset the engine between them.
 */
#include <cmath>
#include <string>
#include <limits>
#include <vector>

#include "platform/nav/NavTestScene.h"

namespace {

class NavMeshAgentTest : public NavTest {
protected:
    // Runs until the agent has stopped at its destination; false if it does not within the limit.
    bool RunUntilArrived(NavMeshAgent* a, float limit = 15.0f) {
        // The speed check is needed because an agent may enter its stopping distance while still
        // moving. The 0.05 floor lets an agent with a stopping distance of 0 count as arrived.
        return RunUntil(
            [&] {
                return !a->pathPending() && a->remainingDistance() <= std::max(a->stoppingDistance, 0.05f) &&
                       glm::length(a->velocity()) < 0.05f;
            },
            limit);
    }
    static glm::vec3 Pos(const NavMeshAgent* a) { return a->transform()->position(); }
};

TEST_F(NavMeshAgentTest, ReachesTargetBehindTheObstacleAndStops) {
    FloorWithWall();
    NavMeshAgent* a = AddAgent("Walker", {0, 0, -3});
    a->stoppingDistance = 0.5f;
    const glm::vec3 target(0, 0, 3);
    ASSERT_TRUE(a->SetDestination(target));
    EXPECT_TRUE(a->pathPending());
    EXPECT_EQ(a->remainingDistance(), std::numeric_limits<float>::infinity()) << "unknown while pending";
    EXPECT_FALSE(a->hasPath());
    Frame();
    EXPECT_FALSE(a->pathPending()) << "computed at the next crowd update";
    EXPECT_TRUE(a->hasPath());
    float last = a->remainingDistance();
    // The straight line is 6 m long, so more than 8 m left shows that the path makes a detour.
    EXPECT_GT(last, 8.0f) << "the way round the wall";
    EXPECT_LT(glm::distance(a->destination(), target), 0.01f);

    int frames = 0;
    float closestToWall = 1e9f;
    // At most 900 frames. The arrival test is written out here, not left to RunUntilArrived,
    // because each frame's position is checked on the way.
    while (frames < 15 * 60 && !(a->remainingDistance() <= a->stoppingDistance && glm::length(a->velocity()) < 0.05f)) {
        Frame();
        ++frames;
        closestToWall = std::min(closestToWall, DistanceToWall(Pos(a)));
        EXPECT_NEAR(Pos(a).y, 0.0f, 0.02f) << "stands on the floor";
        // Compared only every 30 frames and until a reading falls to 1 m: near the end the agent
        // slows and stops, so the distance need not shrink any more.
        if (frames % 30 == 0 && last > 1.0f) {
            const float now = a->remainingDistance();
            EXPECT_LT(now, last) << "remaining distance shrinks while walking (frame " << frames << ")";
            last = now;
        }
    }
    EXPECT_LT(frames, 15 * 60) << "arrived and stopped";
    EXPECT_LE(a->remainingDistance(), a->stoppingDistance);
    EXPECT_LT(glm::distance(Pos(a), target), a->stoppingDistance + 0.1f);
    EXPECT_GT(glm::distance(Pos(a), target), 0.2f) << "stops short by about the stopping distance";
    EXPECT_GE(closestToWall, 0.3f) << "kept its radius from the wall";
    EXPECT_TRUE(a->hasPath()) << "an arrived agent keeps its path";
    const glm::vec3 parked = Pos(a);
    RunFor(1.0f);
    EXPECT_LT(glm::distance(Pos(a), parked), 0.02f) << "stays put";
}

TEST_F(NavMeshAgentTest, StopsWithinItsStoppingDistance) {
    const float distances[] = {0.0f, 0.3f, 1.5f};
    for (float stop : distances) {
        // Each distance gets an empty scene, so no agent from the previous pass can stand in the
        // way.
        Engine::Get().Reset();
        Engine::Get().NewScene("Stop");
        AddFloor({0, 0, 0}, 12.0f, 12.0f);
        NavMeshAgent* a = AddAgent("Walker", {-4, 0, 0});
        a->SetStoppingDistance(stop);
        ASSERT_TRUE(a->SetDestination({4, 0, 0}));
        ASSERT_TRUE(RunUntilArrived(a)) << "stopping distance " << stop;
        EXPECT_LE(a->remainingDistance(), std::max(stop, NavMeshAgent::kArriveDistance)) << stop;
        EXPECT_LE(glm::distance(Pos(a), glm::vec3(4, 0, 0)), std::max(stop, NavMeshAgent::kArriveDistance) + 0.01f)
            << stop;
        // For 1.5 this asks for at least 0.6 m left to the target; for 0 it holds trivially.
        EXPECT_GE(glm::distance(Pos(a), glm::vec3(4, 0, 0)), stop * 0.4f) << "does not walk on to the end";
    }
}

TEST_F(NavMeshAgentTest, CrossingAgentsKeepApart) {
    AddFloor({0, 0, 0}, 12.0f, 12.0f);
    NavMeshAgent* a = AddAgent("A", {-4, 0, 0});
    NavMeshAgent* b = AddAgent("B", {4, 0, 0.1f});
    ASSERT_TRUE(a->SetDestination({4, 0, 0}));
    ASSERT_TRUE(b->SetDestination({-4, 0, 0.1f}));
    // Allows the agents to overlap by up to a fifth of their combined radii.
    const float minimum = (a->radius + b->radius) * 0.8f;
    float closest = 1e9f;
    // Runs the full 720 frames without stopping early, so closest covers the whole crossing and
    // both agents have time to arrive.
    for (int i = 0; i < 12 * 60; ++i) {
        Frame();
        closest = std::min(closest, glm::distance(Pos(a), Pos(b)));
    }
    EXPECT_GE(closest, minimum);
    EXPECT_LT(glm::distance(Pos(a), glm::vec3(4, 0, 0)), 0.3f);
    EXPECT_LT(glm::distance(Pos(b), glm::vec3(-4, 0, 0.1f)), 0.3f);
}

// A line of characters a metre apart, as shoppers queue at a desk: each settles on its own
// place instead of being pushed off it by the neighbours' separation.
TEST_F(NavMeshAgentTest, AgentsLiningUpCloseTogetherAllSettleOnTheirPlaces) {
    AddFloor({0, 0, 0}, 16.0f, 16.0f);
    std::vector<NavMeshAgent*> line;
    for (int i = 0; i < 4; ++i) {
        NavMeshAgent* a = AddAgent(("Q" + std::to_string(i)).c_str(), {-5.0f + 1.5f * static_cast<float>(i), 0, -6});
        a->radius = 0.3f;
        a->SetStoppingDistance(0.2f);
        // The places lie at z = 3, 1.8, 0.6 and -0.6: 1.2 m apart, twice the 0.6 m that two radii
        // take up.
        ASSERT_TRUE(a->SetDestination({0, 0, 3.0f - 1.2f * static_cast<float>(i)}));
        line.push_back(a);
    }
    RunFor(10.0f);
    // 0.25 is the stopping distance of 0.2 plus 0.05 of slack.
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(glm::distance(Pos(line[i]), glm::vec3(0, 0, 3.0f - 1.2f * static_cast<float>(i))), 0.25f) << i;
}

TEST_F(NavMeshAgentTest, DisabledAgentStaysOutOfTheCrowdAndRejoinsWhereItWasPut) {
    AddFloor({0, 0, 0}, 12.0f, 12.0f);
    NavMeshAgent* a = AddAgent("Walker", {-4, 0, 0});
    ASSERT_TRUE(a->SetDestination({4, 0, 0}));
    RunFor(0.5f);
    a->SetEnabled(false);
    // Taken after disabling; the later comparison is exact, since a disabled agent must not move
    // its transform at all.
    const glm::vec3 held = Pos(a);
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->hasPath());
    EXPECT_FALSE(a->pathPending());
    EXPECT_EQ(a->remainingDistance(), 0.0f);
    EXPECT_EQ(glm::length(a->velocity()), 0.0f);
    EXPECT_FALSE(a->SetDestination({4, 0, 0}));
    EXPECT_EQ(nav().crowdAgentCount(), 0);
    RunFor(1.0f);
    EXPECT_EQ(Pos(a), held);

    a->transform()->SetPosition({2, 0.3f, 3});  // game code moves it while it is off
    a->SetEnabled(true);
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_LT(glm::distance(Pos(a), glm::vec3(2, 0, 3)), 0.01f) << "snapped down onto the floor";
    ASSERT_TRUE(a->SetDestination({2, 0, -3}));
    ASSERT_TRUE(RunUntilArrived(a));
    EXPECT_LT(std::abs(Pos(a).x - 2.0f), 0.1f) << "walked from the new place";
}

TEST_F(NavMeshAgentTest, InactiveObjectDoesNotMove) {
    AddFloor({0, 0, 0}, 12.0f, 12.0f);
    NavMeshAgent* a = AddAgent("Walker", {-4, 0, 0});
    ASSERT_TRUE(a->SetDestination({4, 0, 0}));
    RunFor(0.3f);
    a->gameObject()->SetActive(false);
    const glm::vec3 held = Pos(a);
    RunFor(1.0f);
    EXPECT_EQ(Pos(a), held);
}

TEST_F(NavMeshAgentTest, AgentEnabledBeforeTheMeshJoinsOnceBuilt) {
    NavMeshAgent* a = AddAgent("Early", {1, 0, 1});
    EXPECT_EQ(nav().crowdAgentCount(), 0);
    AddFloor({0, 0, 0}, 12.0f, 12.0f);
    // Adding a floor does not build the mesh at once; the build happens during the next frame, and
    // the waiting agent joins in that same frame.
    EXPECT_FALSE(nav().built());
    Frame();
    EXPECT_TRUE(nav().built());
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_EQ(nav().crowdAgentCount(), 1);
    EXPECT_TRUE(a->SetDestination({4, 0, 4}));
    EXPECT_TRUE(RunUntilArrived(a));
}

TEST_F(NavMeshAgentTest, StoppedAgentHoldsItsPathAndResumes) {
    AddFloor({0, 0, 0}, 12.0f, 12.0f);
    NavMeshAgent* a = AddAgent("Walker", {-4, 0, 0});
    ASSERT_TRUE(a->SetDestination({4, 0, 0}));
    RunFor(0.5f);
    a->SetIsStopped(true);
    // Gives the agent a second to slow down, so that the position taken below is one at rest.
    RunFor(1.0f);
    EXPECT_LT(glm::length(a->velocity()), 0.01f);
    const glm::vec3 held = Pos(a);
    RunFor(0.5f);
    EXPECT_LT(glm::distance(Pos(a), held), 0.01f);
    EXPECT_TRUE(a->hasPath());
    EXPECT_GT(a->remainingDistance(), 1.0f);
    a->SetIsStopped(false);
    EXPECT_TRUE(RunUntilArrived(a));
    EXPECT_LT(glm::distance(Pos(a), glm::vec3(4, 0, 0)), 0.1f);
}

TEST_F(NavMeshAgentTest, ResetPathHaltsAndForgets) {
    AddFloor({0, 0, 0}, 12.0f, 12.0f);
    NavMeshAgent* a = AddAgent("Walker", {-4, 0, 0});
    ASSERT_TRUE(a->SetDestination({4, 0, 0}));
    RunFor(0.5f);
    a->ResetPath();
    EXPECT_FALSE(a->hasPath());
    EXPECT_EQ(a->remainingDistance(), 0.0f);
    RunFor(1.0f);
    EXPECT_LT(glm::length(a->velocity()), 0.01f);
    // At the default 3.5 m/s half a second covers at most 1.75 m, from -4 to -2.25, which leaves
    // room to brake before 0.
    EXPECT_LT(Pos(a).x, 0.0f) << "did not carry on to the old destination";
    // Without a path the destination reads as the agent's own position.
    EXPECT_EQ(a->destination(), Pos(a));
}

TEST_F(NavMeshAgentTest, SpeedAndStoppingDistanceChangeAtRunTime) {
    AddFloor({0, 0, 0}, 16.0f, 4.0f);
    NavMeshAgent* a = AddAgent("Walker", {-7, 0, 0});
    ASSERT_TRUE(a->SetDestination({7, 0, 0}));
    RunFor(1.5f);
    // About 5 m of the 14 m are behind the agent by now, so it is cruising and not yet braking for
    // the end.
    EXPECT_NEAR(glm::length(a->velocity()), 3.5f, 0.1f);
    a->speed = 1.0f;  // written directly, as game code may do
    RunFor(1.0f);
    EXPECT_NEAR(glm::length(a->velocity()), 1.0f, 0.05f);
    // 20 m is longer than the whole 14 m walk, so the agent has to stop where it is.
    a->SetStoppingDistance(20.0f);
    RunFor(1.0f);
    EXPECT_LT(glm::length(a->velocity()), 0.01f) << "already within the new stopping distance";
}

TEST_F(NavMeshAgentTest, WithoutBrakingKeepsSpeedIntoTheEnd) {
    // Speed when the rest of the path is under 0.25 m, with and without braking.
    auto approachSpeed = [&](bool braking) {
        Engine::Get().Reset();
        Engine::Get().NewScene("Brake");
        AddFloor({0, 0, 0}, 24.0f, 24.0f);
        NavMeshAgent* a = AddAgent("Walker", {-4, 0, 0});
        a->autoBraking = braking;
        EXPECT_TRUE(a->SetDestination({4, 0, 0}));
        EXPECT_TRUE(RunUntil([&] { return !a->pathPending() && a->remainingDistance() < 0.25f; }, 10.0f));
        const float speed = glm::length(a->velocity());
        EXPECT_TRUE(RunUntilArrived(a, 3.0f)) << "braking " << braking;
        EXPECT_LT(glm::distance(Pos(a), glm::vec3(4, 0, 0)), 0.1f) << "braking " << braking;
        return speed;
    };
    const float braking = approachSpeed(true), coasting = approachSpeed(false);
    // 2.5 m/s corresponds to sqrt(2 x 12.5 x 0.25), so the bound leaves room for accelerations up
    // to about 12.5.
    EXPECT_LT(braking, 2.5f) << "about sqrt(2 x acceleration x 0.25 m)";
    EXPECT_GT(coasting, 3.0f);
}

TEST_F(NavMeshAgentTest, WarpAndGameMovesReplanFromTheNewPlace) {
    FloorWithWall();
    NavMeshAgent* a = AddAgent("Walker", {-4, 0, -4});
    ASSERT_TRUE(a->SetDestination({4, 0, -4}));
    RunFor(0.3f);
    ASSERT_TRUE(a->Warp({4, 0, 4}));
    EXPECT_LT(glm::distance(Pos(a), glm::vec3(4, 0, 4)), 0.01f);
    // Warp keeps the destination (4, 0, -4), so only the path has to be made again.
    EXPECT_TRUE(a->pathPending()) << "the path is planned again from the new place";
    EXPECT_FALSE(a->Warp({40, 0, 40})) << "nowhere near the mesh";
    EXPECT_LT(glm::distance(Pos(a), glm::vec3(4, 0, 4)), 0.01f) << "a failed warp leaves the agent";
    ASSERT_TRUE(RunUntilArrived(a));
    EXPECT_LT(glm::distance(Pos(a), glm::vec3(4, 0, -4)), 0.1f);

    ASSERT_TRUE(a->SetDestination({-4, 0, -4}));
    RunFor(0.3f);
    a->transform()->SetPosition({-4, 0, 4});  // game code teleports it: counts as a warp
    Frame();
    // Looser than after Warp, because the agent may already have taken a step from the new place
    // during this frame.
    EXPECT_LT(glm::distance(Pos(a), glm::vec3(-4, 0, 4)), 0.2f);
    ASSERT_TRUE(RunUntilArrived(a));
    EXPECT_LT(glm::distance(Pos(a), glm::vec3(-4, 0, -4)), 0.1f);
}

TEST_F(NavMeshAgentTest, SetDestinationOffTheMeshKeepsTheOldPath) {
    AddFloor({0, 0, 0}, 12.0f, 12.0f);
    NavMeshAgent* a = AddAgent("Walker", {-4, 0, 0});
    ASSERT_TRUE(a->SetDestination({4, 0, 0}));
    EXPECT_FALSE(a->SetDestination({30, 0, 0}));
    // A coordinate that is not a number is refused like one off the mesh, and the earlier
    // destination stays.
    EXPECT_FALSE(a->SetDestination({NAN, 0, 0}));
    EXPECT_LT(glm::distance(a->destination(), glm::vec3(4, 0, 0)), 0.01f);
    EXPECT_TRUE(RunUntilArrived(a));
    EXPECT_TRUE(a->SetDestination({5.9f, 0, 0})) << "near the mesh: snapped onto it";
    // The floor ends at x = 6 and the mesh stops short of that edge, so 5.9 is pulled inward to
    // below 5.7.
    EXPECT_LT(a->destination().x, 5.7f);
}

TEST_F(NavMeshAgentTest, UnreachableDestinationGivesAPartialPathToTheNearestPoint) {
    // Left ends at x = 3 and Right begins at 4.5, so the target at x = 6 lies on a separate piece
    // of the mesh.
    AddFloor({0, 0, 0}, 6.0f, 6.0f, 0.0f, "Left");
    AddFloor({7.5f, 0, 0}, 6.0f, 6.0f, 0.0f, "Right");  // 1.5 m gap between the two
    NavMeshAgent* a = AddAgent("Walker", {-2, 0, 0});
    EXPECT_EQ(a->pathStatus(), NavMeshAgent::PathStatus::Invalid);
    ASSERT_TRUE(a->SetDestination({6, 0, 0}));
    EXPECT_EQ(a->pathStatus(), NavMeshAgent::PathStatus::Invalid) << "pending";
    Frame();
    EXPECT_EQ(a->pathStatus(), NavMeshAgent::PathStatus::Partial);
    // The nearest reachable point lies a little inside the left floor's edge at x = 3.
    EXPECT_GT(a->pathEndPosition().x, 2.0f);
    EXPECT_LT(a->pathEndPosition().x, 3.0f);
    ASSERT_TRUE(RunUntilArrived(a));
    EXPECT_LT(glm::distance(Pos(a), a->pathEndPosition()), 0.1f) << "waits at the edge nearest the target";
    ASSERT_TRUE(a->SetDestination({-2, 0, 2}));
    Frame();
    EXPECT_EQ(a->pathStatus(), NavMeshAgent::PathStatus::Complete);
}

TEST_F(NavMeshAgentTest, TurnsTowardItsWalkingDirectionAtItsAngularSpeed) {
    for (bool turn : {true, false}) {
        Engine::Get().Reset();
        Engine::Get().NewScene("Turn");
        AddFloor({0, 0, 0}, 12.0f, 12.0f);
        NavMeshAgent* a = AddAgent("Walker", {-4, 0, 0});  // facing +Z
        a->updateRotation = turn;
        a->angularSpeed = 90.0f;
        ASSERT_TRUE(a->SetDestination({4, 0, 0}));
        // Half a second at 90 degrees a second gives at most 45 of the 90 degrees from +Z to +X.
        RunFor(0.5f);
        // The clamp keeps rounding from pushing the dot product past 1, where acos returns NaN.
        const float angle = glm::degrees(std::acos(glm::clamp(glm::dot(a->transform()->forward(), glm::vec3(0, 0, 1)), -1.0f, 1.0f)));
        if (turn) {
            EXPECT_GT(angle, 30.0f);
            EXPECT_LT(angle, 50.0f) << "no faster than 90 degrees a second";
        } else {
            EXPECT_LT(angle, 1e-3f);
        }
        RunFor(1.5f);
        if (turn) {
            EXPECT_GT(glm::dot(a->transform()->forward(), glm::vec3(1, 0, 0)), 0.99f);
        }
    }
}

TEST_F(NavMeshAgentTest, SameInputsGiveTheSameWalk) {
    // Each run starts from a reset engine with the same six agents. Their goals mirror their
    // starts, x = -4 to 4 for the first and 3.5 to -3.5 for the last, so the paths cross and
    // avoidance is part of what must repeat exactly.
    auto run = [&] {
        Engine::Get().Reset();
        Engine::Get().NewScene("Repeat");
        FloorWithWall();
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < 6; ++i) {
            agents.push_back(AddAgent("A", {-4.0f + 1.5f * static_cast<float>(i), 0, -4}));
            agents.back()->SetDestination({4.0f - 1.5f * static_cast<float>(i), 0, 4});
        }
        RunFor(3.0f);
        std::vector<glm::vec3> out;
        for (NavMeshAgent* a : agents) out.push_back(Pos(a));
        return out;
    };
    EXPECT_EQ(run(), run());
}

TEST_F(NavMeshAgentTest, DestroyedAgentLeavesTheCrowd) {
    AddFloor({0, 0, 0}, 12.0f, 12.0f);
    NavMeshAgent* a = AddAgent("A", {-4, 0, 0});
    NavMeshAgent* b = AddAgent("B", {4, 0, 0});
    Frame();
    EXPECT_EQ(nav().crowdAgentCount(), 2);
    Destroy(a->gameObject());
    // The counts are read after a further frame, and a must not be used from here on.
    Frame();
    EXPECT_EQ(nav().agentCount(), 1u);
    EXPECT_EQ(nav().crowdAgentCount(), 1);
    ASSERT_TRUE(b->SetDestination({-4, 0, 0}));
    EXPECT_TRUE(RunUntilArrived(b));
}

TEST_F(NavMeshAgentTest, AgentKeptAcrossASceneLoadMovesToTheNewScenesCrowd) {
    AddFloor({0, 0, 0}, 12.0f, 12.0f);
    NavMeshAgent* a = AddAgent("Pet", {-4, 0, 0});
    ASSERT_TRUE(a->SetDestination({4, 0, 0}));
    RunFor(0.2f);
    // Moves the object to the persistent scene, which has a navigation system of its own.
    Engine::Get().DontDestroyOnLoad(a->gameObject());
    Frame();
    EXPECT_EQ(nav().agentCount(), 0u);
    EXPECT_EQ(nav().crowdAgentCount(), 0);
    NavMeshSystem* kept = Engine::Get().persistentScene().FindSystem<NavMeshSystem>();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->agentCount(), 1u);
    Engine::Get().NewScene("Next");  // the old scene and its crowd go
    // Both kept and a stay valid here because the persistent scene outlives NewScene; anything
    // taken from the old scene does not.
    Frame();
    Destroy(a->gameObject());
    Frame();
    EXPECT_EQ(kept->agentCount(), 0u);
}

}  // namespace
