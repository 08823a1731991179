/*
 * Looks for things in the running scene that have stayed wrong for too long and keeps a count and
 * a list of them for a report. Update runs the checks on two clocks: walkers on one, stacks,
 * places and steps on the other. Each check keeps a map from an object's address to a Tracked
 * record and passes every suspicious case to Follow, which turns it into an incident once its time
 * limit is passed. Sweep closes each pass over a map. Places and steps come from reporters that
 * Start registers and OnDestroy takes back, and Write puts the results into the JSON report.
 */
#include "autoplay/Watchdog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "cafe/CafeWatch.h"
#include "core/WatchReport.h"
#include "items/ItemBatchHandler.h"
#include "items/ItemBatchStacker.h"
#include "items/Items.h"
#include "items/PublicRack.h"
#include "items/TrollyController.h"
#include "nav/NavMeshAgent.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "shoppers/Casher.h"
#include "shoppers/Customer.h"
#include "shoppers/WaitingQueue.h"
#include "staff/WorkerBehaviour.h"
#include "staff/WorkerManager.h"
#include "time/Time.h"
#include "tutorial/TutorialWatch.h"

namespace {

const char* KindName(Watchdog::Kind k) {
    switch (k) {
        case Watchdog::Kind::StuckWalker: return "stuck_walker";
        case Watchdog::Kind::UnlistedGood: return "unlisted_good";
        case Watchdog::Kind::HeldPlace: return "held_place";
        case Watchdog::Kind::WaitingStep: return "waiting_step";
    }
    return "?";
}

// Accepts null, so callers can pass a reference's target without checking it first.
bool Active(const Component* c) { return c && c->gameObject() && c->gameObject()->activeInHierarchy(); }

// A missing transform gives the world origin, so an incident at 0, 0, 0 may just mean that the
// place had none.
glm::vec3 At(const Transform* t) { return t ? t->position() : glm::vec3(0.0f); }

// One decimal is kept: 2.46 becomes "2.5 m".
std::string Metres(float m) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f m", static_cast<double>(m));
    return buf;
}

// The supermarket's places: rack spots held by shoppers, the standing places at stacks and the
// waiting places held by stock workers, queue places and desks.
void ReportSupermarket(WatchReport::Sink& sink) {
    // Reporters may be called with no scene loaded, when there is nothing to report.
    if (!Engine::Get().HasActiveScene()) return;
    Scene& s = Engine::Get().scene();
    for (PublicRack* rack : s.FindAll<PublicRack>())
        for (RegisterPos& pos : rack->registerPoses)
            sink.Place(&pos, "rack spot", rack->name(), At(pos.transform.Get()), pos.bIsOccupied);
    // The address of the stack's registerPos is the key. Place and Holds must name the same
    // address, or a claimed place would look abandoned.
    for (ItemBatchStacker* stack : s.FindAll<ItemBatchStacker>())
        sink.Place(&stack->registerPos, "stand", stack->name(), At(stack->registerPos.transform.Get()),
                   stack->registerPos.bIsOccupied);
    for (WorkerManager* m : s.FindAll<WorkerManager>())
        for (RegisterPos& pos : m->wattingList)
            sink.Place(&pos, "worker waiting place", m->name(), At(pos.transform.Get()), pos.bIsOccupied);
    for (Customer* c : s.FindAll<Customer>())
        if (c->registerPos && c->registerRack) sink.Holds(c->registerPos, c->name());
    // A worker may claim up to three places at once. A claim on a place that is not held does no
    // harm, since claims are only looked up for held places.
    for (WorkerBehaviour* w : s.FindAll<WorkerBehaviour>()) {
        if (ItemBatchStacker* g = w->giver.Get()) sink.Holds(&g->registerPos, w->name());
        if (ItemBatchStacker* r = w->receiver.Get()) sink.Holds(&r->registerPos, w->name());
        if (RegisterPos* p = w->registerPos()) sink.Holds(p, w->name());
    }
    for (WaitingQueue* q : s.FindAll<WaitingQueue>()) {
        // The two lists can differ in length. With 3 customers and 5 positions, places 0 to 2 are
        // held and 3 and 4 are free; customers beyond the last position get no place.
        const std::size_t n = std::min(q->customersInQueue.size(), q->queuePositions.size());
        for (std::size_t i = 0; i < q->queuePositions.size(); ++i) {
            Customer* c = i < n ? q->customersInQueue[i].Get() : nullptr;
            const bool held = i < q->customersInQueue.size();
            const std::string name = q->transform()->parent() ? q->transform()->parent()->name() : q->name();
            sink.Place(&q->queuePositions[i], "queue place", name + "#" + std::to_string(i),
                       At(q->queuePositions[i].Get()), held);
            // An entry whose customer is gone or inactive still holds its place but claims
            // nothing, which is what makes it show up as held by nobody.
            if (held && Active(c)) sink.Holds(&q->queuePositions[i], c->name());
        }
    }
    for (Casher* d : s.FindAll<Casher>()) {
        Customer* c = d->currentCustomer.Get();
        // A reference to a destroyed customer counts as holding the desk although Get gives no
        // customer to claim it, so a desk left that way is noticed.
        const bool held = d->currentCustomer.IsDangling() || c;
        sink.Place(d, "desk", d->name(), At(d->transform()), held);
        if (Active(c)) sink.Holds(d, c->name());
    }
}

