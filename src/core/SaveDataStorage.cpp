/*
 * Copies selected component fields into a JSON record in the key-value store and back. Save walks
 * the component's entries, turns each field into text with SerializeField and writes the record in
 * one go; Load looks up the stored entry for each listed component by type name and feeds the
 * texts to DeserializeField. Transforms bypass reflection in both directions and go through their
 * own getters and setters. Both sides derive the key with KeyFor, and a check registered with the
 * scene loader reports objects whose keys collide.
 */
#include "core/SaveDataStorage.h"

#include <glm/glm.hpp>

#include <map>

#include "core/NumberText.h"
#include "log/Log.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneLoader.h"
#include "scene/Transform.h"
#include "storage/KeyValueStore.h"

namespace {

std::string VecText(const float* f, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i) s += ',';
        s += NumberText::Format(f[i]);
    }
    return s;
}

// Splits at ',' keeping empty parts, and parses the first n parts.
bool ParseVec(const std::string& text, float* out, int n, std::string& why) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        // Empty parts count, so "1,2," gives three parts, the last one empty, and with n = 3 it
        // fails as a number and not as a short list.
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Only too few parts are an error. Parts after the first n are not looked at, so "1,2,3,4"
    // reads as 1, 2, 3 when n is 3.
    if (static_cast<int>(parts.size()) < n) {
        why = "expected " + std::to_string(n) + " parts in \"" + text + "\"";
        return false;
    }
    for (int i = 0; i < n; ++i) {
        auto v = NumberText::ParseFloat(parts[static_cast<std::size_t>(i)]);
        if (!v) {
            why = "\"" + parts[static_cast<std::size_t>(i)] + "\" is not a number";
            return false;
        }
        // A failure at a later part leaves the earlier ones already written to `out`. Callers
        // therefore pass a local array and copy it to the real target only after success.
        out[i] = *v;
    }
    return true;
}

void DeserializeError(const std::string& type, const std::string& why) {
    Log::Error("Deserialization failed for type {0}: {1}", type, why);
}

Json FieldEntry(const std::string& name, const std::string& value) {
    return Json{{"fieldName", name}, {"fieldValue", value}};
}

}  // namespace

std::string SaveDataStorage::KeyFor(const SaveDataComponent& comp) { return "Save_" + comp.name(); }

// The casts are unchecked: `v` must point to a live object of exactly the type that `type.kind`
// names.
std::string SaveDataStorage::SerializeField(const ValueType& type, const void* v) {
    switch (type.kind) {
        case ValueKind::Int: return NumberText::Format(*static_cast<const int*>(v));
        case ValueKind::Float: return NumberText::Format(*static_cast<const float*>(v));
        case ValueKind::Double: return NumberText::Format(*static_cast<const double*>(v));
        case ValueKind::Bool: return *static_cast<const bool*>(v) ? "True" : "False";
        // The components of a glm vector lie next to each other, so the address of the first one
        // serves as a float array.
        case ValueKind::Vec2: return VecText(&(*static_cast<const glm::vec2*>(v))[0], 2);
        case ValueKind::Vec3: return VecText(&(*static_cast<const glm::vec3*>(v))[0], 3);
        case ValueKind::Ref: {
            RefBase* r = nullptr;
            type.forEachRef(const_cast<void*>(v), [&](RefBase& ref) { r = &ref; });
            // The type name is logged only when the reference points to an object; for an empty
            // reference the name in the warning is blank.
            Log::Warning("Unsupported type: {0}", r && r->GetObject() ? type.name : std::string());
            return "";
        }
        default: Log::Warning("Unsupported type: {0}", type.name); return "";
    }
}

