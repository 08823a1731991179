#pragma once
// The scene's navigation: one walkable mesh built from every active NavMeshFloor and
// NavMeshObstacle, path queries on it, and the crowd that moves every enabled NavMeshAgent.
//
// Building. The mesh is built the first time it is needed: the first crowd update (PreUpdate)
// or the first query, whichever comes first, or at once by Build(). Switching a floor or an
// obstacle on or off (or new settings) marks it for a rebuild, which starts at the next crowd
// update or query on a worker thread; the mesh in use keeps serving the crowd and the queries
// meanwhile. The new mesh is swapped in at the crowd update kSwapDelayFrames frames after the
// rebuild started (waiting for the worker if it is not done by then, so that equal runs give
// equal results); agents are then put back at their places and re-plan their paths. Inputs
// equal to those of the mesh in use start no rebuild. Without a mesh to keep using (the
// first build, or after one failed) the build runs at once, as does Build(). A rebuild that
// fails is reported and the mesh in use is kept. With a cache folder set, the built
// data is stored as "<dir>/navmesh-<hash>.bin", the hash covering every input corner and
// build setting; a later build with equal inputs reads the file instead. A file that is
// damaged or from other inputs is reported with a warning and rebuilt, never trusted.
//
// Crowd. PreUpdate advances every agent by the frame's delta time (nothing moves while it is
// 0), then writes each agent's position (height taken from the mesh) and, if it turns,
// its rotation into its transform. Agents steer around each other. Everything runs on the
// frame's thread with fixed inputs, so equal runs give equal results.
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "nav/NavMeshBuilder.h"
#include "scene/Object.h"
#include "scene/Scene.h"

class NavMeshAgent;
class dtNavMesh;

class NavMeshSystem final : public SceneSystem {
public:
    using Settings = NavMeshBuilder::Settings;

    struct Hit {
        glm::vec3 position{0.0f};  // where the ray stopped (the end point if nothing was hit)
        glm::vec3 normal{0.0f};    // of the edge that stopped it; zero if none
        float distance = 0.0f;     // from the start, along the ground
    };

    // The most agents the crowd moves at once; further agents wait off the mesh.
    static constexpr int kMaxAgents = 256;
    // Agents wider than this are treated as this wide by the crowd.
    static constexpr float kMaxAgentRadius = 1.0f;
    // Crowd updates between the start of a background rebuild and its swap (half a second at
    // 60 frames a second: longer than a rebuild of the whole shop takes on a phone's core).
    static constexpr std::uint64_t kSwapDelayFrames = 30;

    // Background rebuilds of every navigation system so far, for the run report.
    struct RebuildStats {
        std::uint64_t rebuilds = 0;   // swapped in from the worker
        double workerMsMax = 0;       // longest build on the worker
        double waitMsTotal = 0;       // the frame thread waited for the worker at swaps
        double waitMsMax = 0;
    };
    static const RebuildStats& rebuildStats();

    explicit NavMeshSystem(Scene& scene);
    ~NavMeshSystem() override;
    NavMeshSystem(const NavMeshSystem&) = delete;
    NavMeshSystem& operator=(const NavMeshSystem&) = delete;

    // Build settings (agent size, cell size, ...). Bad values are refused with an error and
    // the old settings kept. A change marks the mesh for a rebuild.
    bool SetSettings(const Settings& settings);
    const Settings& settings() const { return settings_; }

    // Folder for cached mesh data; empty turns the cache off. Takes effect at the next build.
    void SetCacheDir(std::filesystem::path dir) { cacheDir_ = std::move(dir); }
    // The folder every navigation system created from now on starts with (empty at first),
    // so that the app can set it once, before any scene is loaded.
    static void SetDefaultCacheDir(std::filesystem::path dir);
    static const std::filesystem::path& defaultCacheDir();
    const std::filesystem::path& cacheDir() const { return cacheDir_; }

