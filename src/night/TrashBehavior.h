#pragma once
// One piece of trash on the shop floor at night. On its first frame it registers itself as
// a night task (kind 2) and gets an off-screen arrow with a progress ring. When the player
// walks into it the player stops, shows the broom and sweeps while the ring fills for 4 s;
// then the task is marked done, the arrow goes, the player can move again and the trash is
// removed.
#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "scene/Transform.h"
#include "player/PlayerController.h"
#include "tween/Tween.h"
#include "ui/Image.h"

class Collider;

class TrashBehavior : public Component {
public:
    static constexpr float kSweepTime = 4.0f;
    static constexpr float kArrowHeight = 3.0f;
    static constexpr int kTaskKind = 2;

    Ref<Image> filler;                              // the arrow's progress ring
    Ref<Transform> arrowIndicatorTransformOffset;   // arrow target 3 units above the trash

    bool isSweeping() const { return sweepTween_.IsActive(); }

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void OnDestroy() override;

private:
    void FinishSweep();
    Ref<PlayerController> sweeper_;  // the player sweeping this trash
    Tween sweepTween_;
    float sweepProgress_ = 0;
};
