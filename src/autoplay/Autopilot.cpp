/*
 * Plays the game through the joystick and the on-screen buttons, one decision at a time. Each
 * Update collects a view of the player, lets the plays observe it, and serves a wanted button tap
 * before anything else. Otherwise it keeps or chooses a job and walks the player to it. The plays
 * propose the jobs, Consider scores them, and Switch makes the winner the current job. A job
 * without a play means idle, and a target given up on is shunned for a while.
 */
#include "autoplay/Autopilot.h"

#include <algorithm>

#include "autoplay/CafePlay.h"
#include "autoplay/NightPlay.h"
#include "autoplay/ShopPlay.h"
#include "autoplay/TrollyPlay.h"
#include "autoplay/TutorialPlay.h"
#include "autoplay/UpgradePlay.h"
#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "log/Log.h"
#include "physics/Collider.h"
#include "player/FloatingJoystick.h"
#include "player/PlayerController.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "time/Time.h"
#include "ui/Button.h"

REGISTER_COMPONENT(Autopilot, 1000, [](auto& t) {
    t.Field("decideInterval", &Autopilot::decideInterval);
    t.Field("stuckSeconds", &Autopilot::stuckSeconds);
    t.Field("headway", &Autopilot::headway);
    t.Field("cornerReach", &Autopilot::cornerReach);
    t.Field("serveStint", &Autopilot::serveStint);
    t.Field("jobTimeout", &Autopilot::jobTimeout);
    t.Field("giveUpSeconds", &Autopilot::giveUpSeconds);
    t.Field("tapInterval", &Autopilot::tapInterval);
    t.Field("logJobs", &Autopilot::logJobs);
    t.Field("stuckTime", &Autopilot::stuckTime, kRuntime);
    t.Field("recoveries", &Autopilot::recoveries, kRuntime);
    t.Field("reentries", &Autopilot::reentries, kRuntime);
    t.Field("abandonedJobs", &Autopilot::abandonedJobs, kRuntime);
    t.Field("buttonTaps", &Autopilot::buttonTaps, kRuntime);
    t.Field("jobsStarted", &Autopilot::jobsStarted, kRuntime);
});

namespace {
// The bonus equals the distance cap, which is reached at 15 / 0.4 = 37.5 metres. A job in hand
// that gets it therefore never loses to a rival of equal base score through distance alone.
constexpr float kHoldBonus = 15.0f;  // the job in hand
constexpr float kPerMetre = 0.4f;
constexpr float kDistanceCap = 15.0f;
constexpr float kSurveyInterval = 2.0f;
constexpr float kPanelDelay = 0.5f;  // a person needs a moment to see the panel
constexpr double kTapPatience = 10.0;  // seconds of failed taps before saying so
}  // namespace

// The order matters: HandleTaps serves the first play with a reachable button, and of two equal
// scores the one proposed earlier wins.
Autopilot::Autopilot() {
    plays_.push_back(std::make_unique<TutorialPlay>());
    plays_.push_back(std::make_unique<ShopPlay>());
    plays_.push_back(std::make_unique<NightPlay>());
    plays_.push_back(std::make_unique<CafePlay>());
    plays_.push_back(std::make_unique<TrollyPlay>());
    plays_.push_back(std::make_unique<UpgradePlay>());
}
Autopilot::~Autopilot() = default;

std::string Autopilot::JobName() const {
    if (tapping_) return tapping_;
    return job_.play ? job_.play->JobName(job_.kind) : "none";
}

std::string Autopilot::JobTargetName() const {
    const Component* c = job_.target.Get();
    return c ? c->name() : std::string();
}

// Zero makes both the survey and the decision due in the next Update.
void Autopilot::OnEnable() {
    nextDecision_ = 0;
    nextSurvey_ = 0;
}

// Lifts the thumb so that the joystick is not left held while no Update runs.
void Autopilot::OnDisable() { thumb_.Lift(); }

bool Autopilot::IsShunned(const Component* target, double now) const {
    for (const Shunned& s : shunned_)
        if (s.target.Get() == target && now < s.until) return true;
    return false;
}

// ---- the frame ----------------------------------------------------------------------------

