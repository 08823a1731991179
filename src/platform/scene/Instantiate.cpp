// Deep copy of a hierarchy. Registered editor fields are copied; references that point into
// the copied hierarchy are redirected to the copy's own objects, references outside it are
// kept. The whole copy is built first and woken afterwards, in execution order.
#include <unordered_map>

#include "log/Log.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"

namespace {

struct CloneMaps {
    std::unordered_map<const Object*, Object*> map;
    std::vector<Component*> clones;
};

GameObject* CloneObject(const GameObject* src, Scene& into, Transform* parent, CloneMaps& maps) {
    GameObject* go = into.CreateObject(src->name(), parent);
    go->SetTag(src->tag());
    go->SetLayer(src->layer());
    Transform* t = go->transform();
    const Transform* st = src->transform();
    t->SetLocalPosition(st->localPosition());
    t->SetLocalRotation(st->localRotation());
    t->SetLocalScale(st->localScale());
    maps.map[src] = go;
    maps.map[st] = t;
    // Deactivate before components arrive so none wakes early; the batch restores it.
    if (!src->activeSelf()) go->SetActive(false);

    for (const auto& c : src->components()) {
        const Component* sc = c.get();
        if (sc == st || !sc->IsAlive()) continue;
        const ComponentType* type = sc->Type();
        if (!type || !type->factory) {
            Log::Error("Instantiate: component type of {0} is not registered; it is not copied.", src->name());
            continue;
        }
        std::unique_ptr<Component> copy = type->factory();
        type->ForEachField([&](const FieldInfo& f) {
            if (f.runtime()) return;
            f.type->copy(f.address(copy.get()), f.address(const_cast<Component*>(sc)));
        });
        copy->CopyFrom(*sc);
        copy->SetEnabled(sc->enabled());
        Component* added = go->AddComponent(std::move(copy));
        if (!added) continue;
        maps.map[sc] = added;
        maps.clones.push_back(added);
    }
    for (Transform* child : st->children()) CloneObject(child->gameObject(), into, t, maps);
    return go;
}

}  // namespace

GameObject* CloneHierarchy(const GameObject* original, Scene& into, Transform* parent) {
    if (!original || !original->IsAlive()) {
        Log::Error("Instantiate: the template is missing.");
        return nullptr;
    }
    into.BeginBatch();
    CloneMaps maps;
    GameObject* root = CloneObject(original, into, parent, maps);
    for (Component* c : maps.clones) {
        c->Type()->ForEachField([&](const FieldInfo& f) {
            if (f.runtime()) return;
            f.type->forEachRef(f.address(c), [&](RefBase& r) {
                Object* target = r.GetObject();
                if (!target) return;
                auto it = maps.map.find(target);
                if (it != maps.map.end()) r.SetObject(it->second);
            });
        });
    }
    into.EndBatch();
    return root;
}
