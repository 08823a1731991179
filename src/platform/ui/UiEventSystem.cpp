/*
 * Turns raw pointer, text and key input into PointerHandler calls. A press is hit tested, given an
 * owner and recorded in pointers_; later moves and the release find that record by id and go to
 * the same owner, wherever the pointer is by then. Text and keys go to the one selected component
 * instead, which a press elsewhere deselects. Handlers may call back into this class, so pointer
 * data is copied out of pointers_ before they are called.
 */
#include "ui/UiEventSystem.h"

#include <algorithm>

#include "render/Camera.h"
#include "scene/GameObject.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Graphic.h"
#include "ui/PointerHandler.h"
#include "ui/RectTransform.h"
#include "ui/RectUtil.h"

namespace {

// Hit tests one canvas's hierarchy; `hit` ends as the last (topmost) graphic hit.
void RaycastTree(Transform* t, const Canvas* root, bool world, const Camera* camera, bool blocks, glm::vec2 px,
                 Graphic*& hit) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return;
    const RectTransform* rt = RectTransform::Of(go);
    const RectTransform::Parts* parts = rt ? &rt->parts() : nullptr;
    const Canvas* canvas = parts ? parts->canvas : go->GetComponent<Canvas>();
    const CanvasGroup* group = parts ? parts->group : go->GetComponent<CanvasGroup>();
    // A nested canvas that is its own draw root ends the walk here, because Raycast walks the
    // entries of roots_ separately.
    if (t != root->transform() && canvas && canvas->enabled() && canvas->isDrawRoot()) return;
    if (group && group->enabled())
        blocks = group->ignoreParentGroups ? group->blocksRaycasts : blocks && group->blocksRaycasts;
    // The walk goes on even when blocks is false, since a deeper group with ignoreParentGroups can
    // turn hits back on for its own subtree.
    if (blocks && parts) {
        bool projected = false, onScreen = false;
        glm::vec2 n;
        const Rect& r = rt->cachedRect();
        for (Graphic* gr : parts->graphics) {
            if (!gr->enabled() || !gr->raycastTarget) continue;
            // The element's graphics share one rectangle, so it is projected at most once, and
            // only if some graphic can be hit. The point n is read only when onScreen is true.
            if (!projected) {
                projected = true;
                glm::vec2 corners[4];
                onScreen = RectUtil::ProjectCorners(t->localToWorldMatrix(), r, world, camera, corners) &&
                           RectUtil::ScreenToQuad(corners, px, &n);
            }
            if (onScreen && gr->HitTest(r.PointAt(n), r)) hit = gr;
        }
    }
    // Children come after their parent's graphics, in the order UiRenderer::Emit draws them, so
    // overwriting hit leaves the topmost one.
    for (Transform* child : t->children()) RaycastTree(child, root, world, camera, blocks, px, hit);
}

}  // namespace

UiEventSystem& UiEventSystem::Instance() {
    // Never destroyed: components unregister from it while scenes are torn down at exit.
    static auto* s = new UiEventSystem();
    return *s;
}

PointerHandler* UiEventSystem::AsHandler(Component* c) {
    return c && c->IsAlive() ? dynamic_cast<PointerHandler*>(c) : nullptr;
}

// Climbs from the graphic's own object and returns the first active, enabled handler. A disabled
// handler is passed over, so one further up can take the pointer.
Component* UiEventSystem::HandlerFor(Graphic* g) {
    for (Transform* t = g->transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject()->components())
            if (dynamic_cast<PointerHandler*>(c.get()) && c->isActiveAndEnabled()) return c.get();
        // Tested after the components, so a handler on the root canvas itself still counts.
        if (const Canvas* cv = t->gameObject()->GetComponent<Canvas>(); cv && cv->isRootCanvas()) break;
    }
    return nullptr;
}

Graphic* UiEventSystem::Raycast(glm::vec2 px) {
    Canvas::ForceUpdateCanvases();
    Canvas::DrawRoots(roots_);
    Camera* camera = nullptr;
    bool cameraLooked = false;
    // UiRenderer::Build draws roots_ front to back of the list, so the reverse walk meets the
    // topmost canvas first and can stop at the first hit.
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) {
        Canvas* c = *it;
        bool world = c->effectiveRenderMode() == CanvasRenderMode::WorldSpace;
        if (world && !cameraLooked) {
            camera = Camera::main();
            cameraLooked = true;
        }
        if (world && !camera) continue;
        Transform* parent = c->transform()->parent();
        // RaycastTree sees groups only from the canvas down, so those above a nested root are
        // folded in here.
        bool blocks = !parent || CanvasGroup::BlocksRaycastsAt(parent->gameObject());
        Graphic* hit = nullptr;
        RaycastTree(c->transform(), c, world, camera, blocks, px, hit);
        if (hit) return hit;
    }
    return nullptr;
}

