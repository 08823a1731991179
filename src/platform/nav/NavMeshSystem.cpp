/*
 * Owns one scene's navigation mesh with its path query and crowd, and moves the registered agents
 * over it. The first build runs at once on the calling thread; later changes set dirty_, are built
 * in the background while the old mesh stays in use, and are swapped in a fixed number of frames
 * later. Step drives a frame: swap, start a rebuild if needed, push agent fields into the crowd,
 * update it, and write positions back to the transforms. An agent's crowdIndex_ is valid for the
 * current detour_ alone, so replacing the mesh clears the indices, adds the agents again and
 * queues their destinations for a new request.
 */
#include "nav/NavMeshSystem.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include <glm/gtc/type_ptr.hpp>

#include "DetourAlloc.h"
#include "DetourCrowd.h"
#include "DetourNavMesh.h"
#include "DetourNavMeshQuery.h"
#include "log/Log.h"
#include "nav/NavMeshAgent.h"
#include "nav/NavMeshCache.h"
#include "nav/NavMeshFloor.h"
#include "nav/NavMeshObstacle.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "time/Time.h"

namespace {

// How far from the mesh a destination, a path end or an agent's spawn point may be.
const glm::vec3 kSnapExtents{2.0f, 2.0f, 2.0f};
// Caps both the polygons of a path and the corners read from it; a longer path is cut short.
constexpr int kMaxPathPolys = 256;
// Size of the search's node pool. When it runs out, the search returns a partial path.
constexpr int kQueryNodes = 2048;
// The transform moved by more than this since the crowd placed it counts as a warp.
constexpr float kMovedByGame = 1e-3f;
// Without braking the final approach is driven at full speed; the crowd's own easing is
// undone up to this factor.
constexpr float kMaxBrakeCompensation = 20.0f;
// Braking toward the stopping distance never goes slower than this, so the agent gets there.
constexpr float kCreepSpeed = 0.25f;
// Within this distance of its path's end an agent no longer steers away from its neighbours:
// the crowd's separation reaches several metres, and characters lining up a metre apart would
// push each other off their places for ever instead of settling on them.
constexpr float kSettleDistance = 1.5f;

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The fields can be written at run time, so any value may arrive. NaN has to be caught first,
// because std::clamp would pass it through.
float Sane(float v, float lo, float hi, float fallback) {
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, lo, hi);
}

glm::vec3 V(const float* p) { return {p[0], p[1], p[2]}; }

// The states a request goes through before it ends as valid or failed.
bool IsPending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

// Owns the three Detour objects as a unit. The crowd and the query point into the mesh, so the
// mesh is freed last; copying is off because two owners would free them twice.
struct NavMeshSystem::Detour {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;

    Detour() = default;
    Detour(const Detour&) = delete;
    Detour& operator=(const Detour&) = delete;
    ~Detour() {
        if (crowd) dtFreeCrowd(crowd);
        if (query) dtFreeNavMeshQuery(query);
        if (mesh) dtFreeNavMesh(mesh);
    }
};

namespace {
// A function-local static, built on first use, so the order of static initialisation does not
// matter.
std::filesystem::path& DefaultCacheDir() {
    static std::filesystem::path dir;
    return dir;
}
}  // namespace

// The constructor copies this value, so a change reaches systems created afterwards, not existing
// ones.
void NavMeshSystem::SetDefaultCacheDir(std::filesystem::path dir) { DefaultCacheDir() = std::move(dir); }
const std::filesystem::path& NavMeshSystem::defaultCacheDir() { return DefaultCacheDir(); }

NavMeshSystem::NavMeshSystem(Scene& scene) : scene_(scene), cacheDir_(DefaultCacheDir()) {}

// Agents can outlive the system when their object is kept across a scene load. Clearing both
// fields stops them from using an index into a crowd that is gone and lets another system register
// them.
NavMeshSystem::~NavMeshSystem() {
    for (auto& ref : agents_)
        if (NavMeshAgent* a = ref.Get()) {
            a->crowdIndex_ = -1;
            a->registered_ = false;
        }
}

// Refused settings leave the old ones in force. Accepted ones just mark the mesh as outdated; the
// rebuild starts at the next EnsureBuilt.
bool NavMeshSystem::SetSettings(const Settings& s) {
    if (std::string bad = s.Validate(); !bad.empty()) {
        Log::Error("Navigation settings refused: {0}.", bad);
        return false;
    }
    settings_ = s;
    dirty_ = true;
    return true;
}

bool NavMeshSystem::hasMesh() const { return detour_ && detour_->mesh; }

// Names the file of the mesh in use, not of a rebuild in flight. Empty before the first build,
// when no hash exists yet, or when there is no cache folder.
std::filesystem::path NavMeshSystem::cacheFile() const {
    return cacheDir_.empty() || !built_ ? std::filesystem::path() : NavMeshCache::FileFor(cacheDir_, inputHash_);
}

// Tile slots that hold nothing have no header and are skipped.
int NavMeshSystem::polygonCount() const {
    if (!hasMesh()) return 0;
    const dtNavMesh* mesh = detour_->mesh;
    int n = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh->getTile(i); tile && tile->header) n += tile->header->polyCount;
    return n;
}

