// Cost of drawing a late-game supermarket: 3,000 goods on ten shelves and 60 walking
// characters, 720x1280, with soft, hard or no sun shadows, on whatever GL the machine offers headless (Mesa's
// software renderer on build machines). Reported per frame and against the 60 fps budget.
// The CPU side alone (gathering and batching the draw list) is measured separately.
//
// RENDER_BENCH_SHOT=/path/file.png also writes one frame of the scene, to look at.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "render/Camera.h"
#include "render/DrawList.h"
#include "render/Light.h"
#include "render/MeshRenderer.h"
#include "render/RenderSettings.h"
#include "render/Renderer.h"
#include "render/Screen.h"
#include "render/BlobShadow.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"

namespace {

// Builds a supermarket out of plain shapes and measures it two ways: whole engine frames through
// the renderer, and the draw list alone, with no renderer started. Both call Walk once per
// iteration, and each call adds a small step to where the shoppers stand. The scene holds 3,463
// mesh parts: 3 for floor and walls, 304 for each of ten shelves and 7 for each of 60 shoppers.
// Engine and screen are shared state, so both benchmarks set them up before building and reset
// them at the end.
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

MeshRenderer* Part(Scene& s, Transform* parent, const char* name, MeshShapeType shape, glm::vec3 size,
                   glm::vec3 at, const char* material) {
    GameObject* go = s.CreateObject(name, parent);
    // A local position, so the part follows its parent: moving a shopper's root carries its seven
    // parts along.
    go->transform()->SetLocalPosition(at);
    auto* r = go->AddComponent<MeshRenderer>();
    r->shape = MeshShape::Of(shape, size);
    r->materialName = material;
    return r;
}

// What the benchmarks need once the scene is built: the shopper roots that Walk moves, and the
// camera the draw list is built for. The pointers refer to objects of the scene, so they are used
// only before the closing engine reset.
struct Market {
    std::vector<Transform*> walkers;
    Camera* camera = nullptr;
};

Market BuildMarket(Scene& s, LightShadows shadows = LightShadows::Soft) {
    Market m;
    Part(s, nullptr, "Floor", MeshShapeType::Plane, {24, 1, 36}, {0, 0, 6}, "Floor");
    Part(s, nullptr, "BackWall", MeshShapeType::Box, {24, 3, 0.3f}, {0, 1.5f, 24}, "Wall");
    Part(s, nullptr, "LeftWall", MeshShapeType::Box, {0.3f, 3, 36}, {-12, 1.5f, 6}, "WallAccent");

    // Ten shelves of 300 goods each: three tiers of 20 x 5.
    const char* goods[] = {"AppleRed", "AppleGreen", "OrangeFruit", "Banana", "Milk", "Bread", "Tomato", "Cheese"};
    // Runs in step with goods: entry n is the shape of good n, so both arrays must keep the same
    // order and length.
    const MeshShapeType shapes[] = {MeshShapeType::Sphere, MeshShapeType::Sphere, MeshShapeType::Sphere,
                                    MeshShapeType::Capsule, MeshShapeType::Box, MeshShapeType::RoundedBox,
                                    MeshShapeType::Sphere, MeshShapeType::Cylinder};
    for (int shelf = 0; shelf < 10; ++shelf) {
        GameObject* root = s.CreateObject("Shelf");
        // Even shelves stand at x -2.6 and odd ones at 2.6, one pair every 3.2 m, so the last pair
        // is at z 13.8.
        root->transform()->SetPosition({shelf % 2 ? 2.6f : -2.6f, 0, 1.0f + static_cast<float>(shelf / 2) * 3.2f});
        Part(s, root->transform(), "Frame", MeshShapeType::RoundedBox, {3.2f, 0.08f, 0.9f}, {0, 0.22f, 0}, "ShelfWood");
        Part(s, root->transform(), "Frame", MeshShapeType::RoundedBox, {3.2f, 0.08f, 0.9f}, {0, 0.72f, 0}, "ShelfWood");
        Part(s, root->transform(), "Frame", MeshShapeType::RoundedBox, {3.2f, 0.08f, 0.9f}, {0, 1.22f, 0}, "ShelfWood");
        Part(s, root->transform(), "Back", MeshShapeType::Box, {3.2f, 1.5f, 0.06f}, {0, 0.75f, 0.45f}, "Shelf");
        for (int i = 0; i < 300; ++i) {
            int tier = i / 100, k = i % 100;
            // One kind fills a whole tier. Shelf 4, tier 1 gives (12 + 1) % 8 = 5, which is Bread
            // as a rounded box.
            int kind = (shelf * 3 + tier) % 8;
            // Good 257 is on tier 2 with k = 57, so column 17 and row 2: x about 1.15, y 1.33, z
            // 0.
            glm::vec3 at(-1.45f + static_cast<float>(k % 20) * 0.153f, 0.33f + static_cast<float>(tier) * 0.5f,
                         -0.32f + static_cast<float>(k / 20) * 0.16f);
            Part(s, root->transform(), "Good", shapes[kind], glm::vec3(0.13f), at, goods[kind]);
        }
    }

    // Sixty shoppers: capsule body, round head, arms and legs.
    const char* shirts[] = {"Shirt", "ShirtRed", "ShirtGreen", "ShirtYellow", "Uniform"};
    for (int i = 0; i < 60; ++i) {
        GameObject* root = s.CreateObject("Shopper");
        root->transform()->SetPosition({-8.0f + static_cast<float>(i % 10) * 1.7f, 0, -2.0f + static_cast<float>(i / 10) * 3.1f});
        Transform* t = root->transform();
        Part(s, t, "Body", MeshShapeType::Capsule, {0.46f, 0.75f, 0.34f}, {0, 0.95f, 0}, shirts[i % 5]);
        Part(s, t, "Head", MeshShapeType::Sphere, {0.42f, 0.42f, 0.42f}, {0, 1.55f, 0}, i % 3 ? "Skin" : "SkinTan");
        Part(s, t, "Hair", MeshShapeType::Sphere, {0.44f, 0.24f, 0.44f}, {0, 1.7f, -0.02f}, "Hair");
        Part(s, t, "ArmL", MeshShapeType::Capsule, {0.14f, 0.55f, 0.14f}, {-0.3f, 0.95f, 0}, shirts[i % 5]);
        Part(s, t, "ArmR", MeshShapeType::Capsule, {0.14f, 0.55f, 0.14f}, {0.3f, 0.95f, 0}, shirts[i % 5]);
        Part(s, t, "LegL", MeshShapeType::Capsule, {0.17f, 0.6f, 0.17f}, {-0.11f, 0.32f, 0}, "Pants");
        Part(s, t, "LegR", MeshShapeType::Capsule, {0.17f, 0.6f, 0.17f}, {0.11f, 0.32f, 0}, "Pants");
        root->AddComponent<BlobShadow>()->size = 0.8f;
        m.walkers.push_back(t);
    }

    GameObject* cam = s.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 15, -10});
    // The position is set first, as the direction to the target depends on it.
    cam->transform()->LookAt({0, 0, 6});
    m.camera = cam->AddComponent<Camera>();
    m.camera->fieldOfView = 45.0f;
    m.camera->farClipPlane = 80.0f;

    GameObject* sun = s.CreateObject("Sun");
    sun->transform()->SetEulerAngles({55, -35, 0});
    sun->AddComponent<Light>()->shadows = shadows;
    return m;
}

