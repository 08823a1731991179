#pragma once
// Watches the game's own invariants during a run and lists every breach for the run report
// (on in every run of the game scene; it only reads the scene):
//   stuck_walkers   a character whose navigation agent wants to walk but has moved less than
//                   0.3 m in 10 s of play;
//   unlisted_goods  a good that sits in a stack's slot without being on the stack's list, or
//                   is on the list without sitting in one of its slots, for 5 s or more (a hop
//                   or a hand-over takes less);
//   held_places     a place (rack spot, queue place, desk, pad, machine, chair, counter) held
//                   for more than 120 s by nobody active;
//   waiting_steps   a routine's or lesson's step waiting for more than 180 s.
// Places and steps come from the subsystems through WatchReport (core/WatchReport.h): the
// supermarket's (reported here), the cafe's (cafe/CafeWatch.h) and the lessons'
// (tutorial/TutorialWatch.h), added while the watchdog lives. Each breach is listed once, with the time it was
// found, the place, who, and how long it lasted so far.
//
// Walkers are sampled twice a second, the rest every two seconds: a scan of the scene's
// components each time, nothing per frame.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "scene/Component.h"
#include "scene/Object.h"
#include "util/Event.h"

class NavMeshAgent;

class Watchdog : public Component {
public:
    static constexpr float kWalkSampleInterval = 0.5f;
    static constexpr float kCheckInterval = 2.0f;
    static constexpr float kStuckDistance = 0.3f;
    static constexpr float kStuckSeconds = 10.0f;
    static constexpr float kUnlistedSeconds = 5.0f;
    static constexpr float kHeldSeconds = 120.0f;
    static constexpr float kWaitingSeconds = 180.0f;
    static constexpr std::size_t kMaxListed = 200;  // incidents listed; the counts go on

    enum class Kind { StuckWalker, UnlistedGood, HeldPlace, WaitingStep };
    struct Incident {
        Kind kind;
        double time = 0;     // simulated seconds since the watchdog started, when found
        double seconds = 0;  // how long the condition had lasted, last seen
        glm::vec3 at{0.0f};
        std::string who;
        std::string what;
        bool over = false;   // the condition has ended
    };

    int count(Kind kind) const { return counts_[static_cast<int>(kind)]; }
    const std::vector<Incident>& incidents() const { return incidents_; }

    void Write(nlohmann::json& report) const;
    // The active scene's watchdog's figures, if it has one.
    static void WriteActive(nlohmann::json& report);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // One check of everything now (the tests' entry; Update calls the parts on their clocks).
    void CheckAll();

private:
    struct Tracked {
        double since = 0;
        int incident = -1;  // index into incidents_, once reported; -2 once beyond the list
        glm::vec3 anchor{0.0f};
        bool seen = false;
        std::string text;
    };

    double Now() const;
    void SampleWalkers();
    void CheckStacks();
    void CheckPlacesAndSteps();
    // Keeps `t` (seen this check) and reports it once past `limit`.
    void Follow(Tracked& t, Kind kind, double limit, const glm::vec3& at, const std::string& who,
                const std::string& what);
    // Forgets what was not seen in the last sample (closing its incident) and clears the mark
    // on the rest, for every kind of key.
    template <class Key>
    static void Sweep(std::map<Key, Tracked>& m, std::vector<Incident>& incidents) {
        for (auto it = m.begin(); it != m.end();) {
            if (!it->second.seen) {
                if (it->second.incident >= 0) incidents[static_cast<std::size_t>(it->second.incident)].over = true;
                it = m.erase(it);
            } else {
                it->second.seen = false;
                ++it;
            }
        }
    }

    double startedAt_ = -1;
    double walkClock_ = 0;
    double checkClock_ = 0;
    int counts_[4] = {0, 0, 0, 0};
    std::vector<Incident> incidents_;
    std::map<const void*, Tracked> walkers_;
    std::map<std::pair<const void*, const void*>, Tracked> goods_;  // (stack, good)
    std::map<const void*, Tracked> places_;
    std::map<const void*, Tracked> steps_;
    std::vector<EventToken> reporters_;  // the game scene's own, added at Start
};