void Autopilot::Update() {
    AutopilotView view;
    view.now = Time::time();
    GameManager* hub = GameManager::Instance.Get();
    view.player = hub ? hub->playerController() : nullptr;
    FloatingJoystick* stick = view.player ? view.player->playerControllerData.joystick.Get() : nullptr;
    if (!view.player || !stick) {
        thumb_.Lift();
        return;
    }
    view.stack = view.player->itemBatchHandler.Get();
    view.at = view.player->transform()->position();
    // hub cannot be null here, because view.player was obtained from it.
    if (EconomyManager* economy = hub->economyManager()) view.money = economy->totalMoney();

    // Survey is given the whole scene, so it runs every 2 seconds and not in each frame.
    if (view.now >= nextSurvey_) {
        nextSurvey_ = view.now + kSurveyInterval;
        if (Scene* s = scene())
            for (auto& play : plays_) play->Survey(*s);
    }
    std::erase_if(shunned_, [&](const Shunned& s) { return !s.target || view.now >= s.until; });
    // Observing comes before the early returns below, so the plays keep up to date while a button
    // is tapped or control is away.
    for (auto& play : plays_) play->Observe(*this, view);
    if (HandleTaps(view)) return;

    // Control is away (a camera flight, a cashier waking, a cut scene): wait with the thumb up.
    if (!stick->isActiveAndEnabled()) {
        thumb_.Lift();
        walker_.Stand(view.now);
        job_.startedAt += Time::deltaTime();  // time without control does not count against the job
        return;
    }

    // Making the decision due now lets a new job start in this same frame instead of after the
    // rest of the interval.
    if (job_.play && JobDone(view)) {
        job_ = AutopilotJob{};
        nextDecision_ = view.now;
    }
    if (view.now >= nextDecision_) {
        nextDecision_ = view.now + decideInterval;
        Decide(view);
    }
    if (!job_.play) {
        thumb_.Lift();
        walker_.Stand(view.now);
        return;
    }
    job_.play->Tend(job_, *this, view);
    // This check stands before the timeout, so a player who has arrived can stay at the spot
    // longer than jobTimeout without giving up.
    if (job_.play->Arrived(job_, *this, view)) {
        thumb_.Lift();
        walker_.Stand(view.now);
        return;
    }
    if (view.now - job_.startedAt > jobTimeout) {
        GiveUp(view.now);
        thumb_.Lift();
        return;
    }
    if (!walker_.Walk(scene(), view.player, stick, thumb_, job_.play->Point(job_), view.now)) GiveUp(view.now);
}

// Returns true while a wanted button can be reached, and Update then does no walking or deciding.
bool Autopilot::HandleTaps(const AutopilotView& view) {
    AutopilotTap tap;
    // The first wanted tap that can reach its button; one out of sight or covered (by a
    // panel another play will close) waits. Taps still refused for a while are reported.
    AutopilotTap refused;
    for (auto& play : plays_) {
        tap = play->PendingTap(view);
        if (tap.button && VirtualThumb::CanTap(tap.button)) break;
        // Only the first refused tap is remembered for the warning. Clearing tap afterwards means
        // that a button left after the loop is one that can be tapped.
        if (tap.button && !refused.button) refused = tap;
        tap = {};
    }
    if (!tap.button && refused.button) {
        if (refusedSince_ < 0) refusedSince_ = view.now;
        if (view.now - refusedSince_ > kTapPatience && warnedTap_ != refused.what) {
            Log::Warning("Autopilot: the button to {0} ({1}) takes no tap.", refused.what, refused.button->name());
            warnedTap_ = refused.what;
        }
    } else {
        refusedSince_ = -1;
    }
    if (!tap.button) {
        panelSeenAt_ = -1;
        tapping_ = nullptr;
        return false;
    }
    // The first frame of tapping drops the current job, so a fresh one is chosen once the buttons
    // are done.
    if (!tapping_) Switch(AutopilotJob{}, view.now);
    if (tapping_ != tap.what) {
        // Something new to read: a person needs a moment for it.
        panelSeenAt_ = view.now;
        if (logJobs) Log::Info("Autopilot at {0} s: {1}", view.now, tap.what);
    }
    tapping_ = tap.what;
    thumb_.Lift();
    walker_.Stand(view.now);
    // Two waits apply: the reading delay after a new tap appears, and tapInterval between
    // attempts. A failed attempt also uses up its interval, but is not counted.
    if (view.now - panelSeenAt_ >= kPanelDelay && view.now >= nextTap_) {
        nextTap_ = view.now + tapInterval;
        if (VirtualThumb::Tap(tap.button)) ++buttonTaps;
    }
    return true;
}