// Each shopper goes round a circle: steps of 0.03 m turning by 0.02 rad a frame give a radius of
// about 1.5 m and a lap of about 314 frames. The index shifts the angle by one radian per shopper,
// so that they do not move in unison.
void Walk(Market& m, int frame) {
    for (std::size_t i = 0; i < m.walkers.size(); ++i) {
        float a = static_cast<float>(frame) * 0.02f + static_cast<float>(i);
        glm::vec3 p = m.walkers[i]->position();
        m.walkers[i]->SetPositionAndRotation({p.x + std::cos(a) * 0.03f, 0, p.z + std::sin(a) * 0.03f},
                                            Math::Euler({0, glm::degrees(a) + 90.0f, 0}));
    }
}

void BM_RenderLateGameFrame(benchmark::State& state) {
    // The final 0 leaves a value already set in the environment alone. This has to come before the
    // renderer starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Engine::Get().Reset();
    Scene& s = Engine::Get().NewScene("RenderBench");
    Screen::SetSize(720, 1280);
    RenderSettings::Reset();
    // 0: no shadow map, 1: hard (one filtered tap), 2: soft (four filtered taps).
    RenderSettings::shadows = state.range(0) != 0;
    // Case 0 also builds a soft-shadow sun; the setting above is what turns shadows off.
    Market m = BuildMarket(s, state.range(0) == 1 ? LightShadows::Hard : LightShadows::Soft);
    if (!Renderer::Instance().Init(true)) {
        state.SkipWithError("no GL context can be made here");
        Engine::Get().Reset();
        return;
    }
    if (const char* shot = std::getenv("RENDER_BENCH_SHOT")) Renderer::Instance().Screenshot(shot);
    int frame = 0;
    Engine::Get().Frame(1.0f / 60.0f);  // first uploads
    Renderer::Instance().Finish();
    double totalMs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Walk(m, ++frame);
        Engine::Get().Frame(1.0f / 60.0f);
        // Inside the timed span, so that drawing still queued in GL counts towards this frame and
        // not the next.
        Renderer::Instance().Finish();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        totalMs += took.count();
        state.SetIterationTime(took.count() / 1000.0);
    }
    const Renderer::Stats& st = Renderer::Instance().lastFrameStats();
    // At least 1, which avoids dividing by zero if no iteration ran. The budget share below is a
    // plain ratio: 8.33 ms is reported as about 0.5, not 50.
    double ms = totalMs / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["ms_per_frame"] = ms;
    state.counters["budget_share"] = ms / kFrameBudgetMs;
    state.counters["draw_calls"] = static_cast<double>(st.drawCalls);
    state.counters["instances"] = static_cast<double>(st.instances);
    state.counters["triangles"] = static_cast<double>(st.triangles);
    Renderer::Instance().Init(false);
    Engine::Get().Reset();
    Screen::Reset();
}
BENCHMARK(BM_RenderLateGameFrame)->Arg(2)->Arg(1)->Arg(0)->ArgName("shadows")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_GatherDrawList(benchmark::State& state) {
    Engine::Get().Reset();
    Scene& s = Engine::Get().NewScene("RenderBench");
    Screen::SetSize(720, 1280);
    Market m = BuildMarket(s);
    DrawList list;
    DrawView view = DrawView::FromCamera(*m.camera);
    // The first build runs untimed and the same list is reused in the loop, so the figure shows
    // the repeated cost.
    list.Build(view);
    int frame = 0;
    for (auto _ : state) {
        Walk(m, ++frame);  // the shoppers' 420 parts move; the goods stay cached
        list.Build(view);
        benchmark::DoNotOptimize(list.instances().data());
    }
    state.counters["instances"] = static_cast<double>(list.instances().size());
    state.counters["batches"] = static_cast<double>(list.batches().size());
    Engine::Get().Reset();
    Screen::Reset();
}
// No manual time here, so the framework's own clock covers Walk as well as Build.
BENCHMARK(BM_GatherDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
