#pragma once
// Plays the real game scene headless, as `supermarket --headless --autoplay` does: the scene
// is loaded by the app's scene setup (recorder, autopilot, developer options), frames are
// fixed 1/60 s of simulated time, and the run report is built the way the app builds it.
// The save lives in the memory-only store, so a restart on it is a new engine and scene on
// the same store, as a relaunch of the app is.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameSceneSetup.h"
#include "app/RunReport.h"
#include "autoplay/Autopilot.h"
#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "items/PublicRack.h"
#include "items/StoreRack.h"
#include "log/Log.h"
#include "nav/NavMeshSystem.h"
#include "physics/PhysicsWorld.h"
#include "player/PlayerController.h"
#include "progress/BaseUnlockManager.h"
#include "progress/BaseUnlocker.h"
#include "progress/LevelManager.h"
#include "render/Screen.h"
#include "scene/Engine.h"
#include "scene/SceneLoader.h"
#include "shoppers/Casher.h"
#include "shoppers/CasherBot.h"
#include "shoppers/MoneyBox.h"
#include "storage/KeyValueStore.h"
#include "time/Time.h"
#include "ui/UiEventSystem.h"
#include "util/Random.h"
#include "util/WebPage.h"

class GameRun {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    // Forgets everything saved (a new player).
    static void FreshSave() {
        KeyValueStore::Instance().Close();
        KeyValueStore::Instance().DeleteAll();
    }

    // Starts the game scene on the current save. False (with the loader's first error in
    // `error`) when the scene does not load.
    bool Start(const Options& options, std::uint64_t seed, std::string* error = nullptr) {
        Engine& e = Engine::Get();
        e.Reset();
        e.SetHeadless(true);
        if (!webPagesWere_) webPagesWere_ = WebPagesDisabled();
        SetWebPagesDisabled(true);
        SceneLoader::ForgetPrefabs();
        PhysicsWorld::ResetLayerCollisions();
        UiEventSystem::Instance().Reset();
        Screen::Reset();
        PlayerController::bIsCarrying = false;
        PlayerController::bIsCarryingTrolly = false;
        NavMeshSystem::SetDefaultCacheDir({});
        Random::Seed(seed);
        Log::ResetCounts();
        frameMs.clear();
        frames = 0;
        LoadErrors().clear();
        // The engine keeps its scene list for the whole process: the scenes go in in the
        // app's order, and the factory holds nothing of this run.
        if (e.SceneIndex("loading") < 0)
            e.AddScene("loading", [](Scene& s) { return SceneLoader::LoadNamedScene("loading", s); });
        e.AddScene(GameSceneSetup::kGameSceneName, [](Scene& s) {
            return SceneLoader::LoadNamedScene(GameSceneSetup::kGameSceneName, s, &LoadErrors());
        });
        GameSceneSetup::Install(options);
        const bool ok = e.LoadScene(GameSceneSetup::kGameSceneName);
        if (!ok && error) *error = LoadErrors().empty() ? "the game scene did not load" : LoadErrors().front();
        started_ = std::chrono::steady_clock::now();
        return ok;
    }

    // Plays `seconds` of simulated time; `each` (if given) runs after every frame and stops
    // the run early by returning false.
    template <class Each>
    void Play(double seconds, Each each) {
        const auto n = static_cast<std::uint64_t>(seconds / kFrame + 0.5);
        for (std::uint64_t i = 0; i < n; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            Engine::Get().Frame(kFrame);
            frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            ++frames;
            if (!each()) return;
        }
    }
    void Play(double seconds) {
        Play(seconds, [] { return true; });
    }

    // Closes the app: every component saves as it does when the app quits. The scene stays
    // readable until the next Start or End.
    void Quit() {
        Engine::Get().SendApplicationQuit();
        KeyValueStore::Instance().Flush();
    }

    // The report the app writes at the end of a headless run.
    nlohmann::json Report() const {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        return RunReport::Build(Time::time(), Time::frameCount(), wall, frameMs);
    }

    void End() {
        if (webPagesWere_) SetWebPagesDisabled(*webPagesWere_);
        webPagesWere_.reset();
        GameSceneSetup::Uninstall();
        Engine::Get().Reset();
        UiEventSystem::Instance().Reset();
        SceneLoader::ForgetPrefabs();
    }

    // The figures that depend on wall-clock time or memory, which equal runs may differ in.
    static nlohmann::json WithoutClockFigures(nlohmann::json r) {
        for (const char* k : {"wall_seconds", "update_ms_mean", "update_ms_p99", "update_ms_max", "frames_over_8ms",
                              "late_update_ms_mean", "late_update_ms_p99", "late_update_ms_max", "peak_rss_mb",
                              "sim_minutes_per_wall_second", "navmesh", "model_icons_ms"})
            r.erase(k);
        return r;
    }

    // Everything a player would see come back after a restart: money, pads, racks and
    // shelves, piles, desks and cashiers, level and task count, in scene order.
    static nlohmann::json SavedState() {
        using nlohmann::json;
        json j;
        Scene& s = Engine::Get().scene();
        GameManager* hub = GameManager::Instance.Get();
        EconomyManager* economy = hub ? hub->economyManager() : nullptr;
        LevelManager* levels = hub ? hub->levelManager() : nullptr;
        BaseUnlockManager* unlocks = hub ? hub->baseUnlockManager() : nullptr;
        j["money"] = economy ? economy->TotalMoney : -1.0f;
        j["level_index"] = levels ? levels->currentLevelIndex : -1;
        j["task_count"] = levels ? levels->currentTaskCount : -1;
        j["unlock_index"] = unlocks ? unlocks->currentUnlockLevel : -1;
        json pads = json::array();
        for (BaseUnlocker* p : s.FindAll<BaseUnlocker>(true))
            // The chain position counts up to the pad's sub-rows (a pad with none is loaded
            // back at 0 whatever it counted).
            pads.push_back(json::array({p->name(), p->bIsUnlock, p->bIsUnLockerActive, p->baseUnlockCost,
                                        std::min(p->currentIndex, static_cast<int>(p->entry().subRows.size()))}));
        j["pads"] = pads;
        json racks = json::array();
        for (PublicRack* r : s.FindAll<PublicRack>(true))
            racks.push_back(json::array({r->name(), r->bIsUnlocked, static_cast<int>(r->currentItems.size())}));
        j["racks"] = racks;
        json shelves = json::array();
        for (StoreRack* r : s.FindAll<StoreRack>(true))
            shelves.push_back(
                json::array({r->name(), r->gameObject()->activeInHierarchy(), static_cast<int>(r->currentItems.size())}));
        j["shelves"] = shelves;
        json piles = json::array();
        for (MoneyBox* m : s.FindAll<MoneyBox>(true)) piles.push_back(json::array({m->name(), m->totalMoney, m->currentIndex}));
        j["piles"] = piles;
        json desks = json::array();
        for (Casher* d : s.FindAll<Casher>(true)) {
            const CasherBot* bot = d->casherBot.Get();
            desks.push_back(json::array({d->name(), d->isUnlocked, bot && bot->IsUnlocked}));
        }
        j["desks"] = desks;
        return j;
    }

    static std::vector<std::string>& LoadErrors() {
        static std::vector<std::string> errors;
        return errors;
    }

    std::vector<double> frameMs;
    std::uint64_t frames = 0;

private:
    std::chrono::steady_clock::time_point started_;
    std::optional<bool> webPagesWere_;
};
