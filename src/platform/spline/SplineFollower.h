#pragma once
// Moves its object along a SplinePath by distance.
//
// Fields set in scene files:
//   spline         the path to follow
//   followSpeed    metres per second along the path; negative runs backwards
//   follow         moves only while true
//   distance       metres from the path's start (also the place it starts from)
//   applyRotation  turns the object to look along the path (backwards when running back)
//
// Each Update with `follow` set advances `distance` by followSpeed x deltaTime and places the
// object. On an open path the distance stays within [0, Length]: reaching the end moving
// forward raises onEndReached once, reaching the start moving backward raises
// onBeginningReached once; neither repeats while parked there, and each is armed again once
// the follower has left that end. On a closed path the distance wraps around, and each
// pass over the end (forward) or the start (backward) raises the matching event.
// SetDistance moves the follower without raising events. A rebuilt path keeps the distance
// clamped to its new length.
#include "scene/Component.h"
#include "scene/Object.h"
#include "spline/SplinePath.h"
#include "util/Event.h"

class SplineFollower : public Component {
public:
    Ref<SplinePath> spline;
    float followSpeed = 1.0f;
    bool follow = true;
    float distance = 0.0f;
    bool applyRotation = true;

    Event<> onEndReached;
    Event<> onBeginningReached;

    // Places the follower at `d` (clamped, or wrapped on a closed path) at once.
    void SetDistance(float d);
    void SetSpline(SplinePath* path);
    // Puts the object where `distance` says, without moving along.
    void Place();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void Subscribe();
    void Unsubscribe();
    void ClampToPath();
    void SettleFlags();  // marks the ends it is parked at, without raising

    Ref<SplinePath> subscribed_;
    EventToken token_ = 0;
    bool atEnd_ = false;
    bool atStart_ = false;
};
