/*
 * Builds objects from JSON scene and prefab files. ParseFile reads the text, then a FileReader
 * walks the object tree, creating objects or cloning prefabs and filling component fields.
 * References to other objects are collected as paths and resolved after the whole tree exists, so
 * a file may refer to objects that come later in it. Both steps run inside a scene batch, which
 * holds back Awake until the references are set. Prefabs are built once in the engine's asset
 * scene and cached by name. Errors are gathered as messages, so one load can report many.
 */
#include "scene/SceneLoader.h"

#include <fstream>
#include <map>
#include <set>
#include <unistd.h>

#include "log/Log.h"
#include "scene/Engine.h"
#include "scene/Layers.h"
#include "scene/Reflection.h"

GameObject* CloneHierarchy(const GameObject* original, Scene& into, Transform* parent);

namespace fs = std::filesystem;

namespace {

// Empty until AssetRoot works it out or SetAssetRoot supplies it.
fs::path g_assetRoot;
std::map<std::string, Ref<GameObject>> g_prefabs;  // in the engine's asset scene; empty once reset
std::set<std::string> g_loadingPrefabs;         // cycle guard

// A reference still to be filled in. ref points into the component's own storage, so that storage
// must neither move nor be freed before ResolveRefs runs.
struct PendingRef {
    RefBase* ref;
    std::string path;
    std::string where;  // "object path: Type.field" for messages
};

// State of reading one file.
struct FileReader {
    // Callers initialise the reader as {file, scene}, so these two members must stay first and in
    // this order.
    std::string file;
    Scene& scene;
    GameObject* prefabRoot = nullptr;  // set when reading a prefab file
    std::vector<std::string> errors;
    std::vector<PendingRef> refs;
    // Kept so that ResolveRefs can validate these components' records once their references are
    // set.
    std::vector<std::pair<Component*, std::string>> loaded;  // components with fields read here

    // Records the problem and lets reading go on. A message reads like "shop.json: Shop/Rack1:
    // unknown layer 40"; the middle part is left out when where is empty.
    void Fail(const std::string& where, const std::string& msg) {
        errors.push_back(file + ": " + (where.empty() ? "" : where + ": ") + msg);
    }

    static std::string PathOf(const GameObject* go) { return go->transform()->Path(); }

    // Callers pass an uninitialised vector, so out may be used only when this returns true.
    bool ReadVec3(const Json& j, glm::vec3& out, const std::string& where, const char* key) {
        ReadContext ctx;
        ctx.fieldPath = key;
        ValueTypeOf<glm::vec3>::Get()->read(&out, j, ctx);
        for (auto& e : ctx.errors) Fail(where, e);
        return ctx.errors.empty();
    }

    // A key that is absent leaves the current value alone, so a prefab instance keeps the
    // placement of its template unless the file overrides it. A value that fails to read is
    // reported and not applied.
    void ApplyPlacement(GameObject* go, const Json& j, const std::string& where) {
        Transform* t = go->transform();
        if (j.contains("position")) {
            glm::vec3 p;
            if (ReadVec3(j["position"], p, where, "position")) t->SetLocalPosition(p);
        }
        if (j.contains("rotation")) {
            ReadContext ctx;
            ctx.fieldPath = "rotation";
            glm::quat q(1, 0, 0, 0);
            ValueTypeOf<glm::quat>::Get()->read(&q, j["rotation"], ctx);
            for (auto& e : ctx.errors) Fail(where, e);
            if (ctx.errors.empty()) t->SetLocalRotation(q);
        }
        if (j.contains("scale")) {
            const Json& s = j["scale"];
            // A single number scales all three axes alike: 2 becomes (2, 2, 2).
            if (s.is_number()) {
                ReadContext ctx;
                ctx.fieldPath = "scale";
                float f = 1;
                ValueTypeOf<float>::Get()->read(&f, s, ctx);
                for (auto& e : ctx.errors) Fail(where, e);
                if (ctx.errors.empty()) t->SetLocalScale({f, f, f});
            } else {
                glm::vec3 v;
                if (ReadVec3(s, v, where, "scale")) t->SetLocalScale(v);
            }
        }
    }