// Every stack's slots and list: (slots, list, name, owner object).
template <class Fn>
void ForEachStack(Scene& s, Fn fn) {
    // The first argument serves only as an identity, so the four owner types can share one
    // callback that takes a plain pointer.
    for (ItemBatchStacker* st : s.FindAll<ItemBatchStacker>()) fn(st, st->itemSlots, st->currentItems, st->name());
    for (ItemBatchHandler* h : s.FindAll<ItemBatchHandler>())
        fn(h, h->itemStackerSetting.itemSlots, h->itemStackerSetting.currentItems, h->gameObject()->name());
    for (Customer* c : s.FindAll<Customer>())
        fn(c, c->stackerSetting.itemSlots, c->stackerSetting.currentItems, c->name());
    for (TrollyController* t : s.FindAll<TrollyController>())
        fn(t, t->itemStackerSetting.itemSlots, t->itemStackerSetting.currentItems, t->name());
}

}  // namespace

// Seconds since Start, and 0 before it, so incident times are relative to the watchdog and not to
// the game clock.
double Watchdog::Now() const { return startedAt_ < 0 ? 0.0 : Time::time() - startedAt_; }

void Watchdog::Start() {
    startedAt_ = Time::time();
    // The subsystems of the game scene that report here; others add their own reporters.
    for (WatchReport::Reporter r : {WatchReport::Reporter(ReportSupermarket), WatchReport::Reporter(CafeWatch::Report),
                                    WatchReport::Reporter(TutorialWatch::Report)})
        reporters_.push_back(WatchReport::Add(std::move(r)));
}

void Watchdog::OnDestroy() {
    // The tokens are the only handle on the reporters Start added; without this they would stay
    // registered after the watchdog is gone.
    for (EventToken t : reporters_) WatchReport::Remove(t);
    reporters_.clear();
}

void Watchdog::Update() {
    const double dt = Time::deltaTime();
    walkClock_ += dt;
    checkClock_ += dt;
    if (walkClock_ >= kWalkSampleInterval) {
        // Set to zero instead of reduced by the interval, so one long frame brings a single pass
        // and not several in a row.
        walkClock_ = 0;
        SampleWalkers();
    }
    if (checkClock_ >= kCheckInterval) {
        checkClock_ = 0;
        CheckStacks();
        CheckPlacesAndSteps();
    }
}

// Runs every check at once and leaves both clocks alone, so the regular passes keep their rhythm.
// Limits still apply: a case first met here is not reported yet.
void Watchdog::CheckAll() {
    SampleWalkers();
    CheckStacks();
    CheckPlacesAndSteps();
}

