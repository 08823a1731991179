#pragma once
// Watches a run of the game scene for the run report: when each level was reached, when
// each unlock pad was unlocked (with its row's name and price), how many nights fell and how
// long they lasted, and at the end the game's
// figures (money, level, pads, shoppers served and goods sold per desk, cafe meals served,
// money earned,
// collected and spent, the autopilot's stuck time). It only reads the scene.
//
// Times are simulated seconds since the recorder started, which is when the game scene
// began (the loading screen before it is not counted). Pads unlocked before the run (a
// saved game) count toward pads_unlocked but get no time.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scene/Component.h"
#include "scene/Object.h"

class BaseUnlocker;

class PlayRecorder : public Component {
public:
    struct LevelMark {
        int level = 0;
        double seconds = 0;
    };
    struct PadMark {
        std::string name;    // the row's name as shown on the pad
        std::string object;  // the pad's object
        double seconds = 0;
        double price = 0;    // what the pad cost in all
    };

    std::vector<LevelMark> levelsReached;  // the level at the start first (seconds 0)
    std::vector<PadMark> padsUnlocked;     // in the order they unlocked
    double startedAt = -1;                 // Time::time() at the first frame
    int nightsFallen = 0;                  // nights that began during the run
    int nightsEnded = 0;
    double longestNight = 0;               // seconds, of the nights that ended
    double nightTime = 0;                  // seconds of night in all

    // Seconds from the start until the first pad of the run unlocked / level `n` was reached;
    // -1 when it did not happen.
    double FirstPadSeconds() const;
    double LevelSeconds(int level) const;

    // Adds the game's figures to a report.
    void Write(nlohmann::json& report) const;
    // The active scene's recorder's figures, if it has one.
    static void WriteActive(nlohmann::json& report);

    // Out of line: the pad type is only declared here.
    PlayRecorder();
    ~PlayRecorder() override;

    void Update() override;

private:
    void Watch();
    int CurrentLevel() const;

    struct Watched {
        Ref<BaseUnlocker> pad;
        bool unlocked = false;
    };
    std::vector<Watched> pads_;
    double nextRefresh_ = 0;
    int lastLevel_ = -1;
    double nightSince_ = -1;
};