    // Serves new objects, prefab instances and the targets of "modify" alike, so it changes only
    // what the JSON names and takes nothing for granted about the rest.
    void ApplyCommon(GameObject* go, const Json& j, const std::string& where) {
        if (j.contains("name")) {
            if (j["name"].is_string())
                go->SetName(j["name"].get<std::string>());
            else
                Fail(where, "name must be a text");
        }
        if (j.contains("tag")) {
            if (j["tag"].is_string())
                go->SetTag(j["tag"].get<std::string>());
            else
                Fail(where, "tag must be a text");
        }
        if (j.contains("layer")) {
            const Json& l = j["layer"];
            // The unsigned test turns away -1 and 2.5, and comparing before the cast to int keeps
            // a huge number from wrapping into the range 0 to 31.
            if (l.is_number_unsigned() && l.get<unsigned long long>() < 32) {
                go->SetLayer(static_cast<int>(l.get<unsigned long long>()));
            } else if (l.is_string() && Layers::NameToLayer(l.get<std::string>()) >= 0) {
                go->SetLayer(Layers::NameToLayer(l.get<std::string>()));
            } else {
                Fail(where, "unknown layer " + l.dump());
            }
        }
        ApplyPlacement(go, j, where);
        if (j.contains("active")) {
            if (j["active"].is_boolean())
                go->SetActive(j["active"].get<bool>());
            else
                Fail(where, "active must be true or false");
        }
    }

    // Each key stands on its own: an unknown, run-time or unreadable field is reported and the
    // remaining ones are still applied.
    void ReadFields(Component* c, const ComponentType* type, const Json& entry, const std::string& where) {
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            const std::string& key = it.key();
            if (key == "type") continue;
            // Handled apart from the type's fields because it has to go through SetEnabled.
            if (key == "enabled") {
                if (it.value().is_boolean())
                    c->SetEnabled(it.value().get<bool>());
                else
                    Fail(where, type->name + ".enabled must be true or false");
                continue;
            }
            const FieldInfo* f = type->FindField(key);
            std::string fieldWhere = where + ": " + type->name + "." + key;
            if (!f) {
                Fail(where, "unknown field " + type->name + "." + key);
                continue;
            }
            if (f->runtime()) {
                Fail(where, type->name + "." + key + " is run-time state and cannot be set in a file");
                continue;
            }
            ReadContext ctx;
            ctx.fieldPath = type->name + "." + key;
            f->type->read(f->address(c), it.value(), ctx);
            for (auto& e : ctx.errors) Fail(where, e);
            // ctx lasts only for this field, so its unresolved references are copied to the
            // reader, along with the field's location for later messages.
            for (auto& [ref, path] : ctx.pendingRefs) refs.push_back({ref, path, fieldWhere});
        }
    }

