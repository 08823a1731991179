#pragma once
// Base class of every behaviour attached to a GameObject.
//
// Lifecycle, in the order the engine calls it:
//   Awake        once, when the object is first active in the hierarchy (even if the
//                component itself is disabled). Scene loading and Instantiate first build
//                the whole hierarchy, then wake every component in execution order.
//   OnEnable     after Awake and whenever the component becomes enabled while its object is
//                active in the hierarchy. Enabling and disabling run synchronously.
//   Start        once, before the component's first FixedUpdate or Update.
//   FixedUpdate  every physics step (0.02 s), before the physics world steps.
//   OnTriggerEnter / Stay / Exit   after each physics step (see physics/Collider.h).
//   Update       every frame. Timed routines resume after all Updates, then tweens advance.
//   LateUpdate   every frame, after routines and tweens.
//   OnDisable    when it becomes disabled or its object inactive, and before OnDestroy.
//                Every timed routine of the component stops here.
//   OnDestroy    when it or its object is destroyed, if Awake ran.
//   OnApplicationPause(bool) / OnApplicationQuit   app events, to every live component.
// Within a phase components run by the execution order of their type (lower first, see
// Reflection.h), then in creation order.
// The scene only calls FixedUpdate, Update and LateUpdate on types that override them: the
// empty base versions report that they ran and the type is left out of that phase from then
// on. An override therefore never calls Component::FixedUpdate / Update / LateUpdate.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "routine/Routine.h"
#include "scene/Object.h"

class GameObject;
class Transform;
class Scene;
class Collider;
struct ComponentType;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return owner_; }
    Transform* transform() const;
    Scene* scene() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool isDestroying() const { return destroying_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Starts a timed routine on this component. The routine runs at once up to its first
    // wait. It stops when the component is disabled or destroyed, or by its handle.
    // Starting one on an inactive or disabled component logs a warning and does nothing.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // Short registered type name ("EconomyManager"); empty for unregistered types.
    const ComponentType* Type() const { return type_; }
    const std::string& TypeName() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { phases_ &= static_cast<std::uint8_t>(~kPhaseFixed); }
    virtual void Update() { phases_ &= static_cast<std::uint8_t>(~kPhaseUpdate); }
    virtual void LateUpdate() { phases_ &= static_cast<std::uint8_t>(~kPhaseLate); }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Instantiate copies every registered editor field; a component with more to copy (a
    // shared mesh, a material) overrides this. Called before the clone is woken.
    virtual void CopyFrom(const Component& /*original*/) {}

private:
    friend class GameObject;
    friend class Scene;

    // Frame phases, as bits of `phases_`.
    static constexpr std::uint8_t kPhaseFixed = 1, kPhaseUpdate = 2, kPhaseLate = 4, kAllPhases = 7;

    GameObject* owner_ = nullptr;
    const ComponentType* type_ = nullptr;
    std::uint64_t seq_ = 0;        // creation order, for stable ordering within a type
    int order_ = 0;                // execution order of the type
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;   // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool destroying_ = false;
    bool inUpdateList_ = false;
    std::uint8_t phases_ = kAllPhases;  // phases this type may override (cleared by the base versions)
    bool merged_ = false;          // in the scene's ordered list (else still among the added)
    std::uint64_t addedSeq_ = 0;   // place among the scene's added components
    std::vector<std::shared_ptr<RoutineState>> routines_;
};