// Registered agents still waiting for a place on the mesh are not counted.
int NavMeshSystem::crowdAgentCount() const {
    int n = 0;
    for (const auto& ref : agents_)
        if (const NavMeshAgent* a = ref.Get(); a && a->crowdIndex_ >= 0) ++n;
    return n;
}

// ---- building ----------------------------------------------------------------------------

void NavMeshSystem::Gather(NavMeshBuilder::Input& input) const {
    for (NavMeshFloor* f : scene_.FindAll<NavMeshFloor>()) {
        // Disabled components are left out here, which is why switching one changes the input
        // hash.
        if (!f->enabled()) continue;
        if (!Finite(f->center) || !Finite(f->size)) {
            Log::Warning("NavMeshFloor {0}: center and size must be finite numbers; the floor is left out.",
                         f->transform()->Path());
            continue;
        }
        // A floor without width or depth has no top face to walk on. Its thickness may be zero, so
        // size.y is not tested.
        if (std::abs(f->size.x) < 1e-4f || std::abs(f->size.z) < 1e-4f) continue;
        input.floors.push_back(f->WorldTopFace());
    }
    for (NavMeshObstacle* o : scene_.FindAll<NavMeshObstacle>()) {
        if (!o->enabled()) continue;
        if (!Finite(o->center) || !Finite(o->size)) {
            Log::Warning("NavMeshObstacle {0}: center and size must be finite numbers; the obstacle is left out.",
                         o->transform()->Path());
            continue;
        }
        input.obstacles.push_back(o->WorldCorners());
    }
}

