/*
 * Answers what the canvas groups above an object add up to. ForGroups climbs from the object to
 * the top, and each query folds the enabled groups it meets into a neutral start of 1 or true,
 * which is also the answer for a null object or a branch without groups.
 */
#include "ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "scene/GameObject.h"
#include "scene/Reflection.h"

REGISTER_COMPONENT(CanvasGroup, 0, [](auto& t) {
    t.Field("alpha", &CanvasGroup::alpha);
    t.Field("interactable", &CanvasGroup::interactable);
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
});

namespace {
template <class Fn>
void ForGroups(const GameObject* go, Fn&& fn) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        const CanvasGroup* g = t->gameObject()->GetComponent<CanvasGroup>();
        // A disabled group is skipped whole, its ignoreParentGroups included.
        if (!g || !g->enabled()) continue;
        fn(*g);
        // Tested after fn, so the group that cuts off its parents still counts itself.
        if (g->ignoreParentGroups) return;
    }
}
}  // namespace

float CanvasGroup::AlphaAt(const GameObject* go) {
    float a = 1.0f;
    // Nested alphas of 0.5 and 0.5 give 0.25; 3 counts as 1, and so does NaN.
    ForGroups(go, [&](const CanvasGroup& g) { a *= std::isfinite(g.alpha) ? std::clamp(g.alpha, 0.0f, 1.0f) : 1.0f; });
    return a;
}

bool CanvasGroup::InteractableAt(const GameObject* go) {
    bool on = true;
    ForGroups(go, [&](const CanvasGroup& g) { on = on && g.interactable; });
    return on;
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject* go) {
    bool on = true;
    ForGroups(go, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
    return on;
}
