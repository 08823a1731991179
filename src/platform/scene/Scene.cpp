/*
 * Drives components through waking, starting, the frame phases and destruction, using several
 * lists of raw pointers. Register puts a new component in added_ and in its class list, and
 * MergeAdded sorts the added ones into ordered_ and the phase lists when a phase begins. Wake and
 * CallEnable feed needStart_, which RunStarts drains; phase calls reach a component once it is
 * both started and enabled. Destruction marks components and parks their memory in the graveyards.
 * EndFrame purges the lists first and frees that memory afterwards, because the reverse order
 * would leave dangling pointers in the lists.
 */
#include "scene/Scene.h"

#include <algorithm>
#include <typeindex>
#include <unordered_map>

#include "log/Log.h"
#include "routine/Routine.h"
#include "scene/Reflection.h"

// A lower order_ wins and seq_ breaks ties: (order -10, seq 9) comes before (order 0, seq 5),
// which comes before (order 0, seq 9). A component moved in from another scene keeps its old seq_,
// so two can compare equal; the stable sorts then keep their list order.
bool Scene::Before(const Component* a, const Component* b) {
    return a->order_ != b->order_ ? a->order_ < b->order_ : a->seq_ < b->seq_;
}

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    unloading_ = true;
    // Iterates over a copy, because DestroyNow unlinks each root from roots_ while the loop runs.
    auto roots = roots_;
    for (Transform* r : roots) DestroyNow(r->gameObject());
    // Systems go after the objects, so OnDisable and OnDestroy callbacks can still reach them.
    systems_.clear();
    graveyard_.clear();
    graveyardComponents_.clear();
    objects_.clear();
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    if (parent && parent->scene() != this) {
        Log::Warning("CreateObject: parent {0} belongs to another scene.", parent->name());
        parent = nullptr;
    }
    auto owned = std::make_unique<GameObject>(this, std::move(name));
    GameObject* go = owned.get();
    // The object's slot in objects_, which lets DestroyNow and MoveSubtree take it out without a
    // search.
    go->sceneIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    Transform* t = go->transform();
    t->parent_ = parent;
    if (parent)
        parent->children_.push_back(t);
    else
        roots_.push_back(t);
    RefreshActive(go);
    return go;
}

