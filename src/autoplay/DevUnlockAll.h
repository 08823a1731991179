#pragma once
// The developer option that unlocks every unlock pad at the start of the game scene, so the
// late game can be measured without playing up to it. On its first frame (after every pad
// has read its saved state) it unlocks the pads through their own unlock path, as if each
// had been paid in full: active pads first, in scene order, so that the chains open one
// after the other as they would in play; pads no chain reaches come last. Then it hires a
// stock worker, a chef and a waiter through the upgrade panels' own purchases (their price
// given first), where nobody was hired yet, and switches itself off.
//
// A start in the late game needs no lesson: as soon as it is added (after the scene has
// loaded, before anything of it has started) it records every lesson as done through the
// tutorial's own stored steps and flags, so the tutorial starts none of them, releases the
// pads and counters they would hold, and a later ordinary start on the same save agrees.
#include "scene/Component.h"

class BaseUnlocker;
class Scene;

class DevUnlockAll : public Component {
public:
    // Unlocks every pad of the scene that is not unlocked yet; returns how many it unlocked.
    static int UnlockEverything(Scene& scene);
    // One pad, as its own drain does when the last money arrives.
    static void UnlockPad(BaseUnlocker* pad);

    // The hires described above; returns how many were made.
    static int HireStaff();

    int unlockedAtStart = 0;  // pads this option unlocked
    int hiredAtStart = 0;     // staff this option hired

    void Awake() override;
    void Update() override;
};
