/*
 * Holds the data of one scene object and the typed component lookups over it and its relatives.
 * Each lookup tests components with dynamic_cast, so T may be a base class, and the hierarchy
 * versions walk the Transform links from object to object. The Component lookup templates are
 * defined at the end because they need the complete GameObject.
 */
#pragma once
// A scene object: name, tag, layer, activation, a Transform and components.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "scene/Component.h"
#include "scene/Transform.h"

class GameObject final : public Object {
public:
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int l) { layer_ = l; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs enable or disable callbacks of the affected components at once.
    void SetActive(bool on);

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    template <class T>
    T* AddComponent();
    // Takes ownership and returns a borrowed pointer, or nullptr for an empty argument or a second
    // Transform.
    Component* AddComponent(std::unique_ptr<Component> c);
    // Creates a registered component by its short type name; nullptr if unknown.
    Component* AddComponentByName(const std::string& typeName);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // Starts with this object and then goes depth first through the children. Unless
    // includeInactive is set, an inactive object ends the search of its whole subtree.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // Starts with this object and climbs to the root, whatever the activation state on the way.
    template <class T>
    T* GetComponentInParent() const;
    // Includes the Transform and components already marked as being destroyed, which the typed
    // lookups skip.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // True while the object is being destroyed (end of frame or immediately).
    bool isDestroying() const { return destroying_; }

    GameObject(Scene* scene, std::string name);
    ~GameObject() override;

private:
    friend class Scene;
    friend class Transform;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // kept up to date on activation and re-parenting
    bool destroying_ = false;
    Scene* scene_ = nullptr;
    // Borrowed pointer to the first entry of components_, which the constructor creates.
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::size_t sceneIndex_ = 0;
};

template <class T>
T* GameObject::AddComponent() {
    // The cast is sound because the overload returns either the very T made here or nullptr.
    return static_cast<T*>(AddComponent(std::make_unique<T>()));
}

template <class T>
T* GameObject::GetComponent() const {
    // Components are tested in the order they were added, so the first of several matches wins.
    for (const auto& c : components_)
        if (!c->destroying_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (!c->destroying_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children())
        if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    // Results come in pre-order: an object's own components, then each child's full subtree in
    // child order.
    for (Transform* child : transform_->children())
        for (T* t : child->gameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent())
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    // owner_ is null until the component is attached, for instance while a factory or clone is
    // still filling it, and lookups then find nothing.
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_ ? owner_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
