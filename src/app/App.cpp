#include "app/App.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "app/GameSceneSetup.h"
#include "app/RunReport.h"
#include "tutorial/TutorialManager.h"
#include "audio/AudioSystem.h"
#include "audio/Haptics.h"
#include "log/Log.h"
#include "nav/NavMeshSystem.h"
#include "render/Renderer.h"
#include "render/Screen.h"
#include "render/Window.h"
#include "scene/Engine.h"
#include "scene/SceneLoader.h"
#include "storage/KeyValueStore.h"
#include "time/Time.h"
#include "util/Random.h"
#include "util/WebPage.h"

namespace {

// A fixed step makes the simulated time depend on the number of frames alone, not on the speed of
// the machine.
constexpr float kHeadlessFrame = 1.0f / 60.0f;

// Only builds the path. RunApp creates the folder before it opens the store.
std::filesystem::path SaveFile(const Options& o) {
    std::filesystem::path dir = o.saveDir.empty() ? KeyValueStore::DefaultSaveDir() : std::filesystem::path(o.saveDir);
    return dir / "save.db";
}

// The scenes of the game, in build order: the loading screen, then the shop.
constexpr const char* kScenes[] = {"loading", "game"};

int CheckScenes() {
    std::vector<std::string> errors;
    int bad = SceneLoader::CheckAll(errors);
    for (const char* name : kScenes) {
        const std::filesystem::path file = SceneLoader::AssetRoot() / "scenes" / (std::string(name) + ".json");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            const std::string e = file.string() + ": missing; the game needs this scene";
            Log::Error("{0}", e);
            errors.push_back(e);
            ++bad;
        }
    }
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
        std::cerr << "Cannot open the save file " << file.string() << ": " << store.SaveProblem() << ".\n";
        store.Close();
        return 1;
    }
    store.DeleteAll();
    store.Close();
    std::cout << "Saved progress deleted: " << file.string() << "\n";
    return 0;
}

void RegisterScenes() {
    Engine& e = Engine::Get();
    for (const char* name : kScenes)
        e.AddScene(name, [name](Scene& s) { return SceneLoader::LoadNamedScene(name, s); });
}

bool WriteReport(const std::string& file, const nlohmann::json& report) {
    std::ofstream out(file);
    if (!out) {
        Log::Error("Cannot write the report file {0}.", file);
        return false;
    }
    out << report.dump(2) << "\n";
    // The stream keeps its error state, so a write that failed by now gives false, just like a
    // failed open.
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
    // This has to come first: values that components save during the quit would miss the commit if
    // Flush ran before it.
    e.SendApplicationQuit();
    KeyValueStore::Instance().Flush();
    KeyValueStore::Instance().Checkpoint();
}

// Whether the run's progress reached the save file; false (with the reason on the error
// stream) when a save folder was in use and something could not be written.
bool ProgressSaved() {
    const KeyValueStore& store = KeyValueStore::Instance();
    if (store.SaveProblem().empty() && store.PendingCount() == 0) return true;
    std::cerr << "Progress could not be saved: "
              << (store.SaveProblem().empty() ? "changes are still unwritten" : store.SaveProblem()) << ".\n";
    return false;
}

// The save's figures for the report: commits (and per simulated minute), failed commits,
// background checkpoint steps and full checkpoints with the longest of each, the log's
// largest size and its size after the run, and whether the run's progress was saved.
void AddSaveReport(nlohmann::json& report, double simSeconds, bool saved) {
    const KeyValueStore& store = KeyValueStore::Instance();
    const KeyValueStore::Stats st = store.GetStats();
    nlohmann::json& j = report["save"];
    j["saved"] = saved;
    if (!store.SaveProblem().empty()) j["problem"] = store.SaveProblem();
    j["commits"] = st.commits;
    j["commits_per_minute"] = simSeconds > 0 ? static_cast<double>(st.commits) / (simSeconds / 60.0) : 0.0;
    j["failed_commits"] = st.failedCommits;
    j["checkpoint_steps"] = st.checkpointSteps;
    j["checkpoint_step_ms_max"] = st.checkpointStepMsMax;
    j["catch_up_checkpoints"] = st.catchUpCheckpoints;
    j["catch_up_checkpoint_ms_max"] = st.catchUpCheckpointMsMax;
    j["full_checkpoints"] = st.fullCheckpoints;
    j["full_checkpoint_ms_max"] = st.fullCheckpointMsMax;
    j["wal_bytes_max"] = st.walBytesMax;
    j["wal_bytes"] = st.walBytes;
}

