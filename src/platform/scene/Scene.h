#pragma once
// A scene owns its GameObjects and runs the component phases of the frame loop. Hierarchies
// are built in batches (scene loading, Instantiate): components added while a batch is open
// are woken together, in execution order, when the outermost batch closes.
//
// Destroy takes effect at the end of the frame (until then the object lives on as usual);
// DestroyImmediate at once. Destroying an object calls OnDisable (if it was
// enabled) and then OnDestroy on every component of the object and its descendants, deepest
// first, before any memory is released; every Ref to them then reads empty.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "scene/GameObject.h"

// Per-scene service (physics world, navigation) created on first use; the frame loop calls it
// at fixed points.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual void FixedStep() {}   // after every component's FixedUpdate
    virtual void PreUpdate() {}   // before every component's Update
    virtual void LateFrame() {}   // after LateUpdate and the post-late broadcast
};

class Scene {
public:
    explicit Scene(std::string name, int buildIndex = -1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    // True while the scene tears itself down (its objects get OnDisable/OnDestroy).
    bool isUnloading() const { return unloading_; }
    int buildIndex() const { return buildIndex_; }

    // A new, active object with only a Transform, placed under `parent` (or at the root)
    // with identity local placement.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);

    void Destroy(GameObject* go);
    void Destroy(Component* c);
    void DestroyImmediate(GameObject* go);
    void DestroyImmediate(Component* c);

    const std::vector<Transform*>& roots() const { return roots_; }
    std::size_t objectCount() const { return objects_.size(); }
    // Finds an object by a "Root/Child/Grandchild" path of names (active or not).
    GameObject* Find(std::string_view path) const;

    template <class T>
    T* FindFirstActive() const;
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const;

    // A dormant scene holds templates: its components are never woken and never run.
    void SetDormant(bool d) { dormant_ = d; }
    bool dormant() const { return dormant_; }

    void BeginBatch() { ++batch_; }
    void EndBatch();

    template <class S>
    S& System();
    template <class S>
    S* FindSystem() const;

    // Frame phases, called by the frame loop.
    void RunStarts();
    void FixedUpdate();
    void Update();
    void LateUpdate();
    void EndFrame();  // carries out pending destruction
    // Components the Update phase visits: those whose type may override Update.
    std::size_t updateListSize() const { return phaseLists_[1].size(); }
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();
    void ForEachSystem(const std::function<void(SceneSystem&)>& f);

    // Moves a root object and its hierarchy into `other` (objects that survive a scene load).
    void MoveRootTo(GameObject* go, Scene& other);

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    static bool Before(const Component* a, const Component* b);  // execution order, then creation
    void Register(Component* c);   // new component: wake now or at batch end
    void Wake(Component* c);
    void ActivationChanged(GameObject* go, bool wasActive);
    static void RefreshActive(GameObject* go);
    void CallEnable(Component* c);
    void CallDisable(Component* c);
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void Collect(GameObject* go, std::vector<GameObject*>& out) const;  // pre-order
    void Unlink(GameObject* go);  // from parent or roots
    void CompactLists();
    void MergeAdded();
    void MoveSubtree(GameObject* go, Scene& other);

    template <class Fn>
    void ForEachLive(Fn&& fn);
    // The per-class lists of components whose class is `type` or derives from it.
    const std::vector<const std::vector<Component*>*>& ClassesOf(std::type_index type,
                                                                 bool (*isA)(const Component*)) const;
    // Into the order of a scan of every component: the ordered list, then the added ones.
    static void SortForFind(std::vector<Component*>& list);
    void AddToClass(Component* c);
    void PushAdded(Component* c);
    // Runs one frame phase over the components whose type may override it.
    template <int Phase>  // 0 FixedUpdate, 1 Update, 2 LateUpdate
    void RunPhase();
    static std::uint8_t KnownPhases(const Component* c);  // learned for its type so far

    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    std::vector<Component*> ordered_;   // every component, by (execution order, creation)
    // For FixedUpdate, Update and LateUpdate: the components of `ordered_`, in its order, whose
    // type may override that phase. A type whose base version ran drops out of the phase.
    std::vector<Component*> phaseLists_[3];
    std::vector<Component*> added_;     // created since the last merge
    std::uint64_t nextAddedSeq_ = 1;
    // Every component by its class, for FindAll; and per searched type the lists of the
    // classes that are it (a class is judged by a live component of it: when first searched,
    // or when its list gets a component while empty). A class's list is never removed.
    std::unordered_map<std::type_index, std::vector<Component*>> byClass_;
    struct ClassMatch {
        bool (*isA)(const Component*) = nullptr;
        std::vector<const std::vector<Component*>*> lists;
    };
    mutable std::unordered_map<std::type_index, ClassMatch> matches_;
    std::vector<Component*> toWake_;    // waiting for the batch to close
    std::vector<Component*> needStart_;  // enabled, Start not yet called
    std::vector<std::unique_ptr<GameObject>> graveyard_;  // destroyed, freed at frame end
    std::vector<std::unique_ptr<Component>> graveyardComponents_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<Component*> pendingDestroyComponents_;
    std::vector<std::pair<std::type_index, std::unique_ptr<SceneSystem>>> systems_;
    int batch_ = 0;
    bool dormant_ = false;
    bool unloading_ = false;
    bool listsDirty_ = false;
    std::uint64_t nextSeq_ = 1;
};

template <class T>
std::vector<T*> Scene::FindAll(bool includeInactive) const {
    std::vector<Component*> found;
    for (const std::vector<Component*>* list :
         ClassesOf(std::type_index(typeid(T)), [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }))
        for (Component* c : *list)
            if (!c->destroying_ && (includeInactive || c->owner_->activeInHierarchy())) found.push_back(c);
    SortForFind(found);
    std::vector<T*> out;
    out.reserve(found.size());
    for (Component* c : found) out.push_back(dynamic_cast<T*>(c));
    return out;
}

template <class T>
T* Scene::FindFirstActive() const {
    for (Component* c : ordered_)
        if (c && !c->destroying_ && c->owner_->activeInHierarchy())
            if (auto* t = dynamic_cast<T*>(c)) return t;
    for (Component* c : added_)
        if (c && !c->destroying_ && c->owner_->activeInHierarchy())
            if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}


template <class S>
S& Scene::System() {
    if (S* s = FindSystem<S>()) return *s;
    auto owned = std::make_unique<S>(*this);
    S* raw = owned.get();
    systems_.emplace_back(std::type_index(typeid(S)), std::move(owned));
    return *raw;
}

template <class S>
S* Scene::FindSystem() const {
    for (const auto& [type, sys] : systems_)
        if (type == std::type_index(typeid(S))) return static_cast<S*>(sys.get());
    return nullptr;
}
