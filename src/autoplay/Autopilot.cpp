#include "autoplay/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "items/ItemBatchHandler.h"
#include "items/ItemBatchStacker.h"
#include "items/PublicRack.h"
#include "items/StorageHandler.h"
#include "items/StoreRack.h"
#include "log/Log.h"
#include "nav/NavMeshSystem.h"
#include "physics/Collider.h"
#include "player/FloatingJoystick.h"
#include "player/OnTrigger.h"
#include "player/PlayerController.h"
#include "progress/BaseUnlocker.h"
#include "progress/LevelManager.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "shoppers/Casher.h"
#include "shoppers/CasherBot.h"
#include "shoppers/Customer.h"
#include "shoppers/MoneyBox.h"
#include "shoppers/WaitingQueue.h"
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

// Scores of the jobs (see the header for the order they give).
constexpr float kWakeScore = 95.0f;
constexpr float kFreePadScore = 85.0f;
constexpr float kBuyPadScore = 80.0f;
constexpr float kServeBase = 50.0f;
constexpr float kServePerShopper = 8.0f;
constexpr float kServeWaitCap = 25.0f;
constexpr float kServeHold = 20.0f;     // bonus of the desk in hand during a stint
constexpr float kServeTired = -10.0f;   // and after it
constexpr float kStockBase = 60.0f;
constexpr float kFetchBase = 30.0f;
constexpr float kFetchLowFill = 0.8f;   // racks fuller than this are left alone
constexpr float kCollectBase = 30.0f;
constexpr float kPartialPadScore = 15.0f;
constexpr float kWaitDeskScore = 10.0f;
constexpr float kHoldBonus = 15.0f;     // the job in hand
constexpr float kPerMetre = 0.4f;
constexpr float kDistanceCap = 15.0f;
constexpr float kSurveyInterval = 2.0f;
constexpr float kReplanInterval = 1.0f;
constexpr float kDodgeTime = 0.8f;
constexpr float kSlowRadius = 1.0f;     // metres before the end at which the thumb eases off
constexpr float kTransferIdle = 0.6f;   // seconds in a stack's zone with no goods moving
constexpr float kWakeIdle = 1.0f;       // seconds beside a sleeping cashier who does not wake
constexpr float kBodyClearance = 0.6f;  // the player's body is out of a zone this far past it
constexpr float kPanelDelay = 0.5f;     // a person needs a moment to see the panel

glm::vec3 Flat(const glm::vec3& v) { return {v.x, 0.0f, v.z}; }
float FlatDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(Flat(a - b)); }

// Whether a point lies over a zone's box on the floor plan, widened (or narrowed) by margin.
bool OverZone(const Bounds& b, const glm::vec3& p, float margin) {
    return std::abs(p.x - b.center.x) <= b.extents.x + margin && std::abs(p.z - b.center.z) <= b.extents.z + margin;
}

template <class T>
void Keep(std::vector<Ref<T>>& out, const std::vector<T*>& found) {
    out.clear();
    out.reserve(found.size());
    for (T* t : found) out.emplace_back(t);
}

bool Live(const Component* c) { return c && c->gameObject() && c->gameObject()->activeInHierarchy(); }

}  // namespace

const char* Autopilot::TaskName(Task task) {
    switch (task) {
        case Task::None: return "none";
        case Task::ClaimReward: return "claim reward";
        case Task::WakeCashier: return "wake cashier";
        case Task::BuyPad: return "buy pad";
        case Task::ServeDesk: return "serve desk";
        case Task::StockRack: return "stock rack";
        case Task::FetchGoods: return "fetch goods";
        case Task::CollectMoney: return "collect money";
        case Task::PayPad: return "pay toward pad";
        case Task::WaitAtDesk: return "wait at desk";
    }
    return "?";
}

std::string Autopilot::JobTargetName() const {
    const Component* c = job_.target.Get();
    return c ? c->name() : std::string();
}

Autopilot::Autopilot() = default;
Autopilot::~Autopilot() = default;

void Autopilot::OnEnable() {
    nextDecision_ = 0;
    nextSurvey_ = 0;
}

void Autopilot::OnDisable() { thumb_.Lift(); }

// ---- looking at the scene -----------------------------------------------------------------

