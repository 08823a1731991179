/*
 * Places active children with a running offset from the top, then, if asked, works back from the
 * content height to the parent height that makes this element fit it.
 */
#include "ui/VerticalStack.h"

#include <cmath>

#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "ui/RectTransform.h"

REGISTER_COMPONENT(VerticalStack, 0, [](auto& t) {
    t.Field("spacing", &VerticalStack::spacing);
    t.Field("paddingTop", &VerticalStack::paddingTop);
    t.Field("paddingBottom", &VerticalStack::paddingBottom);
    t.Field("fitParent", &VerticalStack::fitParent);
});

// Must skip the same children as Arrange. Heights 50 and 30 with spacing 10 and no padding give
// 90.
float VerticalStack::ContentHeight(const RectTransform& element) const {
    float h = paddingTop + paddingBottom;
    int n = 0;
    for (Transform* c : element.transform()->children()) {
        RectTransform* rt = RectTransform::Of(c->gameObject());
        if (!rt || !c->gameObject()->activeSelf()) continue;
        h += rt->sizeDelta.y + (n > 0 ? spacing : 0.0f);
        ++n;
    }
    return h;
}

void VerticalStack::Arrange(const RectTransform& element) const {
    if (!enabled()) return;
    float y = paddingTop;
    int n = 0;
    for (Transform* c : element.transform()->children()) {
        RectTransform* rt = RectTransform::Of(c->gameObject());
        if (!rt || !c->gameObject()->activeSelf()) continue;
        if (n > 0) y += spacing;
        rt->anchoredPosition.y = -y;
        y += rt->sizeDelta.y;
        ++n;
    }
    if (!fitParent) return;
    RectTransform* parent = element.parentRect();
    const float stretch = element.anchorMax.y - element.anchorMin.y;
    // Without vertical stretch, this element's height does not depend on the parent, and the
    // division below would be by zero.
    if (!parent || stretch <= 0.0f) return;
    // This element's height is stretch x parent height + its sizeDelta.
    const float wantParent = (ContentHeight(element) - element.sizeDelta.y) / stretch;
    // For content 90, sizeDelta.y -20 and stretch 0.5, the parent must be 220 high.
    const float delta = wantParent - parent->cachedRect().height;
    if (std::abs(delta) < 0.01f) return;
    parent->sizeDelta.y += delta;
    RectTransform* grand = parent->parentRect();
    // Refreshes the parent's rectangle at once, since this element is laid out next and its height
    // depends on it.
    parent->ApplyLayout(grand ? &grand->cachedRect() : nullptr);
}
