#pragma once
// Turns walkable floor faces and static obstacle boxes into Detour navigation mesh data (one
// solo tile), and hashes those inputs so that a cached result can be recognised.
//
// The walkable surface is the union of the floor faces. Each obstacle box removes the floor
// under its footprint (the convex outline of its eight corners seen from above) wherever that
// floor lies between "obstacle bottom - agent height" and the obstacle top, so low shelves,
// counters and tall walls all carve, while a sign hanging above head height does not. The
// result is then shrunk by the agent radius so that agent centres keep clear of every edge.
//
// All inputs are world-space points; the builder knows nothing of scenes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

class NavMeshBuilder {
public:
    struct Settings {
        float agentRadius = 0.35f;     // metres kept clear of walls and obstacles
        float agentHeight = 1.8f;      // clearance needed above the floor
        float agentMaxClimb = 0.4f;    // step height that is still walkable
        float agentMaxSlope = 45.0f;   // degrees
        float cellSize = 0.1f;         // horizontal voxel size
        float cellHeight = 0.05f;      // vertical voxel size
        float maxEdgeLength = 12.0f;   // longest polygon border edge, metres
        float maxSimplificationError = 1.3f;  // contour simplification, in cells
        float minRegionArea = 0.64f;   // islands smaller than this (m^2) are dropped
        float mergeRegionArea = 4.0f;  // regions smaller than this (m^2) merge with neighbours
        float detailSampleDistance = 0.6f;  // metres; 0 keeps only polygon vertices
        float detailSampleMaxError = 0.05f;

        // Empty when usable, otherwise the name of the first bad value and why.
        std::string Validate() const;
    };

    struct Input {
        // Top face of each floor: four corners in order around the face.
        std::vector<std::array<glm::vec3, 4>> floors;
        // The eight corners of each obstacle box.
        std::vector<std::array<glm::vec3, 8>> obstacles;
    };

    // Builds the mesh. On success `data` holds the Detour tile data and the result is true; on
    // failure `error` says why (no floor, area too large, too many vertices, ...).
    static bool Build(const Input& input, const Settings& settings, std::vector<unsigned char>& data,
                      std::string& error);

    // 64-bit hash of the inputs, the settings and the data format. Equal inputs give equal
    // hashes on every run; any change in a coordinate or setting changes it.
    static std::uint64_t Hash(const Input& input, const Settings& settings);

    // Version of the produced data layout; part of the hash.
    static constexpr std::uint32_t kFormatVersion = 1;
};