void Autopilot::Survey(double now) {
    if (now < nextSurvey_) return;
    nextSurvey_ = now + kSurveyInterval;
    Scene* s = scene();
    if (!s) return;
    Keep(desks_, s->FindAll<Casher>());
    Keep(cashiers_, s->FindAll<CasherBot>());
    Keep(piles_, s->FindAll<MoneyBox>());
    Keep(pads_, s->FindAll<BaseUnlocker>());
    // Racks in the hub's fixed order; shelves from the storage area, then any others.
    racks_.clear();
    shelves_.clear();
    if (GameManager* hub = GameManager::Instance.Get()) {
        for (const auto& r : hub->publicRacks)
            if (r) racks_.push_back(r);
        if (StorageHandler* storage = hub->storageHandler.Get())
            for (const auto& sh : storage->rackers)
                if (sh) shelves_.push_back(sh);
    }
    for (const auto& r : racks_)
        if (StoreRack* own = r->storageRack.Get())
            if (std::none_of(shelves_.begin(), shelves_.end(), [own](const Ref<StoreRack>& x) { return x.Get() == own; }))
                shelves_.emplace_back(own);
}

Collider* Autopilot::TriggerOf(const Component* c) {
    if (!c) return nullptr;
    Collider* any = nullptr;
    for (Collider* col : c->gameObject()->GetComponents<Collider>()) {
        if (col->isTrigger) return col;
        if (!any) any = col;
    }
    return any;
}

int Autopilot::Carried(const ItemBatchHandler* stack, ItemType kind) {
    if (!stack) return 0;
    int n = 0;
    for (const auto& item : stack->itemStackerSetting.currentItems)
        if (item && item->itemType == kind) ++n;
    return n;
}

float Autopilot::Fill(const ItemBatchStacker* stacker) {
    if (!stacker || stacker->maxCapacity <= 0) return 1.0f;
    return static_cast<float>(stacker->currentItems.size()) / static_cast<float>(stacker->maxCapacity);
}

ItemBatchStacker* Autopilot::ShelfFor(const PublicRack* rack) const {
    // Its own shelf first, then the storage shelf of its kind holding the most goods. Only
    // goods of the shelf's own kind count: the carried stack takes nothing else from it.
    if (StoreRack* own = rack->storageRack.Get())
        if (Live(own) && own->itemType == rack->itemType && own->CanGiveOfType(rack->itemType) &&
            !IsShunned(own, Time::time()))
            return own;
    ItemBatchStacker* best = nullptr;
    for (const auto& sh : shelves_) {
        StoreRack* s = sh.Get();
        if (!Live(s) || s->itemType != rack->itemType || !s->CanGiveOfType(rack->itemType) || IsShunned(s, Time::time()))
            continue;
        if (!best || s->currentItems.size() > best->currentItems.size()) best = s;
    }
    return best;
}

int Autopilot::QueueLength(const Casher* desk) const {
    const WaitingQueue* q = desk->waitingQueue.Get();
    if (!q) return 0;
    int n = 0;
    for (const auto& c : q->customersInQueue)
        if (c && c->gameObject()->activeInHierarchy()) ++n;
    return n;
}

bool Autopilot::Unserved(const Casher* desk) const {
    const CasherBot* bot = desk->casherBot.Get();
    return !(bot && bot->IsUnlocked);
}

bool Autopilot::IsShunned(const Component* target, double now) const {
    for (const Shunned& s : shunned_)
        if (s.target.Get() == target && now < s.until) return true;
    return false;
}

double Autopilot::WaitedAt(const Casher* desk) const {
    for (const Waiting& w : waiting_)
        if (w.desk.Get() == desk) return Time::time() - w.since;
    return 0.0;
}

void Autopilot::TrackWaitingDesks(double now) {
    std::erase_if(waiting_, [](const Waiting& w) { return !w.desk; });
    for (const auto& ref : desks_) {
        Casher* desk = ref.Get();
        if (!desk) continue;
        const bool waits = desk->isUnlocked && Unserved(desk) && QueueLength(desk) > 0 && !desk->isPlayerAtDesk;
        auto it = std::find_if(waiting_.begin(), waiting_.end(), [desk](const Waiting& w) { return w.desk.Get() == desk; });
        if (waits && it == waiting_.end()) waiting_.push_back({Ref<Casher>(desk), now});
        if (!waits && it != waiting_.end()) waiting_.erase(it);
    }
    std::erase_if(shunned_, [now](const Shunned& s) { return !s.target || now >= s.until; });
}