// Roots may share a name, so a failed match below one root moves on to the next: with two roots
// "Shop", "Shop/Rack1" is found even if only the second has a Rack1.
GameObject* Scene::Find(std::string_view path) const {
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (Transform* r : roots_) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r->gameObject();
        if (Transform* t = r->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

// Works from the top down, since each object reads its parent's flag, which must already be
// current. It only sets flags; the callbacks that follow from a change are made by
// ActivationChanged.
void Scene::RefreshActive(GameObject* go) {
    Transform* p = go->transform()->parent();
    go->activeInHierarchy_ = go->activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
    for (Transform* c : go->transform()->children()) RefreshActive(c->gameObject());
}

namespace {

// Phases each component class was found not to override (its base version ran), so that new
// components of a known class skip those phases from the start.
std::unordered_map<std::type_index, std::uint8_t>& LearnedPhases() {
    static std::unordered_map<std::type_index, std::uint8_t> known;
    return known;
}

}  // namespace

// Looks up the dynamic class of c. A class with no entry gets every phase, so its first run shows
// which ones it lacks.
std::uint8_t Scene::KnownPhases(const Component* c) {
    auto& known = LearnedPhases();
    auto it = known.find(std::type_index(typeid(*c)));
    return it == known.end() ? Component::kAllPhases : it->second;
}

void Scene::Register(Component* c) {
    c->phases_ = KnownPhases(c);
    c->seq_ = nextSeq_++;
    // A component without a registered type sorts at order 0.
    c->order_ = c->type_ ? c->type_->executionOrder : 0;
    PushAdded(c);
    AddToClass(c);
    c->inUpdateList_ = true;
    // In a batch, Awake waits until the outermost EndBatch, when the whole hierarchy has been
    // built.
    if (batch_ > 0)
        toWake_.push_back(c);
    else
        Wake(c);
}

// addedSeq_ records the position in added_, which SortForFind needs to rebuild that order without
// scanning the list.
void Scene::PushAdded(Component* c) {
    c->merged_ = false;
    c->addedSeq_ = nextAddedSeq_++;
    added_.push_back(c);
}

void Scene::AddToClass(Component* c) {
    std::vector<Component*>& list = byClass_[std::type_index(typeid(*c))];
    list.push_back(c);
    // A list that already had a component was judged for each searched type earlier, so only the
    // step from empty to one needs the matching below.
    if (list.size() != 1) return;
    // A list can empty and fill again, so the search keeps it from being entered twice. Storing
    // &list is sound because an unordered_map does not move its elements when it rehashes.
    for (auto& [type, m] : matches_)
        if (m.isA(c) && std::find(m.lists.begin(), m.lists.end(), &list) == m.lists.end()) m.lists.push_back(&list);
}

// Tests one component per class instead of every component, and caches the answer per searched
// type. A class whose list is empty has nothing to test, so AddToClass judges it when a component
// arrives.
const std::vector<const std::vector<Component*>*>& Scene::ClassesOf(std::type_index type,
                                                                    bool (*isA)(const Component*)) const {
    auto [it, added] = matches_.try_emplace(type);
    ClassMatch& m = it->second;
    if (added) {
        m.isA = isA;
        for (const auto& [cls, list] : byClass_)
            if (!list.empty() && isA(list.front())) m.lists.push_back(&list);
    }
    return m.lists;
}

// Merged components come first in execution order, then the unmerged ones in the order they were
// added, which is how FindFirstActive walks ordered_ and added_.
void Scene::SortForFind(std::vector<Component*>& list) {
    std::sort(list.begin(), list.end(), [](const Component* a, const Component* b) {
        if (a->merged_ != b->merged_) return a->merged_;
        return a->merged_ ? Before(a, b) : a->addedSeq_ < b->addedSeq_;
    });
}

// Only the outermost close does the work: with batch_ at 2 the first call lowers it to 1 and
// returns. The list is moved out first because an Awake may open a batch of its own and fill
// toWake_ again.
void Scene::EndBatch() {
    if (batch_ == 0 || --batch_ > 0) return;
    auto list = std::move(toWake_);
    toWake_.clear();
    std::stable_sort(list.begin(), list.end(), Before);
    for (Component* c : list) Wake(c);
}

// Can be called again for the same component without harm. One on an inactive object is left
// unwoken, and ActivationChanged wakes it when the object becomes active.
void Scene::Wake(Component* c) {
    if (dormant_ || c->destroying_ || c->awoken_ || !c->owner_->activeInHierarchy()) return;
    // Set before the call, so that an activation change inside Awake does not wake it a second
    // time.
    c->awoken_ = true;
    c->Awake();
    // Everything is tested again because Awake may have destroyed or disabled the component,
    // deactivated its object, or already led to its OnEnable.
    if (!c->destroying_ && c->enabled_ && !c->enabledCalled_ && c->owner_->activeInHierarchy()) CallEnable(c);
}

void Scene::CallEnable(Component* c) {
    c->enabledCalled_ = true;
    // Enabling, disabling and enabling again before the first Start queues the component twice;
    // RunStarts skips the second entry through started_.
    if (!c->started_) needStart_.push_back(c);
    c->OnEnable();
}

void Scene::CallDisable(Component* c) {
    c->enabledCalled_ = false;
    c->StopAllRoutines();
    c->OnDisable();
}

// Parents come before their descendants, so walking the result backwards reaches children before
// their parents.
void Scene::Collect(GameObject* go, std::vector<GameObject*>& out) const {
    out.push_back(go);
    for (Transform* c : go->transform()->children()) Collect(c->gameObject(), out);
}

// Expects the activeInHierarchy_ flags to be refreshed already, and turns the change into
// callbacks. Objects that stay inactive through their own activeSelf_ are skipped when an ancestor
// is switched on.
void Scene::ActivationChanged(GameObject* go, bool wasActive) {
    std::vector<GameObject*> subtree;
    Collect(go, subtree);
    if (!wasActive) {
        for (GameObject* o : subtree) {
            if (!o->activeInHierarchy_ || o->destroying_) continue;
            // A snapshot, because a callback may add components to this object and so reallocate
            // components_. The flags are read again before each call, since an earlier callback
            // may have changed them.
            std::vector<Component*> comps;
            for (auto& c : o->components_) comps.push_back(c.get());
            for (Component* c : comps) {
                if (c->destroying_ || !o->activeInHierarchy_) continue;
                if (!c->awoken_) {
                    if (batch_ > 0)
                        toWake_.push_back(c);
                    else
                        Wake(c);
                } else if (c->enabled_ && !c->enabledCalled_) {
                    CallEnable(c);
                }
            }
        }
    } else {
        for (GameObject* o : subtree) {
            if (o->activeInHierarchy_) continue;
            std::vector<Component*> comps;
            for (auto& c : o->components_) comps.push_back(c.get());
            for (Component* c : comps)
                if (c->enabledCalled_ && !o->activeInHierarchy_) CallDisable(c);
        }
    }
}

// Only queues the object, once however often it is asked; EndFrame carries it out. Null, an object
// of another scene and one already being destroyed are ignored.
void Scene::Destroy(GameObject* go) {
    if (!go || go->destroying_ || go->scene_ != this) return;
    if (std::find(pendingDestroy_.begin(), pendingDestroy_.end(), go) == pendingDestroy_.end())
        pendingDestroy_.push_back(go);
}

void Scene::Destroy(Component* c) {
    if (!c || c->destroying_) return;
    if (dynamic_cast<Transform*>(c)) {
        Log::Warning("A Transform cannot be destroyed on its own; destroy {0} instead.", c->name());
        return;
    }
    if (std::find(pendingDestroyComponents_.begin(), pendingDestroyComponents_.end(), c) ==
        pendingDestroyComponents_.end())
        pendingDestroyComponents_.push_back(c);
}

void Scene::DestroyImmediate(GameObject* go) {
    if (go && go->scene_ == this) DestroyNow(go);
}

void Scene::DestroyImmediate(Component* c) {
    if (!c || dynamic_cast<Transform*>(c)) return;
    DestroyComponentNow(c);
}

// Takes the object out of its parent's children, or out of roots_ if it has no parent. Its own
// children stay attached.
void Scene::Unlink(GameObject* go) {
    Transform* t = go->transform();
    auto& list = t->parent_ ? t->parent_->children_ : roots_;
    auto it = std::find(list.begin(), list.end(), t);
    if (it != list.end()) list.erase(it);
    t->parent_ = nullptr;
}

void Scene::DestroyNow(GameObject* go) {
    if (!go || go->destroying_) return;
    std::vector<GameObject*> subtree;
    Collect(go, subtree);
    // Marked before the first callback, so a destroy request for any of these objects from
    // OnDisable or OnDestroy returns at once.
    for (GameObject* o : subtree) o->destroying_ = true;
    // Disable first, deepest first, then destroy: every OnDisable sees the others alive.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        for (std::size_t i = (*it)->components_.size(); i-- > 0;) {
            Component* c = (*it)->components_[i].get();
            if (c->enabledCalled_) CallDisable(c);
        }
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        for (std::size_t i = (*it)->components_.size(); i-- > 0;) {
            Component* c = (*it)->components_[i].get();
            if (c->destroying_) continue;
            c->StopAllRoutines();
            // OnDestroy pairs with Awake: a component that was never woken, as in a dormant scene,
            // gets neither.
            if (c->awoken_) c->OnDestroy();
            c->destroying_ = true;
            // Stops routines that OnDestroy itself started.
            c->StopAllRoutines();
        }
    // Every child has been visited; detach the whole tree and release it at the frame end.
    Unlink(go);
    for (GameObject* o : subtree) {
        for (auto& c : o->components_) c->MarkDead();
        o->MarkDead();
        std::size_t idx = o->sceneIndex_;
        if (idx < objects_.size() && objects_[idx].get() == o) {
            // The last object fills the gap: removing index 1 of 5 moves index 4 to 1 and updates
            // its sceneIndex_. The removed object goes to the graveyard because the component
            // lists still point into it until CompactLists runs.
            graveyard_.push_back(std::move(objects_[idx]));
            if (idx != objects_.size() - 1) {
                objects_[idx] = std::move(objects_.back());
                objects_[idx]->sceneIndex_ = idx;
            }
            objects_.pop_back();
        }
    }
    listsDirty_ = true;
}

// The same steps as DestroyNow for a single component, whose object lives on. Ownership passes to
// graveyardComponents_, so the raw pointers in the lists stay readable until the frame ends.
void Scene::DestroyComponentNow(Component* c) {
    if (c->destroying_) return;
    GameObject* go = c->owner_;
    if (c->enabledCalled_) CallDisable(c);
    c->StopAllRoutines();
    if (c->awoken_) c->OnDestroy();
    c->destroying_ = true;
    c->StopAllRoutines();
    c->MarkDead();
    auto& list = go->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            graveyardComponents_.push_back(std::move(*it));
            list.erase(it);
            break;
        }
    listsDirty_ = true;
}

