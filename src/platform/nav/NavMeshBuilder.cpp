/*
 * Turns floor quads and obstacle boxes into the byte block Detour loads as one navigation tile,
 * and hashes the same inputs so that a stored result can be matched to them. Build checks the
 * settings, splits the floors into triangles, voxelises them, carves obstacles, shrinks by the
 * agent radius, then goes from regions to contours to polygons to packed data. Each Recast stage
 * reads what the one before it produced, so the order is fixed. Nothing is kept between calls:
 * both functions work on their arguments and locals, which lets NavMeshSystem run Build on a
 * worker thread.
 */
#include "nav/NavMeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "DetourAlloc.h"
#include "DetourNavMesh.h"
#include "DetourNavMeshBuilder.h"
#include "Recast.h"
#include "log/Log.h"

namespace {

// Keeps Recast's own complaints (they explain a failed step) and drops its timers.
class BuildContext final : public rcContext {
public:
    // The base constructor turns on logging and timers together; logging has to stay on, or doLog
    // would not be called.
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string lastError;

protected:
    // Assigning replaces the earlier text, so the last error logged wins. The length is clamped
    // because a negative int would turn into a huge size_t.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<std::size_t>(std::max(len, 0)));
    }
};

// Objects from Recast's rcAlloc functions must go back through the matching rcFree function, not
// delete. The deleters let Build return early at any step without leaking.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

