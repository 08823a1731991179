#pragma once
// One part of the game the autopilot knows how to play (the shop floor, the night chores, ...).
// A play looks at the scene now and then, proposes jobs with a score, and for its own jobs
// says where to stand, when the player is there and when the job is done. The autopilot
// takes the best proposal of all plays, walks there and stands; it never calls a game
// operation that changes state, so plays only read the scene.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "items/ItemType.h"
#include "scene/Bounds.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"

class Autopilot;
class BaseUnlocker;
class AutopilotPlay;
class Button;
class Collider;
class ItemBatchHandler;
class ItemBatchStacker;
class PlayerController;
class Scene;

// What the autopilot sees this frame.
struct AutopilotView {
    PlayerController* player = nullptr;
    ItemBatchHandler* stack = nullptr;  // the player's carried stack (may be empty)
    double money = 0;
    double now = 0;
    glm::vec3 at{0.0f};
};

struct AutopilotJob {
    AutopilotPlay* play = nullptr;  // none: no job
    int kind = 0;                   // the play's own job kind
    Ref<Component> target;          // what the job is about
    Ref<Collider> zone;             // the volume to stand in (empty: the target's own trigger)
    ItemType item = ItemType::None;
    int wantCarried = 0;            // fetching: stop once carrying this many of `item`
    float score = 0;
    bool holdBonus = true;          // the job in hand is kept against near-equal ones
    double startedAt = 0;

    bool Is(const AutopilotPlay* p, int k) const { return play == p && kind == k; }
    bool Same(const AutopilotJob& o) const { return play == o.play && kind == o.kind && target.Get() == o.target.Get(); }
};

// A button a showing panel waits for (the level reward's claim, a panel's close button).
struct AutopilotTap {
    Button* button = nullptr;
    const char* what = "";
};

class AutopilotPlay {
public:
    virtual ~AutopilotPlay() = default;

    virtual const char* JobName(int kind) const = 0;
    // Looks the scene's parts up again (every few seconds).
    virtual void Survey(Scene& scene) = 0;
    // Every frame, before any decision: bookkeeping that needs every frame.
    virtual void Observe(Autopilot&, const AutopilotView&) {}
    // A panel is up that wants a tap before anything else happens.
    virtual AutopilotTap PendingTap(const AutopilotView&) { return {}; }
    // Offers jobs through Autopilot::Consider.
    virtual void Propose(Autopilot& pilot, const AutopilotView& view) = 0;
    virtual bool Done(const AutopilotJob& job, const Autopilot& pilot, const AutopilotView& view) const = 0;
    // Standing where the job is done. By default: over the zone, or near the target.
    virtual bool Arrived(const AutopilotJob& job, const Autopilot& pilot, const AutopilotView& view) const;
    // Where to walk. By default: the zone's centre, or the target.
    virtual glm::vec3 Point(const AutopilotJob& job) const;
    // Every frame on one of its jobs, before the arrival test (stepping out and back in).
    virtual void Tend(AutopilotJob&, Autopilot&, const AutopilotView&) {}
};

// Small geometric and scene helpers the plays share.
namespace autoplay {

inline glm::vec3 Flat(const glm::vec3& v) { return {v.x, 0.0f, v.z}; }
inline float FlatDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(Flat(a - b)); }

// Whether a point lies over a zone's box on the floor plan, widened (or narrowed) by margin.
inline bool OverZone(const Bounds& b, const glm::vec3& p, float margin) {
    return std::abs(p.x - b.center.x) <= b.extents.x + margin && std::abs(p.z - b.center.z) <= b.extents.z + margin;
}

inline bool Live(const Component* c) { return c && c->gameObject() && c->gameObject()->activeInHierarchy(); }

template <class T>
void Keep(std::vector<Ref<T>>& out, const std::vector<T*>& found) {
    out.clear();
    out.reserve(found.size());
    for (T* t : found) out.emplace_back(t);
}

// The object's trigger volume (or its first collider).
Collider* TriggerOf(const Component* c);
// How many goods of a kind a carried stack holds.
int Carried(const ItemBatchHandler* stack, ItemType kind);
// How full a fixed stack is, 0..1 (1 when it has no room at all).
float Fill(const ItemBatchStacker* stacker);
// Whether the carried stack's volume touches a zone on the floor plan.
bool CarryTouches(const ItemBatchHandler* stack, const Collider* zone, float margin);
// Goods move between the carried stack and a fixed stack only from the moment the carried
// stack comes into the fixed stack's zone: standing there with nothing moving (it came in
// while there was nothing to move, or another zone took over) steps out and back in.
void TendStackTransfer(const AutopilotJob& job, Autopilot& pilot, const AutopilotView& view);
// A bin empties a stack once a visit, while the player stands still in it: standing there
// with nothing going in steps out and back in.
void TendBinVisit(const AutopilotJob& job, Autopilot& pilot, const AutopilotView& view, bool emptying);
// Whether the carried stack is dealing with the job's stack (goods move only then).
bool DealingWith(const AutopilotJob& job, const AutopilotView& view, const Autopilot& pilot);
// What the cheapest active pad still lacks (0 when none is active): money kept for progress
// before any goes into upgrades.
double NextPadOwed(const std::vector<Ref<BaseUnlocker>>& pads);

}  // namespace autoplay
