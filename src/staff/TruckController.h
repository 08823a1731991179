#pragma once
// The delivery truck that keeps the storage area stocked. It waits at the beginning of its
// road and, whenever some shelf of its storage area has room, drives to the storage (backing
// in: its body is turned half round on the way in), opens the shutter and sends its driver
// out. When the driver is back the shutter rolls down, the truck drives back to the parking
// place and checks again every two seconds.
//
//   parked (checking every 2 s) -> driving in -> at the storage (driver out) -> driving back
//
// A trip starts only while the driver is not out; a call asking for a trip while one is
// already under way (the tutorial asks at set moments) leaves that trip alone.
#include <functional>

#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "scene/Transform.h"
#include "spline/SplineFollower.h"
#include "spline/SplinePath.h"
#include "tween/Tween.h"
#include "util/Event.h"

class StorageHandler;
class TruckDriver;

class TruckController : public Component {
public:
    static constexpr float kCheckInterval = 2.0f;
    static constexpr float kShutterClosedScale = 1.0f;
    static constexpr float kShutterOpenScale = 0.1f;
    static constexpr float kShutterTime = 0.3f;
    static constexpr float kBodyTurn = 180.0f;

    // Editor values.
    Ref<SplinePath> splineComputer;  // the road: parking place (beginning) to storage (end)
    Ref<SplineFollower> follower;    // empty: the follower on this object, taken when enabled
    float speed = 3.0f;
    Ref<Transform> storageSutter;    // vertical scale 1 closed, 0.1 open
    Ref<Transform> truckMesh;        // the visible body
    Ref<::StorageHandler> StorageHandler;
    Ref<TruckDriver> truckDriver;

    // Subscriptions on `follower` (its end-reached and beginning-reached events), kept so
    // that each can be removed before the next is made; 0 when none.
    EventToken OnReachedEnd = 0;
    EventToken OnReachedStrat = 0;

    // Starts a trip if the storage needs goods and the driver is in; otherwise makes sure the
    // two-second check runs.
    void CheckReceiverNeedItem();
    // The driver is back at the truck: close up and drive back to the parking place.
    void OnReseverFull();

    // Puts the follower at the beginning of `path` running forwards and calls `handler` at
    // its end. Without a follower nothing happens.
    void StartFollow(SplinePath* path, std::function<void()> handler);
    void OnReachStorage();
    void OnReeachBegin();
    void SetEndAction(std::function<void()> handler);
    void SetStratAction(std::function<void()> handler);
    void RemoveActions();

    bool isCheckRunning() const { return checkRoutine_.IsRunning(); }
    // True from the start of a trip until the truck is parked again.
    bool isOnTrip() const { return onTrip_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Routine CheckResever();
    void StartCheck();
    void TweenShutter(float scaleY);

    RoutineHandle checkRoutine_;
    Ref<SplineFollower> subscribedFollower_;  // the follower the two tokens belong to
    Tween shutterTween_;
    bool onTrip_ = false;
    bool warnedCannotDrive_ = false;
    bool warnedNoDriver_ = false;
    bool warnedNoStorage_ = false;
};
