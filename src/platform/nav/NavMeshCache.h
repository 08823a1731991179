#pragma once
// Navigation mesh data kept on disk between runs, so that an unchanged scene skips the build.
//
// File layout (little-endian):
//   4 bytes  magic "NAVC"
//   u32      cache layout version (kVersion)
//   u64      hash of the build inputs (NavMeshBuilder::Hash)
//   u32      payload size in bytes
//   u64      FNV-1a checksum of the payload
//   payload  Detour tile data
// A file is used only when every field matches and the file is exactly header + payload long;
// anything else is reported as invalid, with the reason, and the caller rebuilds.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class NavMeshCache {
public:
    static constexpr std::uint32_t kVersion = 1;
    static constexpr std::size_t kHeaderSize = 4 + 4 + 8 + 4 + 8;
    static constexpr std::uint32_t kMaxPayload = 256u * 1024u * 1024u;

    // "<dir>/navmesh-<16 hex digits of the hash>.bin"
    static std::filesystem::path FileFor(const std::filesystem::path& dir, std::uint64_t hash);

    enum class LoadResult { Loaded, Missing, Invalid };
    // Reads `path` expecting data built from inputs with `hash`. On Invalid, `problem` names
    // what is wrong (bad magic, version, hash, size or checksum).
    static LoadResult Load(const std::filesystem::path& path, std::uint64_t hash, std::vector<unsigned char>& data,
                           std::string& problem);

    // Writes through a temporary file renamed into place, so that a crash never leaves a
    // half-written cache under the real name. Creates the folder. Returns false with `problem`.
    static bool Save(const std::filesystem::path& path, std::uint64_t hash, const std::vector<unsigned char>& data,
                     std::string& problem);

    static std::uint64_t Checksum(const unsigned char* data, std::size_t size);
};