    // With mayReuse, an entry changes the first existing component of exactly that type and adds
    // one only if there is none. Without it, each entry adds a component, so two entries of one
    // type give two components. Prefab instances and "modify" targets use the first way, plain
    // objects the second.
    void ReadComponents(GameObject* go, const Json& list, const std::string& where, bool mayReuse) {
        if (!list.is_array()) return Fail(where, "components must be a list");
        for (const Json& entry : list) {
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
                Fail(where, "each component needs a \"type\" text");
                continue;
            }
            std::string typeName = entry["type"].get<std::string>();
            const ComponentType* type = TypeRegistry::Get().Find(typeName);
            if (!type) {
                Fail(where, "unknown component type " + typeName);
                continue;
            }
            Component* c = nullptr;
            // Every object is created with its Transform, so an entry for it edits that one
            // whatever mayReuse says.
            if (typeName == "Transform") {
                c = go->transform();
            } else if (mayReuse) {
                for (const auto& existing : go->components())
                    if (existing->Type() == type) {
                        c = existing.get();
                        break;
                    }
            }
            if (!c) {
                // A type may be registered without a factory; an entry for it works only where an
                // existing component can be reused.
                if (!type->factory) {
                    Fail(where, "component type " + typeName + " cannot be created");
                    continue;
                }
                c = go->AddComponent(type->factory());
                if (!c) continue;
            }
            ReadFields(c, type, entry, where);
            loaded.emplace_back(c, where);
        }
    }

    static const std::set<std::string>& ObjectKeys() {
        static const std::set<std::string> k = {"name",       "tag",      "layer",  "active", "position", "rotation",
                                                "scale",      "components", "children", "prefab", "modify"};
        return k;
    }

    // Returns null when this branch cannot be built; the caller then carries on with the siblings.
    // The order matters: create or clone first, then common settings, components, children and
    // last "modify". depth counts nesting within one file, because a prefab's own file starts
    // again at 0.
    GameObject* ReadObject(const Json& j, Transform* parent, const std::string& parentWhere, int depth = 0) {
        if (!j.is_object()) {
            Fail(parentWhere, "an object must be a JSON object");
            return nullptr;
        }
        if (depth >= SceneLoader::kMaxDepth) {
            Fail(parentWhere, "objects are nested more than " + std::to_string(SceneLoader::kMaxDepth) +
                                  " levels deep; the rest of this branch is not loaded");
            return nullptr;
        }
        // Used in messages until the object exists, and as the name of a plain object that has
        // none.
        std::string label = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "?";
        std::string where = parentWhere.empty() ? label : parentWhere + "/" + label;
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!ObjectKeys().count(it.key())) Fail(where, "unknown key \"" + it.key() + "\"");

        GameObject* go = nullptr;
        bool instance = j.contains("prefab");
        if (instance) {
            if (!j["prefab"].is_string()) {
                Fail(where, "prefab must be a template name");
                return nullptr;
            }
            std::string name = j["prefab"].get<std::string>();
            std::vector<std::string> prefabErrors;
            // May read another file, with a reader of its own, when the template is not cached
            // yet. Its messages already name that file, so they are copied as they are.
            GameObject* tmpl = SceneLoader::Prefab(name, &prefabErrors);
            for (auto& e : prefabErrors) errors.push_back(e);
            if (!tmpl) {
                Fail(where, "unknown or broken prefab " + name);
                return nullptr;
            }
            go = CloneHierarchy(tmpl, scene, parent);
            if (!go) return nullptr;
        } else {
            if (!j.contains("name") || !j["name"].is_string()) Fail(where, "object needs a \"name\"");
            go = scene.CreateObject(label, parent);
        }
        // Runs after cloning, so values given here override the template's. The path for messages
        // is then rebuilt from the object's real name, which ends the use of "?" for an instance
        // that gives no name.
        ApplyCommon(go, j, where);
        where = parentWhere.empty() ? go->name() : parentWhere + "/" + go->name();
        if (j.contains("components")) ReadComponents(go, j["components"], where, instance);
        if (j.contains("children")) {
            if (!j["children"].is_array())
                Fail(where, "children must be a list");
            else
                for (const Json& c : j["children"]) ReadObject(c, go->transform(), where, depth + 1);
        }
        // Comes after the children, so a path can also reach objects that this entry has just
        // added. For example {"Locked": {"active": false}} switches off the child Locked of this
        // instance only.
        if (j.contains("modify")) {
            if (!instance) Fail(where, "\"modify\" is only for prefab instances");
            else if (!j["modify"].is_object()) Fail(where, "modify must map paths to changes");
            else
                for (auto it = j["modify"].begin(); it != j["modify"].end(); ++it) {
                    Transform* target = go->transform()->Find(it.key());
                    std::string mw = where + "/" + it.key();
                    if (!target) {
                        Fail(where, "modify: no object at " + it.key());
                        continue;
                    }
                    const Json& m = it.value();
                    if (!m.is_object()) {
                        Fail(mw, "a modification must be an object");
                        continue;
                    }
                    // "prefab" and "modify" are valid object keys, so they have to be refused by
                    // name. A refused key is reported, and the other keys of the entry still take
                    // effect.
                    for (auto k = m.begin(); k != m.end(); ++k)
                        if (k.key() == "prefab" || k.key() == "modify" || !ObjectKeys().count(k.key()))
                            Fail(mw, "key \"" + k.key() + "\" cannot be used in modify");
                    ApplyCommon(target->gameObject(), m, mw);
                    if (m.contains("components")) ReadComponents(target->gameObject(), m["components"], mw, true);
                    if (m.contains("children") && m["children"].is_array())
                        for (const Json& c : m["children"]) ReadObject(c, target, mw, depth + 1);
                }
        }
        return go;
    }

    // Finds the object part of a reference, without any "#Type": "Shop/Rack1#PublicRack" looks up
    // "Shop/Rack1". "prefab:Rack" gives the template itself, not a clone. Inside a prefab file,
    // paths start at its root, so "." is the root and "./Locked" equals "Locked". In a scene file
    // they start at the scene's roots.
    Object* ResolvePath(const std::string& full) {
        std::string path = full.substr(0, full.find('#'));
        if (path.rfind("prefab:", 0) == 0) {
            std::vector<std::string> prefabErrors;
            GameObject* p = SceneLoader::Prefab(path.substr(7), &prefabErrors);
            for (auto& e : prefabErrors) errors.push_back(e);
            return p;
        }
        if (prefabRoot) {
            if (path == "." || path.empty()) return prefabRoot;
            Transform* t = prefabRoot->transform()->Find(path.rfind("./", 0) == 0 ? path.substr(2) : path);
            return t ? t->gameObject() : nullptr;
        }
        return scene.Find(path);
    }

    // Needs the complete object tree, and for a prefab file prefabRoot as well. A reference that
    // fails is reported and the others are still resolved.
    void ResolveRefs() {
        for (auto& p : refs) {
            Object* target = ResolvePath(p.path);
            // A null target also casts to null, so the test below covers a path that was not
            // found.
            auto* go = dynamic_cast<GameObject*>(target);
            if (!go) {
                Fail(p.where, "reference to missing object \"" + p.path + "\"");
                continue;
            }
            if (std::size_t hash = p.path.find('#'); hash != std::string::npos) {
                // "Path#Type" picks the first component of that registered type.
                const ComponentType* want = TypeRegistry::Get().Find(p.path.substr(hash + 1));
                Component* pick = nullptr;
                if (want)
                    for (const auto& c : go->components())
                        if (c->Type() && c->Type()->IsA(want)) {
                            pick = c.get();
                            break;
                        }
                if (!pick || !p.ref->SetObject(pick))
                    Fail(p.where, "object \"" + p.path + "\" has no such component for this reference");
                continue;
            }
            // Without "#Type" the object itself is offered first, then its components in order,
            // and the first one the reference accepts is kept.
            bool ok = p.ref->SetObject(go);
            if (!ok)
                for (const auto& c : go->components())
                    if ((ok = p.ref->SetObject(c.get()))) break;
            if (!ok) Fail(p.where, "object \"" + p.path + "\" has no component of the referenced type");
        }
        refs.clear();
        // Records that can check themselves (scene calls) do so now that references exist.
        for (auto& entry : loaded) {
            Component* c = entry.first;
            const std::string& where = entry.second;
            c->Type()->ForEachField([&](const FieldInfo& f) {
                ForEachRecord(f.type, f.address(c), [&](const StructType& st, void* v) {
                    if (!st.validate) return;
                    // Must come after the loop above: a scene call, for instance, can be judged
                    // only when its target has been set. An empty text means there is no problem.
                    std::string problem = st.validate(v);
                    if (!problem.empty()) Fail(where, c->Type()->name + "." + f.name + ": " + problem);
                });
            });
        }
        loaded.clear();
    }
};

