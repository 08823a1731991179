/*
 * Samples the cafe each frame and turns what it saw into one JSON block. Update derives a state
 * hash for each place that can be claimed and hands it to Track, which times how long a held place
 * keeps the same hash; the same pass times the guest at the head of the line. Write then joins
 * those running maxima with totals read straight from the chairs, reception and manager, so it can
 * be called at any moment and changes nothing. WriteActive finds the recorder in the active scene
 * and calls Write.
 */
#include "cafe/CafeRecorder.h"

#include <algorithm>
#include <cmath>

#include "cafe/CafeChair.h"
#include "cafe/CafeCookingMachine.h"
#include "cafe/CafeManager.h"
#include "cafe/CafeReception.h"
#include "cafe/CafeTable.h"
#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "items/ItemAutoRefillStacker.h"
#include "items/StoreRack.h"
#include "night/NightManager.h"
#include "shoppers/CasherBot.h"
#include "ui/Image.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "shoppers/Customer.h"
#include "shoppers/WaitingQueue.h"
#include "time/Time.h"

REGISTER_COMPONENT(CafeRecorder, 1001, [](auto&) {});

namespace {

// Rounds to three decimals, so 12.34567 becomes 12.346. NaN and infinity become 0, because JSON
// has no number for them.
double Tidy(double v) { return std::isfinite(v) ? std::round(v * 1000.0) / 1000.0 : 0.0; }

// Folds one value into a running hash. Order matters, so the same values mixed in another order
// give another result; unsigned overflow simply wraps. The results are only compared for equality.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 1099511628211ull + 0x9E3779B97F4A7C15ull; }

std::uint64_t Count(const ItemBatchStacker* s) { return s ? s->currentItems.size() : 0; }

CafeManager* ActiveCafe() {
    GameManager* hub = GameManager::Instance.Get();
    return hub ? hub->cafeManager() : nullptr;
}

// Hashes guest and plate by address, which is enough to notice a change within one run but means
// nothing outside it. The item type is shifted up by one so that an order of type 0 still differs
// from no order at all.
std::uint64_t ChairState(const CafeChair& c) {
    std::uint64_t h = Mix(0, reinterpret_cast<std::uintptr_t>(c.customer.Get()));
    h = Mix(h, c.itemDetails ? 1 + static_cast<std::uint64_t>(c.itemDetails->itemType) : 0);
    h = Mix(h, c.isFoodAllreadyGot);
    h = Mix(h, c.isEating);
    h = Mix(h, reinterpret_cast<std::uintptr_t>(c.servedPlate.Get()));
    return Mix(h, static_cast<std::uint64_t>(c.mealsServed));
}

}  // namespace

// The place's address alone identifies a lock; kind only picks which maximum it feeds. Two locks
// on one object therefore need two different addresses, or they would share a clock.
void CafeRecorder::Track(const std::string& kind, const void* place, const Component* owner, bool locked,
                         std::uint64_t signature) {
    if (!locked) {
        // Forgetting a released place makes its next claim start from zero instead of inheriting
        // the old idle time.
        locks_.erase(place);
        return;
    }
    // An entry that already exists is left untouched here, so its old signature is still there to
    // compare with the new one.
    auto [it, fresh] = locks_.try_emplace(place, Lock{signature, 0.0});
    Lock& lock = it->second;
    if (fresh || lock.signature != signature) {
        lock.signature = signature;
        lock.idle = 0;
        return;
    }
    lock.idle += Time::deltaTime();
    double& longest = longestIdleLock[kind];
    if (lock.idle <= longest) return;
    longest = lock.idle;
    // The start is worked back from now: at 130.7 s with 30.2 s idle the text ends in "from 100
    // s", since the cast drops the fraction.
    longestIdleWhere[kind] = (owner ? owner->transform()->Path() : std::string("?")) + " from " +
                             std::to_string(static_cast<long>(Time::time() - lock.idle)) + " s";
}

void CafeRecorder::Update() {
    CafeManager* cafe = ActiveCafe();
    if (!cafe) return;
    // A negative value means no open table has been seen yet. Once set, this block is skipped, so
    // time and money stay as they were at that first sighting.
    if (firstTableAt < 0) {
        for (const auto& t : cafe->cafeTables)
            if (t && t->isUnlocked) {
                firstTableAt = Time::time();
                GameManager* hub = GameManager::Instance.Get();
                if (EconomyManager* economy = hub ? hub->economyManager() : nullptr)
                    moneyEarnedAtFirstTable = economy->moneyEarned;
                break;
            }
    }
    for (const auto& ref : cafe->CafeCookingMachines) {
        CafeCookingMachine* m = ref.Get();
        if (!m || !m->bIsUnlocked) continue;
        std::uint64_t state = Mix(Count(m->itemGiverStacker.Get()), Count(m->itemReciverStacker.Get()));
        for (const auto& slot : m->placementDatas) {
            // Packs both flags into one number without overlap: occupied and uncooked gives 2,
            // occupied and cooked gives 3.
            state = Mix(state, slot.registerPos.bIsOccupied * 2u + slot.bIsCooked);
            // A cooked dish waiting in its slot is not a lock anybody holds; a slot that
            // neither cooks nor holds a dish while occupied is.
            Track("machine_slot", &slot, m, slot.registerPos.bIsOccupied && !slot.bIsCooked,
                  Mix(slot.bIsCooked, static_cast<std::uint64_t>(slot.filler ? slot.filler->fillAmount * 1000 : 0)));
        }
        Track("machine", m, m, m->registerPos.bIsOccupied, state);
        if (StoreRack* counter = m->itemReciverStacker.Get())
            Track("counter", counter, counter, counter->registerPos.bIsOccupied, Count(counter));
    }
    for (const auto& t : cafe->cafeTables) {
        if (!t || !t->isUnlocked) continue;
        for (const auto& c : t->chairs) {
            if (!c) continue;
            const std::uint64_t state = ChairState(*c);
            Track("chair", c.Get(), c.Get(), c->registerPos.bIsOccupied, state);
            // The address of the flag serves as a second key beside the chair's own, so the seat's
            // reservation and the claim on the standing place keep separate clocks.
            Track("chair_seat", &c->isTaken, c.Get(), c->isTaken, state);
        }
    }

    CafeReception* reception = cafe->cafeReception.Get();
    WaitingQueue* queue = reception ? reception->waitingQueue.Get() : nullptr;
    Customer* head = nullptr;
    if (queue && !NightManager::isNightActive)
        for (const auto& c : queue->customersInQueue)
            if (c) {
                head = c.Get();
                break;
            }
    // The head's wait counts while a seat is free and there is a dish to order: waiting
    // for a table to clear is the cafe's size, not the reception's fault.
    const bool seat = cafe->CheckChairAviable() && !cafe->cafeItems.empty();
    // A new head, or none, restarts the clock. While no seat is free the count only pauses: 5 s
    // with a seat, 10 s without and 3 s with one again make 8 s.
    if (!head || head != head_.Get()) {
        head_.Reset(head);
        headSince_ = 0;
    } else if (seat) {
        headSince_ += Time::deltaTime();
        if (headSince_ > longestHeadWait) {
            longestHeadWait = headSince_;
            longestHeadWaitFrom = Time::time() - headSince_;
            // Rewritten on each frame that extends the record, so it ends up describing the last
            // moment of the longest wait.
            longestHeadWaitWalking = head->bIsMoving() || head->HasPendingWalk();
        }
    }
}