// ---- the frame ----------------------------------------------------------------------------

void Autopilot::Update() {
    const double now = Time::time();
    GameManager* hub = GameManager::Instance.Get();
    PlayerController* player = hub ? hub->playerController() : nullptr;
    FloatingJoystick* stick = player ? player->playerControllerData.joystick.Get() : nullptr;
    if (!player || !stick) {
        thumb_.Lift();
        return;
    }
    Survey(now);
    TrackWaitingDesks(now);
    if (ClaimReward(hub, now)) return;

    // Control is away (a camera flight, a cashier waking, a cut scene): wait with the thumb up.
    if (!stick->isActiveAndEnabled()) {
        thumb_.Lift();
        Stand(now);
        job_.startedAt += Time::deltaTime();  // time without control does not count against the job
        return;
    }

    if (job_.task != Task::None && JobDone(job_, player)) {
        job_ = Job{};
        nextDecision_ = now;
    }
    if (now >= nextDecision_) {
        nextDecision_ = now + decideInterval;
        Decide(player, now);
    }
    if (job_.task == Task::None) {
        thumb_.Lift();
        Stand(now);
        return;
    }
    CheckTransfer(player, now);
    if (Arrived(job_, player)) {
        if (arrivedAt_ < 0) arrivedAt_ = now;
        thumb_.Lift();
        Stand(now);
        return;
    }
    arrivedAt_ = -1;
    if (now - job_.startedAt > jobTimeout) {
        GiveUp(now);
        thumb_.Lift();
        return;
    }
    Walk(player, stick, now);
}

bool Autopilot::ClaimReward(GameManager* hub, double now) {
    LevelManager* levels = hub->levelManager();
    GameObject* panel = levels ? levels->levelCompletePanel.Get() : nullptr;
    if (!panel || !panel->activeInHierarchy()) {
        panelSeenAt_ = -1;
        if (job_.task == Task::ClaimReward) job_ = Job{};
        return false;
    }
    if (job_.task != Task::ClaimReward) {
        Job claim;
        claim.task = Task::ClaimReward;
        claim.target = levels->climBtn.Get();
        Switch(claim, now);
    }
    thumb_.Lift();
    Stand(now);
    if (panelSeenAt_ < 0) panelSeenAt_ = now;
    if (now - panelSeenAt_ >= kPanelDelay && now >= nextTap_) {
        nextTap_ = now + tapInterval;
        if (VirtualThumb::Tap(levels->climBtn.Get())) ++buttonTaps;
    }
    return true;
}

// ---- choosing a job -----------------------------------------------------------------------

void Autopilot::Consider(Job& best, Job candidate, const glm::vec3& at) const {
    const Component* target = candidate.target.Get();
    if (!target || IsShunned(target, Time::time())) return;
    if (!candidate.zone) candidate.zone = TriggerOf(target);
    const float metres = FlatDistance(at, JobPoint(candidate));
    candidate.score -= std::min(kDistanceCap, metres * kPerMetre);
    if (job_.task == candidate.task && job_.target.Get() == target && candidate.task != Task::ServeDesk)
        candidate.score += kHoldBonus;
    if (best.task == Task::None || candidate.score > best.score) best = candidate;
}

