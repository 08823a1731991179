#include "app/App.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "app/GameSceneSetup.h"
#include "app/RunReport.h"
#include "audio/AudioSystem.h"
#include "audio/Haptics.h"
#include "log/Log.h"
#include "nav/NavMeshSystem.h"
#include "render/Renderer.h"
#include "render/Window.h"
#include "scene/Engine.h"
#include "scene/SceneLoader.h"
#include "storage/KeyValueStore.h"
#include "time/Time.h"
#include "util/Random.h"
#include "util/WebPage.h"

namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;

std::filesystem::path SaveFile(const Options& o) {
    std::filesystem::path dir = o.saveDir.empty() ? KeyValueStore::DefaultSaveDir() : std::filesystem::path(o.saveDir);
    return dir / "save.db";
}

int CheckScenes() {
    std::vector<std::string> errors;
    int bad = SceneLoader::CheckAll(errors);
    if (bad == 0) {
        std::cout << "Every scene and template file under " << SceneLoader::AssetRoot().string() << " is valid.\n";
        return 0;
    }
    std::cout << bad << " file(s) with errors (" << errors.size() << " error(s) listed above).\n";
    return 1;
}

int ResetSave(const Options& o) {
    std::filesystem::path file = SaveFile(o);
    KeyValueStore& store = KeyValueStore::Instance();
    if (!store.Open(file)) {
        std::cerr << "Cannot open the save file " << file.string() << "\n";
        return 1;
    }
    store.DeleteAll();
    store.Close();
    std::cout << "Saved progress deleted: " << file.string() << "\n";
    return 0;
}

void RegisterScenes() {
    Engine& e = Engine::Get();
    for (const char* name : {"loading", "game"})
        e.AddScene(name, [name](Scene& s) { return SceneLoader::LoadNamedScene(name, s); });
}

bool WriteReport(const std::string& file, const nlohmann::json& report) {
    std::ofstream out(file);
    if (!out) {
        Log::Error("Cannot write the report file {0}.", file);
        return false;
    }
    out << report.dump(2) << "\n";
    return static_cast<bool>(out);
}

// One frame, and how long its work took in milliseconds (the report's update times).
double TimedFrame(Engine& e, float dt) {
    const auto t0 = std::chrono::steady_clock::now();
    e.Frame(dt);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The app's quit: components save what they save on quit, and the store commits and
// checkpoints its log.
void Quit(Engine& e) {
    e.SendApplicationQuit();
    KeyValueStore::Instance().Flush();
    KeyValueStore::Instance().Checkpoint();
}

int RunWindowed(const Options& o) {
    Window window;
    if (!window.Open("Supermarket", 720, 1280)) {
        std::cerr << "No window could be opened; playing headless instead.\n";
        return -1;
    }
    Engine& e = Engine::Get();
    e.SetHeadless(false);
    Renderer::Instance().Init(true);
    Haptics::Init();
    if (!e.LoadScene(0)) return 1;
    const double limit = o.minutes > 0 ? o.minutes * 60.0 : -1.0;
    std::vector<double> frameMs;
    auto start = std::chrono::steady_clock::now();
    window.WaitForNextFrame();
    while (window.PollEvents()) {
        float dt = window.WaitForNextFrame();
        if (window.paused()) continue;
        const double ms = TimedFrame(e, dt);
        // Frame times are kept only for a report: a long session would grow the list forever.
        if (!o.reportFile.empty()) frameMs.push_back(ms);
        window.Swap();
        if (limit > 0 && Time::time() >= limit) break;
    }
    Quit(e);
    if (!o.reportFile.empty() &&
        !WriteReport(o.reportFile, RunReport::Build(Time::time(), Time::frameCount(), SecondsSince(start), frameMs)))
        return 1;
    return 0;
}

int RunHeadless(const Options& o) {
    Engine& e = Engine::Get();
    e.SetHeadless(true);
    SetWebPagesDisabled(true);
    Renderer::Instance().Init(false);
    double minutes = o.minutes > 0 ? o.minutes : (o.screenshotFile.empty() ? 10.0 : 1.0 / 60.0);
    const auto frames = static_cast<std::uint64_t>(minutes * 60.0 / kHeadlessFrame + 0.5);
    std::vector<double> frameMs;
    frameMs.reserve(static_cast<std::size_t>(frames));
    auto start = std::chrono::steady_clock::now();
    if (!e.LoadScene(0)) return 1;
    // Headless frames come far faster than real time, so a navigation rebuild's swap (due a
    // fixed number of frames after its start) can come before the worker is done: that wait
    // is left out of the frame times and reported on its own (navmesh.wait_ms_*).
    for (std::uint64_t i = 0; i < frames; ++i) {
        const double waitedBefore = NavMeshSystem::rebuildStats().waitMsTotal;
        const double ms = TimedFrame(e, kHeadlessFrame);
        frameMs.push_back(ms - (NavMeshSystem::rebuildStats().waitMsTotal - waitedBefore));
    }
    if (!o.screenshotFile.empty()) {
        if (!Renderer::Instance().Screenshot(o.screenshotFile)) return 1;
        std::cout << "Screenshot written: " << o.screenshotFile << "\n";
    }
    Quit(e);
    nlohmann::json report = RunReport::Build(Time::time(), Time::frameCount(), SecondsSince(start), frameMs);
    std::cout << "Headless run finished: " << report.dump(2) << "\n";
    if (!o.reportFile.empty() && !WriteReport(o.reportFile, report)) return 1;
    return 0;
}

}  // namespace

int RunApp(const Options& o) {
    if (o.help) {
        std::cout << UsageText();
        return 0;
    }
    if (o.checkScene) return CheckScenes();
    if (o.resetSave) return ResetSave(o);

    Random::Seed(o.seed ? *o.seed
                        : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    KeyValueStore& store = KeyValueStore::Instance();
    std::filesystem::path save = SaveFile(o);
    std::error_code ec;
    std::filesystem::create_directories(save.parent_path(), ec);
    if (!store.Open(save)) Log::Warning("Playing without saving: the save file {0} cannot be opened.", save.string());
    NavMeshSystem::SetDefaultCacheDir(save.parent_path() / "navcache");
    // A screenshot is rendered offscreen after a headless run; without a display the game
    // plays headless too.
    const bool headless = o.headless || !o.screenshotFile.empty() ||
                          (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"));
    if (headless) setenv("SDL_AUDIODRIVER", "dummy", 0);
    AudioSystem::Get().Init();
    RegisterScenes();
    // The recorder, the autopilot and the developer options join the game scene as it loads.
    GameSceneSetup::Install(o);

    int code = headless ? RunHeadless(o) : RunWindowed(o);
    if (code < 0) code = RunHeadless(o);
    GameSceneSetup::Uninstall();
    Engine::Get().Reset();
    AudioSystem::Get().Shutdown();
    Haptics::Shutdown();
    store.Close();
    return code;
}
