#pragma once
// Lands a hopping good in its slot when the routine flying it ends before the hop does (the
// transfer was stopped, or its owner disabled or destroyed): the flight is cut short, the
// good gets its size back and is seated in the slot as if it had landed. A stopped transfer
// so never leaves a good floating between two places, parented to one slot and standing on
// another.
//
// A good flies one hop at a time: a hop started on a good that is still flying an older one
// takes it over (the good was passed on mid-flight, e.g. a dish taken off the counter while
// still hopping onto it). The older hop's tweens stop, the good gets its size back, and the
// older hop seats nothing: its routine reads Superseded() and ends. A local of the hop routine:
//
//   HopLanding landing(item, slot);
//   co_await landing.Follow(tween);
//   if (landing.Superseded()) co_return;   // a newer hop flies the good now
//   ...
//   landing.Landed();   // the hop ran to its end and seats the good itself
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "scene/Object.h"
#include "scene/Transform.h"
#include "tween/Tween.h"

class HopLanding {
public:
    HopLanding(Transform* item, Transform* slot);
    HopLanding(const HopLanding&) = delete;
    HopLanding& operator=(const HopLanding&) = delete;
    ~HopLanding();

    // A tween of the hop; it is killed when the hop ends early. Returns it for awaiting.
    const Tween& Follow(const Tween& t);
    // The size the good gets back when the hop ends early.
    void RestoreScale(const glm::vec3& scale) { scale_ = scale; }
    void Landed() { landed_ = true; }
    // A newer hop of the same good took over; this one must not seat it.
    bool Superseded() const { return superseded_; }
    // The hop flying `item` now, or null.
    static const HopLanding* Flying(const Transform* item);

    // Seats `item` in `slot`: parented (keeping its world size) with zero local position and rotation.
    static void Seat(Transform* item, Transform* slot);

private:
    // Stops this hop for a newer one of the same good.
    void Supersede();

    Ref<Transform> item_;
    Ref<Transform> slot_;
    const Transform* key_;  // the good's entry among the flying ones
    std::vector<Tween> tweens_;
    std::optional<glm::vec3> scale_;
    bool landed_ = false;
    bool superseded_ = false;
};