// Without a cafe the report gets no entry at all; with a cafe but no reception, the reception's
// figures are written as empty or zero.
void CafeRecorder::Write(nlohmann::json& j) const {
    CafeManager* cafe = ActiveCafe();
    if (!cafe) return;
    int served = 0, paid = 0, impatient = 0, night = 0, cut = 0;
    long long money = 0;
    // Locked tables are included too, as the sums do not look at isUnlocked.
    for (const auto& t : cafe->cafeTables)
        if (t)
            for (const auto& c : t->chairs)
                if (c) {
                    served += c->mealsServed;
                    paid += c->mealsPaid;
                    money += c->moneyPaid;
                    impatient += c->leftImpatient;
                    night += c->leftAtNight;
                    cut += c->mealsCutByNight;
                }
    const CafeReception* reception = cafe->cafeReception.Get();
    nlohmann::json out;
    out["open"] = cafe->bIsUnlocked;
    out["reception"] = {{"name", reception ? reception->name() : std::string()},
                        {"unlocked", reception && reception->isUnlocked},
                        {"cashier_hired", reception && reception->casherBot && reception->casherBot->IsUnlocked},
                        {"checked_in", reception ? reception->checkedIn : 0},
                        {"passed_over", reception ? reception->passedOver() : 0},
                        {"sent_home_stuck", reception ? reception->sentHomeStuck() : 0},
                        {"longest_head_wait_seconds", Tidy(longestHeadWait)},
                        {"longest_head_wait_from", Tidy(longestHeadWaitFrom)},
                        {"longest_head_wait_walking", longestHeadWaitWalking}};
    out["guests_sent"] = cafe->guestsSent;
    out["guests_checked_in"] = reception ? reception->checkedIn : 0;
    out["meals_served"] = served;
    out["meals_paid"] = paid;
    out["left_unserved"] = {{"patience", impatient}, {"night", night}};
    out["meals_cut_by_night"] = cut;
    out["money_earned"] = money;
    out["chefs"] = cafe->cafeChefs.size();
    out["waiters"] = cafe->cafeWaiters.size();
    const double since = firstTableAt >= 0 ? Time::time() - firstTableAt : 0.0;
    out["first_table_seconds"] = firstTableAt >= 0 ? Tidy(firstTableAt) : -1.0;
    // Scales to 600 s: 12 paid meals over 1800 s give 4. The guard avoids dividing by zero when no
    // table has opened or no time has passed.
    out["meals_per_10_minutes"] = since > 0 ? Tidy(paid * 600.0 / since) : 0.0;
    GameManager* hub = GameManager::Instance.Get();
    const EconomyManager* economy = hub ? hub->economyManager() : nullptr;
    const double earnedSince = economy && firstTableAt >= 0 ? economy->moneyEarned - moneyEarnedAtFirstTable : 0.0;
    out["money_earned_since_first_table"] = Tidy(earnedSince);
    // With 300 taken at the tables out of 1200 earned since the first one opened, this is 0.25.
    out["share_of_money_since_first_table"] = earnedSince > 0 ? Tidy(static_cast<double>(money) / earnedSince) : 0.0;
    nlohmann::json locks = nlohmann::json::object();
    // The fixed list makes each kind appear, with 0 if it never idled, whereas the map of places
    // below holds only kinds that did.
    for (const char* kind : {"machine", "machine_slot", "counter", "chair", "chair_seat"}) {
        auto it = longestIdleLock.find(kind);
        locks[kind] = Tidy(it == longestIdleLock.end() ? 0.0 : it->second);
    }
    out["longest_idle_lock_seconds"] = locks;
    nlohmann::json where = nlohmann::json::object();
    for (const auto& [kind, at] : longestIdleWhere) where[kind] = at;
    out["longest_idle_lock_where"] = where;
    j["cafe"] = out;
}

void CafeRecorder::WriteActive(nlohmann::json& report) {
    if (!Engine::Get().HasActiveScene()) return;
    if (CafeRecorder* r = Engine::Get().scene().FindFirstActive<CafeRecorder>()) r->Write(report);
}