    // Builds now from the scene's current floors and obstacles. True if a mesh exists after.
    bool Build();
    // Requests a rebuild at the next crowd update or query.
    void MarkDirty() { dirty_ = true; }
    // True while a rebuild runs on the worker (the old mesh still in use).
    bool rebuildPending() const { return pending_ != nullptr; }
    bool hasMesh() const;
    bool built() const { return built_; }
    // True when the last build read its data from the cache file.
    bool builtFromCache() const { return builtFromCache_; }
    // Hash of the inputs of the last build, and its cache file (empty without a cache folder).
    std::uint64_t inputHash() const { return inputHash_; }
    std::filesystem::path cacheFile() const;
    int polygonCount() const;

    // Nearest point on the mesh within `maxDistance` of `position`; false if there is none.
    bool SamplePosition(const glm::vec3& position, float maxDistance, glm::vec3& out);
    // Corner points of the shortest path from `from` to `to` (both snapped to the mesh within
    // two metres), starting at `from` and ending at `to` or, when `to` cannot be reached, at
    // the reachable point nearest to it. Returns true only for a path that reaches `to`;
    // `corners` is empty when no start or end can be found.
    bool CalculatePath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners);
    // Walks a straight line along the mesh surface from `from` toward `to`. Returns true if a
    // mesh edge blocks it; `hit` tells where. False with `hit` at the end when the way is clear.
    bool Raycast(const glm::vec3& from, const glm::vec3& to, Hit& hit);

    // Advances the crowd by `dt` seconds and places the agents; PreUpdate calls it with the
    // frame's delta time. Builds the mesh first if needed.
    void Step(float dt);
    void PreUpdate() override;

    // Agents that are enabled, and those of them currently moving on the mesh.
    std::size_t agentCount() const { return agents_.size(); }
    int crowdAgentCount() const;

private:
    friend class NavMeshAgent;
    struct Detour;

    struct Outcome;
    struct Pending;

    void EnsureBuilt();
    void Gather(NavMeshBuilder::Input& input) const;
    static Outcome Produce(const NavMeshBuilder::Input& input, const Settings& settings,
                           const std::filesystem::path& file, std::uint64_t hash);
    void StartRebuild();
    void SwapIfDue();
    // Logs what the build reported; on success installs its mesh. True with a new mesh.
    bool Finish(Outcome& outcome);
    bool Install(dtNavMesh* mesh);  // takes the mesh; a new query and crowd, agents re-added
    void DropCrowd();

    // Agent bookkeeping, used by NavMeshAgent.
    void Register(NavMeshAgent* agent);
    void Unregister(NavMeshAgent* agent);
    bool TryAdd(NavMeshAgent* agent);        // into the crowd at its transform position
    void RemoveFromCrowd(NavMeshAgent* agent);
    bool Submit(NavMeshAgent* agent);        // sends the agent's destination to the crowd
    void PushParams(NavMeshAgent* agent);
    void WriteBack(NavMeshAgent* agent, float dt);
    float RemainingDistance(const NavMeshAgent* agent) const;
    struct AgentView {
        bool inCrowd = false;
        bool onMesh = false;
        bool requesting = false;  // the crowd is still looking for the path
        bool pathValid = false;   // the crowd follows a computed path
        bool partial = false;     // which ends short of the destination
        glm::vec3 velocity{0.0f};
        glm::vec3 desiredVelocity{0.0f};
        glm::vec3 pathEnd{0.0f};
    };
    AgentView View(const NavMeshAgent* agent) const;
    bool AgentSetDestination(NavMeshAgent* agent, const glm::vec3& target);
    void AgentResetPath(NavMeshAgent* agent);
    bool AgentWarp(NavMeshAgent* agent, const glm::vec3& position);
    bool Snap(const glm::vec3& position, const glm::vec3& halfExtents, glm::vec3& out, std::uint64_t* ref) const;

    Scene& scene_;
    Settings settings_;
    std::filesystem::path cacheDir_;
    std::unique_ptr<Detour> detour_;
    std::vector<Ref<NavMeshAgent>> agents_;
    std::uint64_t inputHash_ = 0;
    std::uint64_t steps_ = 0;  // crowd updates so far; stamps cached agent values
    std::uint64_t frames_ = 0;  // calls of Step, the clock of background rebuilds
    std::unique_ptr<Pending> pending_;
    bool built_ = false;
    bool dirty_ = true;
    bool builtFromCache_ = false;
    bool building_ = false;
};