// Returns false with one message added if the file cannot be read as JSON; out is meant for use
// only after true.
bool ParseFile(const fs::path& file, Json& out, std::vector<std::string>& errors) {
    std::error_code ec;
    // With an error code, status reports failure without throwing. It follows symbolic links, so a
    // link to a regular file is accepted.
    const fs::file_status st = fs::status(file, ec);
    if (!fs::exists(st)) {
        errors.push_back(file.string() + ": missing");
        return false;
    }
    // A directory (or a pipe, which would block the read) where the file should be.
    if (!fs::is_regular_file(st)) {
        errors.push_back(file.string() + ": is " + (fs::is_directory(st) ? "a folder" : "not a regular file") +
                         ", not a JSON file");
        return false;
    }
    std::ifstream in(file);
    if (!in) {
        errors.push_back(file.string() + ": cannot be opened");
        return false;
    }
    // out_of_range derives from Json::exception, so its handler has to stand before the general
    // one to be reached.
    try {
        out = Json::parse(in, nullptr, true, true);  // comments allowed
    } catch (const Json::out_of_range& e) {
        errors.push_back(file.string() + ": a number is out of range: " + e.what());
        return false;
    } catch (const Json::exception& e) {
        errors.push_back(file.string() + ": not valid JSON: " + e.what());
        return false;
    } catch (const std::exception& e) {
        errors.push_back(file.string() + ": cannot be read: " + e.what());
        return false;
    }
    return true;
}