void Autopilot::Decide(PlayerController* player, double now) {
    GameManager* hub = GameManager::Instance.Get();
    EconomyManager* economy = hub ? hub->economyManager() : nullptr;
    const double money = economy ? economy->totalMoney() : 0.0;
    const glm::vec3 at = player->transform()->position();
    ItemBatchHandler* stack = player->itemBatchHandler.Get();
    Job best;

    // Sleeping cashiers.
    for (const auto& ref : cashiers_) {
        CasherBot* bot = ref.Get();
        if (!Live(bot) || !bot->IsUnlocked || !bot->bIsOnBrack || bot->isWaking()) continue;
        Job j;
        j.task = Task::WakeCashier;
        j.target = bot;
        j.score = kWakeScore;
        Consider(best, j, at);
    }

    // Pads: the cheapest one the purse covers, and the cheapest of all for idle paying.
    BaseUnlocker* cheapest = nullptr;
    for (const auto& ref : pads_) {
        BaseUnlocker* pad = ref.Get();
        if (!Live(pad) || !pad->CanTakeMoney() || IsShunned(pad, now)) continue;
        if (Collider* c = TriggerOf(pad); c && !c->enabled()) continue;
        if (!cheapest || pad->OwedMoney() < cheapest->OwedMoney()) cheapest = pad;
    }
    if (cheapest) {
        Job j;
        j.target = cheapest;
        const auto owed = static_cast<double>(cheapest->OwedMoney());
        if (owed <= 0) {
            j.task = Task::BuyPad;
            j.score = kFreePadScore;
        } else if (money >= owed) {
            j.task = Task::BuyPad;
            j.score = kBuyPadScore;
        } else if (money >= 1.0) {
            j.task = Task::PayPad;
            j.score = kPartialPadScore;
        }
        if (j.task != Task::None) Consider(best, j, at);
    }
    const double shortfall = cheapest ? std::max(0.0, static_cast<double>(cheapest->OwedMoney()) - money) : 0.0;

    // Desks with shoppers and nobody to bill them.
    Casher* idleDesk = nullptr;
    for (const auto& ref : desks_) {
        Casher* desk = ref.Get();
        if (!Live(desk) || !desk->isUnlocked || !Unserved(desk) || !desk->onTrigger) continue;
        if (!Live(desk->onTrigger.Get())) continue;
        if (!idleDesk) idleDesk = desk;
        const int queue = QueueLength(desk);
        const bool serving = job_.task == Task::ServeDesk && job_.target.Get() == desk;
        if (queue == 0 && !(serving && desk->bIsprocessStarted)) continue;
        Job j;
        j.task = Task::ServeDesk;
        j.target = desk;
        j.zone = TriggerOf(desk->onTrigger.Get());
        j.score = kServeBase + kServePerShopper * static_cast<float>(std::min(queue, 5)) +
                  static_cast<float>(std::min<double>(kServeWaitCap, WaitedAt(desk)));
        if (serving) j.score += now - job_.startedAt < serveStint ? kServeHold : kServeTired;
        Consider(best, j, at);
    }

    // Goods in hand that a rack of their kind can take: the emptiest such rack.
    if (stack) {
        for (const auto& ref : racks_) {
            PublicRack* rack = ref.Get();
            if (!Live(rack) || !rack->bIsUnlocked || !rack->CanReceive()) continue;
            if (Carried(stack, rack->itemType) == 0) continue;
            Job j;
            j.task = Task::StockRack;
            j.target = rack;
            j.kind = rack->itemType;
            j.score = kStockBase + 20.0f * (1.0f - Fill(rack));
            Consider(best, j, at);
        }
        // Racks running low whose kind a shelf holds.
        const int room = stack->itemStackerSetting.maxCapacity - stack->itemCount();
        if (room > 0) {
            for (const auto& ref : racks_) {
                PublicRack* rack = ref.Get();
                if (!Live(rack) || !rack->bIsUnlocked || rack->maxCapacity <= 0) continue;
                const float fill = Fill(rack);
                if (fill >= kFetchLowFill) continue;
                const int carried = Carried(stack, rack->itemType);
                const int need = rack->maxCapacity - static_cast<int>(rack->currentItems.size()) - carried;
                if (need <= 0) continue;
                ItemBatchStacker* shelf = ShelfFor(rack);
                if (!shelf) continue;
                Job j;
                j.task = Task::FetchGoods;
                j.target = shelf;
                j.kind = rack->itemType;
                j.wantCarried = carried + std::min(room, need);
                j.score = kFetchBase + 40.0f * (1.0f - fill) + (rack->currentItems.empty() ? 10.0f : 0.0f);
                Consider(best, j, at);
            }
        }
    }

    // Money piles.
    for (const auto& ref : piles_) {
        MoneyBox* pile = ref.Get();
        if (!Live(pile) || pile->totalMoney <= 0) continue;
        Job j;
        j.task = Task::CollectMoney;
        j.target = pile;
        const double total = pile->totalMoney;
        j.score = shortfall > 0 ? kCollectBase + 5.0f + 35.0f * static_cast<float>(std::min(1.0, total / shortfall))
                                : kCollectBase + (total >= 50 ? 10.0f : 0.0f);
        Consider(best, j, at);
    }

    // Nothing at all: wait where shoppers will pay.
    if (idleDesk) {
        Job j;
        j.task = Task::WaitAtDesk;
        j.target = idleDesk;
        j.zone = TriggerOf(idleDesk->onTrigger.Get());
        j.score = kWaitDeskScore;
        Consider(best, j, at);
    }

    if (best.task == Task::None) {
        if (job_.task != Task::None) Switch(Job{}, now);
        return;
    }
    const bool same = best.task == job_.task && best.target.Get() == job_.target.Get();
    if (same) {
        job_.score = best.score;
        job_.wantCarried = best.wantCarried;
        return;
    }
    Switch(best, now);
}