// A run on a scene that failed to load is not the game: it stops with an error.
bool SceneBroken() {
    const std::string& failed = Engine::Get().failedLoad();
    if (failed.empty()) return false;
    std::cerr << "The scene \"" << failed << "\" failed to load (errors above); the game cannot run.\n";
    return true;
}

#if defined(__EMSCRIPTEN__)
// In the browser the page's animation frames drive the loop: each one is one game frame.
// The window lives as long as the page.
Window* g_webWindow = nullptr;

void WebFrame() {
    Window& window = *g_webWindow;
    if (!window.PollEvents()) return;
    const float dt = window.WaitForNextFrame();
    if (window.paused()) return;
    TimedFrame(Engine::Get(), dt);
}
#endif

int RunWindowed(const Options& o) {
#if defined(__EMSCRIPTEN__)
    g_webWindow = new Window();
    Window& window = *g_webWindow;
#else
    Window window;
#endif
    if (!window.Open("Supermarket", o.width > 0 ? o.width : 720, o.height > 0 ? o.height : 1280)) {
        std::cerr << "No window could be opened; playing headless instead.\n";
        return -1;
    }
    // A developer watching the autopilot in a window wants it at full speed behind other windows.
    window.SetBackgroundThrottle(!o.autoplay);
    Engine& e = Engine::Get();
    e.SetHeadless(false);
    if (o.safeInsets != SafeInsets{}) Screen::SetSafeInsets(o.safeInsets);
    Renderer::Instance().Init(true);
    Haptics::Init();
    if (!e.LoadScene(0) || SceneBroken()) return 1;
#if defined(__EMSCRIPTEN__)
    window.WaitForNextFrame();
    emscripten_set_main_loop(WebFrame, 0, 0);
    return 0;
#endif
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
        if (SceneBroken()) return 1;
        if (limit > 0 && Time::time() >= limit) break;
    }
    Quit(e);
    const bool saved = ProgressSaved();
    if (!o.reportFile.empty()) {
        nlohmann::json report = RunReport::Build(Time::time(), Time::frameCount(), SecondsSince(start), frameMs);
        AddSaveReport(report, Time::time(), saved);
        if (!WriteReport(o.reportFile, report)) return 1;
    }
    return saved ? 0 : 1;
}

// A screenshot of every lesson step as it first shows (after it has settled for a moment),
// named by its order and what it shows.
class LessonShots {
public:
    explicit LessonShots(std::string dir) : dir_(std::move(dir)) {
        if (dir_.empty()) return;
        std::error_code ec;
        std::filesystem::create_directories(dir_, ec);
        if (ec) Log::Error("The lesson screenshots folder {0} cannot be made: {1}", dir_, ec.message());
    }
    // False when a screenshot cannot be written.
    bool Take() {
        if (dir_.empty()) return true;
        TutorialManager* tutorial = TutorialManager::instance.Get();
        const std::string shown = tutorial ? tutorial->GuidanceShown() : std::string();
        if (shown != pending_) {
            pending_ = shown;
            since_ = Time::time();
            return true;
        }
        if (shown.empty() || Time::time() - since_ < kSettle) return true;
        if (std::find(taken_.begin(), taken_.end(), shown) != taken_.end()) return true;
        taken_.push_back(shown);
        char name[32];
        std::snprintf(name, sizeof name, "%02zu_", taken_.size());
        const std::string file = (std::filesystem::path(dir_) / (name + shown + ".png")).string();
        if (!Renderer::Instance().Screenshot(file)) return false;
        std::cout << "Lesson screenshot at " << Time::time() << " s: " << file << "\n";
        return true;
    }

private:
    static constexpr double kSettle = 0.6;  // seconds a view stays before it is shot
    std::string dir_;
    std::string pending_;
    double since_ = 0;
    std::vector<std::string> taken_;
};