// Sorts only the new components and merges them into lists that are already sorted, which costs
// less than sorting everything. With (0,1) and (5,3) in ordered_, a new (0,4) lands between them.
void Scene::MergeAdded() {
    if (added_.empty()) return;
    std::vector<Component*> add = std::move(added_);
    added_.clear();
    std::erase_if(add, [](Component* c) { return c->destroying_; });
    std::stable_sort(add.begin(), add.end(), Before);
    for (Component* c : add) c->merged_ = true;
    // A bit of 0 takes every component; otherwise only those that still have that phase are
    // appended. inplace_merge needs both halves sorted by Before, and add already is.
    auto mergeInto = [&add](std::vector<Component*>& list, std::uint8_t bit) {
        const std::size_t mid = list.size();
        for (Component* c : add)
            if (!bit || (c->phases_ & bit)) list.push_back(c);
        if (list.size() != mid)
            std::inplace_merge(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(mid), list.end(), Before);
    };
    mergeInto(ordered_, 0);  // every component
    for (int p = 0; p < 3; ++p) mergeInto(phaseLists_[p], static_cast<std::uint8_t>(1u << p));
}

// The queue is moved out first, so a component enabled by some Start waits for the next call of
// RunStarts.
void Scene::RunStarts() {
    if (needStart_.empty()) return;
    auto list = std::move(needStart_);
    needStart_.clear();
    std::stable_sort(list.begin(), list.end(), Before);
    for (Component* c : list) {
        if (c->started_ || c->destroying_) continue;
        if (!c->enabledCalled_) continue;  // queued again by its next OnEnable
        c->started_ = true;
        c->Start();
    }
}