void Autopilot::Switch(Job job, double now) {
    job.startedAt = now;
    if (job.task != Task::None) ++jobsStarted;
    job_ = std::move(job);
    if (logJobs) Log::Info("Autopilot at {0} s: {1} {2}", now, TaskName(job_.task), JobTargetName());
    path_.clear();
    corner_ = 0;
    replanAt_ = now;
    progressAt_ = glm::vec3(std::numeric_limits<float>::max());
    progressTime_ = now;
    stuckCount_ = 0;
    dodgeUntil_ = -1;
    arrivedAt_ = -1;
    transferIdleSince_ = -1;
    reenter_ = false;
}

bool Autopilot::JobDone(const Job& job, PlayerController* player) const {
    Component* target = job.target.Get();
    if (job.task == Task::ClaimReward) return false;  // ends when the panel goes
    if (!target || !target->gameObject()->activeInHierarchy()) return true;
    ItemBatchHandler* stack = player->itemBatchHandler.Get();
    switch (job.task) {
        case Task::WakeCashier: {
            auto* bot = static_cast<CasherBot*>(target);
            return !bot->bIsOnBrack;
        }
        case Task::BuyPad:
        case Task::PayPad: {
            auto* pad = static_cast<BaseUnlocker*>(target);
            GameManager* hub = GameManager::Instance.Get();
            EconomyManager* economy = hub ? hub->economyManager() : nullptr;
            if (pad->bIsUnlock || !pad->CanTakeMoney()) return true;
            return pad->OwedMoney() > 0 && (!economy || economy->totalMoney() < 1.0);
        }
        case Task::ServeDesk: {
            auto* desk = static_cast<Casher*>(target);
            return QueueLength(desk) == 0 && !desk->bIsprocessStarted;
        }
        case Task::StockRack: {
            auto* rack = static_cast<PublicRack*>(target);
            return !rack->CanReceive() || Carried(stack, job.kind) == 0;
        }
        case Task::FetchGoods: {
            auto* shelf = static_cast<ItemBatchStacker*>(target);
            if (!stack || Carried(stack, job.kind) >= job.wantCarried || !stack->itemStackerSetting.CanReceive())
                return true;
            // A shelf hands over only goods of its own kind.
            return !shelf->CanGiveOfType(shelf->itemType);
        }
        case Task::CollectMoney: return static_cast<MoneyBox*>(target)->totalMoney <= 0;
        case Task::WaitAtDesk: {
            auto* desk = static_cast<Casher*>(target);
            return !desk->isUnlocked || !Unserved(desk);
        }
        case Task::None:
        case Task::ClaimReward: return true;
    }
    return true;
}

// ---- getting there ------------------------------------------------------------------------

glm::vec3 Autopilot::JobPoint(const Job& job) const {
    if (job.task == Task::ServeDesk || job.task == Task::WaitAtDesk) {
        // The desk's service spot: the zone's own place, where the player is set up.
        if (auto* desk = dynamic_cast<Casher*>(job.target.Get()))
            if (OnTrigger* zone = desk->onTrigger.Get()) return zone->transform()->position();
    }
    if (Collider* zone = job.zone.Get()) return zone->bounds().center;
    if (Component* c = job.target.Get()) return c->transform()->position();
    return glm::vec3(0.0f);
}

