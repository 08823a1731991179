/*
 * Solves UI rectangles from anchors, pivot and size, and writes the resulting positions into the
 * Transforms. A query climbs to the topmost element of its chain and applies layout on the way
 * back down, because a child is solved against its parent's finished rectangle. The setters change
 * only the plain layout fields, which take effect at the next layout step. Results sit in mutable
 * caches, so const queries can refresh them.
 */
#include "ui/RectTransform.h"

#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Graphic.h"
#include "ui/RectUtil.h"
#include "ui/SafeArea.h"
#include "ui/VerticalStack.h"

REGISTER_COMPONENT(RectTransform, 0, [](auto& t) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition);
    t.Field("sizeDelta", &RectTransform::sizeDelta);
});

// Along x, a parent from -200 to 200 with anchors 0 and 1, pivot 0.5, position 5 and sizeDelta -20
// gives a size of 400 - 20 = 380, a local position of -200 + 200 + 5 = 5 and a rectangle starting
// at -190.
RectTransform::Solved RectTransform::Solve(const Rect& parent, const glm::vec2& aMin, const glm::vec2& aMax,
                                           const glm::vec2& pivot, const glm::vec2& anchoredPosition,
                                           const glm::vec2& sizeDelta) {
    glm::vec2 lo = parent.PointAt(aMin);
    glm::vec2 hi = parent.PointAt(aMax);
    glm::vec2 size = (hi - lo) + sizeDelta;
    Solved s;
    s.localPosition = lo + (hi - lo) * pivot + anchoredPosition;
    s.rect = Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
    return s;
}

RectTransform* RectTransform::Of(const GameObject* go) {
    // Looked up once and kept, so the type has to be registered before the first call.
    static const ComponentType* type = TypeRegistry::Get().Find(std::type_index(typeid(RectTransform)));
    if (!go) return nullptr;
    // Registered types carry their type record: a pointer compare instead of a cast.
    for (const auto& c : go->components())
        if (c->Type() == type && c->IsAlive()) return static_cast<RectTransform*>(c.get());
    return nullptr;
}

// The cache is rebuilt when the ids differ in number, value or order, so swapping one component
// for another is noticed even though the count stays equal. The pointers are not owning: ask again
// after components change instead of keeping them.
const RectTransform::Parts& RectTransform::parts() const {
    const auto& list = gameObject()->components();
    bool same = list.size() == seen_.size();
    for (std::size_t i = 0; same && i < list.size(); ++i) same = list[i]->InstanceId() == seen_[i];
    if (!same) {
        seen_.clear();
        parts_ = Parts{};
        for (const auto& c : list) {
            seen_.push_back(c->InstanceId());
            // The first component of each kind wins, while graphics are all collected in component
            // order.
            if (!parts_.canvas) parts_.canvas = dynamic_cast<Canvas*>(c.get());
            if (!parts_.group) parts_.group = dynamic_cast<CanvasGroup*>(c.get());
            if (!parts_.safeArea) parts_.safeArea = dynamic_cast<SafeArea*>(c.get());
            if (!parts_.stack) parts_.stack = dynamic_cast<VerticalStack*>(c.get());
            if (auto* g = dynamic_cast<Graphic*>(c.get())) parts_.graphics.push_back(g);
        }
    }
    return parts_;
}

// Looks at the direct parent only, so a plain object in between ends the chain and the element is
// laid out as one without a parent rectangle.
RectTransform* RectTransform::parentRect() const {
    Transform* p = transform() ? transform()->parent() : nullptr;
    return p ? Of(p->gameObject()) : nullptr;
}

Canvas* RectTransform::canvas() const { return gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr; }

