/*
 * Turns night trash, stinking racks and bins into scored jobs for the autopilot and says when each
 * is finished. Survey gathers the candidates, Propose offers those that qualify at this moment,
 * and Done, Arrived and Tend then follow the chosen job. The job's kind tells these methods which
 * type its target has, so kind and target must be set as a pair.
 */
#include "autoplay/NightPlay.h"

#include "autoplay/Autopilot.h"
#include "core/GameManager.h"
#include "items/ItemBatchHandler.h"
#include "items/ItemDustbinHandler.h"
#include "items/PublicRack.h"
#include "night/NightManager.h"
#include "night/TrashBehavior.h"
#include "physics/Collider.h"
#include "ui/Button.h"
#include "ui/RectTransform.h"
#include "scene/Scene.h"

using namespace autoplay;

namespace {
// The bin's three scores straddle the other two: 90 outranks both 88 and 86, while 70 and 65 rank
// below them. Changing one number can therefore reorder the chores.
constexpr float kSweepScore = 86.0f;
constexpr float kClearRackScore = 88.0f;
constexpr float kBinAtNightScore = 90.0f;  // the stack is full: nothing else can move
constexpr float kBinScore = 70.0f;
constexpr float kBinByDayScore = 65.0f;
}  // namespace

NightPlay::NightPlay() = default;
NightPlay::~NightPlay() = default;

const char* NightPlay::JobName(int kind) const {
    switch (kind) {
        case Sweep: return "sweep trash";
        case ClearRack: return "clear stinking rack";
        case EmptyIntoBin: return "empty into bin";
    }
    return "?";
}

// Racks come from the hub's list, with empty references skipped; without a hub the rack list stays
// empty.
void NightPlay::Survey(Scene& scene) {
    Keep(trash_, scene.FindAll<TrashBehavior>());
    Keep(bins_, scene.FindAll<ItemDustbinHandler>());
    racks_.clear();
    if (GameManager* hub = GameManager::Instance.Get())
        for (const auto& r : hub->publicRacks)
            if (r) racks_.push_back(r);
}

AutopilotTap NightPlay::PendingTap(const AutopilotView&) {
    NightManager* night = NightManager::Instance.Get();
    if (!night || !night->nightUIPanel || !night->nightUIPanel->gameObject()->activeInHierarchy()) return {};
    // The panel's own close button; the moon button lies under the panel's backdrop.
    Button* close = night->nightPanelCloseBtn ? night->nightPanelCloseBtn.Get() : night->nightButton.Get();
    return {close, "close night tasks"};
}

// Counts carried goods of every type the bin accepts, not only stinking ones. Done uses the same
// count, so a visit goes on until nothing the bin takes is left.
int NightPlay::Acceptable(const ItemDustbinHandler* bin, const ItemBatchHandler* stack) {
    if (!bin || !stack) return 0;
    int n = 0;
    for (const auto& item : stack->itemStackerSetting.currentItems)
        if (item && bin->ItemIsAccepted(item->itemType)) ++n;
    return n;
}

void NightPlay::Propose(Autopilot& pilot, const AutopilotView& view) {
    const bool night = NightManager::isNightActive;
    ItemBatchHandler* stack = view.stack;
    // Also false when there is no stack, so no rack job is offered then.
    const bool room = stack && stack->itemStackerSetting.CanReceive();
    bool stinkingRack = false;

    if (night) {
        // Trash appears on the frame after night start; a survey may not have seen it yet.
        if (Scene* s = pilot.scene(); s && trash_.empty()) Keep(trash_, s->FindAll<TrashBehavior>());
        for (const auto& ref : trash_) {
            TrashBehavior* t = ref.Get();
            if (!Live(t)) continue;
            AutopilotJob j;
            j.play = this;
            j.kind = Sweep;
            j.target = t;
            j.score = kSweepScore;
            pilot.Consider(j);
        }
        for (const auto& ref : racks_) {
            PublicRack* rack = ref.Get();
            if (!Live(rack) || rack->stackerType != BatchStackerType::NightStink ||
                !rack->CanGiveOfType(ItemType::StinkItems))
                continue;
            // Set before the room check, because the bin loop below must know that a rack is
            // waiting even when the stack is full.
            stinkingRack = true;
            if (!room) continue;
            AutopilotJob j;
            j.play = this;
            j.kind = ClearRack;
            j.target = rack;
            j.item = ItemType::StinkItems;
            j.score = kClearRackScore;
            pilot.Consider(j);
        }
    }

    // The nearest bin that takes something carried.
    if (!stack) return;
    for (const auto& ref : bins_) {
        ItemDustbinHandler* bin = ref.Get();
        if (!Live(bin)) continue;
        const int stink = bin->ItemIsAccepted(ItemType::StinkItems) ? Carried(stack, ItemType::StinkItems) : 0;
        const int taken = Acceptable(bin, stack);
        // With a full stack of six fresh goods, a stinking rack and a bin that takes them, stink
        // is 0 and taken is 6, so the bin scores 90. By day the same stack gives no job.
        const bool stuckFull = night && stinkingRack && !room && taken > 0;
        if (stink == 0 && !stuckFull) continue;
        AutopilotJob j;
        j.play = this;
        j.kind = EmptyIntoBin;
        j.target = bin;
        j.score = stuckFull ? kBinAtNightScore : night ? kBinScore : kBinByDayScore;
        pilot.Consider(j);
    }
}

bool NightPlay::Done(const AutopilotJob& job, const Autopilot&, const AutopilotView& view) const {
    switch (job.kind) {
        case Sweep: return false;  // the trash goes once swept
        case ClearRack: {
            auto* rack = static_cast<PublicRack*>(job.target.Get());
            // A full stack ends the job even if the rack still stinks; the next proposal can then
            // rank the bin first.
            return rack->stackerType != BatchStackerType::NightStink || !rack->CanGiveOfType(ItemType::StinkItems) ||
                   !view.stack || !view.stack->itemStackerSetting.CanReceive();
        }
        case EmptyIntoBin: return Acceptable(static_cast<ItemDustbinHandler*>(job.target.Get()), view.stack) == 0;
    }
    return true;
}

// While the walker is stepping out to come in again, a sweep or bin visit does not count as
// arrived. Rack work leaves that decision to DealingWith.
bool NightPlay::Arrived(const AutopilotJob& job, const Autopilot& pilot, const AutopilotView& view) const {
    if (job.kind == ClearRack) return DealingWith(job, view, pilot);
    if (pilot.walker().reentering()) return false;
    return AutopilotPlay::Arrived(job, pilot, view);
}

void NightPlay::Tend(AutopilotJob& job, Autopilot& pilot, const AutopilotView& view) {
    if (job.kind == ClearRack) {
        TendStackTransfer(job, pilot, view);
        return;
    }
    // Sweeping needs no tending, so it falls through here.
    if (job.kind == EmptyIntoBin)
        TendBinVisit(job, pilot, view, static_cast<ItemDustbinHandler*>(job.target.Get())->destroyRoutine.IsRunning());
}
