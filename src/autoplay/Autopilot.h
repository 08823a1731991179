#pragma once
// Plays the game the way a person does: a thumb on the floating joystick and taps on
// buttons, nothing else. It never calls a game operation that changes state; it only reads
// the scene to decide where to walk and when to stand.
//
// What there is to do comes from its plays (the shop floor first; see ShopPlay.h for the
// jobs and the order their scores give). Every decideInterval seconds each play proposes
// its jobs and the best one is taken; the job in hand gets a bonus so that the autopilot
// does not dither, and nearer jobs win ties. A panel that waits for a tap (the level
// reward) comes before everything: the thumb comes off the stick and the button is tapped
// after a moment, as a person would.
//
// Walking is the walker's (AutopilotWalker.h). A job not reached in jobTimeout seconds, or
// out of reach, is given up and its target left alone for a while. When a zone or a pause
// took control away it lifts and touches again; while the joystick is hidden (camera
// flights, the level panel, a cashier waking) it waits.
#include <memory>
#include <string>
#include <vector>

#include "autoplay/AutopilotPlay.h"
#include "autoplay/AutopilotWalker.h"
#include "autoplay/VirtualThumb.h"
#include "scene/Component.h"
#include "scene/Object.h"

class Autopilot : public Component {
public:
    // ---- tuning (scene or code) ----
    float decideInterval = 0.5f;   // seconds between looks at what to do
    float stuckSeconds = 2.5f;     // no headway for this long while pushing counts as stuck
    float headway = 0.4f;          // metres that count as headway
    float cornerReach = 0.35f;     // a path corner this close is passed
    float serveStint = 30.0f;      // seconds at a busy desk before other jobs may take over
    float jobTimeout = 60.0f;      // a job not reached in this long is given up for a while
    float giveUpSeconds = 20.0f;   // how long a given-up target is left alone
    float tapInterval = 1.0f;      // seconds between taps on a button that is still showing
    bool logJobs = false;          // write every new job to the log (to watch it decide)

    // ---- run-time figures (read by the run report) ----
    double stuckTime = 0;     // seconds without headway while pushing
    int recoveries = 0;       // side-steps and back-offs
    int reentries = 0;        // steps out of a zone to come into it anew
    int abandonedJobs = 0;    // jobs given up (stuck or too slow)
    int buttonTaps = 0;       // taps that reached a button
    int jobsStarted = 0;

    // What it is doing ("none", "claim reward", "serve desk", ...) and about what.
    std::string JobName() const;
    std::string JobTargetName() const;
    // The thumb, for tests.
    const VirtualThumb& thumb() const { return thumb_; }

    // ---- for the plays ----
    // Offers a job: its score loses a little per metre away and gains the hold bonus when it
    // is the job in hand; the best offer of a decision is taken.
    void Consider(AutopilotJob job);
    const AutopilotJob& job() const { return job_; }
    bool IsShunned(const Component* target, double now) const;
    // Standing in a zone whose work starts only when one comes in (a shelf, a bin, a
    // sleeping cashier): when the player is inside and nothing has happened for `patience`
    // seconds, step out and come back in, as a player would.
    void ReenterWhenIdle(const Bounds& zone, bool inside, bool busy, const AutopilotView& view, float patience);
    AutopilotWalker& walker() { return walker_; }
    const AutopilotWalker& walker() const { return walker_; }

    Autopilot();
    ~Autopilot() override;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Shunned {  // a target given up until a time
        Ref<Component> target;
        double until = 0;
    };

    bool HandleTaps(const AutopilotView& view);
    void Decide(const AutopilotView& view);
    bool JobDone(const AutopilotView& view) const;
    void Switch(AutopilotJob job, double now);
    void GiveUp(double now);

    std::vector<std::unique_ptr<AutopilotPlay>> plays_;
    VirtualThumb thumb_;
    AutopilotWalker walker_{*this};
    AutopilotJob job_;
    AutopilotJob best_;           // the best offer of the decision under way
    glm::vec3 decidingAt_{0.0f};  // where the player stands during it
    const char* tapping_ = nullptr;  // the panel tap under way, if any
    double nextDecision_ = 0;
    double nextSurvey_ = 0;
    double nextTap_ = 0;
    double panelSeenAt_ = -1;
    double refusedSince_ = -1;    // a wanted tap has been unable to reach its button since
    const char* warnedTap_ = nullptr;
    double idleSince_ = -1;       // in a zone with nothing happening, since when
    std::vector<Shunned> shunned_;
    std::vector<std::string> warnedNoZone_;
};
