// Cost of one physics step (0.02 s) in the shapes the game has them, reported per step and
// as a share of a 60 fps frame:
//   - a late-game shop floor: 300 trigger volumes (pads, zones) and 60 kinematic characters
//     walking through them, every character hearing its trigger callbacks;
//   - carried towers: chains of ten spring-linked slots on kinematic carriers walking back
//     and forth;
//   - ray and sphere queries against the shop floor.
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/Physics.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "physics/SpringJoint.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Builds small scenes in code and times single calls of FixedStep on them, or queries against
// them. The shop-floor cases share one builder and one walking function, which places walkers from
// a step number, so the caller owns the step count and must keep it rising. In the step benchmarks
// objects are moved before the clock starts, then the step is timed alone and handed over as
// manual time. Each benchmark begins with an engine reset and ends with another, so no scene
// carries over to the next.
constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

// Counts the callbacks so that dispatch does real work.
class CallbackCounter : public Component {
public:
    long calls = 0;
    void OnTriggerEnter(Collider*) override { ++calls; }
    void OnTriggerStay(Collider*) override { ++calls; }
    void OnTriggerExit(Collider*) override { ++calls; }
};

struct ShopFloor {
    Scene* scene = nullptr;
    std::vector<GameObject*> walkers;
};

// A 20 x 15 grid of 2 m trigger pads 3 m apart, and walkers on circles crossing them.
ShopFloor BuildShopFloor(int triggers, int walkers) {
    Engine::Get().Reset();
    ShopFloor floor;
    floor.scene = &Engine::Get().NewScene("Bench");
    for (int i = 0; i < triggers; ++i) {
        GameObject* pad = floor.scene->CreateObject("Pad" + std::to_string(i));
        pad->SetTag("TrollyArea");
        // Column is i % 20 and row is i / 20, so pad 25 lands at column 5, row 1, which is x 15, z
        // 3. With 600 pads the grid keeps its 20 columns and grows to 30 rows.
        pad->transform()->SetPosition({static_cast<float>(i % 20) * 3.0f, 0, static_cast<float>(i / 20) * 3.0f});
        auto* box = pad->AddComponent<BoxCollider>();
        box->size = {2, 1, 2};
        box->isTrigger = true;
    }
    for (int i = 0; i < walkers; ++i) {
        GameObject* w = floor.scene->CreateObject("Walker" + std::to_string(i));
        w->SetTag("Player");
        // Kinematic, since MoveWalkers sets positions directly and forces should have no say in
        // them.
        w->AddComponent<Rigidbody>()->isKinematic = true;
        auto* cap = w->AddComponent<CapsuleCollider>();
        cap->radius = 0.3f;
        cap->height = 1.8f;
        w->AddComponent<CallbackCounter>();
        floor.walkers.push_back(w);
    }
    return floor;
}

// Positions come from the step number alone, not from the last position, so a given step yields
// the same layout in each run. Circle centres lie on an ellipse around (30, 21), near the middle
// of the 300-pad grid, which spans x 0 to 57 and z 0 to 42. Radii run from 6 to 10 m.
void MoveWalkers(ShopFloor& floor, int step) {
    const float t = static_cast<float>(step) * 0.02f;
    for (std::size_t i = 0; i < floor.walkers.size(); ++i) {
        const float phase = static_cast<float>(i) * 0.7f;
        const float cx = 30.0f + 20.0f * std::cos(phase), cz = 21.0f + 15.0f * std::sin(phase);
        const float r = 6.0f + static_cast<float>(i % 5);
        const float a = t * 0.6f + phase;  // about 4 m/s
        floor.walkers[i]->transform()->SetPosition({cx + r * std::cos(a), 0, cz + r * std::sin(a)});
    }
}

