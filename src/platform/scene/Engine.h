#pragma once
// The engine's frame loop and scene management. One Engine per process.
//
// A frame (Frame(dt)):
//   1. pending Start calls
//   2. physics steps due at 0.02 s each: FixedUpdate on every component, then every scene
//      system's FixedStep (the physics world steps and dispatches trigger callbacks)
//   3. systems' PreUpdate (navigation crowd), pending Start calls, Update on every component
//   4. timed routines resume
//   5. tweens advance (the tween engine registers itself as a frame hook)
//   6. LateUpdate on every component
//   7. the post-late broadcast (`onPostLate`)
//   8. systems' LateFrame, then rendering hooks (`onRender`)
//   9. end of frame: pending destruction, saves committed together (KeyValueStore::EndFrame,
//      at most once a second), then a pending scene load
// Both scenes run: the persistent one (objects that survive a scene load) first.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/Scene.h"
#include "util/Event.h"

class Engine {
public:
    static Engine& Get();

    Scene& scene() { return *active_; }             // the active scene
    Scene& persistentScene() { return *persistent_; }
    Scene& assetScene() { return *assets_; }        // templates; never runs
    bool HasActiveScene() const { return static_cast<bool>(active_); }

    // Scene list in build order; a scene is built by its factory (usually the JSON loader).
    using SceneFactory = std::function<bool(Scene&)>;
    void AddScene(const std::string& name, SceneFactory factory);
    int SceneIndex(const std::string& name) const;
    std::size_t SceneCount() const { return sceneList_.size(); }
    // Replaces the active scene at the end of the current frame (at once outside a frame).
    // Returns false for an unknown index or name, or when an immediate load fails.
    bool LoadScene(int index);
    bool LoadScene(const std::string& name);
    // The name of the last scene whose file failed to load (the scene then holds only what
    // loaded); empty while every load worked. A run on such a scene is not the game.
    const std::string& failedLoad() const { return failedLoad_; }
    // Starts an empty scene now (tests).
    Scene& NewScene(const std::string& name = "Test");

    // Keeps a root object (and its hierarchy) alive across scene loads.
    void DontDestroyOnLoad(GameObject* go);

    void Frame(float dt);
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    // Hooks for engine services: tweens, rendering, audio.
    Event<> onAfterRoutines;   // step 5
    Event<> onPostLate;        // step 7: the post-late broadcast
    Event<> onRender;          // step 8
    Event<const std::string&> onSceneLoaded;
    Event<> onReset;  // services forget per-run state (pointers held down, ...)

    bool headless() const { return headless_; }
    void SetHeadless(bool h) { headless_ = h; }
    bool inFrame() const { return inFrame_; }

    // Tears everything down (tests start from a clean engine).
    void Reset();

private:
    Engine();
    bool DoLoad(int index);
    void ForScenes(const std::function<void(Scene&)>& f);

    struct SceneEntry {
        std::string name;
        SceneFactory factory;
    };
    std::vector<SceneEntry> sceneList_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> assets_;
    std::unique_ptr<Scene> active_;
    double fixedAccumulator_ = 0;
    int pendingLoad_ = -1;
    std::string failedLoad_;
    bool headless_ = true;
    bool inFrame_ = false;
};

// Frequently used shorthands on the active scene.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* originalComponent, Transform* parent = nullptr) {
    if (!originalComponent) return nullptr;
    GameObject* go = Instantiate(originalComponent->gameObject(), parent);
    return go ? go->template GetComponent<T>() : nullptr;
}
void Destroy(GameObject* go);
void Destroy(Component* c);
void DestroyImmediate(GameObject* go);
template <class T>
T* FindFirstActive() {
    Engine& e = Engine::Get();
    if (T* t = e.persistentScene().FindFirstActive<T>()) return t;
    return e.HasActiveScene() ? e.scene().FindFirstActive<T>() : nullptr;
}