int RunHeadless(const Options& o) {
    Engine& e = Engine::Get();
    e.SetHeadless(true);
    SetWebPagesDisabled(true);
    if (o.width > 0 && o.height > 0) Screen::SetSize(o.width, o.height);
    Screen::SetSafeInsets(o.safeInsets);
    Renderer::Instance().Init(false);
    double minutes = o.minutes > 0 ? o.minutes : (o.screenshotFile.empty() ? 10.0 : 1.0 / 60.0);
    const auto frames = static_cast<std::uint64_t>(minutes * 60.0 / kHeadlessFrame + 0.5);
    std::vector<double> frameMs;
    frameMs.reserve(static_cast<std::size_t>(frames));
    auto start = std::chrono::steady_clock::now();
    bool broken = !e.LoadScene(0) || SceneBroken();
    LessonShots shots(o.lessonShotsDir);
    // Headless frames come far faster than real time, so a navigation rebuild's swap (due a
    // fixed number of frames after its start) can come before the worker is done: that wait
    // is left out of the frame times and reported on its own (navmesh.wait_ms_*).
    for (std::uint64_t i = 0; i < frames && !broken; ++i) {
        const double waitedBefore = NavMeshSystem::rebuildStats().waitMsTotal;
        const double ms = TimedFrame(e, kHeadlessFrame);
        frameMs.push_back(ms - (NavMeshSystem::rebuildStats().waitMsTotal - waitedBefore));
        broken = SceneBroken();
        if (!shots.Take()) return 1;
    }
    if (broken) return 1;
    if (!o.screenshotFile.empty()) {
        if (!Renderer::Instance().Screenshot(o.screenshotFile)) return 1;
        std::cout << "Screenshot written: " << o.screenshotFile << "\n";
    }
    Quit(e);
    const bool saved = ProgressSaved();
    nlohmann::json report = RunReport::Build(Time::time(), Time::frameCount(), SecondsSince(start), frameMs);
    AddSaveReport(report, Time::time(), saved);
    std::cout << "Headless run finished: " << report.dump(2) << "\n";
    if (!o.reportFile.empty() && !WriteReport(o.reportFile, report)) return 1;
    return saved ? 0 : 1;
}

}  // namespace

#if defined(__EMSCRIPTEN__)
void SetPageHidden(bool hidden) {
    if (g_webWindow) g_webWindow->SetHidden(hidden);
    KeyValueStore::Instance().Flush();
}
#endif

int RunApp(const Options& o) {
    if (o.help) {
        std::cout << UsageText();
        return 0;
    }
    if (o.checkScene) return CheckScenes();
    if (o.resetSave) return ResetSave(o);

    Random::Seed(o.seed ? *o.seed
                        : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::error_code ec;
    if (!o.galleryDir.empty()) {
        std::filesystem::create_directories(o.galleryDir, ec);
        if (!std::filesystem::is_directory(o.galleryDir, ec)) {
            std::cerr << "The gallery folder " << o.galleryDir << " cannot be made.\n";
            return 1;
        }
    }
    KeyValueStore& store = KeyValueStore::Instance();
    std::filesystem::path save = SaveFile(o);
    std::filesystem::create_directories(save.parent_path(), ec);
    if (!store.Open(save)) {
        // Two copies on one save would write over each other's progress.
        if (store.SaveProblem() == KeyValueStore::kInUse) {
            std::cerr << "The save " << save.string() << " is in use by another running copy of the game.\n";
            return 1;
        }
        Log::Warning("Playing without saving ({0}): {1}.", store.SaveProblem(), save.string());
    }
    NavMeshSystem::SetDefaultCacheDir(save.parent_path() / "navcache");
    // A screenshot is rendered offscreen after a headless run; without a display the game
    // plays headless too.
#if defined(__EMSCRIPTEN__)
    const bool headless = o.headless;  // the page always has its canvas
#else
    const bool headless = o.headless || !o.screenshotFile.empty() || !o.galleryDir.empty() || !o.lessonShotsDir.empty() ||
                          (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"));
#endif
    if (headless) setenv("SDL_AUDIODRIVER", "dummy", 0);
    AudioSystem::Get().Init();
    RegisterScenes();
    // The recorder, the autopilot and the developer options join the game scene as it loads.
    GameSceneSetup::Install(o);

    int code = headless ? RunHeadless(o) : RunWindowed(o);
#if defined(__EMSCRIPTEN__)
    if (!headless && code == 0) return 0;  // the page's frames go on playing
#endif
    if (code < 0) code = RunHeadless(o);
    GameSceneSetup::Uninstall();
    Engine::Get().Reset();
    AudioSystem::Get().Shutdown();
    Haptics::Shutdown();
    store.Close();
    return code;
}