bool FinitePoint(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Twice the signed area of triangle o, a, b: positive for a left turn, negative for a right turn,
// zero when the points are in line. With o = (0, 0), a = (1, 0), b = (0, 1) it gives 1.
float Cross2(const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Convex outline (x, z) of a box seen from above, by the monotone chain.
std::vector<glm::vec2> Footprint(const std::array<glm::vec3, 8>& corners) {
    // The y of these 2D points holds world z.
    std::vector<glm::vec2> pts;
    for (const glm::vec3& c : corners) pts.emplace_back(c.x, c.z);
    // The chain walk below relies on this order: by x, then by z where x is equal.
    std::sort(pts.begin(), pts.end(), [](const glm::vec2& a, const glm::vec2& b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    // Each chain adds a point at most once per input point, so twice the input count is room
    // enough.
    std::vector<glm::vec2> hull(2 * pts.size());
    std::size_t k = 0;
    // Lower chain: a point is dropped when the next one makes no left turn there. That also
    // removes duplicates, such as the top and bottom corners of an upright box, which coincide
    // from above: eight points become four.
    for (const glm::vec2& p : pts) {
        while (k >= 2 && Cross2(hull[k - 2], hull[k - 1], p) <= 1e-7f) --k;
        hull[k++] = p;
    }
    // Upper chain, walked back from the second-last point. `lower` keeps the loop from popping the
    // finished lower chain.
    for (std::size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
        const glm::vec2& p = pts[i];
        while (k >= lower && Cross2(hull[k - 2], hull[k - 1], p) <= 1e-7f) --k;
        hull[k++] = p;
    }
    // The walk ends on the point it began with, so the last entry is a repeat. An outline without
    // area ends up with fewer than three points, which Build skips.
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

// FNV-1a over raw bytes.
class Hasher {
public:
    void Bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            // Xor first, then multiply: the other order is a different hash, and existing cache
            // files would no longer match.
            h_ ^= b[i];
            h_ *= 0x100000001b3ull;
        }
    }
    void Float(float f) {
        if (f == 0.0f) f = 0.0f;  // -0 and +0 build the same mesh
        Bytes(&f, sizeof f);
    }
    void U32(std::uint32_t v) { Bytes(&v, sizeof v); }
    void Vec(const glm::vec3& v) {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

}  // namespace

// Reports the first problem found. The range table comes first because the ratio check on
// agentHeight divides by cellHeight, which the table has by then proved to be at least 0.01.
std::string NavMeshBuilder::Settings::Validate() const {
    struct Check {
        const char* name;
        float value;
        float min;
        float max;
    };
    const Check checks[] = {
        {"agentRadius", agentRadius, 0.0f, 5.0f},
        {"agentHeight", agentHeight, 0.1f, 10.0f},
        {"agentMaxClimb", agentMaxClimb, 0.0f, 5.0f},
        {"agentMaxSlope", agentMaxSlope, 0.0f, 89.0f},
        {"cellSize", cellSize, 0.01f, 2.0f},
        {"cellHeight", cellHeight, 0.01f, 2.0f},
        {"maxEdgeLength", maxEdgeLength, 0.0f, 1000.0f},
        {"maxSimplificationError", maxSimplificationError, 0.0f, 100.0f},
        {"minRegionArea", minRegionArea, 0.0f, 10000.0f},
        {"mergeRegionArea", mergeRegionArea, 0.0f, 10000.0f},
        {"detailSampleDistance", detailSampleDistance, 0.0f, 100.0f},
        {"detailSampleMaxError", detailSampleMaxError, 0.0f, 100.0f},
    };
    // NaN compares false with both limits and would slip through, hence the separate isfinite
    // test.
    for (const Check& c : checks)
        if (!std::isfinite(c.value) || c.value < c.min || c.value > c.max)
            return std::string(c.name) + " must be within [" + Log::ToText(c.min) + ", " + Log::ToText(c.max) +
                   "], got " + Log::ToText(c.value);
    // With the defaults, 1.8 / 0.05 gives 36 steps.
    if (agentHeight / cellHeight < 3.0f) return "agentHeight must span at least three cellHeight steps";
    if (agentRadius / cellSize >= 250.0f) return "agentRadius is too large for cellSize";
    return {};
}

// A value that shapes the mesh must be fed in here; a new setting left out would let a cache file
// built with another value of it be accepted. The order of the fields matters too.
std::uint64_t NavMeshBuilder::Hash(const Input& input, const Settings& s) {
    Hasher h;
    // Raising the format version, or moving to a Detour with another data version, changes every
    // hash and so retires old cache files.
    h.U32(kFormatVersion);
    h.U32(static_cast<std::uint32_t>(DT_NAVMESH_VERSION));
    for (float f : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight,
                    s.maxEdgeLength, s.maxSimplificationError, s.minRegionArea, s.mergeRegionArea,
                    s.detailSampleDistance, s.detailSampleMaxError})
        h.Float(f);
    // The counts separate the two lists. Two floors and one obstacle both feed eight points, so
    // without the counts the same coordinates could hash alike.
    h.U32(static_cast<std::uint32_t>(input.floors.size()));
    for (const auto& f : input.floors)
        for (const glm::vec3& v : f) h.Vec(v);
    h.U32(static_cast<std::uint32_t>(input.obstacles.size()));
    for (const auto& o : input.obstacles)
        for (const glm::vec3& v : o) h.Vec(v);
    return h.value();
}

// `data` is cleared first and filled at the very end, so it is empty after any failure.
bool NavMeshBuilder::Build(const Input& input, const Settings& s, std::vector<unsigned char>& data,
                           std::string& error) {
    data.clear();
    error.clear();
    if (std::string bad = s.Validate(); !bad.empty()) {
        error = "bad settings: " + bad;
        return false;
    }

    // Floor triangles, each wound so that its normal points up.
    std::vector<float> verts;
    std::vector<int> tris;
    // Inverted bounds, so that the first vertex replaces them. Obstacles do not take part: one
    // standing outside the floors must not enlarge the grid.
    float bmin[3] = {1e30f, 1e30f, 1e30f};
    float bmax[3] = {-1e30f, -1e30f, -1e30f};
    for (const auto& face : input.floors) {
        bool ok = true;
        for (const glm::vec3& v : face) ok = ok && FinitePoint(v);
        // The whole face is dropped before any vertex is stored, so a NaN reaches neither the
        // bounds nor the index list.
        if (!ok) continue;
        // Index of this face's first vertex, taken before its four are appended: 0 for the first
        // face, 4 for the second.
        const int base = static_cast<int>(verts.size() / 3);
        for (const glm::vec3& v : face) {
            verts.insert(verts.end(), {v.x, v.y, v.z});
            for (int a = 0; a < 3; ++a) {
                bmin[a] = std::min(bmin[a], v[a]);
                bmax[a] = std::max(bmax[a], v[a]);
            }
        }
        // Splits the quad along the diagonal from corner 0 to corner 2, which works because the
        // corners run in order around the face.
        const int quad[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& t : quad) {
            glm::vec3 a = face[static_cast<std::size_t>(t[0])], b = face[static_cast<std::size_t>(t[1])],
                      c = face[static_cast<std::size_t>(t[2])];
            // Recast takes a triangle as facing up when cross(b - a, c - a) points up.
            bool up = glm::cross(b - a, c - a).y >= 0.0f;
            // Swapping b and c reverses the winding. Corners (0,0,0), (1,0,0), (1,0,1) give a
            // cross product with y = -1, so they are swapped; left as they are, the slope test
            // would reject the triangle.
            tris.insert(tris.end(), {base + t[0], up ? base + t[1] : base + t[2], up ? base + t[2] : base + t[1]});
        }
    }
    if (tris.empty()) {
        error = "there is no walkable floor";
        return false;
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Height and radius round up and climb rounds down, so the voxel agent is no more capable than
    // the real one. The 1e-4 absorbs float noise, so 1.8 / 0.05 stays 36 instead of becoming 37. A
    // radius of 0.35 on 0.1 cells becomes 4 cells.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight - 1e-4f));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight + 1e-4f));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize - 1e-4f));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / s.cellSize);
    cfg.maxSimplificationError = s.maxSimplificationError;
    // Square metres become cell counts: a 0.1 m cell covers 0.01 m^2, so 0.64 m^2 is about 64
    // cells.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
    cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (s.cellSize * s.cellSize));
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // Sampling finer than the grid adds nothing; zero switches it off. With 0.1 m cells the limit
    // is 0.09 m.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f * s.cellSize ? 0.0f : s.detailSampleDistance;
    cfg.detailSampleMaxError = s.detailSampleMaxError;
    // A little room around the floor so that its edges are inside the grid, and headroom
    // above the highest floor for the clearance test.
    for (int a = 0; a < 3; a += 2) {
        cfg.bmin[a] = bmin[a] - s.cellSize;
        cfg.bmax[a] = bmax[a] + s.cellSize;
    }
    cfg.bmin[1] = bmin[1] - 1.0f;
    cfg.bmax[1] = bmax[1] + s.agentHeight + 1.0f;
    // Checked before the grid is sized and allocated. Sixteen million cells is 4000 x 4000, or 400
    // m x 400 m at 0.1 m. The second test is needed because Recast stores span heights in a
    // limited number of bits.
    const double cellsX = (cfg.bmax[0] - cfg.bmin[0]) / s.cellSize, cellsZ = (cfg.bmax[2] - cfg.bmin[2]) / s.cellSize;
    if (cellsX * cellsZ > 16.0e6 || (cfg.bmax[1] - cfg.bmin[1]) / s.cellHeight > RC_SPAN_MAX_HEIGHT - 2) {
        error = "the floor is too large for the cell size (" + Log::ToText(static_cast<long long>(cellsX)) + " x " +
                Log::ToText(static_cast<long long>(cellsZ)) + " cells)";
        return false;
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    BuildContext ctx;
    // Holds ctx by reference, so it picks up whatever Recast logged during the step that just
    // failed.
    auto fail = [&](const char* step) {
        error = std::string(step) + " failed" + (ctx.lastError.empty() ? "" : ": " + ctx.lastError);
        return false;
    };

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("creating the heightfield");
    const int nverts = static_cast<int>(verts.size() / 3), ntris = static_cast<int>(tris.size() / 3);
    // Zero means not walkable; the marking call sets the triangles within the slope limit and
    // leaves the rest.
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *solid, cfg.walkableClimb))
        return fail("rasterizing the floor");
    // This filter can make spans walkable again, so it runs before the two that take away ledges
    // and places without headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("compacting the heightfield");
    solid.reset();

    // Obstacles clear the floor under them before the erosion, so that the agent radius is
    // kept from them as from any other edge.
    for (const auto& box : input.obstacles) {
        bool ok = true;
        float lo = 1e30f, hi = -1e30f;
        for (const glm::vec3& v : box) {
            ok = ok && FinitePoint(v);
            lo = std::min(lo, v.y);
            hi = std::max(hi, v.y);
        }
        if (!ok) continue;
        std::vector<glm::vec2> hull = Footprint(box);
        // A box without area seen from above covers no floor.
        if (hull.size() < 3) continue;
        std::vector<float> poly;
        // Heights are passed separately to the marking call, so y is left at zero here.
        for (const glm::vec2& p : hull) poly.insert(poly.end(), {p.x, 0.0f, p.y});
        // A box from 0 to 1 m clears floors between -1.8 and 1.05 m with the default sizes. One
        // whose bottom is at 2.5 m starts clearing at 0.7 m, so the floor at 0 stays.
        rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(hull.size()), lo - s.agentHeight, hi + s.cellHeight,
                             RC_NULL_AREA, *chf);
    }
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return fail("keeping the agent radius from edges");
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("building the distance field");
    // The border size is 0 because a solo tile has no neighbours to line up with.
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("building regions");

    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("tracing contours");
    // Recast counts an empty result as success, so it has to be caught here to give a useful
    // message.
    if (cset->nconts == 0) {
        error = "no walkable area is left once obstacles and the agent radius are taken off";
        return false;
    }
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("building polygons");
    if (pmesh->npolys == 0) {
        error = "no walkable area is left once obstacles and the agent radius are taken off";
        return false;
    }
    // Recast and Detour index vertices with 16 bits, and 0xffff is reserved as "no vertex".
    if (pmesh->nverts >= 0xffff) {
        error = "the mesh has too many vertices for one tile; use a larger cell size";
        return false;
    }
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("building the height detail");
    // The height detail was the last step to read the compact field, so it cannot be freed any
    // earlier.
    chf.reset();
    cset.reset();

    // Walkable polygons get area 0 and flag 1: the default query filter includes them.
    for (int i = 0; i < pmesh->npolys; ++i) {
        if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->areas[i] = 0;
        pmesh->flags[i] = 1;
    }

    dtNavMeshCreateParams params;
    // The zeros also say that there are no off-mesh links and that the tile sits at grid position
    // (0, 0).
    std::memset(&params, 0, sizeof params);
    // These pointers are borrowed: pmesh and dmesh must live until dtCreateNavMeshData returns.
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Metres here, unlike the cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    std::memcpy(params.bmin, pmesh->bmin, sizeof params.bmin);
    std::memcpy(params.bmax, pmesh->bmax, sizeof params.bmax);
    // Rasterizing puts a flat floor's surface one cell height above the face; move the whole
    // mesh back down so that agents stand on the floor itself.
    params.bmin[1] -= cfg.ch;
    params.bmax[1] -= cfg.ch;
    // Detail vertices hold world heights and need their own shift; polygon vertices are cell steps
    // from bmin and move with it.
    for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[3 * i + 1] -= cfg.ch;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* navData = nullptr;
    int navDataSize = 0;
    if (!dtCreateNavMeshData(&params, &navData, &navDataSize) || !navData) {
        error = "packing the navigation data failed";
        return false;
    }
    // Detour allocated the block, so it is copied out and handed back to dtFree.
    data.assign(navData, navData + navDataSize);
    dtFree(navData);
    return true;
}