// Each supported case parses into a temporary and assigns only on success, which is what keeps the
// target untouched on failure. A failed parse leaves the switch with its reason in `why` and is
// logged once at the end.
bool SaveDataStorage::DeserializeField(const std::string& text, const ValueType& type, void* v) {
    std::string why;
    switch (type.kind) {
        case ValueKind::Int:
            if (auto x = NumberText::ParseInt(text)) {
                *static_cast<int*>(v) = *x;
                return true;
            }
            why = "\"" + text + "\" is not a whole number in range";
            break;
        case ValueKind::Float:
            if (auto x = NumberText::ParseFloat(text)) {
                *static_cast<float*>(v) = *x;
                return true;
            }
            why = "\"" + text + "\" is not a number";
            break;
        case ValueKind::Double:
            if (auto x = NumberText::ParseDouble(text)) {
                *static_cast<double*>(v) = *x;
                return true;
            }
            why = "\"" + text + "\" is not a number";
            break;
        case ValueKind::Bool:
            if (auto x = NumberText::ParseBool(text)) {
                *static_cast<bool*>(v) = *x;
                return true;
            }
            why = "\"" + text + "\" is not True or False";
            break;
        case ValueKind::Vec2: {
            float f[2];
            if (ParseVec(text, f, 2, why)) {
                *static_cast<glm::vec2*>(v) = {f[0], f[1]};
                return true;
            }
            break;
        }
        case ValueKind::Vec3: {
            float f[3];
            if (ParseVec(text, f, 3, why)) {
                *static_cast<glm::vec3*>(v) = {f[0], f[1], f[2]};
                return true;
            }
            break;
        }
        // Returns ahead of the error log, so the empty text that Save writes for an unsupported
        // type does not raise an error at each load.
        default: return false;
    }
    DeserializeError(type.name, why);
    return false;
}

// The record is built from nothing on each call and not merged with the stored one, so an entry
// that is switched off or whose component is missing is absent from the new record.
void SaveDataStorage::Save(SaveDataComponent& comp) {
    Json entries = Json::array();
    for (const auto& entry : comp.componentEntries) {
        if (!entry.saveComponent) continue;
        Component* c = entry.component.Get();
        if (!c) {
            Log::Warning("Save skipped a missing component on {0}.", comp.name());
            continue;
        }
        Json fields = Json::array();
        // A Transform writes its three fixed fields whatever saveableFields lists, so this test
        // has to come before the reflected path.
        if (auto* t = dynamic_cast<Transform*>(c)) {
            glm::vec3 p = t->position(), r = t->eulerAngles(), s = t->localScale();
            fields.push_back(FieldEntry("position", VecText(&p[0], 3)));
            fields.push_back(FieldEntry("rotation", VecText(&r[0], 3)));
            fields.push_back(FieldEntry("scale", VecText(&s[0], 3)));
        } else if (const ComponentType* type = c->Type()) {
            for (const std::string& name : entry.saveableFields) {
                const FieldInfo* f = type->FindField(name);
                // A listed name that the component type does not have is left out without a
                // message.
                if (!f) continue;
                fields.push_back(FieldEntry(name, SerializeField(*f->type, f->address(c))));
            }
        }
        // The entry is added even when no field was written; Load then finds an empty "fields"
        // array, which is valid.
        entries.push_back(Json{{"componentName", c->TypeName()}, {"fields", std::move(fields)}});
    }
    Json record{{"value", std::move(entries)}};
    KeyValueStore& store = KeyValueStore::Instance();
    store.SetString(KeyFor(comp), record.dump(4));
    store.Flush();
}

