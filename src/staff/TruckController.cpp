/*
 * Runs the truck as a cycle driven by follower events. CheckReceiverNeedItem starts a trip through
 * StartFollow; reaching the end of the road calls OnReachStorage, which hands over to the driver;
 * OnReseverFull sends the truck back, and OnReeachBegin ends the trip and restarts the check.
 * Meanwhile onTrip_ bars a second trip. Each leg's handler is subscribed on the follower and
 * removed by RemoveActions when that leg ends.
 */
#include "staff/TruckController.h"

#include <utility>

#include "items/StorageHandler.h"
#include "log/Log.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "staff/TruckDriver.h"
#include "tween/TransformTweens.h"

namespace {

// How close to an end of its path a follower counts as standing there.
constexpr float kAtEndTolerance = 1e-4f;

bool AtBeginning(const SplineFollower& f) { return f.spline && f.distance <= kAtEndTolerance; }
bool AtEnd(const SplineFollower& f) { return f.spline && f.distance >= f.spline->Length() - kAtEndTolerance; }

}  // namespace

void TruckController::OnEnable() {
    if (!follower) follower = GetComponent<SplineFollower>();
    CheckReceiverNeedItem();
}

void TruckController::OnDisable() {
    // The check routine stops with the component. A shutter still rolling is set where it
    // was going, so it never stays half open.
    shutterTween_.Kill(true);
}

// The follower may outlive this component, so its subscriptions are taken back here.
void TruckController::OnDestroy() { RemoveActions(); }

void TruckController::CheckReceiverNeedItem() {
    if (onTrip_) return;  // a trip under way is left alone
    TruckDriver* driver = truckDriver.Get();
    ::StorageHandler* storage = StorageHandler.Get();
    // The check repeats every two seconds, so each warning is given only once.
    if (!driver && !warnedNoDriver_) {
        warnedNoDriver_ = true;
        Log::Warning("TruckController: {0} has no truckDriver; it cannot deliver.", transform()->Path());
    }
    if (!storage && !warnedNoStorage_) {
        warnedNoStorage_ = true;
        Log::Warning("TruckController: {0} has no StorageHandler; it has nothing to serve.", transform()->Path());
    }
    if (driver && !driver->bIsGivingItem && storage && storage->CanReceive()) {
        // The check rests during a trip; OnReeachBegin starts it again once the truck is parked.
        checkRoutine_.Stop();
        checkRoutine_ = RoutineHandle();
        StartFollow(splineComputer.Get(), [this] { OnReachStorage(); });
        return;
    }
    if (!checkRoutine_.IsRunning()) StartCheck();
}

Routine TruckController::CheckResever() {
    for (;;) {
        co_await Seconds(kCheckInterval);
        CheckReceiverNeedItem();
    }
}

void TruckController::StartCheck() {
    if (checkRoutine_.IsRunning() || !isActiveAndEnabled()) return;
    checkRoutine_ = StartRoutine(CheckResever());
}

void TruckController::StartFollow(SplinePath* path, std::function<void()> handler) {
    SplineFollower* f = follower.Get();
    if (!f || !path) {
        if (!warnedCannotDrive_) {
            warnedCannotDrive_ = true;
            Log::Warning(f ? "TruckController: {0} has no road (splineComputer); the truck cannot drive."
                           : "TruckController: {0} has no SplineFollower; the truck cannot drive.",
                         transform()->Path());
        }
        return;
    }
    // Old handlers go first, so none can fire while the path and the distance are changed.
    RemoveActions();
    onTrip_ = true;
    f->SetSpline(path);
    f->followSpeed = speed;
    f->follow = true;
    if (path) path->Rebuild();
    f->SetDistance(0.0f);
    if (Transform* body = truckMesh.Get()) {
        glm::vec3 e = body->localEulerAngles();
        // The turn is added to the present angle, so it relies on OnReseverFull having reset the
        // rotation; otherwise a second trip would turn the body from 180 to 360, back to where it
        // began.
        e.y += kBodyTurn;
        body->SetLocalEulerAngles(e);
    }
    // This comes last because on a road of no length the handler runs at once and stops the
    // follower; settings made after it would undo that.
    SetEndAction(std::move(handler));
}

