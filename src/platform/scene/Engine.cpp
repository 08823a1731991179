/*
 * Drives the game frame by frame and swaps scenes in and out. Each phase of a frame goes through a
 * helper that visits the persistent scene and then the active one, while routines, hooks and saves
 * run between those visits. A scene load asked for during a frame is only noted, and carried out
 * once the frame has finished, so no scene is destroyed while its objects are being run. The free
 * functions at the end route cloning and destruction to the scene that holds the object or the
 * parent.
 */
#include "scene/Engine.h"

#include "storage/KeyValueStore.h"

#include "log/Log.h"
#include "routine/Routine.h"
#include "time/Time.h"
#include "tween/TweenManager.h"

Engine& Engine::Get() {
    // Never destroyed: tearing scenes down after other function-local statics have gone
    // would let components touch dead singletons at exit.
    static Engine* e = new Engine();
    return *e;
}

Engine::Engine()
    : persistent_(std::make_unique<Scene>("DontDestroyOnLoad")), assets_(std::make_unique<Scene>("Assets")) {
    assets_->SetDormant(true);
}

void Engine::AddScene(const std::string& name, SceneFactory factory) {
    for (auto& s : sceneList_)
        if (s.name == name) {
            // Replacing the factory in place keeps the indices of the other scenes valid.
            s.factory = std::move(factory);
            return;
        }
    sceneList_.push_back({name, std::move(factory)});
}

int Engine::SceneIndex(const std::string& name) const {
    for (std::size_t i = 0; i < sceneList_.size(); ++i)
        if (sceneList_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool Engine::LoadScene(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= sceneList_.size()) {
        Log::Error("Scene index {0} is not in the scene list.", index);
        return false;
    }
    // True here means only that the load was queued; a later request in the same frame replaces
    // it.
    if (inFrame_) {
        pendingLoad_ = index;
        return true;
    }
    return DoLoad(index);
}

bool Engine::LoadScene(const std::string& name) {
    int i = SceneIndex(name);
    if (i < 0) {
        Log::Error("Scene {0} is not in the scene list.", name);
        return false;
    }
    return LoadScene(i);
}

// Expects a checked index. The batch holds back waking until the factory has built the scene. A
// failed load still leaves the partial scene active and fires onSceneLoaded, and a later success
// does not clear failedLoad_.
bool Engine::DoLoad(int index) {
    const SceneEntry& entry = sceneList_[static_cast<std::size_t>(index)];
    active_.reset();  // the old scene's objects get OnDisable/OnDestroy first
    active_ = std::make_unique<Scene>(entry.name, index);
    active_->BeginBatch();
    bool ok = entry.factory ? entry.factory(*active_) : true;
    active_->EndBatch();
    if (!ok) {
        Log::Error("Scene {0} failed to load.", entry.name);
        failedLoad_ = entry.name;
    }
    onSceneLoaded(entry.name);
    return ok;
}

Scene& Engine::NewScene(const std::string& name) {
    active_.reset();
    active_ = std::make_unique<Scene>(name, -1);
    return *active_;
}

void Engine::DontDestroyOnLoad(GameObject* go) {
    if (!go || !active_ || go->scene() != active_.get()) return;
    active_->MoveRootTo(go, *persistent_);
}

// The asset scene is left out, so templates get neither frame phases nor app events.
void Engine::ForScenes(const std::function<void(Scene&)>& f) {
    f(*persistent_);
    if (active_) f(*active_);
}

void Engine::Frame(float dt) {
    inFrame_ = true;
    Time::BeginFrame(dt);
    ForScenes([](Scene& s) { s.RunStarts(); });

    fixedAccumulator_ += static_cast<double>(dt) * Time::timeScale();
    // A long stall runs at most ten steps so the game never spirals.
    int steps = 0;
    // With dt 0.05 at scale 1, two steps of 0.02 run and 0.01 carries over to the next frame. The
    // 1e-9 lets a step run when rounding leaves the sum just short of 0.02.
    while (fixedAccumulator_ + 1e-9 >= Time::kFixedDeltaTime && steps < 10) {
        fixedAccumulator_ -= Time::kFixedDeltaTime;
        ++steps;
        Time::BeginFixedStep();
        ForScenes([](Scene& s) {
            s.FixedUpdate();
            s.ForEachSystem([](SceneSystem& sys) { sys.FixedStep(); });
        });
        Time::EndFixedStep();
    }
    // Time beyond ten steps is dropped: a 1 s stall simulates 0.2 s and forgets 0.8 s.
    if (steps == 10) fixedAccumulator_ = 0;

    ForScenes([](Scene& s) {
        s.ForEachSystem([](SceneSystem& sys) { sys.PreUpdate(); });
        // Catches components added since the first pass, for instance by a physics step, so their
        // Start precedes Update.
        s.RunStarts();
        s.Update();
    });
    RoutineScheduler::Instance().ResumeAll();
    onAfterRoutines();
    ForScenes([](Scene& s) { s.LateUpdate(); });
    onPostLate();
    ForScenes([](Scene& s) { s.ForEachSystem([](SceneSystem& sys) { sys.LateFrame(); }); });
    onRender();
    ForScenes([](Scene& s) { s.EndFrame(); });
    KeyValueStore::Instance().EndFrame(Time::unscaledTime());
    inFrame_ = false;
    if (pendingLoad_ >= 0) {
        int i = pendingLoad_;
        pendingLoad_ = -1;
        DoLoad(i);
    }
}

void Engine::SendApplicationPause(bool paused) {
    ForScenes([paused](Scene& s) { s.SendApplicationPause(paused); });
}

void Engine::SendApplicationQuit() {
    ForScenes([](Scene& s) { s.SendApplicationQuit(); });
}

// The scene list, hook subscribers and headless flag survive.
void Engine::Reset() {
    active_.reset();
    onReset();
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad");
    assets_ = std::make_unique<Scene>("Assets");
    assets_->SetDormant(true);
    RoutineScheduler::Instance().Clear();
    TweenManager::Clear();
    fixedAccumulator_ = 0;
    pendingLoad_ = -1;
    failedLoad_.clear();
    Time::Reset();
}

// A parent decides the scene, since a hierarchy stays within one; otherwise the active scene is
// used, or the persistent one if none is loaded.
static Scene* SceneFor(const Transform* parent) {
    if (parent) return parent->scene();
    Engine& e = Engine::Get();
    return e.HasActiveScene() ? &e.scene() : &e.persistentScene();
}

void Destroy(GameObject* go) {
    if (go && go->scene()) go->scene()->Destroy(go);
}
void Destroy(Component* c) {
    if (c && c->scene()) c->scene()->Destroy(c);
}
void DestroyImmediate(GameObject* go) {
    if (go && go->scene()) go->scene()->DestroyImmediate(go);
}

// Defined in Instantiate.cpp.
GameObject* CloneHierarchy(const GameObject* original, Scene& into, Transform* parent);

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original) {
        Log::Error("Instantiate: the template is missing.");
        return nullptr;
    }
    return CloneHierarchy(original, *SceneFor(parent), parent);
}

GameObject* Instantiate(const GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    if (!original) {
        Log::Error("Instantiate: the template is missing.");
        return nullptr;
    }
    Scene& s = *SceneFor(parent);
    // This outer batch stays open past the clone's own, so components wake with the final position
    // and rotation already set.
    s.BeginBatch();
    GameObject* go = CloneHierarchy(original, s, parent);
    if (go) go->transform()->SetPositionAndRotation(position, rotation);
    s.EndBatch();
    return go;
}
