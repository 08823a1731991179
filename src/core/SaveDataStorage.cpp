/*
 * Turns the components listed in a SaveDataComponent into one JSON record of text values in the
 * key-value store, and applies such a record back to the live components. Save walks
 * componentEntries, encodes the fields and hands the finished record to the store; Load looks up
 * each component's entry by type name and decodes its texts. Transforms take their own branch in
 * both directions, with three fixed names instead of reflected fields. Field problems found while
 * loading are collected and reported together. A scene check, registered during static
 * initialisation, guards the unique object names that the keys rest on.
 */
#include "core/SaveDataStorage.h"

#include <glm/glm.hpp>

#include <charconv>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <map>

#include "core/NumberText.h"
#include "core/SaveParticipant.h"
#include "log/Log.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneLoader.h"
#include "scene/Transform.h"
#include "storage/KeyValueStore.h"

namespace {

// Joins n consecutive floats, so `f` must point at the first of at least n. A comma can separate
// them because Format keeps "." as the decimal mark: 1.5, 2.5 and 0.5 become "1.5,2.5,0.5", which
// ParseVec splits back into three.
std::string VecText(const float* f, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i) s += ',';
        s += NumberText::Format(f[i]);
    }
    return s;
}

// A number from its text, checked: the reason in `why` when the text is no number, is not
// finite ("nan", "inf"), or is beyond `limit` ("1e308" for a float is a number, but out of
// range).
bool ParseFinite(const std::string& text, double limit, double& out, std::string& why) {
    std::string_view s = text;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    // from_chars takes a leading minus but no plus, so "+5" would be refused without this step.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double d = 0;
    auto [p, ec] = NumberText::FromChars(s.data(), s.data() + s.size(), d);
    // The end pointer must reach the end of the text, so "12abc" is refused although its first two
    // characters parse. An out-of-range result passes this test, because its text is still a
    // well-formed number, and is sorted out next.
    if (s.empty() || p != s.data() + s.size() || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
        why = "\"" + text + "\" is not a number";
        return false;
    }
    // "1e-400" comes through here and ends as 0; "1e400" comes through here and is refused.
    if (ec == std::errc::result_out_of_range) {
        // Too small to tell from zero reads as zero; too large is refused. (from_chars leaves
        // the value alone either way; strtod tells the two apart.)
        if (std::fabs(std::strtod(std::string(s).c_str(), nullptr)) < 1.0) {
            out = 0.0;
            return true;
        }
        why = "\"" + text + "\" is out of range";
        return false;
    }
    // from_chars reads the words "nan" and "inf" as valid numbers, so they have to be caught by
    // their value.
    if (!std::isfinite(d)) {
        why = "\"" + text + "\" is not a finite number";
        return false;
    }
    // With the double limit no finite value can fail this test; it matters for floats, where 1e39
    // lies above the maximum of about 3.4e38.
    if (std::fabs(d) > limit) {
        why = "\"" + text + "\" is out of range";
        return false;
    }
    // Each failure above returns before `out` is written, so a caller's old value survives a bad
    // text.
    out = d;
    return true;
}

// Narrows only after the limit check, because converting a double beyond float's range is
// undefined in C++. A tiny value such as "1e-60" is within the limit and rounds to 0 in the cast.
bool ParseFiniteFloat(const std::string& text, float& out, std::string& why) {
    double d = 0;
    if (!ParseFinite(text, static_cast<double>(std::numeric_limits<float>::max()), d, why)) return false;
    out = static_cast<float>(d);
    return true;
}

// Splits at ',' keeping empty parts, and parses the first n parts.
bool ParseVec(const std::string& text, float* out, int n, std::string& why) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // "1,,3" yields three parts with an empty middle one, which ParseFinite then refuses; dropping
    // empty parts would move the 3 into second place. An empty text yields one empty part.
    for (;;) {
        std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Only too few parts is an error. With n = 3, "1,2,3,4" gives 1, 2 and 3, and the 4 is not
    // even parsed.
    if (static_cast<int>(parts.size()) < n) {
        why = "expected " + std::to_string(n) + " parts in \"" + text + "\"";
        return false;
    }
    // When a later part is bad, the earlier elements of `out` are already written, so callers pass
    // a local array and copy it only on success.
    for (int i = 0; i < n; ++i)
        if (!ParseFiniteFloat(parts[static_cast<std::size_t>(i)], out[i], why)) return false;
    return true;
}

// Used by DeserializeField alone. Load puts the same phrase into its own list of problems instead
// of logging field by field.
void DeserializeError(const std::string& type, const std::string& why) {
    Log::Error("Deserialization failed for type {0}: {1}", type, why);
}

// Pairs that begin with a string make the JSON library build an object here rather than an array.
// Both members are strings, and Load rejects an entry in which either is not.
Json FieldEntry(const std::string& name, const std::string& value) {
    return Json{{"fieldName", name}, {"fieldValue", value}};
}

}  // namespace