// ---- choosing a job -----------------------------------------------------------------------

void Autopilot::Consider(AutopilotJob candidate) {
    // The score falls by 0.4 per metre. A rival of base 50 at 10 metres gets 46, while a held job
    // of base 50 at 30 metres gets 50 - 12 + 15 = 53 and stays.
    const Component* target = candidate.target.Get();
    if (!candidate.play || !target || IsShunned(target, Time::time())) return;
    // A play may name its own zone; otherwise the target's trigger is used.
    if (!candidate.zone) candidate.zone = autoplay::TriggerOf(target);
    const float metres = autoplay::FlatDistance(decidingAt_, candidate.play->Point(candidate));
    candidate.score -= std::min(kDistanceCap, metres * kPerMetre);
    if (candidate.holdBonus && candidate.Same(job_)) candidate.score += kHoldBonus;
    if (!best_.play || candidate.score > best_.score) best_ = std::move(candidate);
}

void Autopilot::Decide(const AutopilotView& view) {
    best_ = AutopilotJob{};
    // Set before the proposals, because Consider measures its distances from this point.
    decidingAt_ = view.at;
    for (auto& play : plays_) play->Propose(*this, view);
    AutopilotJob best = std::move(best_);
    best_ = AutopilotJob{};
    if (!best.play) {
        if (job_.play) Switch(AutopilotJob{}, view.now);
        return;
    }
    // The same job keeps its start time and its walk. Switching to it again would restart the
    // timeout at each decision, and a stuck job would never be given up.
    if (best.Same(job_)) {
        job_.score = best.score;
        job_.wantCarried = best.wantCarried;
        return;
    }
    Switch(std::move(best), view.now);
}

// Needs a job with a play, which Update checks first. A target that is destroyed or switched off
// ends the job.
bool Autopilot::JobDone(const AutopilotView& view) const {
    const Component* target = job_.target.Get();
    if (!target || !target->gameObject()->activeInHierarchy()) return true;
    return job_.play->Done(job_, *this, view);
}

// Counts how long the player has been inside the zone with nothing going on. Being busy or outside
// resets the count. With a patience of 3, three idle seconds in a row trigger one step out, and
// the count starts again.
void Autopilot::ReenterWhenIdle(const Bounds& zone, bool inside, bool busy, const AutopilotView& view, float patience) {
    if (busy || !inside) {
        idleSince_ = -1;
        return;
    }
    if (idleSince_ < 0) idleSince_ = view.now;
    if (view.now - idleSince_ < patience) return;
    idleSince_ = -1;
    walker_.StepOut(zone, view.at);
}

void Autopilot::Switch(AutopilotJob job, double now) {
    job.startedAt = now;
    idleSince_ = -1;
    // job_ is replaced before the log line, since JobName and JobTargetName read it. An empty job
    // ends here and is not counted as started.
    job_ = std::move(job);
    walker_.Reset(now);
    if (!job_.play) return;
    ++jobsStarted;
    if (logJobs) Log::Info("Autopilot at {0} s: {1} {2}", now, JobName(), JobTargetName());
    const Component* target = job_.target.Get();
    // The list of names keeps this to one warning per target name.
    if (!job_.zone && target &&
        std::find(warnedNoZone_.begin(), warnedNoZone_.end(), target->name()) == warnedNoZone_.end()) {
        Log::Warning("Autopilot: {0} has no trigger volume; walking to its position instead.", target->name());
        warnedNoZone_.push_back(target->name());
    }
}

void Autopilot::GiveUp(double now) {
    // Shunning and logging must come before Switch, which clears the job they read. The next
    // decision is due at once and passes over the shunned target.
    if (job_.target) shunned_.push_back({job_.target, now + giveUpSeconds});
    ++abandonedJobs;
    Log::Info("Autopilot gives up {0} at {1} for now.", JobName(), JobTargetName());
    Switch(AutopilotJob{}, now);
    nextDecision_ = now;
}