bool Autopilot::Arrived(const Job& job, PlayerController* player) const {
    Component* target = job.target.Get();
    if (!target) return false;
    const glm::vec3 p = player->transform()->position();
    Collider* zone = job.zone.Get();
    if (!zone && std::find(warnedNoZone_.begin(), warnedNoZone_.end(), target->name()) == warnedNoZone_.end()) {
        Log::Warning("Autopilot: {0} has no trigger volume; walking to its position instead.", target->name());
        warnedNoZone_.push_back(target->name());
    }
    auto over = [&](float margin, float fallback) {
        return zone ? OverZone(zone->bounds(), p, margin) : FlatDistance(p, target->transform()->position()) <= fallback;
    };
    ItemBatchHandler* stack = player->itemBatchHandler.Get();
    switch (job.task) {
        case Task::StockRack:
        case Task::FetchGoods:
            // Goods move only while the carried stack deals with this very stack.
            return !reenter_ && stack && stack->currentInteractingStacker.Get() == target;
        case Task::BuyPad:
        case Task::PayPad: {
            // Firmly on the pad: the drain only runs while the player stands still on it.
            if (!zone) return over(0.0f, 0.4f);
            const Bounds b = zone->bounds();
            const float inset = std::min(0.35f, 0.5f * std::min(b.extents.x, b.extents.z));
            return OverZone(b, p, -inset);
        }
        case Task::ServeDesk:
        case Task::WaitAtDesk: {
            auto* desk = static_cast<Casher*>(target);
            return desk->isPlayerAtDesk || over(-0.15f, 0.4f);
        }
        case Task::CollectMoney: return static_cast<MoneyBox*>(target)->isPlayerInside || over(0.0f, 0.5f);
        case Task::WakeCashier: return !reenter_ && (static_cast<CasherBot*>(target)->isWaking() || over(0.0f, 0.6f));
        case Task::None:
        case Task::ClaimReward: return false;
    }
    return false;
}

bool Autopilot::CarryTouches(const ItemBatchHandler* stack, const Collider* zone, float margin) {
    const Collider* own = TriggerOf(stack);
    const Bounds a = own ? own->bounds() : Bounds(stack->transform()->position(), glm::vec3(1.0f));
    const Bounds b = zone->bounds();
    return std::abs(a.center.x - b.center.x) <= a.extents.x + b.extents.x + margin &&
           std::abs(a.center.z - b.center.z) <= a.extents.z + b.extents.z + margin;
}

void Autopilot::CheckTransfer(PlayerController* player, double now) {
    if (job_.task == Task::WakeCashier) {
        CheckWake(player, now);
        return;
    }
    if (job_.task != Task::StockRack && job_.task != Task::FetchGoods) {
        reenter_ = false;
        return;
    }
    ItemBatchHandler* stack = player->itemBatchHandler.Get();
    const Collider* zone = job_.zone.Get();
    if (!stack || !zone) return;
    if (reenter_) {
        // Out far enough that the zone will see the stack come in again.
        if (!CarryTouches(stack, zone, 0.3f)) {
            reenter_ = false;
            path_.clear();
        }
        return;
    }
    const bool dealing = stack->currentInteractingStacker.Get() == job_.target.Get();
    if (dealing && stack->transferRoutine.IsRunning()) {
        transferIdleSince_ = -1;
        return;
    }
    if (!dealing && !CarryTouches(stack, zone, -0.05f)) {
        transferIdleSince_ = -1;
        return;
    }
    // In the zone and nothing moves: a transfer starts only when the stack comes in (it
    // came in while there was nothing to move, or another zone took over), so step out
    // and come back, as a player would.
    if (transferIdleSince_ < 0) transferIdleSince_ = now;
    if (now - transferIdleSince_ < kTransferIdle) return;
    transferIdleSince_ = -1;
    StepOut(zone->bounds(), player->transform()->position());
}

void Autopilot::CheckWake(PlayerController* player, double now) {
    auto* bot = static_cast<CasherBot*>(job_.target.Get());
    const Collider* zone = job_.zone.Get();
    if (!bot || !zone) return;
    const Bounds b = zone->bounds();
    const glm::vec3 p = player->transform()->position();
    if (reenter_) {
        // Out far enough that the cashier will feel the player come in again.
        if (!OverZone(b, p, kBodyClearance)) {
            reenter_ = false;
            path_.clear();
        }
        return;
    }
    if (bot->isWaking() || !bot->bIsOnBrack || !OverZone(b, p, 0.0f)) {
        wakeIdleSince_ = -1;
        return;
    }
    // Standing by a cashier who fell asleep while the player was already there: the wake
    // starts only when the player comes in, so step out and back, as a player would.
    if (wakeIdleSince_ < 0) wakeIdleSince_ = now;
    if (now - wakeIdleSince_ < kWakeIdle) return;
    wakeIdleSince_ = -1;
    StepOut(b, p);
}