namespace {

// Wraps tile data in a new mesh, or returns null if Detour refuses it. The bytes are copied into
// dtAlloc memory because the mesh later frees them with dtFree.
dtNavMesh* MakeMesh(const std::vector<unsigned char>& data) {
    // Detour takes sizes as int.
    if (data.empty() || data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return nullptr;
    auto* buffer = static_cast<unsigned char*>(dtAlloc(static_cast<int>(data.size()), DT_ALLOC_PERM));
    if (!buffer) return nullptr;
    std::memcpy(buffer, data.data(), data.size());
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh) {
        dtFree(buffer);
        return nullptr;
    }
    // The mesh owns the buffer once init succeeds.
    if (dtStatusFailed(mesh->init(buffer, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
        dtFreeNavMesh(mesh);
        dtFree(buffer);
        return nullptr;
    }
    return mesh;
}

}  // namespace

// What a build made of its inputs, away from the scene (possibly on the worker thread):
// the mesh and what to report about it on the frame's thread.
struct NavMeshSystem::Outcome {
    dtNavMesh* mesh = nullptr;  // owned until installed
    bool fromCache = false;
    bool noFloor = false;      // failed because no floor is active
    std::string error;         // why it failed
    std::vector<std::string> warnings;
    double ms = 0;

    Outcome() = default;
    // Takes the mesh pointer away from the source, so exactly one Outcome frees it.
    Outcome(Outcome&& o) noexcept
        : mesh(std::exchange(o.mesh, nullptr)), fromCache(o.fromCache), noFloor(o.noFloor),
          error(std::move(o.error)), warnings(std::move(o.warnings)), ms(o.ms) {}
    Outcome& operator=(Outcome&&) = delete;
    // Frees a mesh that was not installed, for instance when a rebuild is dropped.
    ~Outcome() {
        if (mesh) dtFreeNavMesh(mesh);
    }
};

// A rebuild in flight. Its future comes from std::async, so destroying a Pending whose result was
// not fetched blocks until a running worker is done.
struct NavMeshSystem::Pending {
    std::future<Outcome> result;
    std::uint64_t hash = 0;
    std::uint64_t startFrame = 0;
};

namespace {

// One set of numbers for the whole process, shared by the systems of all scenes. SwapIfDue updates
// it on the frame's thread, so it has no lock.
NavMeshSystem::RebuildStats& Stats() {
    static NavMeshSystem::RebuildStats stats;
    return stats;
}

double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

// Reads the cache file (when given) or builds; touches nothing but its arguments.
NavMeshSystem::Outcome NavMeshSystem::Produce(const NavMeshBuilder::Input& input, const Settings& settings,
                                              const std::filesystem::path& file, std::uint64_t hash) {
    const auto t0 = std::chrono::steady_clock::now();
    NavMeshSystem::Outcome o;
    std::vector<unsigned char> data;
    // An empty path means no caching: both the load here and the save further down are skipped.
    if (!file.empty()) {
        std::string problem;
        switch (NavMeshCache::Load(file, hash, data, problem)) {
            case NavMeshCache::LoadResult::Loaded:
                o.mesh = MakeMesh(data);
                if (o.mesh)
                    o.fromCache = true;
                else
                    o.warnings.push_back("Navigation cache " + file.string() +
                                         " is invalid (Detour refused its data); rebuilding it.");
                break;
            case NavMeshCache::LoadResult::Invalid:
                o.warnings.push_back("Navigation cache " + file.string() + " is invalid (" + problem +
                                     "); rebuilding it.");
                break;
            case NavMeshCache::LoadResult::Missing: break;
        }
    }
    // Reached on a missing file, an invalid one, or one whose data Detour would not take.
    if (!o.mesh) {
        std::string error;
        if (!NavMeshBuilder::Build(input, settings, data, error)) {
            // Separates a scene without floors from a real failure, so that Finish can warn
            // instead of logging an error.
            o.noFloor = input.floors.empty();
            o.error = error;
        } else if (!(o.mesh = MakeMesh(data))) {
            o.error = "Detour refused the built data";
        } else if (!file.empty()) {
            std::string problem;
            // Data is saved after Detour has accepted it, so refused data does not reach the disk.
            // A failed save costs a warning and no more; the mesh is still used.
            if (!NavMeshCache::Save(file, hash, data, problem))
                o.warnings.push_back("Navigation cache " + file.string() + " cannot be written (" + problem + ").");
        }
    }
    // Covers loading, building and saving together.
    o.ms = MsSince(t0);
    return o;
}

const NavMeshSystem::RebuildStats& NavMeshSystem::rebuildStats() { return Stats(); }

// Builds on the calling thread and replaces the current mesh. The old crowd is dropped first, so a
// failure leaves the scene without a mesh, unlike a background rebuild, which keeps the old one.
bool NavMeshSystem::Build() {
    // A call made from inside a running build must not start another; it reports whether a mesh
    // exists at that moment.
    if (building_) return hasMesh();
    building_ = true;
    pending_.reset();  // waits for a rebuild in flight and drops it: this one is newer
    DropCrowd();
    // Has to be set before cacheFile() is called below, which returns an empty path until then and
    // would turn caching off for this build.
    built_ = true;
    // Cleared even if the build fails, so EnsureBuilt does not repeat a hopeless build every
    // frame; the next change to a floor, an obstacle or the settings sets it again.
    dirty_ = false;
    builtFromCache_ = false;

    NavMeshBuilder::Input input;
    Gather(input);
    // Comes before Produce because cacheFile() derives the file name from inputHash_.
    inputHash_ = NavMeshBuilder::Hash(input, settings_);
    Outcome outcome = Produce(input, settings_, cacheFile(), inputHash_);
    const bool ok = Finish(outcome);
    building_ = false;
    return ok;
}

// Logs what Produce collected, since Produce may have run on a worker, and installs the mesh.
// Without a mesh it returns before touching detour_.
bool NavMeshSystem::Finish(Outcome& o) {
    for (const std::string& w : o.warnings) Log::Warning("{0}", w);
    if (!o.mesh) {
        if (o.noFloor)
            Log::Warning("Navigation mesh not built: the scene has no active NavMeshFloor.");
        else
            Log::Error("Navigation mesh not built: {0}.", o.error);
        return false;
    }
    builtFromCache_ = o.fromCache;
    // Ownership passes to Install; the exchange leaves null behind so that the Outcome does not
    // free the mesh as well.
    return Install(std::exchange(o.mesh, nullptr));
}

// Takes ownership of `mesh` whether or not it succeeds. The old crowd goes first, which clears the
// agents' indices, and every live agent is then offered to the new one.
bool NavMeshSystem::Install(dtNavMesh* mesh) {
    DropCrowd();
    detour_ = std::make_unique<Detour>();
    // Stored before anything can fail, so that resetting detour_ below also frees the mesh.
    detour_->mesh = mesh;
    detour_->query = dtAllocNavMeshQuery();
    detour_->crowd = dtAllocCrowd();
    if (!detour_->query || dtStatusFailed(detour_->query->init(mesh, kQueryNodes)) || !detour_->crowd ||
        !detour_->crowd->init(kMaxAgents, kMaxAgentRadius, mesh)) {
        Log::Error("Navigation: the path query or the crowd could not be set up.");
        detour_.reset();
        return false;
    }
    // Avoidance levels Low .. High: more sampled directions and refinement steps find gaps
    // between agents better at a higher cost per agent.
    struct Level {
        unsigned char divs, rings, depth;
    };
    const Level levels[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    // Starts from the crowd's own defaults, so the weights not set in the loop keep their values.
    dtObstacleAvoidanceParams avoid = *detour_->crowd->getObstacleAvoidanceParams(0);
    // Slot i serves avoidance level i + 1, the mapping MakeParams uses: Low is slot 0 and High is
    // slot 3.
    for (int i = 0; i < 4; ++i) {
        avoid.velBias = 0.5f;
        avoid.adaptiveDivs = levels[i].divs;
        avoid.adaptiveRings = levels[i].rings;
        avoid.adaptiveDepth = levels[i].depth;
        detour_->crowd->setObstacleAvoidanceParams(i, &avoid);
    }

    for (auto& ref : agents_)
        if (NavMeshAgent* a = ref.Get()) TryAdd(a);
    return true;
}

// Gathers the scene here, on the calling thread, and gives the worker nothing but copies.
// EnsureBuilt calls it when a mesh exists and no other rebuild is pending.
void NavMeshSystem::StartRebuild() {
    // Cleared before gathering, so a change made while the worker runs sets it again and leads to
    // another rebuild after the swap.
    dirty_ = false;
    NavMeshBuilder::Input input;
    Gather(input);
    const std::uint64_t hash = NavMeshBuilder::Hash(input, settings_);
    // For example, a floor switched off and on again between two updates gives the same hash and
    // costs no rebuild.
    if (hash == inputHash_) return;  // the mesh in use was built from these inputs
    auto pending = std::make_unique<Pending>();
    pending->hash = hash;
    pending->startFrame = frames_;
    std::filesystem::path file = cacheDir_.empty() ? std::filesystem::path() : NavMeshCache::FileFor(cacheDir_, hash);
#if defined(__EMSCRIPTEN__)
    // No threads in the page: the rebuild runs when its swap is due.
    constexpr std::launch kLaunch = std::launch::deferred;
#else
    constexpr std::launch kLaunch = std::launch::async;
#endif
    // The lambda owns its inputs and does not capture `this`, so the worker never reads the
    // system's fields.
    pending->result = std::async(kLaunch, [input = std::move(input), settings = settings_,
                                                      file = std::move(file), hash] {
        return Produce(input, settings, file, hash);
    });
    pending_ = std::move(pending);
}

// Swaps on a frame fixed in advance rather than when the worker happens to finish, so the frame of
// the change does not depend on the machine's speed.
void NavMeshSystem::SwapIfDue() {
    if (!pending_ || frames_ < pending_->startFrame + kSwapDelayFrames) return;
    const auto t0 = std::chrono::steady_clock::now();
    // Blocks if the worker is still busy; with a deferred launch the whole build runs here. The
    // time spent is recorded as the wait.
    Outcome outcome = pending_->result.get();
    const double waited = MsSince(t0);
    const std::uint64_t hash = pending_->hash;
    pending_.reset();
    RebuildStats& stats = Stats();
    stats.waitMsTotal += waited;
    stats.waitMsMax = std::max(stats.waitMsMax, waited);
    stats.workerMsMax = std::max(stats.workerMsMax, outcome.ms);
    // inputHash_ stays as it is, so it still describes the mesh in use and a later change is
    // compared with that one.
    if (!outcome.mesh) {
        Finish(outcome);  // reports why; the mesh in use stays
        return;
    }
    ++stats.rebuilds;
    inputHash_ = hash;
    // Installing adds agents and moves their transforms; the flag keeps any query made meanwhile
    // from starting a build in the middle of it.
    building_ = true;
    Finish(outcome);
    building_ = false;
}

// Called at the start of Step and of the public queries. Builds at once when there is no mesh to
// go on with, otherwise in the background. If a rebuild is already pending, dirty_ stays set and
// the next one waits for the swap.
void NavMeshSystem::EnsureBuilt() {
    if (building_) return;
    if (!built_ || (dirty_ && !hasMesh() && !pending_)) {
        Build();  // nothing to keep using meanwhile
        return;
    }
    if (dirty_ && !pending_) StartRebuild();
}

// Agents stay registered and keep their destination. Marking it as pending makes the next Step ask
// the new crowd for a path, since the old one is lost with the crowd.
void NavMeshSystem::DropCrowd() {
    for (auto& ref : agents_)
        if (NavMeshAgent* a = ref.Get()) {
            a->crowdIndex_ = -1;
            if (a->hasDestination_) a->submitPending_ = true;
        }
    detour_.reset();
}

// ---- queries -----------------------------------------------------------------------------

bool NavMeshSystem::Snap(const glm::vec3& position, const glm::vec3& halfExtents, glm::vec3& out,
                         std::uint64_t* refOut) const {
    // Finds the mesh point nearest to `position` inside a box of the given half extents. `out` and
    // `refOut` are untouched on failure.
    if (!hasMesh() || !Finite(position)) return false;
    // Detour reports success even when the box holds no polygon; a ref that is still 0 shows that.
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(detour_->query->findNearestPoly(glm::value_ptr(position), glm::value_ptr(halfExtents),
                                                       &detour_->filter, &ref, nearest)) ||
        ref == 0)
        return false;
    out = V(nearest);
    if (refOut) *refOut = ref;
    return true;
}

bool NavMeshSystem::SamplePosition(const glm::vec3& position, float maxDistance, glm::vec3& out) {
    EnsureBuilt();
    if (!std::isfinite(maxDistance) || maxDistance < 0.0f) return false;
    const float d = std::min(maxDistance, 1000.0f);
    glm::vec3 nearest;
    // The search box needs some volume, so a maxDistance of 0 still looks one millimetre around.
    if (!Snap(position, glm::vec3(std::max(d, 1e-3f)), nearest, nullptr)) return false;
    // The box reaches further at its corners than maxDistance allows. With 1 m, a point off by 0.9
    // m in both x and z is inside the box but 1.27 m away, and is refused here.
    if (glm::distance(nearest, position) > d + 1e-4f) return false;
    out = nearest;
    return true;
}

// Both ends are snapped first. False does not mean `corners` is empty: a path that falls short of
// the target still returns its corners.
bool NavMeshSystem::CalculatePath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners) {
    EnsureBuilt();
    corners.clear();
    glm::vec3 start, end;
    std::uint64_t startRef = 0, endRef = 0;
    if (!Snap(from, kSnapExtents, start, &startRef) || !Snap(to, kSnapExtents, end, &endRef)) return false;
    dtPolyRef polys[kMaxPathPolys];
    int count = 0;
    dtStatus status = detour_->query->findPath(startRef, endRef, glm::value_ptr(start), glm::value_ptr(end),
                                               &detour_->filter, polys, &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return false;
    // The last polygon must be the target's own; a search that gives up early ends on the closest
    // polygon it found.
    const bool complete = polys[count - 1] == endRef && !dtStatusDetail(status, DT_PARTIAL_RESULT);
    glm::vec3 last = end;
    // The end point is outside the last polygon here, so the path is aimed at the nearest point of
    // that polygon instead.
    if (polys[count - 1] != endRef) {
        float p[3];
        if (dtStatusSucceed(
                detour_->query->closestPointOnPoly(polys[count - 1], glm::value_ptr(end), p, nullptr)))
            last = V(p);
    }
    float straight[kMaxPathPolys * 3];
    int n = 0;
    if (dtStatusFailed(detour_->query->findStraightPath(glm::value_ptr(start), glm::value_ptr(last), polys, count,
                                                        straight, nullptr, nullptr, &n, kMaxPathPolys)))
        return false;
    for (int i = 0; i < n; ++i) corners.push_back(V(straight + 3 * i));
    return complete;
}

// True means blocked. A start off the mesh or a target that is not finite also counts as blocked,
// with the hit at `from` and a distance of 0.
bool NavMeshSystem::Raycast(const glm::vec3& from, const glm::vec3& to, Hit& hit) {
    EnsureBuilt();
    hit = Hit{from, glm::vec3(0.0f), 0.0f};
    glm::vec3 start;
    std::uint64_t startRef = 0;
    if (!Finite(to) || !Snap(from, kSnapExtents, start, &startRef)) return true;
    // If the cast itself fails below, the hit reported is the snapped start.
    hit.position = start;
    float t = 0.0f, normal[3] = {0, 0, 0};
    dtPolyRef visited[kMaxPathPolys];
    int nvisited = 0;
    if (dtStatusFailed(detour_->query->raycast(startRef, glm::value_ptr(start), glm::value_ptr(to), &detour_->filter,
                                               &t, normal, visited, &nvisited, kMaxPathPolys)))
        return true;
    // Detour sets t to FLT_MAX when the ray reaches its end without meeting an edge; otherwise t
    // is the fraction covered. From x = 0 to x = 10, t = 0.25 puts the hit at x = 2.5.
    const bool blocked = t != FLT_MAX;
    const float f = blocked ? t : 1.0f;
    glm::vec3 p = start + (to - start) * f;
    // The ray ignores height, so the interpolated y can be off the ground; the last polygon
    // crossed supplies the real one when it can.
    float h = p.y;
    if (nvisited > 0 &&
        dtStatusSucceed(detour_->query->getPolyHeight(visited[nvisited - 1], glm::value_ptr(p), &h)))
        p.y = h;
    hit.position = p;
    hit.normal = blocked ? V(normal) : glm::vec3(0.0f);
    // Measured on the ground plane, so slopes and steps do not add to it.
    hit.distance = glm::length(glm::vec2(p.x - start.x, p.z - start.z));
    return blocked;
}

// ---- agents ------------------------------------------------------------------------------

void NavMeshSystem::Register(NavMeshAgent* agent) {
    // Registering twice would put the agent in the list, and so through Step, twice.
    if (agent->registered_) return;
    agent->registered_ = true;
    agents_.emplace_back(agent);
    // Joins at once if the mesh is up to date. Otherwise the agent waits for Install or the next
    // Step; during a background rebuild dirty_ is normally clear, so it joins the old mesh and is
    // carried over at the swap.
    if (built_ && !dirty_) TryAdd(agent);
}

void NavMeshSystem::Unregister(NavMeshAgent* agent) {
    auto it = std::find_if(agents_.begin(), agents_.end(), [agent](const Ref<NavMeshAgent>& r) { return r.Get() == agent; });
    if (it == agents_.end()) return;  // belongs to another scene's crowd
    RemoveFromCrowd(agent);
    agent->registered_ = false;
    agents_.erase(it);
}

namespace {

// Fills a complete crowd parameter set from the agent's fields. The top speed is an argument
// because PushParams lowers or raises it near the end of a path.
dtCrowdAgentParams MakeParams(const NavMeshAgent& a, float maxSpeed) {
    dtCrowdAgentParams p;
    std::memset(&p, 0, sizeof p);
    // The upper limit is the radius the crowd was initialised with.
    p.radius = Sane(a.radius, 0.05f, NavMeshSystem::kMaxAgentRadius, 0.35f);
    p.height = Sane(a.height, 0.1f, 10.0f, 1.8f);
    p.maxAcceleration = Sane(a.acceleration, 0.0f, 1000.0f, 8.0f);
    p.maxSpeed = maxSpeed;
    // Both ranges scale with the size of the agent: a radius of 0.35 m gives 4.2 m for neighbours
    // and 10.5 m for shortening the path.
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    const int level = std::clamp(static_cast<int>(a.avoidance), 0, 4);
    if (level > 0) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    // None also ends up as 0, but then the avoidance flag is off and the slot is not used.
    p.obstacleAvoidanceType = static_cast<unsigned char>(std::max(level - 1, 0));
    p.queryFilterType = 0;
    p.userData = nullptr;
    return p;
}

// Distance along the crowd agent's own corners when they reach the end of its path, else -1.
float CornerDistance(const dtCrowdAgent& ag) {
    // Without corners the straight line to the target is all there is to measure.
    if (ag.ncorners == 0) return glm::distance(V(ag.npos), V(ag.corridor.getTarget()));
    // The crowd keeps just the next few corners. Unless the last one is marked as the end, the
    // rest of the path is unknown and the caller must measure it another way.
    if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return -1.0f;
    float d = 0.0f;
    glm::vec3 p = V(ag.npos);
    for (int i = 0; i < ag.ncorners; ++i) {
        glm::vec3 c = V(ag.cornerVerts + 3 * i);
        d += glm::distance(p, c);
        p = c;
    }
    return d;
}

}  // namespace

// True if the agent is in the crowd afterwards. On failure it stays registered, and Step tries
// again every update.
bool NavMeshSystem::TryAdd(NavMeshAgent* agent) {
    if (agent->crowdIndex_ >= 0) return true;
    if (!hasMesh() || !agent->registered_) return false;
    Transform* t = agent->transform();
    glm::vec3 snapped;
    if (!Snap(t->position(), kSnapExtents, snapped, nullptr)) return false;
    // The top speed is a placeholder; PushParams sets the real one below, once the agent has a
    // crowd index.
    dtCrowdAgentParams p = MakeParams(*agent, 0.0f);
    const int idx = detour_->crowd->addAgent(glm::value_ptr(snapped), &p);
    if (idx < 0) {
        if (!agent->warnedFull_)
            Log::Warning("Navigation: the crowd is full ({0} agents); {1} waits off the mesh.", kMaxAgents,
                         t->Path());
        // Step retries constantly, so the warning is given once and armed again after the agent
        // gets in.
        agent->warnedFull_ = true;
        return false;
    }
    agent->warnedFull_ = false;
    agent->crowdIndex_ = idx;
    agent->arrived_ = false;
    // The largest value stands for "nothing cached", forcing RemainingDistance to measure again.
    agent->remainingStamp_ = std::numeric_limits<std::uint64_t>::max();
    // A fresh crowd agent has no target, so a destination kept from before must be sent again.
    if (agent->hasDestination_) agent->submitPending_ = true;
    t->SetPosition(snapped);
    // Read back from the transform, so that Step later compares it with what the transform itself
    // reports.
    agent->writtenPosition_ = t->position();
    agent->writtenVersion_ = t->version();
    PushParams(agent);
    return true;
}

// Takes the agent out of the crowd but keeps its registration and destination, so that TryAdd can
// bring it back with the same goal.
void NavMeshSystem::RemoveFromCrowd(NavMeshAgent* agent) {
    if (agent->crowdIndex_ >= 0 && detour_ && detour_->crowd) detour_->crowd->removeAgent(agent->crowdIndex_);
    agent->crowdIndex_ = -1;
}

// Asks the crowd for a path to the stored destination after the agent has joined or rejoined it.
bool NavMeshSystem::Submit(NavMeshAgent* agent) {
    // Cleared first, so a destination that can no longer be used is tried once and then forgotten.
    agent->submitPending_ = false;
    if (agent->crowdIndex_ < 0 || !agent->hasDestination_) return false;
    glm::vec3 target;
    std::uint64_t ref = 0;
    // Snapped again because polygon refs belong to one mesh; after a swap the nearest point may
    // also have moved.
    if (!Snap(agent->destination_, kSnapExtents, target, &ref) ||
        !detour_->crowd->requestMoveTarget(agent->crowdIndex_, ref, glm::value_ptr(target))) {
        agent->hasDestination_ = false;
        return false;
    }
    agent->destination_ = target;
    agent->arrived_ = false;
    agent->remainingStamp_ = std::numeric_limits<std::uint64_t>::max();
    return true;
}

// Copies the agent's fields into the crowd before an update, so run-time changes take effect. The
// agent must have a crowd index.
void NavMeshSystem::PushParams(NavMeshAgent* agent) {
    const dtCrowdAgent* ag = detour_->crowd->getAgent(agent->crowdIndex_);
    // A top speed of zero holds a stopped or arrived agent without dropping its path; the crowd
    // slows it at its own acceleration.
    float maxSpeed = agent->stopped_ || agent->arrived_ ? 0.0f : Sane(agent->speed, 0.0f, 1000.0f, 3.5f);
    if (maxSpeed > 0.0f && agent->hasDestination_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        const float d = CornerDistance(*ag);  // -1 while the end is out of sight
        if (d >= 0.0f && agent->autoBraking) {
            // Brake in time to halt at the stopping distance with the agent's acceleration.
            const float stop = Sane(agent->stoppingDistance, 0.0f, 1e6f, 0.0f);
            const float accel = Sane(agent->acceleration, 0.0f, 1000.0f, 8.0f);
            // Speed that can still be shed over distance s is sqrt(2 * a * s): with 8 m/s^2 and
            // 0.25 m left, 2 m/s. The outer min comes last, so an agent whose own speed is below
            // the creep speed keeps it.
            maxSpeed = std::min(maxSpeed, std::max(std::sqrt(2.0f * accel * std::max(d - stop, 0.0f)), kCreepSpeed));
        } else if (d >= 0.0f) {
            // The crowd eases every agent into the end of its path over two radii; an agent
            // without braking gets that speed back.
            const float ease = ag->params.radius * 2.0f;
            // The crowd scales speed by d / ease. With a radius of 0.35 m, ease is 0.7 m, so at d
            // = 0.35 m the top speed is doubled to cancel the halving.
            if (d < ease) maxSpeed *= std::min(ease / std::max(d, 1e-4f), kMaxBrakeCompensation);
        }
    }
    dtCrowdAgentParams p = MakeParams(*agent, maxSpeed);
    if (agent->hasDestination_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        const float d = CornerDistance(*ag);
        if (d >= 0.0f && d < kSettleDistance) p.updateFlags &= static_cast<unsigned char>(~DT_CROWD_SEPARATION);
    }
    const dtCrowdAgentParams& q = ag->params;
    // The crowd is updated on a real change only. The two ranges are not compared because they
    // follow from the radius.
    if (p.radius != q.radius || p.height != q.height || p.maxAcceleration != q.maxAcceleration ||
        p.maxSpeed != q.maxSpeed || p.updateFlags != q.updateFlags || p.obstacleAvoidanceType != q.obstacleAvoidanceType)
        detour_->crowd->updateAgentParameters(agent->crowdIndex_, &p);
}

// Measured at most once per crowd update and cached under steps_, so repeated calls in a frame are
// cheap. Without a valid path, which includes one still pending, the result is 0.
float NavMeshSystem::RemainingDistance(const NavMeshAgent* agent) const {
    if (agent->crowdIndex_ < 0 || !detour_) return 0.0f;
    if (agent->remainingStamp_ == steps_) return agent->remaining_;
    const dtCrowdAgent* ag = detour_->crowd->getAgent(agent->crowdIndex_);
    float d = 0.0f;
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        d = CornerDistance(*ag);
        if (d < 0.0f) {
            // The end is beyond the crowd's look-ahead: follow the whole corridor.
            float straight[kMaxPathPolys * 3];
            int n = 0;
            d = 0.0f;
            // The first point returned is the agent's own position, so the sum starts with the leg
            // from point 0 to point 1. If the search fails, the straight-line distance is used.
            if (dtStatusSucceed(detour_->query->findStraightPath(
                    ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(), ag->corridor.getPathCount(), straight,
                    nullptr, nullptr, &n, kMaxPathPolys)))
                for (int i = 1; i < n; ++i) d += glm::distance(V(straight + 3 * (i - 1)), V(straight + 3 * i));
            else
                d = glm::distance(V(ag->npos), V(ag->corridor.getTarget()));
        }
    }
    agent->remaining_ = d;
    agent->remainingStamp_ = steps_;
    return d;
}

// Moves the crowd's result onto the transform and decides whether the agent has arrived. Runs
// after the crowd update.
void NavMeshSystem::WriteBack(NavMeshAgent* agent, float dt) {
    dtCrowdAgent* ag = detour_->crowd->getEditableAgent(agent->crowdIndex_);
    if (!ag || !ag->active) return;
    Transform* t = agent->transform();
    t->SetPosition(V(ag->npos));
    if (agent->updateRotation) {
        // Vertical speed is left out so that the agent stays upright on slopes.
        glm::vec3 v(ag->vel[0], 0.0f, ag->vel[2]);
        // Below this speed the direction is mostly noise and the agent would twitch, so it keeps
        // its facing.
        if (glm::length(v) > 0.05f) {
            // Largest turn in this frame: 120 degrees/s over 1/60 s is 2 degrees.
            const float step = Sane(agent->angularSpeed, 0.0f, 1e6f, 120.0f) * dt;
            t->SetRotation(Math::RotateTowards(t->rotation(), Math::LookRotation(v), step));
        }
    }
    // Recorded after both writes; otherwise Step would take the system's own change for a move by
    // game code.
    agent->writtenPosition_ = t->position();
    agent->writtenVersion_ = t->version();

    if (!agent->hasDestination_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;
    const float remaining = RemainingDistance(agent);
    float arrive = std::max(Sane(agent->stoppingDistance, 0.0f, 1e6f, 0.0f), NavMeshAgent::kArriveDistance);
    // Without braking an agent covers a whole frame's travel at once: it may stop that early.
    if (!agent->autoBraking) arrive = std::max(arrive, glm::length(V(ag->vel)) * dt);
    if (!agent->arrived_ && remaining <= arrive) {
        // From the next update on, PushParams sees this flag and sets the top speed to zero.
        agent->arrived_ = true;
        if (!agent->autoBraking) {
            // The crowd would otherwise slow the agent gradually past its goal; clearing its
            // velocities stops it dead.
            std::fill(ag->vel, ag->vel + 3, 0.0f);
            std::fill(ag->nvel, ag->nvel + 3, 0.0f);
            std::fill(ag->dvel, ag->dvel + 3, 0.0f);
        }
    } else if (agent->arrived_ && remaining > arrive + NavMeshAgent::kResumeSlack) {
        // The gap between the two limits prevents flickering. With a stopping distance of 0, the
        // agent arrives at 0.05 m and sets off again beyond 0.35 m.
        agent->arrived_ = false;
    }
}

void NavMeshSystem::Step(float dt) {
    // Counted even while time stands still, so a pending swap comes due during a pause. steps_
    // counts crowd updates instead.
    ++frames_;
    // Ahead of EnsureBuilt, so that a change made during the last rebuild can start the next one
    // in this same frame.
    SwapIfDue();
    EnsureBuilt();
    // Agents whose object went to another scene (kept across a scene load) move to its crowd.
    std::vector<NavMeshAgent*> moved;
    // Also drops references to agents that no longer exist.
    std::erase_if(agents_, [&](const Ref<NavMeshAgent>& r) {
        if (r && r->scene() != &scene_) moved.push_back(r.Get());
        return !r || r->scene() != &scene_;
    });
    for (NavMeshAgent* a : moved) {
        RemoveFromCrowd(a);
        // Register ignores an agent that is still marked as registered, so this has to be cleared
        // first.
        a->registered_ = false;
        if (a->scene()) a->scene()->System<NavMeshSystem>().Register(a);
    }
    // With no time to pass, nothing moves and no transform is written.
    if (!std::isfinite(dt) || dt <= 0.0f || !hasMesh()) return;
    // A copy: placing an agent runs no game code, but stay safe against re-entry.
    std::vector<NavMeshAgent*> list;
    list.reserve(agents_.size());
    for (auto& r : agents_) list.push_back(r.Get());

    for (NavMeshAgent* a : list) {
        // Agents that found no mesh nearby or no free place get another try here.
        if (a->crowdIndex_ < 0) {
            if (!TryAdd(a)) continue;
        } else if (Transform* t = a->transform(); t->version() != a->writtenVersion_) {
            // Game code moved the object: the agent continues from its new place.
            if (glm::distance(t->position(), a->writtenPosition_) > kMovedByGame) {
                // Leaving and rejoining places the agent at its new position, and TryAdd queues
                // the destination so that the path is planned from there.
                RemoveFromCrowd(a);
                if (!TryAdd(a)) continue;
            } else {
                // The object was only rotated, scaled or moved by a hair: accept the new version
                // so that this check is not repeated next time.
                a->writtenVersion_ = t->version();
            }
        }
        // Before PushParams, which reads the target state that this request changes.
        if (a->submitPending_) Submit(a);
        PushParams(a);
    }
    detour_->crowd->update(dt, nullptr);
    // Raised before WriteBack, so that it measures the remaining distance afresh instead of
    // reading the value from before the update.
    ++steps_;
    for (NavMeshAgent* a : list)
        if (a->crowdIndex_ >= 0) WriteBack(a, dt);
}

void NavMeshSystem::PreUpdate() { Step(Time::deltaTime()); }

// ---- the agent's view --------------------------------------------------------------------

NavMeshSystem::AgentView NavMeshSystem::View(const NavMeshAgent* agent) const {
    // A snapshot for the agent's getters. The defaults are returned when the agent has no live
    // place in the crowd.
    AgentView v;
    if (agent->crowdIndex_ < 0 || !detour_ || !detour_->crowd) return v;
    const dtCrowdAgent* ag = detour_->crowd->getAgent(agent->crowdIndex_);
    if (!ag || !ag->active) return v;
    v.inCrowd = true;
    v.onMesh = ag->state == DT_CROWDAGENT_STATE_WALKING;
    v.requesting = IsPending(ag->targetState);
    v.pathValid = ag->targetState == DT_CROWDAGENT_TARGET_VALID;
    v.partial = ag->partial;
    v.velocity = V(ag->vel);
    v.desiredVelocity = V(ag->dvel);
    // Meaningful when pathValid is set; on a partial path this is the reachable end, not the
    // destination.
    v.pathEnd = V(ag->corridor.getTarget());
    return v;
}

bool NavMeshSystem::AgentSetDestination(NavMeshAgent* agent, const glm::vec3& target) {
    EnsureBuilt();
    if (!agent->registered_ || !Finite(target)) return false;
    // Lets game code give a destination before the agent's first Step.
    if (agent->crowdIndex_ < 0 && !TryAdd(agent)) return false;
    glm::vec3 snapped;
    std::uint64_t ref = 0;
    if (!Snap(target, kSnapExtents, snapped, &ref)) return false;
    // The agent's fields are written after the crowd has accepted the request, so the checks above
    // leave the old destination in place.
    if (!detour_->crowd->requestMoveTarget(agent->crowdIndex_, ref, glm::value_ptr(snapped))) return false;
    agent->destination_ = snapped;
    agent->hasDestination_ = true;
    // TryAdd may just have queued the previous destination; left set, Step would send a second
    // request.
    agent->submitPending_ = false;
    agent->arrived_ = false;
    agent->remainingStamp_ = std::numeric_limits<std::uint64_t>::max();
    return true;
}

// Clears the crowd's target and the cached distance. The agent's destination and arrival flags are
// not touched here.
void NavMeshSystem::AgentResetPath(NavMeshAgent* agent) {
    if (agent->crowdIndex_ >= 0 && detour_ && detour_->crowd) detour_->crowd->resetMoveTarget(agent->crowdIndex_);
    agent->remainingStamp_ = std::numeric_limits<std::uint64_t>::max();
}

bool NavMeshSystem::AgentWarp(NavMeshAgent* agent, const glm::vec3& position) {
    EnsureBuilt();
    glm::vec3 snapped;
    // Nothing has been changed yet, so a failed warp leaves the agent where it was.
    if (!Snap(position, kSnapExtents, snapped, nullptr)) return false;
    Transform* t = agent->transform();
    // Must come before TryAdd, which reads the start position from the transform.
    t->SetPosition(snapped);
    if (!agent->registered_) return true;  // a disabled agent joins from here when enabled
    // Rejoining gives a new crowd agent without the old velocity or path; a destination it had is
    // queued again and planned at the next Step.
    RemoveFromCrowd(agent);
    return TryAdd(agent);
}