// Logs each message and also appends it to out, which may be null.
void Report(const std::vector<std::string>& errs, std::vector<std::string>* out) {
    for (const auto& e : errs) {
        Log::Error("{0}", e);
        if (out) out->push_back(e);
    }
}

}  // namespace

// The first source that gives an answer wins: a root already set, the environment variable, a
// folder at or above the executable, then the source tree. The result is cached, so changing the
// variable later has no effect.
fs::path SceneLoader::AssetRoot() {
    if (!g_assetRoot.empty()) return g_assetRoot;
    if (const char* env = std::getenv("SUPERMARKET_ASSETS"); env && *env) return g_assetRoot = env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For /opt/shop/bin/game this tries /opt/shop/bin, /opt/shop and /opt, each for
        // assets/scenes below it, and stops short of the file system root.
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
            if (fs::exists(dir / "assets" / "scenes")) return g_assetRoot = dir / "assets";
    }
    return g_assetRoot = fs::path(SUPERMARKET_SOURCE_DIR) / "assets";
}

void SceneLoader::SetAssetRoot(const fs::path& root) {
    g_assetRoot = root;
    // Cached templates came from the old root, so they must not answer for names under the new
    // one.
    ForgetPrefabs();
}

// Drops the cache entries only; the template objects stay in the asset scene.
void SceneLoader::ForgetPrefabs() { g_prefabs.clear(); }

// Returns the shared template, which callers clone and do not own, or null with the reasons in
// errors. A cached entry counts only while its object is alive; after that the file is read again.
GameObject* SceneLoader::Prefab(const std::string& name, std::vector<std::string>* errors) {
    auto it = g_prefabs.find(name);
    if (it != g_prefabs.end() && it->second) return it->second.Get();
    // The name becomes a file name below "prefabs", so separators and ".." are refused to keep the
    // lookup inside that folder.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) {
        if (errors) errors->push_back("bad prefab name \"" + name + "\"");
        return nullptr;
    }
    // If A holds B and B holds A, the second request for A arrives while the first is still
    // reading, and is refused here instead of recursing without end.
    if (g_loadingPrefabs.count(name)) {
        if (errors) errors->push_back("prefab " + name + " contains itself");
        return nullptr;
    }
    fs::path file = AssetRoot() / "prefabs" / (name + ".json");
    std::vector<std::string> errs;
    Json j;
    if (!ParseFile(file, j, errs)) {
        if (errors) errors->insert(errors->end(), errs.begin(), errs.end());
        return nullptr;
    }
    // The guard covers ResolveRefs too, because a "prefab:" reference can load files. A prefab
    // that refers to itself that way is therefore reported as containing itself.
    g_loadingPrefabs.insert(name);
    Scene& assets = Engine::Get().assetScene();
    FileReader r{file.string(), assets};
    assets.BeginBatch();
    GameObject* root = r.ReadObject(j, nullptr, "");
    // Set before ResolveRefs, because it makes paths relative to this root instead of the asset
    // scene's roots.
    r.prefabRoot = root;
    if (root) r.ResolveRefs();
    assets.EndBatch();
    g_loadingPrefabs.erase(name);
    if (errors) errors->insert(errors->end(), r.errors.begin(), r.errors.end());
    // One error, even in a nested part, rejects the whole template, so nothing half-built is
    // cached or cloned. The next request reads the file again.
    if (!r.errors.empty() || !root) {
        if (root) assets.DestroyImmediate(root);
        return nullptr;
    }
    // The template takes the name it is looked up by, whatever name its file gives the root.
    root->SetName(name);
    g_prefabs[name] = root;
    return root;
}