// Components registered by a callback go to added_, not ordered_, so they are first visited after
// a later merge.
template <class Fn>
void Scene::ForEachLive(Fn&& fn) {
    MergeAdded();
    const std::size_t n = ordered_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = ordered_[i];
        if (!c->destroying_ && c->started_ && c->enabledCalled_) fn(c);
    }
}

// Calls one phase on its list, then drops the components whose bit for it was cleared during the
// call. Removal waits until the loop is over, so the indexes hold while it runs.
template <int Phase>
void Scene::RunPhase() {
    MergeAdded();
    auto& list = phaseLists_[Phase];
    constexpr auto bit = static_cast<std::uint8_t>(1u << Phase);
    const std::size_t n = list.size();
    bool dropped = false;
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c->destroying_ && c->started_ && c->enabledCalled_) {
            if constexpr (Phase == 0)
                c->FixedUpdate();
            else if constexpr (Phase == 1)
                c->Update();
            else
                c->LateUpdate();
            dropped |= !(c->phases_ & bit);
        }
    }
    if (!dropped) return;
    // The base version ran: that class has nothing to do in this phase.
    std::erase_if(list, [bit](Component* c) {
        if (c->phases_ & bit) return false;
        // Narrows what is known of the class: phases_ of 5, with Update's bit 2 cleared, takes
        // that bit away and leaves bits 1 and 4 as they were.
        LearnedPhases().try_emplace(std::type_index(typeid(*c)), Component::kAllPhases).first->second &= c->phases_;
        return true;
    });
}