UiEventSystem::Pointer* UiEventSystem::Find(int id) {
    for (Pointer& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

const UiEventSystem::Pointer* UiEventSystem::Find(int id) const {
    for (const Pointer& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

bool UiEventSystem::IsPointerDown(int id) const { return Find(id) != nullptr; }

bool UiEventSystem::IsPointerOnUi(int id) const {
    const Pointer* p = Find(id);
    return p && p->onUi;
}

Component* UiEventSystem::PointerOwner(int id) const {
    const Pointer* p = Find(id);
    return p ? p->owner.Get() : nullptr;
}

void UiEventSystem::PointerDown(int id, glm::vec2 px) {
    if (Find(id)) {
        // A second down without an up: the first press is abandoned.
        Pointer old = *Find(id);
        // Removed before the callback, so a handler asking about this id no longer finds the old
        // press.
        std::erase_if(pointers_, [id](const Pointer& p) { return p.id == id; });
        if (PointerHandler* h = AsHandler(old.owner.Get())) h->OnPointerCancel(old.data);
    }
    Pointer p;
    p.id = id;
    p.data = {id, px, px, {0, 0}};
    Graphic* g = Raycast(px);
    Component* owner = nullptr;
    if (g) {
        p.onUi = true;
        owner = HandlerFor(g);
    }
    // No world handler has been chosen yet, so a press that misses the UI drops the focus, as does
    // one on UI without a handler. Pressing the selected component keeps it.
    if (selected_ && selected_.Get() != owner) ClearSelection();
    if (!p.onUi) {
        onWorldPointerDown(id, px);
        for (auto it = worldHandlers_.rbegin(); it != worldHandlers_.rend(); ++it) {
            Component* c = it->Get();
            PointerHandler* h = AsHandler(c);
            if (h && c->isActiveAndEnabled() && h->AcceptsPointer(p.data)) {
                owner = c;
                break;
            }
        }
    }
    p.owner = owner;
    // Recorded before OnPointerDown, so IsPointerDown and PointerOwner already answer for this
    // pointer inside the callback.
    pointers_.push_back(p);
    if (PointerHandler* h = AsHandler(owner)) h->OnPointerDown(p.data);
}

void UiEventSystem::PointerMove(int id, glm::vec2 px) {
    Pointer* p = Find(id);
    if (!p) return;
    // The delta is the step since the last event, not since the press: a press at x = 100 moved to
    // 110 and then 115 gives 10, then 5.
    p->data.delta = px - p->data.position;
    p->data.position = px;
    PointerEventData data = p->data;
    bool onUi = p->onUi;
    Component* owner = p->owner.Get();
    if (!onUi) onWorldPointerMove(id, px);
    if (PointerHandler* h = AsHandler(owner)) h->OnDrag(data);
}

void UiEventSystem::PointerUp(int id, glm::vec2 px) {
    Pointer* found = Find(id);
    if (!found) return;
    Pointer p = *found;
    std::erase_if(pointers_, [id](const Pointer& q) { return q.id == id; });
    p.data.delta = px - p.data.position;
    p.data.position = px;
    Component* owner = p.owner.Get();
    if (PointerHandler* h = AsHandler(owner)) {
        h->OnPointerUp(p.data);
        // The owner is read again through its Ref because OnPointerUp may have destroyed it.
        if (p.onUi && p.owner) {
            Graphic* g = Raycast(px);
            // Handlers are compared, not graphics: pressing a button's label and releasing on its
            // background still clicks.
            if (g && HandlerFor(g) == p.owner.Get())
                if (PointerHandler* again = AsHandler(p.owner.Get())) again->OnPointerClick(p.data);
        }
    }
    // Comes after the owner's OnPointerUp, whereas PointerMove raises its world event before
    // OnDrag.
    if (!p.onUi) onWorldPointerUp(id, px);
}

void UiEventSystem::CancelAll() {
    std::vector<Pointer> all;
    // Swapping first means callbacks see no pointer down, and a press begun inside one is kept.
    all.swap(pointers_);
    for (const Pointer& p : all)
        if (PointerHandler* h = AsHandler(p.owner.Get())) h->OnPointerCancel(p.data);
}

void UiEventSystem::Tap(glm::vec2 px) {
    PointerDown(kTapPointerId, px);
    PointerUp(kTapPointerId, px);
}

void UiEventSystem::TextInput(const std::string& utf8) {
    if (PointerHandler* h = AsHandler(selected_.Get())) h->OnTextInput(utf8);
}

void UiEventSystem::Key(UiKey key) {
    if (PointerHandler* h = AsHandler(selected_.Get())) h->OnKey(key);
}

void UiEventSystem::Select(Component* handler) {
    if (selected_.Get() == handler) return;
    // The old selection is told before the new one. A null or non-handler argument therefore just
    // clears the focus.
    ClearSelection();
    if (!AsHandler(handler)) return;
    selected_ = handler;
    AsHandler(handler)->OnSelect();
}

void UiEventSystem::ClearSelection() {
    Component* old = selected_.Get();
    // Reset before OnDeselect, so a handler that calls ClearSelection again finds nothing selected
    // and does not recurse.
    selected_.Reset();
    if (PointerHandler* h = AsHandler(old)) h->OnDeselect();
}

void UiEventSystem::AddWorldHandler(Component* handler) {
    if (!AsHandler(handler)) return;
    // Adding a handler again moves it to the end, where PointerDown asks first, without a
    // duplicate. Dead references are swept out as well.
    std::erase_if(worldHandlers_, [&](const Ref<Component>& r) { return !r || r.Get() == handler; });
    worldHandlers_.emplace_back(handler);
}

void UiEventSystem::RemoveWorldHandler(Component* handler) {
    std::erase_if(worldHandlers_, [&](const Ref<Component>& r) { return !r || r.Get() == handler; });
}

void UiEventSystem::Reset() {
    // Unlike CancelAll and ClearSelection, this calls no handler. Subscriptions to the world
    // pointer events stay.
    pointers_.clear();
    worldHandlers_.clear();
    selected_.Reset();
}
