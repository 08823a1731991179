/*
 * Advances a distance along a SplinePath, places the object there through its Transform and raises
 * events at the ends. A subscription to the path's onRebuilt keeps the distance and the parked
 * flags valid when the curve changes. Methods that change the distance from outside run
 * ClampToPath before SettleFlags, as the flags are judged from the clamped value.
 */
#include "spline/SplineFollower.h"

#include <algorithm>
#include <cmath>

#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "time/Time.h"

// Scene files refer to the fields by these strings, so renaming one breaks files that set it.
REGISTER_COMPONENT(SplineFollower, 0, [](auto& t) {
    t.Field("spline", &SplineFollower::spline);
    t.Field("followSpeed", &SplineFollower::followSpeed);
    t.Field("follow", &SplineFollower::follow);
    t.Field("distance", &SplineFollower::distance);
    t.Field("applyRotation", &SplineFollower::applyRotation);
});

namespace {
// How close to an end counts as being there.
constexpr float kEndTolerance = 1e-4f;
}  // namespace

void SplineFollower::OnEnable() { Subscribe(); }

void SplineFollower::OnDisable() { Unsubscribe(); }

void SplineFollower::Start() {
    Subscribe();
    ClampToPath();
    // Flags a follower that starts out at an end, so its first Update does not report an arrival.
    SettleFlags();
    if (spline) Place();
}

void SplineFollower::Subscribe() {
    // Does nothing if already attached to the current path, or if there is none. Update calls this
    // too, so assigning the public spline field directly is also picked up.
    if (subscribed_ == spline && (token_ != 0 || !spline)) return;
    Unsubscribe();
    if (!spline) return;
    subscribed_ = spline;
    // The callback captures this, so Unsubscribe has to remove it before the follower goes away.
    token_ = spline->onRebuilt.Add([this] {
        ClampToPath();
        SettleFlags();
    });
}

void SplineFollower::Unsubscribe() {
    // Uses subscribed_ rather than spline, which may already name a different path.
    if (SplinePath* s = subscribed_.Get(); s && token_ != 0) s->onRebuilt.Remove(token_);
    subscribed_.Reset();
    token_ = 0;
}

void SplineFollower::SetSpline(SplinePath* path) {
    spline.Reset(path);
    if (isActiveAndEnabled()) Subscribe();
    ClampToPath();
    SettleFlags();
}

void SplineFollower::ClampToPath() {
    if (!std::isfinite(distance)) distance = 0.0f;
    SplinePath* s = spline.Get();
    if (!s) return;
    // Length may rebuild the path and re-enter this method through onRebuilt; the table is
    // finished by then, so the nested call returns normally.
    const float length = s->Length();
    if (s->closed && length > 0.0f) {
        distance = std::fmod(distance, length);
        // fmod keeps the sign: on a length of 10, -3 becomes 7.
        if (distance < 0.0f) distance += length;
    } else {
        distance = std::clamp(distance, 0.0f, length);
    }
}

void SplineFollower::SettleFlags() {
    SplinePath* s = spline.Get();
    if (!s || s->closed) {
        atEnd_ = atStart_ = false;
        return;
    }
    const float length = s->Length();
    atEnd_ = distance >= length - kEndTolerance;
    atStart_ = distance <= kEndTolerance;
}

void SplineFollower::SetDistance(float d) {
    distance = d;
    ClampToPath();
    SettleFlags();
    Place();
}

void SplineFollower::Place() {
    SplinePath* s = spline.Get();
    if (!s) return;
    Transform* t = transform();
    t->SetPosition(s->Evaluate(distance));
    if (applyRotation) {
        glm::vec3 dir = s->Tangent(distance);
        // Place reads the sign of followSpeed, so a backward runner faces the way it travels.
        if (followSpeed < 0.0f) dir = -dir;
        t->SetRotation(Math::LookRotation(dir));
    }
}

void SplineFollower::Update() {
    if (!follow) return;
    SplinePath* s = spline.Get();
    if (!s) return;
    Subscribe();
    const float length = s->Length();  // rebuilds (and clamps through onRebuilt) if stale
    const float speed = std::isfinite(followSpeed) ? followSpeed : 0.0f;
    const float step = speed * Time::deltaTime();
    if (s->closed && length > 0.0f) {
        // Each wrap is one pass over the end (forward) or the start (backward); a frame so
        // long that it laps many times raises a bounded number of events.
        const float d = distance + step;
        // With length 10, distance 9 and step 3, d is 12: one lap, new distance 2. Going back from
        // 1 by 3 gives -1 laps and distance 8.
        const float laps = std::floor(d / length);
        distance = d - laps * length;
        // Rounding can turn a tiny negative d into exactly length, which is the same point as 0.
        if (distance >= length) distance = 0.0f;
        Place();
        const int passes = static_cast<int>(std::min(std::abs(laps), 16.0f));
        for (int i = 0; i < passes; ++i) {
            if (laps > 0.0f)
                onEndReached();
            else
                onBeginningReached();
        }
        return;
    }
    distance = std::clamp(distance + step, 0.0f, length);
    Place();
    const bool atEnd = distance >= length - kEndTolerance;
    const bool atStart = distance <= kEndTolerance;
    const bool raiseEnd = atEnd && !atEnd_ && speed > 0.0f;
    const bool raiseStart = atStart && !atStart_ && speed < 0.0f;
    // Stored before the events are raised, so a handler that calls SetDistance does not have its
    // flags overwritten.
    atEnd_ = atEnd;
    atStart_ = atStart;
    if (raiseEnd) onEndReached();
    if (raiseStart) onBeginningReached();
}