// Moves one case on. The incident field holds the state: 0 or more is an index into incidents_, -2
// means counted but not listed, and otherwise nothing has been reported. The caller must have set
// since when the case began.
void Watchdog::Follow(Tracked& t, Kind kind, double limit, const glm::vec3& at, const std::string& who,
                      const std::string& what) {
    // Marked before any early return, so a case already reported still counts as met in this pass.
    t.seen = true;
    const double lasted = Now() - t.since;
    if (t.incident >= 0) {
        // A reported case only gets its duration and position refreshed; its kind, time and texts
        // stay as they were at the first report.
        Incident& i = incidents_[static_cast<std::size_t>(t.incident)];
        i.seconds = lasted;
        i.at = at;
        return;
    }
    if (t.incident == -2 || lasted <= limit) return;
    // Counted once per case and before the list limit is tested, so the counts stay right when the
    // list is full.
    ++counts_[static_cast<int>(kind)];
    if (incidents_.size() >= kMaxListed) {
        t.incident = -2;
        return;
    }
    // An index is kept because adding to the list may move its entries.
    t.incident = static_cast<int>(incidents_.size());
    incidents_.push_back({kind, Now(), lasted, at, who, what, false});
}

void Watchdog::SampleWalkers() {
    if (!Engine::Get().HasActiveScene()) return;
    for (NavMeshAgent* a : Engine::Get().scene().FindAll<NavMeshAgent>()) {
        if (!a->enabled() || a->isStopped()) continue;
        // An agent still waiting for its path counts as wanting to walk, so one whose path never
        // comes is caught as well.
        const bool wants = a->pathPending() || (a->hasPath() && !a->hasArrived());
        if (!wants) continue;
        const glm::vec3 at = a->transform()->position();
        auto [it, fresh] = walkers_.try_emplace(a);
        Tracked& t = it->second;
        // Distance is measured from the anchor, not from the last sample. Slow progress adds up
        // and resets the watch, while pacing to and fro within kStuckDistance counts as standing
        // still.
        if (fresh || glm::distance(at, t.anchor) >= kStuckDistance) {
            // Moving (or new): a fresh watch from here.
            if (t.incident >= 0) incidents_[static_cast<std::size_t>(t.incident)].over = true;
            // The old incident has to be closed before this, since the reset drops its index. If
            // the agent sticks again, that is a new incident.
            t = Tracked{};
            t.since = Now();
            t.anchor = at;
        }
        Follow(t, Kind::StuckWalker, kStuckSeconds, at, a->gameObject()->name(),
               "wants to walk, " + Metres(glm::distance(at, a->destination())) + " from its destination");
    }
    Sweep(walkers_, incidents_);
}

void Watchdog::CheckStacks() {
    if (!Engine::Get().HasActiveScene()) return;
    Scene& s = Engine::Get().scene();
    ForEachStack(s, [&](const void* stack, const std::vector<Ref<Transform>>& slots, const std::vector<Ref<Items>>& list,
                        const std::string& name) {
        // Both sets are built first so that the two loops below can test slots against the list
        // and the list against slots without searching each time.
        std::unordered_set<const Transform*> slotSet;
        for (const Ref<Transform>& slot : slots)
            if (slot) slotSet.insert(slot.Get());
        std::unordered_set<const Items*> listed;
        for (const Ref<Items>& i : list)
            if (i) listed.insert(i.Get());
        for (const Ref<Transform>& slot : slots) {
            if (!slot) continue;
            for (Transform* child : slot->children()) {
                Items* good = child->gameObject()->GetComponent<Items>();
                // Switched-off goods are passed over here, as are children that are not goods.
                if (!good || !child->gameObject()->activeSelf() || listed.count(good)) continue;
                // The key pairs stack and good, so the same good can be followed separately for
                // two stacks. The loop over the list uses the same key, and a good cannot fail
                // both tests in one pass.
                auto [it, fresh] = goods_.try_emplace({stack, good});
                if (fresh) it->second.since = Now();
                Follow(it->second, Kind::UnlistedGood, kUnlistedSeconds, child->position(), name,
                       good->name() + " sits in slot " + slot->name() + " but is not on the list");
            }
        }
        for (const Ref<Items>& i : list) {
            if (!i) continue;
            const Transform* parent = i->transform()->parent();
            // Null slots were left out of the set, so a good without a parent is never taken for
            // one in a slot.
            if (slotSet.count(parent)) continue;
            auto [it, fresh] = goods_.try_emplace({stack, i.Get()});
            if (fresh) it->second.since = Now();
            Follow(it->second, Kind::UnlistedGood, kUnlistedSeconds, i->transform()->position(), name,
                   i->name() + " is on the list but sits in " + (parent ? parent->name() : std::string("no slot")));
        }
    });
    Sweep(goods_, incidents_);
}

