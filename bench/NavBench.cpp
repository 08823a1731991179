// Cost of navigation at the scale of a busy shop: one crowd update with 150 agents walking
// across a 40 x 40 m floor between rows of shelves, each picking a new destination when it
// arrives; and the mesh build for that floor. Reported per update and as a share of a 60 fps
// frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "nav/NavMeshAgent.h"
#include "nav/NavMeshFloor.h"
#include "nav/NavMeshObstacle.h"
#include "nav/NavMeshSystem.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"

namespace {

constexpr double kFrameBudgetSeconds = 1.0 / 60.0;
constexpr float kStep = 1.0f / 60.0f;

// Small fixed generator so that every run walks the same routes.
class Lcg {
public:
    float Next(float lo, float hi) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        const float unit = static_cast<float>(state_ >> 40) / static_cast<float>(1ull << 24);
        return lo + (hi - lo) * unit;
    }

private:
    std::uint64_t state_ = 12345;
};

// A 40 x 40 m floor with five rows of four shelves (3 x 1 m, 2 m tall), a counter and walls.
Scene& BuildShop() {
    Engine::Get().Reset();
    Scene& s = Engine::Get().NewScene("NavBench");
    GameObject* ground = s.CreateObject("Ground");
    auto* floor = ground->AddComponent<NavMeshFloor>();
    floor->center = {0.0f, -0.1f, 0.0f};
    floor->size = {40.0f, 0.2f, 40.0f};
    auto addBox = [&](const glm::vec3& at, const glm::vec3& size, float yaw) {
        GameObject* go = s.CreateObject("Box");
        go->transform()->SetPosition(at);
        go->transform()->SetEulerAngles({0.0f, yaw, 0.0f});
        auto* o = go->AddComponent<NavMeshObstacle>();
        o->center = {0.0f, size.y * 0.5f, 0.0f};
        o->size = size;
    };
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 4; ++col)
            addBox({-12.0f + 8.0f * static_cast<float>(col), 0.0f, -12.0f + 6.0f * static_cast<float>(row)},
                   {3.0f, 2.0f, 1.0f}, row % 2 ? 0.0f : 15.0f);
    addBox({0.0f, 0.0f, 15.0f}, {8.0f, 1.0f, 1.2f}, 0.0f);   // counter
    addBox({-10.0f, 0.0f, 0.0f}, {0.3f, 3.0f, 10.0f}, 0.0f);  // partition wall
    return s;
}

void BM_CrowdUpdate150Agents(benchmark::State& state) {
    Scene& s = BuildShop();
    NavMeshSystem& nav = s.System<NavMeshSystem>();
    if (!nav.Build()) {
        state.SkipWithError("the navigation mesh did not build");
        return;
    }
    Lcg rng;
    auto somewhere = [&] { return glm::vec3(rng.Next(-19.0f, 19.0f), 0.0f, rng.Next(-19.0f, 19.0f)); };
    std::vector<NavMeshAgent*> agents;
    while (agents.size() < 150) {
        glm::vec3 spawn;
        if (!nav.SamplePosition(somewhere(), 1.0f, spawn)) continue;
        GameObject* go = s.CreateObject("Shopper");
        go->transform()->SetPosition(spawn);
        auto* a = go->AddComponent<NavMeshAgent>();
        while (!a->SetDestination(somewhere())) {
        }
        agents.push_back(a);
    }
    auto retarget = [&] {
        for (NavMeshAgent* a : agents)
            if (!a->pathPending() && a->remainingDistance() <= 0.3f)
                while (!a->SetDestination(somewhere())) {
                }
    };
    for (int i = 0; i < 120; ++i) {  // every path found, everyone walking
        nav.Step(kStep);
        retarget();
    }
    // Only the crowd update is timed; picking new destinations is the game's part.
    double timed = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        nav.Step(kStep);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        timed += took.count();
        retarget();
    }
    state.counters["agents"] = static_cast<double>(nav.crowdAgentCount());
    if (state.iterations() > 0)
        state.counters["frame_budget_pct"] =
            100.0 * timed / static_cast<double>(state.iterations()) / kFrameBudgetSeconds;
    Engine::Get().Reset();
}
BENCHMARK(BM_CrowdUpdate150Agents)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BuildShopMesh(benchmark::State& state) {
    Scene& s = BuildShop();
    NavMeshSystem& nav = s.System<NavMeshSystem>();
    for (auto _ : state) {
        if (!nav.Build()) {
            state.SkipWithError("the navigation mesh did not build");
            break;
        }
    }
    state.counters["polygons"] = static_cast<double>(nav.polygonCount());
    Engine::Get().Reset();
}
BENCHMARK(BM_BuildShopMesh)->Unit(benchmark::kMillisecond);

}  // namespace