// The key follows the name, so an object called "Shop" uses "Save_Shop", and after a rename Load
// looks under a different key and does not find the earlier record.
std::string SaveDataStorage::KeyFor(const SaveDataComponent& comp) { return "Save_" + comp.name(); }

// `v` is cast according to type.kind with no check, so it must point at a live value of exactly
// that type.
std::string SaveDataStorage::SerializeField(const ValueType& type, const void* v) {
    switch (type.kind) {
        case ValueKind::Int: return NumberText::Format(*static_cast<const int*>(v));
        case ValueKind::Float: return NumberText::Format(*static_cast<const float*>(v));
        case ValueKind::Double: return NumberText::Format(*static_cast<const double*>(v));
        case ValueKind::Bool: return *static_cast<const bool*>(v) ? "True" : "False";
        case ValueKind::Vec2: return VecText(&(*static_cast<const glm::vec2*>(v))[0], 2);
        case ValueKind::Vec3: return VecText(&(*static_cast<const glm::vec3*>(v))[0], 3);
        // forEachRef hands over the reference held in the value. The warning carries the type name
        // only when that reference points at something; otherwise the name is logged as empty. The
        // const_cast is there for forEachRef's parameter, and the callback does no more than note
        // the address.
        case ValueKind::Ref: {
            RefBase* r = nullptr;
            type.forEachRef(const_cast<void*>(v), [&](RefBase& ref) { r = &ref; });
            Log::Warning("Unsupported type: {0}", r && r->GetObject() ? type.name : std::string());
            return "";
        }
        default: Log::Warning("Unsupported type: {0}", type.name); return "";
    }
}

bool SaveDataStorage::DeserializeField(const std::string& text, const ValueType& type, void* v) {
    std::string why;
    if (Decode(text, type, v, why)) return true;
    if (!why.empty()) DeserializeError(type.name, why);
    return false;
}

// `v` must match type.kind, as in SerializeField. Each case writes to it only once the text has
// parsed in full, vectors by way of a local array, so "1,x,3" leaves all three components as they
// were.
bool SaveDataStorage::Decode(const std::string& text, const ValueType& type, void* v, std::string& why) {
    switch (type.kind) {
        case ValueKind::Int:
            if (auto x = NumberText::ParseInt(text)) {
                *static_cast<int*>(v) = *x;
                return true;
            }
            why = "\"" + text + "\" is not a whole number in range";
            break;
        case ValueKind::Float:
            if (ParseFiniteFloat(text, *static_cast<float*>(v), why)) return true;
            break;
        case ValueKind::Double:
            if (double d = 0; ParseFinite(text, std::numeric_limits<double>::max(), d, why)) {
                *static_cast<double*>(v) = d;
                return true;
            }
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
        default: return false;
    }
    return false;
}

// Builds the whole record anew from the current list and replaces the stored one, so a component
// skipped here is absent from the new record, not carried over from the last save.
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
        auto* participant = dynamic_cast<SaveParticipant*>(c);
        // Must come before the first field is read. Nothing between this call and EndSave may
        // leave the loop body, or the component would go on running with the values meant for the
        // record.
        if (participant) participant->BeginSave();
        // saveableFields is not consulted for a Transform: all three values are written.
        if (auto* t = dynamic_cast<Transform*>(c)) {
            glm::vec3 p = t->position(), r = t->eulerAngles(), s = t->localScale();
            fields.push_back(FieldEntry("position", VecText(&p[0], 3)));
            fields.push_back(FieldEntry("rotation", VecText(&r[0], 3)));
            fields.push_back(FieldEntry("scale", VecText(&s[0], 3)));
        } else if (const ComponentType* type = c->Type()) {
            for (const std::string& name : entry.saveableFields) {
                const FieldInfo* f = type->FindField(name);
                // A listed name that the type does not have is left out without a warning.
                if (!f) continue;
                fields.push_back(FieldEntry(name, SerializeField(*f->type, f->address(c))));
            }
        }
        // The values are already text in `fields`, so the component can have its live ones back
        // before the record is stored.
        if (participant) participant->EndSave();
        entries.push_back(Json{{"componentName", c->TypeName()}, {"fields", std::move(fields)}});
    }
    Json record{{"value", std::move(entries)}};
    KeyValueStore& store = KeyValueStore::Instance();
    // Committed with every other record saved this frame, at the end of the frame.
    store.SetString(KeyFor(comp), record.dump(4));
}

namespace {

// Decodes one saved field into a scratch value first, so a value that reads but is out of
// range (negative money) never reaches the component.
bool DecodeField(const std::string& text, const FieldInfo& f, void* dst, std::string& why) {
    switch (f.type->kind) {
        case ValueKind::Int: {
            int x = 0;
            if (!SaveDataStorage::Decode(text, *f.type, &x, why)) return false;
            // For a non-negative field "-5" decodes well but is turned down here, with `dst`
            // untouched. The comma operator sets `why` and then yields false.
            if (f.nonNegative() && x < 0) return why = "\"" + text + "\" is below zero", false;
            *static_cast<int*>(dst) = x;
            return true;
        }
        case ValueKind::Float: {
            float x = 0;
            if (!SaveDataStorage::Decode(text, *f.type, &x, why)) return false;
            if (f.nonNegative() && x < 0) return why = "\"" + text + "\" is below zero", false;
            *static_cast<float*>(dst) = x;
            return true;
        }
        case ValueKind::Double: {
            double x = 0;
            if (!SaveDataStorage::Decode(text, *f.type, &x, why)) return false;
            if (f.nonNegative() && x < 0) return why = "\"" + text + "\" is below zero", false;
            *static_cast<double*>(dst) = x;
            return true;
        }
        // Other kinds have no sign rule, and Decode leaves `dst` alone on failure, so no scratch
        // value is needed.
        default: return SaveDataStorage::Decode(text, *f.type, dst, why);
    }
}

}  // namespace

