/*
 * Listens for scene loads and fills the game scene with the helper objects the options ask for,
 * while report providers pass on what those helpers measured. Install sets up both links and
 * Uninstall undoes them, with static tokens remembering what is registered. Apply does the work on
 * one scene and can also be called directly.
 */
#include "app/GameSceneSetup.h"

#include <algorithm>

#include "autoplay/Autopilot.h"
#include "autoplay/DevUnlockAll.h"
#include "autoplay/GalleryRecorder.h"
#include "autoplay/PlayRecorder.h"
#include "autoplay/Watchdog.h"
#include "cafe/CafeRecorder.h"
#include "core/AdMoney.h"
#include "log/Log.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"

void GameSceneSetup::Install(const Options& options) {
    Uninstall();
    // The options are captured by value because the event fires after Install has returned, when
    // the caller's object may be gone.
    loadedToken_ = Engine::Get().onSceneLoaded.Add([options](const std::string& name) {
        if (name == kGameSceneName && Engine::Get().HasActiveScene()) Apply(Engine::Get().scene(), options);
    });
    // The providers hold no pointer to a recorder; they call static functions, so they stay
    // registered across scene loads.
    reportToken_ = RunReport::AddProvider([](nlohmann::json& j) {
        PlayRecorder::WriteActive(j);
        CafeRecorder::WriteActive(j);
    });
    watchdogToken_ = RunReport::AddProvider([](nlohmann::json& j) { Watchdog::WriteActive(j); });
}

void GameSceneSetup::Uninstall() {
    // A token of 0 means nothing is registered, so calling this twice, or before any Install, does
    // nothing.
    if (loadedToken_) Engine::Get().onSceneLoaded.Remove(loadedToken_);
    loadedToken_ = 0;
    if (reportToken_) RunReport::RemoveProvider(reportToken_);
    reportToken_ = 0;
    if (watchdogToken_) RunReport::RemoveProvider(watchdogToken_);
    watchdogToken_ = 0;
}

void GameSceneSetup::Apply(Scene& scene, const Options& options) {
    if (!scene.FindFirstActive<PlayRecorder>()) scene.CreateObject("PlayRecorder")->AddComponent<PlayRecorder>();
    if (!scene.FindFirstActive<CafeRecorder>()) scene.CreateObject("CafeRecorder")->AddComponent<CafeRecorder>();
    if (!scene.FindFirstActive<Watchdog>()) scene.CreateObject("Watchdog")->AddComponent<Watchdog>();
    if (options.unlockAll) scene.CreateObject("DevUnlockAll")->AddComponent<DevUnlockAll>();
    if (options.devPanel) ShowDevPanel(scene);
    const bool gallery = !options.galleryDir.empty();
    // The gallery needs someone to play, so it brings the autopilot even without --autoplay.
    if ((options.autoplay || gallery) && !scene.FindFirstActive<Autopilot>())
        scene.CreateObject("Autopilot")->AddComponent<Autopilot>();
    if (gallery && !scene.FindFirstActive<GalleryRecorder>()) {
        auto* g = scene.CreateObject("GalleryRecorder")->AddComponent<GalleryRecorder>();
        g->folder = options.galleryDir;
        // Ends two seconds before the run does, but never before ten: 5 minutes give 298, no given
        // length counts as 10 minutes and gives 598, and 0.1 minutes would give 4 and is raised to
        // 10.
        g->endSeconds = std::max(10.0, (options.minutes > 0 ? options.minutes : 10.0) * 60.0 - 2.0);
    }
}

bool GameSceneSetup::ShowDevPanel(Scene& scene) {
    // The HUD may have been kept across scene loads (it carries the audio manager), so the
    // objects that outlive a load are searched too.
    std::vector<AdMoney*> panels = scene.FindAll<AdMoney>(true);
    Scene& kept = Engine::Get().persistentScene();
    // When the given scene is itself the persistent one, a second search would list each panel
    // twice.
    if (&kept != &scene)
        for (AdMoney* p : kept.FindAll<AdMoney>(true)) panels.push_back(p);
    if (panels.empty()) {
        Log::Warning("--dev-panel: the scene has no developer panel (an AdMoney component).");
        return false;
    }
    for (AdMoney* panel : panels) {
        panel->gameObject()->SetActive(true);
        // Switching an object on does not switch on its parents, so the panel can remain hidden.
        // The result is still true, since a panel was found.
        if (!panel->gameObject()->activeInHierarchy())
            Log::Warning("--dev-panel: the developer panel {0} stays hidden: a parent of it is switched off.",
                         panel->name());
    }
    return true;
}
