#pragma once
// The shop's upgrade panel, used as a person uses it: when the badge says something is
// affordable and buying it still leaves what the next pad lacks, open the panel,
// switch to the tab of the wanted row, buy it, and close the panel when nothing more is
// wanted. Rows are wanted in this order: hiring a worker (they restock on their own), the
// player's capacity and speed, the workers' speed and load, then profit.
#include <vector>

#include "autoplay/AutopilotPlay.h"
#include "upgrades/UpgradeType.h"

class BaseUnlocker;
class UpgradeManager;

class UpgradePlay : public AutopilotPlay {
public:
    // Out of line: the pad type is only declared here.
    UpgradePlay();
    ~UpgradePlay() override;

    const char* JobName(int) const override { return "?"; }
    void Survey(Scene& scene) override;
    AutopilotTap PendingTap(const AutopilotView& view) override;
    void Propose(Autopilot&, const AutopilotView&) override {}
    bool Done(const AutopilotJob&, const Autopilot&, const AutopilotView&) const override { return true; }

    struct Want {
        UpgradeType tab = UpgradeType::Manager;
        int row = -1;  // none
    };
    // The first wanted row the money pays for, keeping the reserve.
    static Want Wanted(const UpgradeManager& panel, double money, double reserve);

private:
    std::vector<Ref<BaseUnlocker>> pads_;
    double openedAt_ = -1;
    double reopenAfter_ = 0;
};
