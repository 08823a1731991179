/*
 * Supplies the default answers for where a job is done and when the player is there, plus helpers
 * that plays share for reading stacks, zones and pads. The two Tend functions run in steps over
 * many frames: they ask the pilot to step out of a zone where nothing happens, then tell the
 * walker to return once it is clear.
 */
#include "autoplay/AutopilotPlay.h"

#include <algorithm>
#include <limits>

#include "autoplay/Autopilot.h"
#include "items/ItemBatchHandler.h"
#include "items/ItemBatchStacker.h"
#include "physics/Collider.h"
#include "progress/BaseUnlocker.h"
#include "scene/Transform.h"

bool AutopilotPlay::Arrived(const AutopilotJob& job, const Autopilot&, const AutopilotView& view) const {
    const Component* target = job.target.Get();
    // A target that no longer exists is never reached, even if its zone still does.
    if (!target) return false;
    if (const Collider* zone = job.zone.Get()) return autoplay::OverZone(zone->bounds(), view.at, 0.0f);
    return autoplay::FlatDistance(view.at, target->transform()->position()) <= 0.5f;
}

glm::vec3 AutopilotPlay::Point(const AutopilotJob& job) const {
    // Prefers the zone just as Arrived does, so the point walked to passes the arrival test.
    if (const Collider* zone = job.zone.Get()) return zone->bounds().center;
    if (const Component* c = job.target.Get()) return c->transform()->position();
    return glm::vec3(0.0f);
}

namespace autoplay {

Collider* TriggerOf(const Component* c) {
    if (!c) return nullptr;
    Collider* any = nullptr;
    for (Collider* col : c->gameObject()->GetComponents<Collider>()) {
        // The first trigger wins wherever it stands in the list; a solid collider is the fallback,
        // and null means there is none.
        if (col->isTrigger) return col;
        if (!any) any = col;
    }
    return any;
}

int Carried(const ItemBatchHandler* stack, ItemType kind) {
    if (!stack) return 0;
    int n = 0;
    for (const auto& item : stack->itemStackerSetting.currentItems)
        if (item && item->itemType == kind) ++n;
    return n;
}

float Fill(const ItemBatchStacker* stacker) {
    // No stack or no capacity reads as full, which also avoids dividing by zero. Otherwise 6 goods
    // of 8 give 0.75.
    if (!stacker || stacker->maxCapacity <= 0) return 1.0f;
    return static_cast<float>(stacker->currentItems.size()) / static_cast<float>(stacker->maxCapacity);
}

// Both pointers must be valid. With half-widths 0.5 and 1.0 and margin 0.3, the boxes touch up to
// 1.8 between centres on each axis; height is ignored.
bool CarryTouches(const ItemBatchHandler* stack, const Collider* zone, float margin) {
    const Collider* own = TriggerOf(stack);
    const Bounds a = own ? own->bounds() : Bounds(stack->transform()->position(), glm::vec3(1.0f));
    const Bounds b = zone->bounds();
    return std::abs(a.center.x - b.center.x) <= a.extents.x + b.extents.x + margin &&
           std::abs(a.center.z - b.center.z) <= a.extents.z + b.extents.z + margin;
}

void TendStackTransfer(const AutopilotJob& job, Autopilot& pilot, const AutopilotView& view) {
    ItemBatchHandler* stack = view.stack;
    const Collider* zone = job.zone.Get();
    if (!stack || !zone) return;
    AutopilotWalker& walker = pilot.walker();
    // While stepping out, the idle check is skipped so that it cannot start another round.
    if (walker.reentering()) {
        // Out far enough that the zone will see the stack come in again.
        if (!CarryTouches(stack, zone, 0.3f)) walker.BackOutside();
        return;
    }
    constexpr float kTransferIdle = 0.6f;  // seconds in a stack's zone with no goods moving
    const bool dealing = stack->currentInteractingStacker.Get() == job.target.Get();
    // Inside needs a 0.05 overlap while outside needs a 0.3 gap, so standing on the edge does not
    // flip between the two. A transfer with some other stack does not count as busy here.
    pilot.ReenterWhenIdle(zone->bounds(), dealing || CarryTouches(stack, zone, -0.05f),
                          dealing && stack->transferRoutine.IsRunning(), view, kTransferIdle);
}

void TendBinVisit(const AutopilotJob& job, Autopilot& pilot, const AutopilotView& view, bool emptying) {
    const Collider* zone = job.zone.Get();
    if (!zone) return;
    constexpr float kBinIdle = 1.0f;  // seconds in the bin's volume with nothing going in
    AutopilotWalker& walker = pilot.walker();
    if (walker.reentering()) {
        // The bin is judged by the player's position, not the carried stack's box, and the player
        // must be more than 0.6 beyond its edge before turning back.
        if (!OverZone(zone->bounds(), view.at, 0.6f)) walker.BackOutside();
        return;
    }
    pilot.ReenterWhenIdle(zone->bounds(), OverZone(zone->bounds(), view.at, 0.0f), emptying, view, kBinIdle);
}

bool DealingWith(const AutopilotJob& job, const AutopilotView& view, const Autopilot& pilot) {
    // Answers no during a step out, even if the stack still names this target.
    return !pilot.walker().reentering() && view.stack && view.stack->currentInteractingStacker.Get() == job.target.Get();
}

double NextPadOwed(const std::vector<Ref<BaseUnlocker>>& pads) {
    double owed = std::numeric_limits<double>::max();
    for (const auto& ref : pads)
        if (const BaseUnlocker* pad = ref.Get(); pad && pad->CanTakeMoney())
            owed = std::min(owed, static_cast<double>(pad->OwedMoney()));
    // The largest double marks that no pad qualified and becomes 0. Pads owing 500 and 120 give
    // 120; one that cannot take money is ignored, however little it owes.
    return owed == std::numeric_limits<double>::max() ? 0.0 : owed;
}

}  // namespace autoplay
