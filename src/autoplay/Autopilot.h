#pragma once
// Plays the game the way a person does: a thumb on the floating joystick and taps on
// buttons, nothing else. It never calls a game operation that changes state; it only reads
// the scene to decide where to walk and when to stand.
//
// Every decideInterval seconds it scores what there is to do and takes the best job:
//   claim the level reward    the level-complete panel shows: tap its claim button
//   wake a cashier            a hired cashier is on a break: walk into its zone
//   buy a pad                 the cheapest active pad the purse covers: stand on it until it
//                             unlocks or the money runs out
//   serve a desk              shoppers queue at a desk with no hired cashier: stand in its
//                             service zone while they do (a long stint yields to other jobs
//                             for a while, and the desk's claim grows the longer it waits)
//   stock a rack              carrying goods a rack of their kind has room for: walk into the
//                             emptiest such rack's zone
//   fetch goods               a rack runs low and a storage shelf holds its kind: walk into
//                             the shelf's zone until carrying what the rack can take
//   collect money             a money pile holds money: walk onto it (more urgent when it
//                             covers what the cheapest pad still lacks)
//   pay toward a pad          nothing better to do: stand on the cheapest active pad
//   wait at a desk            nothing at all to do: stand at a desk that has no cashier
// The job in hand gets a bonus so that the autopilot does not dither; nearer jobs win ties.
//
// Walking: a path on the navigation mesh to the job's zone, steered corner by corner by
// dragging the thumb toward the next corner (turned through the player's joystick angle),
// slowing for the last metre, lifting the thumb once inside the zone. When the player makes
// no headway for stuckSeconds while the thumb pushes, it side-steps, then backs off, and
// the third time gives the job up for a while (the time counts as stuck time). When a zone
// or a pause took control away it lifts and touches again, as a person would; while the
// joystick is hidden (camera flights, the level panel, a cashier waking) it waits. Goods
// move between stacks only from the moment the carried stack comes into a stack's zone, so
// standing in a rack's or shelf's zone with nothing moving makes it step out and back in.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "autoplay/VirtualThumb.h"
#include "items/ItemType.h"
#include "scene/Bounds.h"
#include "scene/Component.h"
#include "scene/Object.h"

class BaseUnlocker;
class Casher;
class CasherBot;
class Collider;
class FloatingJoystick;
class GameManager;
class ItemBatchHandler;
class ItemBatchStacker;
class MoneyBox;
class PlayerController;
class PublicRack;
class StoreRack;

class Autopilot : public Component {
public:
    enum class Task { None, ClaimReward, WakeCashier, BuyPad, ServeDesk, StockRack, FetchGoods, CollectMoney, PayPad, WaitAtDesk };
    static const char* TaskName(Task task);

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
    int reentries = 0;        // steps out of a rack's or shelf's zone to start its transfer anew
    int abandonedJobs = 0;    // jobs given up (stuck or too slow)
    int buttonTaps = 0;       // taps that reached a button
    int jobsStarted = 0;

    Task task() const { return job_.task; }
    // What the current job is about (the object's name), for the log and the report.
    std::string JobTargetName() const;
    // The thumb, for tests.
    const VirtualThumb& thumb() const { return thumb_; }

    // Out of line: the referenced types are only declared here.
    Autopilot();
    ~Autopilot() override;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Job {
        Task task = Task::None;
        Ref<Component> target;   // desk, pile, rack, shelf, pad or cashier
        Ref<Collider> zone;      // the volume to stand in (may be empty: walk to the target)
        ItemType kind = ItemType::None;
        int wantCarried = 0;     // fetching: stop once carrying this many of `kind`
        float score = 0;
        double startedAt = 0;
    };
    struct Waiting {  // a desk with shoppers and nobody serving, since when
        Ref<Casher> desk;
        double since = 0;
    };
    struct Shunned {  // a target given up until a time
        Ref<Component> target;
        double until = 0;
    };

    // The scene's parts, looked up again every few seconds.
    void Survey(double now);
    bool ClaimReward(GameManager* hub, double now);
    void Decide(PlayerController* player, double now);
    void Consider(Job& best, Job candidate, const glm::vec3& at) const;
    bool JobDone(const Job& job, PlayerController* player) const;
    bool Arrived(const Job& job, PlayerController* player) const;
    void Walk(PlayerController* player, FloatingJoystick* stick, double now);
    void Plan(const glm::vec3& from, const glm::vec3& to, double now);
    void CheckHeadway(const glm::vec3& at, const glm::vec3& heading, double now);
    void GiveUp(double now);
    void Switch(Job job, double now);
    void Stand(double now);
    bool IsShunned(const Component* target, double now) const;
    double WaitedAt(const Casher* desk) const;
    void TrackWaitingDesks(double now);

    void CheckTransfer(PlayerController* player, double now);
    void CheckWake(PlayerController* player, double now);
    // Walks out of a zone (then the job brings the player back in): zones react to comings.
    void StepOut(const Bounds& zone, const glm::vec3& from);
    static bool CarryTouches(const ItemBatchHandler* stack, const Collider* zone, float margin);
    glm::vec3 JobPoint(const Job& job) const;
    static Collider* TriggerOf(const Component* c);
    static int Carried(const ItemBatchHandler* stack, ItemType kind);
    static float Fill(const ItemBatchStacker* stacker);
    ItemBatchStacker* ShelfFor(const PublicRack* rack) const;
    int QueueLength(const Casher* desk) const;
    bool Unserved(const Casher* desk) const;

    VirtualThumb thumb_;
    Job job_;
    double nextDecision_ = 0;
    double nextSurvey_ = 0;
    double nextTap_ = 0;
    double panelSeenAt_ = -1;

    // Walking state.
    std::vector<glm::vec3> path_;
    std::size_t corner_ = 0;
    glm::vec3 pathGoal_{0.0f};
    double replanAt_ = 0;
    glm::vec3 progressAt_{0.0f};
    double progressTime_ = 0;
    int stuckCount_ = 0;
    glm::vec3 dodge_{0.0f};
    double dodgeUntil_ = -1;
    double arrivedAt_ = -1;
    double transferIdleSince_ = -1;
    double wakeIdleSince_ = -1;
    glm::vec3 lastHeading_{0.0f, 0.0f, 1.0f};
    bool reenter_ = false;       // stepping out of a stack's zone to come back in
    glm::vec3 exitPoint_{0.0f};

    // Survey.
    std::vector<Ref<Casher>> desks_;
    std::vector<Ref<CasherBot>> cashiers_;
    std::vector<Ref<MoneyBox>> piles_;
    std::vector<Ref<BaseUnlocker>> pads_;
    std::vector<Ref<PublicRack>> racks_;
    std::vector<Ref<StoreRack>> shelves_;
    std::vector<Waiting> waiting_;
    std::vector<Shunned> shunned_;
    mutable std::vector<std::string> warnedNoZone_;
};