// Returns true only if there was no error at all. After errors in single objects, the scene still
// holds everything that could be built, so a caller that gets false may have a partly filled
// scene.
bool SceneLoader::LoadSceneFile(const fs::path& file, Scene& scene, std::vector<std::string>* errors) {
    std::vector<std::string> errs;
    Json j;
    if (!ParseFile(file, j, errs)) {
        Report(errs, errors);
        return false;
    }
    FileReader r{file.string(), scene};
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        r.Fail("", "a scene file needs an \"objects\" list");
        Report(r.errors, errors);
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "objects" && it.key() != "layers") r.Fail("", "unknown key \"" + it.key() + "\"");
    // Layers come before the objects because an object may give its layer by name, and ApplyCommon
    // looks that name up at once.
    if (j.contains("layers")) {
        if (!j["layers"].is_object()) {
            r.Fail("", "layers must map numbers to names");
        } else {
            for (auto it = j["layers"].begin(); it != j["layers"].end(); ++it) {
                char* end = nullptr;
                long n = std::strtol(it.key().c_str(), &end, 10);
                // *end is not zero when text follows the digits, so "3x" is refused while "12"
                // passes; the layer numbers run from 0 to 31.
                if (*end || n < 0 || n > 31 || !it.value().is_string())
                    r.Fail("layers", "bad layer entry \"" + it.key() + "\"");
                else
                    Layers::Define(static_cast<int>(n), it.value().get<std::string>());
            }
        }
    }
    // The batch stays open through ResolveRefs, so no Awake of a loaded component runs with its
    // references still empty.
    scene.BeginBatch();
    for (const Json& o : j["objects"]) r.ReadObject(o, nullptr, "");
    r.ResolveRefs();
    scene.EndBatch();
    Report(r.errors, errors);
    return r.errors.empty();
}

bool SceneLoader::LoadNamedScene(const std::string& name, Scene& scene, std::vector<std::string>* errors) {
    return LoadSceneFile(AssetRoot() / "scenes" / (name + ".json"), scene, errors);
}

namespace {
std::vector<SceneLoader::SceneCheck>& SceneChecks() {
    // Local to the function so that it is created on first use; a check can then be added even
    // while other files' static objects are being initialised.
    static std::vector<SceneLoader::SceneCheck> checks;
    return checks;
}
}  // namespace

void SceneLoader::AddSceneCheck(SceneCheck check) { SceneChecks().push_back(std::move(check)); }

// Loads every prefab and scene file and returns how many files have problems, not how many
// messages there are. A folder that cannot be opened counts as empty, since the error code keeps
// the iterator from throwing.
int SceneLoader::CheckAll(std::vector<std::string>& errors) {
    int bad = 0;
    std::error_code ec;
    std::vector<fs::path> prefabs, scenes;
    for (auto& e : fs::directory_iterator(AssetRoot() / "prefabs", ec))
        if (e.path().extension() == ".json") prefabs.push_back(e.path());
    for (auto& e : fs::directory_iterator(AssetRoot() / "scenes", ec))
        if (e.path().extension() == ".json") scenes.push_back(e.path());
    // Directory order is unspecified, so sorting keeps the messages in the same order from run to
    // run.
    std::sort(prefabs.begin(), prefabs.end());
    std::sort(scenes.begin(), scenes.end());
    for (const auto& p : prefabs) {
        std::vector<std::string> errs;
        // A prefab used by one checked earlier is already cached and is not read twice, while a
        // broken one is read again and reports its errors again.
        if (!Prefab(p.stem().string(), &errs) || !errs.empty()) {
            ++bad;
            errors.insert(errors.end(), errs.begin(), errs.end());
        }
    }
    for (const auto& s : scenes) {
        Scene check(s.stem().string());
        // Dormant, so closing the load's batch wakes nothing and no game code starts during a
        // check. The scene is torn down at the end of each round.
        check.SetDormant(true);
        std::vector<std::string> errs;
        // The added rules see only scenes that loaded without errors, so they need not cope with
        // missing parts. What they append to errs makes the file count as bad.
        if (LoadSceneFile(s, check, &errs))
            for (const auto& rule : SceneChecks()) rule(s.string(), check, errs);
        if (!errs.empty()) {
            ++bad;
            errors.insert(errors.end(), errs.begin(), errs.end());
        }
    }
    return bad;
}