namespace {
// Gathers everything before anything is judged, because a claim may arrive before or after the
// place it belongs to.
struct Collected final : WatchReport::Sink {
    struct PlaceInfo {
        std::string kind, name;
        glm::vec3 at{0.0f};
        bool held = false;
    };
    struct StepInfo {
        std::string what;
        glm::vec3 at{0.0f};
    };
    std::map<const void*, PlaceInfo> places;
    std::unordered_set<const void*> claimed;
    std::map<const void*, StepInfo> steps;
    void Place(const void* key, const std::string& kind, const std::string& name, const glm::vec3& at,
               bool held) override {
        PlaceInfo& p = places[key];
        p.kind = kind;
        p.name = name;
        p.at = at;
        // If a place is reported twice, one report of it being held is enough; the name and
        // position come from the last.
        p.held = p.held || held;
    }
    // Who holds the place does not matter here, only that somebody does.
    void Holds(const void* key, const std::string&) override { claimed.insert(key); }
    void Waiting(const void* key, const std::string& what, const glm::vec3& at) override { steps[key] = {what, at}; }
};
}  // namespace

void Watchdog::CheckPlacesAndSteps() {
    Collected c;
    WatchReport::Collect(c);
    for (const auto& [key, p] : c.places) {
        // A place that is free or claimed is not followed in this pass, so only an unbroken spell
        // of being held by nobody builds up time.
        if (!p.held || c.claimed.count(key)) continue;
        auto [it, fresh] = places_.try_emplace(key);
        if (fresh) it->second.since = Now();
        Follow(it->second, Kind::HeldPlace, kHeldSeconds, p.at, p.name, p.kind + " held by nobody active");
    }
    Sweep(places_, incidents_);
    for (const auto& [key, st] : c.steps) {
        auto [it, fresh] = steps_.try_emplace(key);
        // A changed text means the step has moved on, so its watch starts again. Reporters must
        // keep the text steady while waiting: one with a running number in it would never reach
        // the limit.
        if (fresh || it->second.text != st.what) {
            if (it->second.incident >= 0) incidents_[static_cast<std::size_t>(it->second.incident)].over = true;
            it->second = Tracked{};
            it->second.since = Now();
            it->second.text = st.what;
        }
        Follow(it->second, Kind::WaitingStep, kWaitingSeconds, st.at, st.what, "waiting");
    }
    Sweep(steps_, incidents_);
}

// The counts can be higher than the number of listed incidents, as the list stops at kMaxListed.
void Watchdog::Write(nlohmann::json& report) const {
    nlohmann::json w;
    w["stuck_walkers"] = count(Kind::StuckWalker);
    w["unlisted_goods"] = count(Kind::UnlistedGood);
    w["held_places"] = count(Kind::HeldPlace);
    w["waiting_steps"] = count(Kind::WaitingStep);
    nlohmann::json list = nlohmann::json::array();
    for (const Incident& i : incidents_) {
        // Keeps one decimal: 12.34 becomes 123.4, rounds to 123 and ends as 12.3.
        const auto round1 = [](double v) { return std::round(v * 10.0) / 10.0; };
        list.push_back({{"kind", KindName(i.kind)},
                        {"time", round1(i.time)},
                        {"seconds", round1(i.seconds)},
                        {"at", {round1(i.at.x), round1(i.at.y), round1(i.at.z)}},
                        {"who", i.who},
                        {"what", i.what},
                        {"over", i.over}});
    }
    w["incidents"] = list;
    report["watchdog"] = w;
}

// Leaves the report untouched when there is no scene or no active watchdog, so readers must allow
// for a missing "watchdog" entry.
void Watchdog::WriteActive(nlohmann::json& report) {
    if (!Engine::Get().HasActiveScene()) return;
    if (Watchdog* w = Engine::Get().scene().FindFirstActive<Watchdog>()) w->Write(report);
}

REGISTER_COMPONENT(Watchdog, 1002, [](auto&) {});
