// Cost of the UI each frame: laying out and building the triangles of a busy screen (a HUD
// of panels, icons, labels, buttons and radial timers), and hit testing a tap against it.
// Reported per frame and as a share of a 60 fps frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "scene/Engine.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CanvasScaler.h"
#include "ui/Icons.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Sprites.h"
#include "ui/Text.h"
#include "ui/UiEventSystem.h"
#include "ui/UiRenderer.h"

namespace {

constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

// Anchors and pivot all share the point {0, 0}, so pos places the element's corner against the
// same corner of its parent and size is its full size, whatever size the parent has.
RectTransform* Element(Scene& s, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size) {
    GameObject* go = s.CreateObject(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

// `panels` cards of five elements each: a sliced panel, an icon, a price label, a buy button
// with its caption and a radial fill.
void BuildHud(Scene& s, int panels) {
    GameObject* root = s.CreateObject("Hud");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    root->AddComponent<CanvasScaler>()->matchWidthOrHeight = 0.5f;
    for (int i = 0; i < panels; ++i) {
        // Cards fill rows of four. Card 5 is column 1, row 1, so it goes to (40 + 250, 100 + 170)
        // = (290, 270). At 230 by 150 each card leaves a gap of 20 to its neighbours.
        glm::vec2 at(static_cast<float>(40 + (i % 4) * 250), static_cast<float>(100 + (i / 4) * 170));
        RectTransform* card = Element(s, "Card" + std::to_string(i), root->transform(), at, {230, 150});
        Image* bg = card->gameObject()->AddComponent<Image>();
        bg->SetSprite(Sprites::RoundedPanel());
        bg->type = ImageType::Sliced;
        Element(s, "Icon", card->transform(), {10, 80}, {60, 60})->gameObject()->AddComponent<Image>()->SetSprite(
            Icons::Get("shopping-cart"));
        Text* price = Element(s, "Price", card->transform(), {80, 80}, {140, 60})->gameObject()->AddComponent<Text>();
        // The amount grows with the card, from 100 on the first to 4000 on the fortieth, so the
        // labels differ in text and length.
        price->text = Icons::Utf8("money") + " " + std::to_string(100 * (i + 1));
        RectTransform* buy = Element(s, "Buy", card->transform(), {10, 10}, {150, 60});
        buy->gameObject()->AddComponent<Image>()->SetSprite(Sprites::RoundedPanel());
        buy->gameObject()->AddComponent<Button>();
        Element(s, "Caption", buy->transform(), {0, 0}, {150, 60})->gameObject()->AddComponent<Text>()->text = "Upgrade";
        Image* timer = Element(s, "Timer", card->transform(), {170, 10}, {50, 50})->gameObject()->AddComponent<Image>();
        timer->type = ImageType::Filled;
        timer->fillMethod = FillMethod::Radial360;
        // 0.37 of a full turn is about 133 degrees, so the fill ends inside a quarter and not on
        // its edge.
        timer->fillAmount = 0.37f;
    }
}

// Only Build() stands between the two clock readings. UseManualTime makes the benchmark report
// that time, so the bookkeeping in the loop is left out.
void BM_UiBuildFrame(benchmark::State& state) {
    Engine::Get().Reset();
    Scene& s = Engine::Get().NewScene("UiBench");
    BuildHud(s, static_cast<int>(state.range(0)));
    // One untimed frame runs first, so that work done once at the start of a scene stays out of
    // the measurement.
    Engine::Get().Frame(1.0f / 60.0f);
    double timed = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        UiRenderer::Instance().Build();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        timed += took.count();
        // Using the result keeps the compiler from treating the built mesh as unneeded.
        benchmark::DoNotOptimize(UiRenderer::Instance().mesh().vertexCount());
    }
    state.counters["vertices"] = static_cast<double>(UiRenderer::Instance().mesh().vertexCount());
    // The guard avoids dividing by zero iterations. An average of 0.5 ms gives 100 * 0.0005 * 60 =
    // 3 percent of the frame.
    if (state.iterations() > 0)
        state.counters["frame_budget_pct"] = 100.0 * timed / static_cast<double>(state.iterations()) / kFrameBudgetSeconds;
    Engine::Get().Reset();
}
// The argument is the number of cards. Each card makes six objects, so the two runs compare 48
// with 240 of them.
BENCHMARK(BM_UiBuildFrame)->Arg(8)->Arg(40)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_UiTapHitTest(benchmark::State& state) {
    Engine::Get().Reset();
    // The event system is a singleton beside the engine, so it gets its own reset before and after
    // the run.
    UiEventSystem::Instance().Reset();
    Scene& s = Engine::Get().NewScene("UiBench");
    BuildHud(s, static_cast<int>(state.range(0)));
    Engine::Get().Frame(1.0f / 60.0f);
    double timed = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The same point is tapped in every iteration, which keeps the samples comparable.
        // BuildHud attaches no click action to its buttons, so no game code runs inside the timed
        // part.
        UiEventSystem::Instance().Tap({360.0f, 200.0f});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        timed += took.count();
    }
    if (state.iterations() > 0)
        state.counters["frame_budget_pct"] = 100.0 * timed / static_cast<double>(state.iterations()) / kFrameBudgetSeconds;
    UiEventSystem::Instance().Reset();
    Engine::Get().Reset();
}
BENCHMARK(BM_UiTapHitTest)->Arg(40)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