void TruckController::OnReachStorage() {
    RemoveActions();
    if (SplineFollower* f = follower.Get()) {
        f->follow = false;
        f->followSpeed = 0.0f;
    }
    TweenShutter(kShutterOpenScale);
    TruckDriver* driver = truckDriver.Get();
    if (!driver) {
        Log::Warning("TruckController: {0} reached the storage without a driver; it drives back.",
                     transform()->Path());
        // With no driver to report back, nothing here would send the truck home.
        OnReseverFull();
        return;
    }
    driver->gameObject()->SetActive(true);
    driver->StartGiveingItem(this);
}

void TruckController::OnReseverFull() {
    if (TruckDriver* driver = truckDriver.Get()) driver->gameObject()->SetActive(false);
    SplineFollower* f = follower.Get();
    if (f) {
        f->follow = true;
        // A negative speed runs the follower back along the same road: 3 on the way in, -3 on the
        // way out.
        f->followSpeed = -speed;
    }
    if (Transform* body = truckMesh.Get()) body->SetLocalRotation(glm::quat(1, 0, 0, 0));
    TweenShutter(kShutterClosedScale);
    // Without a follower the beginning event can never come, so the trip is ended at once;
    // otherwise onTrip_ would stay true and block further trips.
    if (f)
        SetStratAction([this] { OnReeachBegin(); });
    else
        OnReeachBegin();
}

void TruckController::OnReeachBegin() {
    RemoveActions();
    // Cleared before the check starts, since a check made during a trip returns at once. The first
    // check follows two seconds later.
    onTrip_ = false;
    StartCheck();
}

void TruckController::SetEndAction(std::function<void()> handler) {
    SplineFollower* f = follower.Get();
    if (!f || !handler) return;
    // The token belongs to the follower that issued it, which need not be the present one if
    // `follower` was changed.
    if (SplineFollower* old = subscribedFollower_.Get(); old && OnReachedEnd) old->onEndReached.Remove(OnReachedEnd);
    subscribedFollower_ = f;
    Ref<TruckController> self(this);
    OnReachedEnd = f->onEndReached.Add([self, handler] {
        if (self) handler();
    });
    // A follower already standing at the end (a road of no length) never raises the event.
    if (AtEnd(*f)) handler();
}

void TruckController::SetStratAction(std::function<void()> handler) {
    SplineFollower* f = follower.Get();
    if (!f || !handler) return;
    if (SplineFollower* old = subscribedFollower_.Get(); old && OnReachedStrat)
        old->onBeginningReached.Remove(OnReachedStrat);
    subscribedFollower_ = f;
    Ref<TruckController> self(this);
    OnReachedStrat = f->onBeginningReached.Add([self, handler] {
        if (self) handler();
    });
    // The truck may already stand within 0.0001 of the beginning, so the handler is called
    // directly instead of waiting for an event.
    if (AtBeginning(*f)) handler();
}

void TruckController::RemoveActions() {
    if (SplineFollower* f = subscribedFollower_.Get()) {
        if (OnReachedEnd) f->onEndReached.Remove(OnReachedEnd);
        if (OnReachedStrat) f->onBeginningReached.Remove(OnReachedStrat);
    }
    OnReachedEnd = 0;
    OnReachedStrat = 0;
    subscribedFollower_.Reset();
}

void TruckController::TweenShutter(float scaleY) {
    Transform* shutter = storageSutter.Get();
    if (!shutter) return;
    // The old tween is dropped first, so opening and closing never pull on the same scale
    // together.
    shutterTween_.Kill();
    shutterTween_ = Tweens::DOScaleY(shutter, scaleY, kShutterTime);
}

REGISTER_COMPONENT(TruckController, 0, [](auto& t) {
    t.Field("splineComputer", &TruckController::splineComputer);
    t.Field("follower", &TruckController::follower);
    t.Field("speed", &TruckController::speed);
    t.Field("storageSutter", &TruckController::storageSutter);
    t.Field("truckMesh", &TruckController::truckMesh);
    t.Field("StorageHandler", &TruckController::StorageHandler);
    t.Field("truckDriver", &TruckController::truckDriver);
    t.Operation("CheckReceiverNeedItem", &TruckController::CheckReceiverNeedItem);
});
