#pragma once
// Lands a hopping good in its slot when the routine flying it ends before the hop does (the
// transfer was stopped, or its owner disabled or destroyed): the flight is cut short, the
// good gets its size back and is seated in the slot as if it had landed. A stopped transfer
// so never leaves a good floating between two places, parented to one slot and standing on
// another. A local of the hop routine:
//
//   HopLanding landing(item, slot);
//   landing.Follow(co_await-ed tween);
//   ...
//   landing.Landed();   // the hop ran to its end and seated the good itself
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "scene/Object.h"
#include "scene/Transform.h"
#include "tween/Tween.h"

class HopLanding {
public:
    HopLanding(Transform* item, Transform* slot) : item_(item), slot_(slot) {}
    HopLanding(const HopLanding&) = delete;
    HopLanding& operator=(const HopLanding&) = delete;
    ~HopLanding();

    // A tween of the hop; it is killed when the hop ends early. Returns it for awaiting.
    const Tween& Follow(const Tween& t);
    // The size the good gets back when the hop ends early.
    void RestoreScale(const glm::vec3& scale) { scale_ = scale; }
    void Landed() { landed_ = true; }

    // Seats `item` in `slot`: parented (keeping its world size) with zero local position and rotation.
    static void Seat(Transform* item, Transform* slot);

private:
    Ref<Transform> item_;
    Ref<Transform> slot_;
    std::vector<Tween> tweens_;
    std::optional<glm::vec3> scale_;
    bool landed_ = false;
};
