// Feeds arbitrary bytes to the scene and template loader, as a scene file and as a template
// file. Any input must end in a loaded scene or in error messages: no crash, no hang, no
// sanitizer report.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "log/Log.h"
#include "scene/Engine.h"
#include "scene/Scene.h"
#include "scene/SceneLoader.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Root() {
    static const fs::path root = [] {
        fs::path r = fs::temp_directory_path() / ("scene-loader-fuzz-" + std::to_string(getpid()));
        fs::create_directories(r / "scenes");
        fs::create_directories(r / "prefabs");
        // A template the inputs can name, with a child to modify and reference.
        std::ofstream(r / "prefabs" / "Crate.json")
            << R"({"name": "Crate", "children": [{"name": "Lid", "position": [0, 1, 0]}]})";
        SceneLoader::SetAssetRoot(r);
        Log::SetConsoleEnabled(false);
        return r;
    }();
    return root;
}

void Write(const fs::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& root = Root();
    Engine::Get().Reset();
    SceneLoader::ForgetPrefabs();

    Write(root / "scenes" / "input.json", data, size);
    {
        Scene scene("input");
        scene.SetDormant(true);
        std::vector<std::string> errors;
        SceneLoader::LoadSceneFile(root / "scenes" / "input.json", scene, &errors);
    }
    Write(root / "prefabs" / "Input.json", data, size);
    {
        std::vector<std::string> errors;
        SceneLoader::Prefab("Input", &errors);
    }
    return 0;
}
