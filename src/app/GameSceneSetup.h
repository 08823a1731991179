#pragma once
// What the command line adds to the game scene when it loads: the play recorder, the cafe's
// recorder and the watchdog (always, for the run report), the autopilot (--autoplay), the
// gallery of pictures (--gallery, with the autopilot), the unlock of every pad
// (--unlock-all) and the developer money panel shown (--dev-panel). The same setup serves the window, headless runs,
// the end-to-end tests and the benchmarks.
#include <string>

#include "app/CommandLine.h"
#include "app/RunReport.h"
#include "util/Event.h"

class Scene;

class GameSceneSetup {
public:
    static constexpr const char* kGameSceneName = "game";

    // Applies the options to every game scene loaded from now on, and adds the recorder's
    // figures to the run report. A second Install replaces the first.
    static void Install(const Options& options);
    // Stops applying them and takes the report figures away.
    static void Uninstall();

    // Applies the options to a loaded scene now.
    static void Apply(Scene& scene, const Options& options);
    // Shows every developer panel of the scene (and of the objects kept across loads); false
    // (with a warning) when there is none.
    static bool ShowDevPanel(Scene& scene);

private:
    static inline EventToken loadedToken_ = 0;
    static inline RunReport::ProviderToken reportToken_ = 0;
    static inline RunReport::ProviderToken watchdogToken_ = 0;
};