const Rect& RectTransform::ApplyLayout(const Rect* parent) const {
    Transform* t = transform();
    if (parent) {
        // A copy, so safe-area handling does not alter the parent's own rectangle.
        Rect within = *parent;
        const SafeArea* safe = parts().safeArea;
        const bool cut = safe && safe->SafeParent(*this, within);
        Solved s = Solve(within, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta);
        // Has to come before the results are stored, so that rect_ and the Transform agree.
        if (cut) safe->Keep(within, s.rect, s.localPosition);
        rect_ = s.rect;
        const glm::vec3& lp = t->localPosition();
        // Skips the write when nothing moved, and keeps z because layout works in x and y only.
        if (lp.x != s.localPosition.x || lp.y != s.localPosition.y)
            t->SetLocalPosition({s.localPosition.x, s.localPosition.y, lp.z});
        return rect_;
    }
    // No parent rectangle: a screen-space root canvas covers the screen; anything else keeps
    // its own size around its pivot and its Transform as placed.
    Canvas* c = gameObject()->GetComponent<Canvas>();
    if (c && c->enabled() && c->renderMode == CanvasRenderMode::ScreenSpaceOverlay) {
        glm::vec2 screen = Canvas::ScreenSize();
        float scale = c->scaleFactor();
        // With a 1920x1080 screen and a scale of 1.5 the canvas is 1280x720 units, and the
        // Transform's scale of 1.5 brings it back to pixels. sizeDelta is overwritten, so a size
        // set by hand on such a canvas lasts until the next layout.
        glm::vec2 size = screen / scale;
        auto* self = const_cast<RectTransform*>(this);
        self->sizeDelta = size;
        glm::vec3 pos(screen * pivot, 0.0f);
        if (t->position() != pos) t->SetPosition(pos);
        if (t->rotation() != glm::quat(1, 0, 0, 0)) t->SetRotation(glm::quat(1, 0, 0, 0));
        glm::vec3 s(scale);
        if (t->localScale() != s) t->SetLocalScale(s);
    }
    rect_ = Rect(-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y);
    return rect_;
}

void RectTransform::UpdateLayoutChain() const {
    RectTransform* p = parentRect();
    if (p) {
        p->UpdateLayoutChain();
        // Reads the parent's cached rectangle, which the line above has just refreshed; calling
        // rect() would walk the ancestors again.
        ApplyLayout(&p->rect_);
    } else {
        ApplyLayout(nullptr);
    }
}

Rect RectTransform::rect() const {
    UpdateLayoutChain();
    return rect_;
}

void RectTransform::GetLocalCorners(glm::vec3 corners[4]) const {
    Rect r = rect();
    corners[0] = {r.x, r.y, 0};
    corners[1] = {r.x, r.yMax(), 0};
    corners[2] = {r.xMax(), r.yMax(), 0};
    corners[3] = {r.xMax(), r.y, 0};
}

void RectTransform::GetWorldCorners(glm::vec3 corners[4]) const {
    // Must come before the matrix is read, since it runs the layout that writes the Transforms.
    GetLocalCorners(corners);
    const glm::mat4& m = transform()->localToWorldMatrix();
    for (int i = 0; i < 4; ++i) corners[i] = glm::vec3(m * glm::vec4(corners[i], 1.0f));
}

bool RectTransform::GetScreenCorners(glm::vec2 corners[4]) const {
    UpdateLayoutChain();
    return RectUtil::ScreenCornersOf(this, rect_, corners);
}

bool RectTransform::GetScreenCenter(glm::vec2& center) const {
    // Corners go into a local array first, so center is untouched on failure.
    glm::vec2 c[4];
    if (!GetScreenCorners(c)) return false;
    center = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
    return true;
}

// Moves the lower-left corner and leaves the opposite one in place. With pivot 0.5, size 100 and
// position 0, going from -50 to -30 gives size 80 and position 10, and the upper-right offset is
// still 10 + 40 = 50.
void RectTransform::SetOffsetMin(const glm::vec2& v) {
    glm::vec2 d = v - offsetMin();
    sizeDelta -= d;
    anchoredPosition += d * (glm::vec2(1.0f) - pivot);
}

void RectTransform::SetOffsetMax(const glm::vec2& v) {
    glm::vec2 d = v - offsetMax();
    sizeDelta += d;
    // Shifting by d * pivot cancels the growth on the lower-left side, so that corner stays put.
    anchoredPosition += d * pivot;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    if (axis != 0 && axis != 1) return;
    float parentSize = 0;
    if (RectTransform* p = parentRect()) parentSize = p->rect().size()[axis];
    // Removes the part of the size that the anchors already supply: in a parent 300 wide, anchors
    // 0.25 and 0.75 supply 150, so a size of 200 needs a sizeDelta of 50. Without a parent
    // rectangle sizeDelta is the size itself.
    sizeDelta[axis] = size - parentSize * (anchorMax[axis] - anchorMin[axis]);
}

void RectTransform::SetSize(const glm::vec2& size) {
    SetSizeWithCurrentAnchors(0, size.x);
    SetSizeWithCurrentAnchors(1, size.y);
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

void RectTransform::Pin(const glm::vec2& point, const glm::vec2& size, const glm::vec2& position) {
    // Sharing the point with the pivot ties matching corners together: point (1, 1) with position
    // (-10, -10) puts the upper-right corner 10 units inside the parent's.
    anchorMin = anchorMax = pivot = point;
    sizeDelta = size;
    anchoredPosition = position;
}
