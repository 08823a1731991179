#pragma once
// Reads scene and template (prefab) files.
//
// A scene file:  {"layers": {"8": "Obstacle"}, "objects": [ <object>, ... ]}
// A prefab file: <object>   (assets/prefabs/<name>.json, the template is named after the file)
// An object:
//   {"name": "Rack1", "tag": "Player", "layer": "Obstacle" | 8, "active": true,
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z] | s,
//    "components": [{"type": "PublicRack", "enabled": true, "<field>": <value>, ...}],
//    "children": [<object>, ...]}
// A prefab instance: {"prefab": "Shopper", ...the keys above..., "modify": {"Path/In/It": <object keys>}}
//   copies the template, then applies its own keys: placement replaces the template's,
//   "components" entries set fields on the instance's component of that type or add one,
//   "children" are added, "modify" edits objects inside the copy by relative path.
// References are object paths: in a scene file from the scene's roots ("Shop/Rack1"), in a
// prefab file relative to the template's root ("." is the root itself, "Hand/Slot"), and
// "prefab:Name" for a template. A reference to a component type takes the first matching
// component on that object; "Path#TypeName" names the component type explicitly.
// Unknown types, unknown fields, bad values and dangling references are errors naming the
// file, the object path and the field; a file with errors fails to load.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class GameObject;
class Scene;

class SceneLoader {
public:
    // Deepest nesting of objects a file may hold (a root is level 0); deeper branches are an
    // error, so no file can exhaust the stack of the recursive reader.
    static constexpr int kMaxDepth = 128;

    // The folder holding scenes/ and prefabs/. Found from SUPERMARKET_ASSETS, next to the
    // executable, or in the source tree.
    static std::filesystem::path AssetRoot();
    static void SetAssetRoot(const std::filesystem::path& root);

    // Builds the scene file's objects into `scene` inside one batch.
    static bool LoadSceneFile(const std::filesystem::path& file, Scene& scene,
                              std::vector<std::string>* errors = nullptr);
    // Loads assets/scenes/<name>.json.
    static bool LoadNamedScene(const std::string& name, Scene& scene, std::vector<std::string>* errors = nullptr);
    // The template of that name, loaded once into the engine's asset scene; nullptr (and an
    // error) if it is missing or broken.
    static GameObject* Prefab(const std::string& name, std::vector<std::string>* errors = nullptr);
    static void ForgetPrefabs();

    // Validates every scene and prefab file; returns the number of files with errors.
    // Every scene that loads is also put through the checks added with AddSceneCheck.
    static int CheckAll(std::vector<std::string>& errors);

    // A rule on a whole loaded scene that the format cannot express (game code adds its own,
    // e.g. unique save keys). It appends its error lines, already naming the file.
    using SceneCheck = std::function<void(const std::string& file, const Scene& scene, std::vector<std::string>& errors)>;
    static void AddSceneCheck(SceneCheck check);
};
