#pragma once
// The night's chores, played as a person plays them:
//   sweep trash          trash lies on the floor: walk into it and wait out the sweep
//   clear stinking rack  a rack's goods went off: walk into its zone with room in the stack
//                        and take the stinking goods
//   empty into the bin   carrying stinking goods (urgent at night; by day they only take
//                        room, so they go even if a few good ones go with them), or at night
//                        a full stack of ordinary goods that leaves no room for a stinking
//                        rack's
// The night ends when the last chore is done, and nothing sells before, so chores come
// before everything but the level reward. The task panel that opens at night fall is closed
// with the night button (it hides the HUD's other buttons, a lesson's alert among them).
#include <vector>

#include "autoplay/AutopilotPlay.h"

class ItemDustbinHandler;
class PublicRack;
class TrashBehavior;

class NightPlay : public AutopilotPlay {
public:
    enum Kind { Sweep, ClearRack, EmptyIntoBin };

    NightPlay();
    ~NightPlay() override;

    const char* JobName(int kind) const override;
    void Survey(Scene& scene) override;
    AutopilotTap PendingTap(const AutopilotView& view) override;
    void Propose(Autopilot& pilot, const AutopilotView& view) override;
    bool Done(const AutopilotJob& job, const Autopilot& pilot, const AutopilotView& view) const override;
    bool Arrived(const AutopilotJob& job, const Autopilot& pilot, const AutopilotView& view) const override;
    void Tend(AutopilotJob& job, Autopilot& pilot, const AutopilotView& view) override;

private:
    static int Acceptable(const ItemDustbinHandler* bin, const ItemBatchHandler* stack);

    std::vector<Ref<TrashBehavior>> trash_;
    std::vector<Ref<PublicRack>> racks_;
    std::vector<Ref<ItemDustbinHandler>> bins_;
};