void Autopilot::StepOut(const Bounds& b, const glm::vec3& p) {
    reenter_ = true;
    ++reentries;
    const glm::vec3 d = Flat(p - b.center);
    exitPoint_ = p;
    const float clear = 1.2f;
    if (b.extents.x - std::abs(d.x) < b.extents.z - std::abs(d.z))
        exitPoint_.x = b.center.x + (d.x < 0 ? -1.0f : 1.0f) * (b.extents.x + clear);
    else
        exitPoint_.z = b.center.z + (d.z < 0 ? -1.0f : 1.0f) * (b.extents.z + clear);
    path_.clear();
}

void Autopilot::Stand(double now) {
    // Standing on purpose is not being stuck.
    progressTime_ = now;
    progressAt_ = glm::vec3(std::numeric_limits<float>::max());
    dodgeUntil_ = -1;
}

void Autopilot::Plan(const glm::vec3& from, const glm::vec3& to, double now) {
    path_.clear();
    corner_ = 0;
    pathGoal_ = to;
    replanAt_ = now + kReplanInterval;
    if (Scene* s = scene()) {
        NavMeshSystem& nav = s->System<NavMeshSystem>();
        nav.CalculatePath(from, to, path_);
        // A goal deep inside furniture is off the mesh: head for the nearest walkable point.
        glm::vec3 near;
        if (path_.empty() && nav.SamplePosition(to, 6.0f, near)) nav.CalculatePath(from, near, path_);
    }
    if (path_.empty()) path_ = {from, to};
    corner_ = path_.size() > 1 ? 1 : 0;
}

void Autopilot::Walk(PlayerController* player, FloatingJoystick* stick, double now) {
    const glm::vec3 at = player->transform()->position();
    const glm::vec3 goal = reenter_ ? exitPoint_ : JobPoint(job_);
    if (path_.empty() || now >= replanAt_ || FlatDistance(goal, pathGoal_) > 0.3f) Plan(at, goal, now);
    while (corner_ < path_.size() && FlatDistance(at, path_[corner_]) < cornerReach) ++corner_;
    // Past the path's end (the zone's centre may lie inside a shelf): straight at the goal.
    const glm::vec3 aim = corner_ < path_.size() ? path_[corner_] : goal;
    glm::vec3 heading = Flat(aim - at);
    if (glm::length(heading) < 1e-4f) heading = Flat(goal - at);
    if (glm::length(heading) < 1e-4f) heading = lastHeading_;
    heading = glm::normalize(heading);

    float deflection = 1.0f;
    const float left = FlatDistance(at, goal);
    if (corner_ + 1 >= path_.size() && left < kSlowRadius) deflection = std::clamp(left / kSlowRadius, 0.45f, 1.0f);

    glm::vec3 steer = heading;
    if (now < dodgeUntil_) steer = dodge_;
    lastHeading_ = heading;

    // A zone or a pause took control (the player is switched off) while the thumb stayed
    // down: lift, and the next touch gives control back.
    if (!player->enabled() && thumb_.isDown()) {
        thumb_.Lift();
        return;
    }
    if (!thumb_.Hold(stick, VirtualThumb::AxesFor(steer, player->playerControllerData.customAngle, deflection))) {
        Stand(now);
        return;
    }
    CheckHeadway(at, heading, now);
}

void Autopilot::CheckHeadway(const glm::vec3& at, const glm::vec3& heading, double now) {
    if (progressAt_.x == std::numeric_limits<float>::max() || FlatDistance(at, progressAt_) > headway) {
        progressAt_ = at;
        progressTime_ = now;
        return;
    }
    if (now - progressTime_ < stuckSeconds) return;
    stuckTime += now - progressTime_;
    progressTime_ = now;
    progressAt_ = at;
    ++stuckCount_;
    if (stuckCount_ >= 3) {
        GiveUp(now);
        return;
    }
    ++recoveries;
    // First a side-step (alternating sides), then a step back, then a fresh path.
    const glm::vec3 side(heading.z, 0.0f, -heading.x);
    dodge_ = stuckCount_ == 1 ? ((recoveries % 2) ? side : -side) : -heading;
    dodgeUntil_ = now + kDodgeTime;
    replanAt_ = dodgeUntil_;
}

void Autopilot::GiveUp(double now) {
    if (job_.target) shunned_.push_back({job_.target, now + giveUpSeconds});
    ++abandonedJobs;
    Log::Info("Autopilot gives up {0} at {1} for now.", TaskName(job_.task), JobTargetName());
    Switch(Job{}, now);
    nextDecision_ = now;
}
