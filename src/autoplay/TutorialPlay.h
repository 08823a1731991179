#pragma once
// The tutorial's hint panels, read and closed as a person does: while one shows, the player
// cannot move, so its button is tapped once it can be seen. The lessons themselves need no
// play of their own: they point at what the shop floor's jobs do anyway.
#include "autoplay/AutopilotPlay.h"

class TutorialPlay : public AutopilotPlay {
public:
    const char* JobName(int) const override { return "?"; }
    void Survey(Scene&) override {}
    AutopilotTap PendingTap(const AutopilotView& view) override;
    void Propose(Autopilot&, const AutopilotView&) override {}
    bool Done(const AutopilotJob&, const Autopilot&, const AutopilotView&) const override { return true; }
};
