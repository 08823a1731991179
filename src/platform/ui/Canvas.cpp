#include "ui/Canvas.h"

#include <algorithm>

#include "render/Screen.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "ui/CanvasScaler.h"
#include "ui/RectTransform.h"
#include "ui/VerticalStack.h"
#include "ui/UiRenderer.h"

REGISTER_ENUM(CanvasRenderMode, {"ScreenSpaceOverlay", "WorldSpace"});
REGISTER_COMPONENT(Canvas, 0, [](auto& t) {
    t.Field("renderMode", &Canvas::renderMode);
    t.Field("sortingOrder", &Canvas::sortingOrder);
    t.Field("overrideSorting", &Canvas::overrideSorting);
});

namespace {
// Never destroyed: canvases unregister while the engine tears its scenes down at exit,
// which may be after static destructors have run.
std::vector<Canvas*>& EnabledList() {
    static auto* list = new std::vector<Canvas*>();
    return *list;
}
// Starts at 1, so an enableSeq_ of 0 marks a canvas that has not been enabled yet.
std::uint64_t g_nextSeq = 1;

// Lays out an active element and its active descendants top-down; an inactive subtree is
// laid out when it becomes active again (every hit test and every drawn frame lays out first).
void LayoutTree(Transform* t, const Rect* parentRect) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return;
    const RectTransform* rt = RectTransform::Of(go);
    const Rect* mine = nullptr;
    if (rt) {
        // A stack places its children and may resize its parent (whose rectangle
        // `parentRect` points at) before this element is laid out.
        if (const VerticalStack* stack = rt->parts().stack) stack->Arrange(*rt);
        mine = &rt->ApplyLayout(parentRect);
    }
    for (Transform* c : t->children()) LayoutTree(c, mine);
}
}  // namespace

float Canvas::scaleFactor() const {
    if (effectiveRenderMode() == CanvasRenderMode::WorldSpace) return 1.0f;
    const Canvas* root = rootCanvas();
    if (!root) root = this;
    // The scaler is read from the root's object, so one placed on a nested canvas has no effect
    // here.
    if (auto* s = root->gameObject()->GetComponent<CanvasScaler>(); s && s->enabled()) return s->scaleFactor();
    return 1.0f;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* found = const_cast<Canvas*>(this);
    // The climb goes on to the top and overwrites found, so the outermost enabled canvas wins.
    // Disabled ones are passed over, except that this canvas is the starting answer whatever its
    // state.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) found = c;
    return found;
}

bool Canvas::isDrawRoot() const { return overrideSorting || isRootCanvas(); }

CanvasRenderMode Canvas::effectiveRenderMode() const { return rootCanvas()->renderMode; }

int Canvas::effectiveSortingOrder() const {
    for (const Canvas* c = this; c;) {
        // A plain canvas with order 5 directly inside a draw root with order 2 reports 2.
        if (c->isDrawRoot()) return c->sortingOrder;
        Transform* p = c->transform()->parent();
        c = p ? p->gameObject()->GetComponentInParent<Canvas>() : nullptr;
    }
    return sortingOrder;
}

glm::vec2 Canvas::ScreenSize() {
    // At least one pixel each way, so that code dividing by the size or taking its logarithm stays
    // finite.
    return {static_cast<float>(std::max(1, Screen::width())), static_cast<float>(std::max(1, Screen::height()))};
}

const std::vector<Canvas*>& Canvas::Enabled() { return EnabledList(); }

void Canvas::DrawRoots(std::vector<Canvas*>& out) {
    out.clear();
    struct Keyed {
        bool world;
        int order;
        std::uint64_t seq;
        Canvas* canvas;
    };
    std::vector<Keyed> keyed;
    for (Canvas* c : EnabledList())
        if (c->isDrawRoot())
            keyed.push_back({c->effectiveRenderMode() == CanvasRenderMode::WorldSpace, c->sortingOrder, c->enableSeq_, c});
    // Enable stamps are unique, so the order is total.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.world != b.world) return a.world;  // world-space canvases first
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    });
    for (const Keyed& k : keyed) out.push_back(k.canvas);
}

void Canvas::ForceUpdateCanvases() {
    // Nested canvases are skipped because the walk from their root already reaches them.
    for (Canvas* c : EnabledList())
        if (c->isRootCanvas()) LayoutTree(c->transform(), nullptr);
}

void Canvas::UpdateLayout() {
    // Starts at the root even for a nested canvas, whose rectangle depends on those above it.
    Canvas* root = rootCanvas();
    LayoutTree(root->transform(), nullptr);
}

void Canvas::OnEnable() {
    // Each enabling takes a new number, so a canvas switched off and on again moves in front of
    // its equals.
    enableSeq_ = g_nextSeq++;
    auto& list = EnabledList();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    UiRenderer::Instance().Hook();
}

void Canvas::OnDisable() { std::erase(EnabledList(), this); }