void Scene::FixedUpdate() { RunPhase<0>(); }

void Scene::Update() { RunPhase<1>(); }

void Scene::LateUpdate() { RunPhase<2>(); }

void Scene::SendApplicationPause(bool paused) {
    ForEachLive([paused](Component* c) { c->OnApplicationPause(paused); });
}

// Unlike the pause message, this reaches every woken component, even one that is disabled or has
// not started.
void Scene::SendApplicationQuit() {
    MergeAdded();
    const std::size_t n = ordered_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (!ordered_[i]->destroying_ && ordered_[i]->awoken_) ordered_[i]->OnApplicationQuit();
}

void Scene::ForEachSystem(const std::function<void(SceneSystem&)>& f) {
    // Goes by index and reads the size each time, because f may create a system, which can
    // reallocate systems_; the new one is then visited in this pass too.
    for (std::size_t i = 0; i < systems_.size(); ++i) f(*systems_[i].second);
}

// Must run before the graveyards are cleared, since it reads destroying_ through the pointers.
// Emptied class lists keep their place in byClass_ because matches_ points at them.
void Scene::CompactLists() {
    auto dead = [](Component* c) { return c->destroying_; };
    std::erase_if(ordered_, dead);
    for (auto& list : phaseLists_) std::erase_if(list, dead);
    for (auto& [cls, list] : byClass_) std::erase_if(list, dead);
    std::erase_if(added_, dead);
    std::erase_if(needStart_, dead);
    std::erase_if(toWake_, dead);
    listsDirty_ = false;
}

void Scene::EndFrame() {
    // Destruction may queue more destruction (OnDestroy destroying others): drain it all.
    while (!pendingDestroy_.empty() || !pendingDestroyComponents_.empty()) {
        auto comps = std::move(pendingDestroyComponents_);
        pendingDestroyComponents_.clear();
        // An entry may have been destroyed by other means since it was queued. Its memory is still
        // in a graveyard, so IsAlive can be asked.
        for (Component* c : comps)
            if (c->IsAlive()) DestroyComponentNow(c);
        auto objs = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (GameObject* go : objs)
            if (go->IsAlive()) DestroyNow(go);
    }
    if (listsDirty_) CompactLists();
    graveyard_.clear();
    graveyardComponents_.clear();
}

// Hands over ownership and list entries for the object and then its descendants. Lifecycle flags
// are untouched, so a component that has been woken gets no second Awake in the new scene.
void Scene::MoveSubtree(GameObject* go, Scene& other) {
    std::size_t idx = go->sceneIndex_;
    if (idx < objects_.size() && objects_[idx].get() == go) {
        go->sceneIndex_ = other.objects_.size();
        other.objects_.push_back(std::move(objects_[idx]));
        if (idx != objects_.size() - 1) {
            objects_[idx] = std::move(objects_.back());
            objects_[idx]->sceneIndex_ = idx;
        }
        objects_.pop_back();
    }
    go->scene_ = &other;
    for (auto& c : go->components_) {
        Component* raw = c.get();
        if (raw->inUpdateList_) {
            std::erase(ordered_, raw);
            for (auto& list : phaseLists_) std::erase(list, raw);
            std::erase(added_, raw);
            std::erase(byClass_[std::type_index(typeid(*raw))], raw);
            // A Start still owed moves along with the component; std::erase returns how many
            // entries it removed.
            if (std::erase(needStart_, raw)) other.needStart_.push_back(raw);
            other.PushAdded(raw);
            other.AddToClass(raw);
        }
    }
    for (Transform* c : go->transform()->children()) MoveSubtree(c->gameObject(), other);
}

void Scene::MoveRootTo(GameObject* go, Scene& other) {
    if (!go || go->scene_ != this || &other == this) return;
    if (go->transform()->parent()) {
        Log::Warning("Only root objects can move to another scene: {0}.", go->name());
        return;
    }
    // Comes first because Unlink searches this scene's roots_. Only the top object joins the other
    // scene's roots; the links below it are unchanged.
    Unlink(go);
    MoveSubtree(go, other);
    other.roots_.push_back(go->transform());
}
