/*
 * Stores one navigation mesh per input hash as a small header followed by the raw tile data. Save
 * writes the header fields in a fixed order, and Load reads them back at the matching offsets and
 * turns down the file at the first check that fails. Numbers are split into bytes by hand, so the
 * layout does not depend on the machine's byte order. Load fills the caller's buffer only after
 * the checksum has matched.
 */
#include "nav/NavMeshCache.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace {

constexpr unsigned char kMagic[4] = {'N', 'A', 'V', 'C'};

// Lowest byte first: 0x01020304 is written as 04 03 02 01. GetU32 reverses this.
void PutU32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void PutU64(std::vector<unsigned char>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
std::uint32_t GetU32(const unsigned char* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}
std::uint64_t GetU64(const unsigned char* p) {
    std::uint64_t v = 0;
    // The byte is widened before the shift; as a plain int it could not be shifted by up to 56
    // bits.
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

}  // namespace

// The same FNV-1a mixing that the builder applies to its inputs, here over the payload alone. It
// detects damage, and header fields are not covered by it. A size of 0 returns the start value.
std::uint64_t NavMeshCache::Checksum(const unsigned char* data, std::size_t size) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// The hash is part of the name, so a changed scene looks for a different file instead of
// overwriting the previous one. The name takes 28 characters and a terminator, which fits the
// buffer.
std::filesystem::path NavMeshCache::FileFor(const std::filesystem::path& dir, std::uint64_t hash) {
    char name[40];
    std::snprintf(name, sizeof name, "navmesh-%016llx.bin", static_cast<unsigned long long>(hash));
    return dir / name;
}

NavMeshCache::LoadResult NavMeshCache::Load(const std::filesystem::path& path, std::uint64_t hash,
                                            std::vector<unsigned char>& data, std::string& problem) {
    data.clear();
    problem.clear();
    std::error_code ec;
    // A path that is absent, is a folder or cannot be examined counts as Missing and leaves
    // `problem` empty, so the caller can build without a warning.
    if (!std::filesystem::is_regular_file(path, ec)) return LoadResult::Missing;
    const auto fileSize = std::filesystem::file_size(path, ec);
    if (ec) {
        problem = "its size cannot be read";
        return LoadResult::Invalid;
    }
    // Both size limits are tested before anything is read, which also bounds the payload
    // allocation below.
    if (fileSize < kHeaderSize) {
        problem = "it is shorter than the header";
        return LoadResult::Invalid;
    }
    if (fileSize > kHeaderSize + kMaxPayload) {
        problem = "it is larger than any navigation mesh";
        return LoadResult::Invalid;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "it cannot be opened";
        return LoadResult::Invalid;
    }
    unsigned char header[kHeaderSize];
    if (!in.read(reinterpret_cast<char*>(header), kHeaderSize)) {
        problem = "its header cannot be read";
        return LoadResult::Invalid;
    }
    if (!std::equal(kMagic, kMagic + 4, header)) {
        problem = "bad magic";
        return LoadResult::Invalid;
    }
    // Offsets in the header: magic 0, version 4, hash 8, payload size 16, checksum 20, end 28.
    // They must follow the order in which Save appends the fields.
    if (GetU32(header + 4) != kVersion) {
        problem = "unsupported version " + std::to_string(GetU32(header + 4));
        return LoadResult::Invalid;
    }
    // The name already carries the hash, but a copied or renamed file would not match its
    // contents.
    if (GetU64(header + 8) != hash) {
        problem = "it was built from other inputs";
        return LoadResult::Invalid;
    }
    const std::uint32_t size = GetU32(header + 16);
    // The sum is taken in 64 bits so that it cannot wrap. A payload of 1000 bytes needs a file of
    // exactly 1028, so both truncated files and trailing bytes are caught.
    if (size == 0 || static_cast<std::uint64_t>(size) + kHeaderSize != fileSize) {
        problem = "payload size " + std::to_string(size) + " does not match the file size " + std::to_string(fileSize);
        return LoadResult::Invalid;
    }
    std::vector<unsigned char> payload(size);
    if (!in.read(reinterpret_cast<char*>(payload.data()), static_cast<std::streamsize>(size))) {
        problem = "its payload cannot be read";
        return LoadResult::Invalid;
    }
    if (Checksum(payload.data(), payload.size()) != GetU64(header + 20)) {
        problem = "checksum mismatch";
        return LoadResult::Invalid;
    }
    data = std::move(payload);
    return LoadResult::Loaded;
}

bool NavMeshCache::Save(const std::filesystem::path& path, std::uint64_t hash, const std::vector<unsigned char>& data,
                        std::string& problem) {
    problem.clear();
    // Load rejects an empty or oversized payload, so writing one would only produce a file that is
    // never used.
    if (data.empty() || data.size() > kMaxPayload) {
        problem = "no data to write";
        return false;
    }
    std::error_code ec;
    // A bare file name has an empty parent path, which create_directories must not be given.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            problem = "the folder cannot be created: " + ec.message();
            return false;
        }
    }
    std::vector<unsigned char> header(kMagic, kMagic + 4);
    PutU32(header, kVersion);
    PutU64(header, hash);
    PutU32(header, static_cast<std::uint32_t>(data.size()));
    PutU64(header, Checksum(data.data(), data.size()));

    // The temporary file sits beside the target, so the rename stays within one file system and
    // does not turn into a copy.
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        // The inner scope closes the stream before the rename, as Windows does not rename a file
        // that is still open.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            problem = "it cannot be created";
            return false;
        }
        out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        // Flushing pushes buffered bytes out now, so a full disk shows in the stream state tested
        // next instead of being lost when the stream closes.
        out.flush();
        if (!out) {
            problem = "writing it failed";
            out.close();
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        // The message is taken before the clean-up, because remove reuses and overwrites `ec`.
        problem = "it cannot be moved into place: " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}