// Applies fields one at a time, so a bad one does not hold back the good ones. The record decides
// what is read: saveComponent and saveableFields play no part here.
void SaveDataStorage::Load(SaveDataComponent& comp) {
    const std::string key = KeyFor(comp);
    KeyValueStore& store = KeyValueStore::Instance();
    if (!store.HasKey(key)) {
        Log::Warning("No save data found.");
        return;
    }
    const std::string text = store.GetString(key);
    // A record that cannot be read in full is kept as it was under "<key>.corrupt" before
    // this run's next save writes over it, so no purchase is lost for good.
    auto keepAside = [&](const std::string& problem) {
        store.SetString(key + ".corrupt", text);
        Log::Error("Saved record \"{0}\" {1}; the record is kept as \"{0}.corrupt\".", key, problem);
    };
    // The last argument turns parse exceptions off; bad text gives a discarded value to test
    // instead.
    Json record = Json::parse(text, nullptr, false);
    if (record.is_discarded()) {
        keepAside("is not valid JSON; keeping the current values");
        return;
    }
    if (!record.is_object() || !record.contains("value") || !record["value"].is_array()) {
        keepAside("has no \"value\" list; keeping the current values");
        return;
    }
    // `saved` and the pointers findEntry returns refer into `record`, which must stay alive and
    // unchanged until the loop is done.
    const Json& saved = record["value"];
    auto findEntry = [&](const std::string& typeName) -> const Json* {
        for (const Json& e : saved)
            if (e.is_object() && e.contains("componentName") && e["componentName"] == typeName) return &e;
        return nullptr;
    };
    std::vector<std::string> problems;  // "Type.field: reason", in record order
    for (const auto& entry : comp.componentEntries) {
        Component* c = entry.component.Get();
        if (!c) continue;
        const std::string typeName = c->TypeName();
        const Json* e = findEntry(typeName);
        // A component without an entry, such as one listed since the last save, keeps its values
        // and does not count as a problem.
        if (!e) continue;
        if (!e->contains("fields") || !(*e)["fields"].is_array()) {
            problems.push_back(typeName + ": no \"fields\" list");
            continue;
        }
        for (const Json& fe : (*e)["fields"]) {
            if (!fe.is_object() || !fe.contains("fieldName") || !fe["fieldName"].is_string() ||
                !fe.contains("fieldValue") || !fe["fieldValue"].is_string()) {
                problems.push_back(typeName + ": a field entry without a name and a text value");
                continue;
            }
            const std::string name = fe["fieldName"].get<std::string>();
            const std::string value = fe["fieldValue"].get<std::string>();
            std::string why;
            if (auto* t = dynamic_cast<Transform*>(c)) {
                float f[3];
                if (name != "position" && name != "rotation" && name != "scale") continue;
                if (!ParseVec(value, f, 3, why)) {
                    problems.push_back("field " + typeName + "." + name + ": Deserialization failed for type vec3: " + why);
                    continue;
                }
                glm::vec3 v(f[0], f[1], f[2]);
                if (name == "position") t->SetPosition(v);
                else if (name == "rotation") t->SetEulerAngles(v);
                else t->SetLocalScale(v);
                continue;
            }
            // A name the component does not have gives null and is passed over silently. `why`
            // stays empty for unsupported types, which Save wrote as "", so they are not reported
            // either.
            const FieldInfo* f = c->Type() ? c->Type()->FindField(name) : nullptr;
            if (f && !DecodeField(value, *f, f->address(c), why) && !why.empty())
                problems.push_back("field " + typeName + "." + name + ": Deserialization failed for type " +
                                   f->type->name + ": " + why);
        }
    }
    // Waits until each field has been tried, so one report names all the bad ones and the record
    // is put aside once.
    if (!problems.empty()) {
        std::string list;
        for (const std::string& p : problems) list += (list.empty() ? "" : "; ") + p;
        keepAside("cannot be read in full (" + list + "); those fields keep their current values");
    }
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
            // emplace keeps the first path for a key, so with three objects of one name the second
            // and third are each reported against the first.
            auto [it, fresh] = firstPath.emplace(key, path);
            if (!fresh)
                errors.push_back(file + ": " + path + ": saves under \"" + key + "\" like " + it->second +
                                 "; saving objects need unique names");
        }
    });
    return true;
}();

}  // namespace
