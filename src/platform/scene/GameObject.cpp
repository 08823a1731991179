/*
 * Builds a scene object around its Transform, attaches components and applies activation changes.
 * Components are owned here, while the scene is told of each one added and of each change in
 * effective activation.
 */
#include "scene/GameObject.h"

#include "log/Log.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"

GameObject::GameObject(Scene* scene, std::string name) : name_(std::move(name)), scene_(scene) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->owner_ = this;
    t->type_ = TypeRegistry::Get().Find(std::type_index(typeid(Transform)));
    t->awoken_ = true;
    components_.push_back(std::move(t));
}

// Marks the object and all its components dead before the first component is freed, so a Ref to a
// sibling already reads as empty in a component's destructor.
GameObject::~GameObject() {
    MarkDead();
    for (auto& c : components_) c->MarkDead();
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    bool was = activeInHierarchy_;
    activeSelf_ = on;
    Scene::RefreshActive(this);
    // Under an inactive parent only activeSelf_ changes, so no callbacks are due.
    if (was != activeInHierarchy_) scene_->ActivationChanged(this, was);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
    if (!c) return nullptr;
    if (dynamic_cast<Transform*>(c.get())) {
        Log::Warning("{0} already has a Transform.", name_);
        return nullptr;
    }
    Component* raw = c.get();
    raw->owner_ = this;
    raw->type_ = TypeRegistry::Get().Find(std::type_index(typeid(*raw)));
    components_.push_back(std::move(c));
    // Registration comes last because the scene needs the owner, the type and the list entry in
    // place.
    scene_->Register(raw);
    return raw;
}

Component* GameObject::AddComponentByName(const std::string& typeName) {
    const ComponentType* t = TypeRegistry::Get().Find(typeName);
    if (!t || !t->factory) return nullptr;
    return AddComponent(t->factory());
}