void BM_StepTriggersAndWalkers(benchmark::State& state) {
    ShopFloor floor = BuildShopFloor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    PhysicsWorld& world = floor.scene->System<PhysicsWorld>();
    int step = 0;
    for (; step < 50; ++step) {  // settle the broadphase first
        MoveWalkers(floor, step);
        world.FixedStep();
    }
    double timed = 0;
    std::size_t pairs = 0;
    for (auto _ : state) {
        // The count carries on from the settling loop, so the walkers move on smoothly instead of
        // jumping back to step 0.
        MoveWalkers(floor, step++);
        const auto start = std::chrono::steady_clock::now();
        world.FixedStep();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        timed += took.count();
        pairs += world.triggerPairCount();
    }
    if (state.iterations() > 0) {
        const double n = static_cast<double>(state.iterations());
        state.counters["frame_budget_pct"] = 100.0 * timed / n / kFrameBudgetSeconds;
        state.counters["overlaps"] = static_cast<double>(pairs) / n;
    }
    Engine::Get().Reset();
}
BENCHMARK(BM_StepTriggersAndWalkers)->Args({300, 60})->Args({600, 120})->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_StepCarriedTowers(benchmark::State& state) {
    Engine::Get().Reset();
    Scene& scene = Engine::Get().NewScene("Bench");
    std::vector<GameObject*> carriers;
    for (int t = 0; t < state.range(0); ++t) {
        GameObject* hands = scene.CreateObject("Hands" + std::to_string(t));
        hands->transform()->SetPosition({static_cast<float>(t) * 4.0f, 1, 0});
        Rigidbody* below = hands->AddComponent<Rigidbody>();
        below->isKinematic = true;
        for (int i = 0; i < 10; ++i) {
            GameObject* slot = scene.CreateObject("Slot");
            slot->transform()->SetPosition({static_cast<float>(t) * 4.0f, 1.3f + 0.3f * static_cast<float>(i), 0});
            auto* rb = slot->AddComponent<Rigidbody>();
            rb->mass = 0.2f;
            rb->drag = 3;
            rb->useGravity = false;
            rb->constraints = Rigidbody::kFreezeRotation;
            auto* j = slot->AddComponent<SpringJoint>();
            // The first slot is tied to the kinematic hands and each later one to the slot before
            // it, because below moves up the chain at the end of each pass.
            j->connectedBody = below;
            j->spring = 80;
            j->damper = 1;
            below = rb;
        }
        carriers.push_back(hands);
    }
    PhysicsWorld& world = scene.System<PhysicsWorld>();
    int step = 0;
    double timed = 0;
    for (auto _ : state) {
        // Walk 3 m at 3 m/s, then back.
        const float dx = ((step++ / 50) % 2 == 0 ? 1.0f : -1.0f) * 0.06f;
        // Integer division picks the direction: steps 0 to 49 give +0.06 m each and steps 50 to 99
        // give -0.06 m, so the carriers are back near their start every 100 steps.
        for (GameObject* c : carriers) c->transform()->Translate({dx, 0, 0});
        const auto start = std::chrono::steady_clock::now();
        world.FixedStep();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        timed += took.count();
    }
    if (state.iterations() > 0)
        state.counters["frame_budget_pct"] = 100.0 * timed / static_cast<double>(state.iterations()) / kFrameBudgetSeconds;
    Engine::Get().Reset();
}
BENCHMARK(BM_StepCarriedTowers)->Arg(1)->Arg(8)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_QueriesOnShopFloor(benchmark::State& state) {
    ShopFloor floor = BuildShopFloor(300, 60);
    PhysicsWorld& world = floor.scene->System<PhysicsWorld>();
    MoveWalkers(floor, 0);
    // One step after the walkers are placed; the loop does not step again, so the queries meet a
    // still floor.
    world.FixedStep();
    int i = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        // Seven shares no factor with 45, so z visits each whole metre from 0 to 44 while x sweeps
        // 0 to 59; i = 10 gives x 10, z 25. The points repeat after 180 iterations.
        const float x = static_cast<float>(i % 60), z = static_cast<float>((i * 7) % 45);
        ++i;
        RaycastHit hit;
        found += Physics::Raycast({x, 5, z}, {0, -1, 0}, 10, &hit, Layers::kAll, true) ? 1 : 0;
        found += Physics::OverlapSphere({x, 0, z}, 1.5f).size();
    }
    // Keeps the query results in use, so the compiler cannot drop work whose outcome is not read.
    benchmark::DoNotOptimize(found);
    state.SetLabel("one raycast and one overlap sphere");
    Engine::Get().Reset();
}
BENCHMARK(BM_QueriesOnShopFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
