/*
 * Offers the autopilot jobs for gathering abandoned trolleys and for bringing the train of
 * gathered ones back, and decides when such a job is over. Survey must run first: it caches the
 * areas, the ground's trolley list and the train, and Propose offers nothing while the train is
 * missing. Propose looks for a destination area before anything else, then splits on whether the
 * train already holds trolleys. Done reads the same train and areas again, so a job ends from the
 * live state and not from a stored flag.
 */
#include "autoplay/TrollyPlay.h"

#include <limits>

#include "autoplay/Autopilot.h"
#include "core/GameManager.h"
#include "items/ItemBatchHandler.h"
#include "items/TrollyArea.h"
#include "items/TrollyBatchHandler.h"
#include "items/TrollyController.h"
#include "player/PlayerController.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "shoppers/RandomGroundPosition.h"

using namespace autoplay;

namespace {
constexpr float kReturnScore = 90.0f;
// Kept just above kReturnScore, 92 against 90, so a near trolley ranks ahead of the return while
// the train has room.
constexpr float kGatherMoreScore = 92.0f;  // another trolley near while pushing some
constexpr float kGatherMoreReach = 12.0f;  // metres
constexpr float kGatherScore = 45.0f;
// With the alert a first gather scores 45 + 20 = 65, still below the 90 of a return.
constexpr float kGatherAlertBonus = 20.0f;
}  // namespace

TrollyPlay::TrollyPlay() = default;
TrollyPlay::~TrollyPlay() = default;

const char* TrollyPlay::JobName(int kind) const { return kind == Gather ? "gather trolley" : "return trolleys"; }

void TrollyPlay::Survey(Scene& scene) {
    // Everything is reset before the hub check, so a scene without a hub leaves no references from
    // the previous one.
    areas_.clear();
    ground_ = nullptr;
    train_ = nullptr;
    GameManager* hub = GameManager::Instance.Get();
    if (!hub) return;
    for (const auto& a : hub->trollyAreas)
        if (a) areas_.push_back(a);
    ground_ = hub->randomGroundPosition();
    train_ = scene.FindFirstActive<TrollyBatchHandler>();
}

// Linear search starting from `within` as the best distance. The comparison is strict, so a
// trolley exactly at that distance is not taken and the earlier of two equal ones wins.
TrollyController* TrollyPlay::NearestAbandoned(const glm::vec3& at, const Autopilot& pilot, double now,
                                               float within) const {
    const RandomGroundPosition* ground = ground_.Get();
    if (!ground) return nullptr;
    TrollyController* best = nullptr;
    float bestDistance = within;
    for (const auto& ref : ground->trollyControllers) {
        TrollyController* t = ref.Get();
        if (!Live(t) || !t->IsAbandoned() || pilot.IsShunned(t, now)) continue;
        const float d = FlatDistance(at, t->transform()->position());
        if (d < bestDistance) {
            bestDistance = d;
            best = t;
        }
    }
    return best;
}

void TrollyPlay::Propose(Autopilot& pilot, const AutopilotView& view) {
    TrollyBatchHandler* train = train_.Get();
    if (!train || !Live(train)) return;
    // Somewhere to take the train: the first unlocked area with room.
    TrollyArea* area = nullptr;
    // Gathered over the unlocked areas, also after a destination is found, which is why the loop
    // does not break early.
    bool anyToGive = false;
    for (const auto& ref : areas_) {
        TrollyArea* a = ref.Get();
        if (!Live(a) || !a->bIsUnlocked) continue;
        if (a->CanGive()) anyToGive = true;
        if (!area && a->CanReceive()) area = a;
    }
    // Without room anywhere neither job is offered, since gathered trolleys could not be
    // delivered.
    if (!area) return;

    if (train->count() > 0) {
        AutopilotJob back;
        back.play = this;
        back.kind = Return;
        back.target = area;
        back.score = kReturnScore;
        pilot.Consider(back);
        if (train->CanReceive())
            if (TrollyController* near = NearestAbandoned(view.at, pilot, view.now, kGatherMoreReach)) {
                AutopilotJob more;
                more.play = this;
                more.kind = Gather;
                more.target = near;
                more.score = kGatherMoreScore;
                pilot.Consider(more);
            }
        // A loaded train stops here; the alert and empty-hands conditions below apply to starting
        // a new train.
        return;
    }

    // Empty hands only: a trolley joins the train only then.
    if (!train->CanReceive() || PlayerController::bIsCarrying || (view.stack && view.stack->itemCount() > 0)) return;
    const RandomGroundPosition* ground = ground_.Get();
    if (!ground) return;
    // Strictly more than the limit: with maxTrollys at 5, six list entries raise the alert and
    // five do not.
    const bool alert = static_cast<float>(ground->trollyControllers.size()) > ground->maxTrollys;
    // Without the alert, trolleys stay on the lot as long as some unlocked area can still give
    // one.
    if (!alert && anyToGive) return;
    // The largest float as reach means no distance limit for the first trolley.
    if (TrollyController* t = NearestAbandoned(view.at, pilot, view.now, std::numeric_limits<float>::max())) {
        AutopilotJob j;
        j.play = this;
        j.kind = Gather;
        j.target = t;
        j.score = kGatherScore + (alert ? kGatherAlertBonus : 0.0f);
        pilot.Consider(j);
    }
}

// A gather ends when its trolley is no longer abandoned or the train is full; a return ends when
// the train has nothing to give or the area has no room left.
bool TrollyPlay::Done(const AutopilotJob& job, const Autopilot&, const AutopilotView&) const {
    const TrollyBatchHandler* train = train_.Get();
    if (!train) return true;
    if (job.kind == Gather) {
        const auto* t = static_cast<const TrollyController*>(job.target.Get());
        return !t->IsAbandoned() || !train->CanReceive();
    }
    const auto* area = static_cast<const TrollyArea*>(job.target.Get());
    return !train->CanGive() || !area->CanReceive();
}

bool TrollyPlay::Arrived(const AutopilotJob& job, const Autopilot& pilot, const AutopilotView& view) const {
    // A trolley is gathered by walking into it: keep walking until it joins the train.
    if (job.kind == Gather) return false;
    return AutopilotPlay::Arrived(job, pilot, view);
}