// The record decides which fields are applied: saveComponent and saveableFields are not consulted
// here. Components or fields that the record does not mention keep their current values.
void SaveDataStorage::Load(SaveDataComponent& comp) {
    const std::string key = KeyFor(comp);
    KeyValueStore& store = KeyValueStore::Instance();
    if (!store.HasKey(key)) {
        Log::Warning("No save data found.");
        return;
    }
    // With exceptions switched off, a parse error yields a discarded value, which has to be tested
    // before the record is used.
    Json record = Json::parse(store.GetString(key), nullptr, false);
    if (record.is_discarded()) {
        Log::Error("Saved record \"{0}\" is not valid JSON; keeping the current values.", key);
        return;
    }
    if (!record.is_object() || !record.contains("value") || !record["value"].is_array()) {
        Log::Error("Saved record \"{0}\" has no \"value\" list; keeping the current values.", key);
        return;
    }
    const Json& saved = record["value"];
    // The returned pointer points into `record`, so `record` must stay alive and unchanged while
    // the entries are applied. A "componentName" that is not a string simply compares unequal.
    auto findEntry = [&](const std::string& typeName) -> const Json* {
        for (const Json& e : saved)
            if (e.is_object() && e.contains("componentName") && e["componentName"] == typeName) return &e;
        return nullptr;
    };
    // Collects damage from the whole record so that it is logged once after the loop, while the
    // intact entries are still applied.
    bool malformed = false;
    for (const auto& entry : comp.componentEntries) {
        Component* c = entry.component.Get();
        if (!c) continue;
        const Json* e = findEntry(c->TypeName());
        // A component without a stored entry is not damage; it may have been added to the list
        // after the last save.
        if (!e) continue;
        if (!e->contains("fields") || !(*e)["fields"].is_array()) {
            malformed = true;
            continue;
        }
        for (const Json& fe : (*e)["fields"]) {
            // The string checks must precede the get calls below, because get<std::string>()
            // throws on a JSON value of another type.
            if (!fe.is_object() || !fe.contains("fieldName") || !fe["fieldName"].is_string() ||
                !fe.contains("fieldValue") || !fe["fieldValue"].is_string()) {
                malformed = true;
                continue;
            }
            const std::string name = fe["fieldName"].get<std::string>();
            const std::string text = fe["fieldValue"].get<std::string>();
            if (auto* t = dynamic_cast<Transform*>(c)) {
                float f[3];
                std::string why;
                if (name != "position" && name != "rotation" && name != "scale") continue;
                if (!ParseVec(text, f, 3, why)) continue;
                glm::vec3 v(f[0], f[1], f[2]);
                // These setters mirror the getters used in Save: position and Euler angles pair
                // with each other, and scale is the local one. Mixing spaces would shift the
                // object at each save and load.
                if (name == "position") t->SetPosition(v);
                else if (name == "rotation") t->SetEulerAngles(v);
                else t->SetLocalScale(v);
                continue;
            }
            const FieldInfo* f = c->Type() ? c->Type()->FindField(name) : nullptr;
            // The result can be ignored, since DeserializeField logs a bad text itself and leaves
            // the field alone.
            if (f) DeserializeField(text, *f->type, f->address(c));
        }
    }
    if (malformed) Log::Error("Saved record \"{0}\" has malformed entries; they were skipped.", key);
    Log::Info("Data loaded from the key-value store: {0}", key);
}

void SaveDataComponent::Save() { SaveDataStorage::Save(*this); }
void SaveDataComponent::Load() { SaveDataStorage::Load(*this); }

REGISTER_STRUCT_NAMED(SaveDataComponent::ComponentDataEntry, ComponentDataEntry, [](auto& t) {
    using E = SaveDataComponent::ComponentDataEntry;
    t.Field("component", &E::component);
    t.Field("saveComponent", &E::saveComponent);
    t.Field("saveableFields", &E::saveableFields);
});
REGISTER_COMPONENT(SaveDataComponent, 0,
                   [](auto& t) { t.Field("componentEntries", &SaveDataComponent::componentEntries); });

namespace {

// Records are keyed by object name, so two saving objects of one name would overwrite each
// other's progress: the scene check refuses such a scene.
const bool kUniqueSaveKeys = [] {
    SceneLoader::AddSceneCheck([](const std::string& file, const Scene& scene, std::vector<std::string>& errors) {
        std::map<std::string, std::string> firstPath;
        for (const SaveDataComponent* c : scene.FindAll<SaveDataComponent>(true)) {
            const std::string key = SaveDataStorage::KeyFor(*c);
            const std::string path = c->transform()->Path();
            // emplace keeps the first path stored for a key, so each later object is reported
            // against the first one. Two objects named "Chest" both yield "Save_Chest", and the
            // second gives the error.
            auto [it, fresh] = firstPath.emplace(key, path);
            if (!fresh)
                errors.push_back(file + ": " + path + ": saves under \"" + key + "\" like " + it->second +
                                 "; saving objects need unique names");
        }
    });
    return true;
}();

}  // namespace
