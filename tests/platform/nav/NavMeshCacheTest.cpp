/*
 * Tests that a built navigation mesh is stored on disk and read back only when the file matches. A
 * scene's navigation system builds with a cache folder set; the file name depends on the inputs,
 * so the same ground finds the same file and changed ground gets another. Most checks go through
 * Build and builtFromCache, while one calls Save and Load directly to see the reason given for a
 * refusal. Each test uses its own temporary folder.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "nav/NavMeshCache.h"
#include "platform/nav/NavTestScene.h"
#include "util/Guid.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty vector, not an error.
std::vector<unsigned char> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& p, const std::vector<unsigned char>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class NavMeshCacheTest : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        // Only a unique name is made here; saving a cache file has to create the folder.
        dir_ = fs::temp_directory_path() / ("navcache-" + NewGuid());
    }
    void TearDown() override {
        // The default folder is static and would carry over into the tests that follow.
        NavMeshSystem::SetDefaultCacheDir({});
        NavTest::TearDown();
        // With an error code remove_all reports a failure there instead of throwing, so a failed
        // clean-up does not fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A fresh scene with the test ground, its navigation reading and writing the cache.
    NavMeshSystem& FreshScene() {
        // Replaces the scene, so a system returned by an earlier call must not be used any more.
        Engine::Get().Reset();
        Engine::Get().NewScene("Cached");
        FloorWithWall();
        // Has to come before Build, which is where the cache is read and written.
        nav().SetCacheDir(dir_);
        return nav();
    }
    fs::path dir_;
};

TEST_F(NavMeshCacheTest, SecondBuildReadsTheFile) {
    NavMeshSystem& first = FreshScene();
    ASSERT_TRUE(first.Build());
    EXPECT_FALSE(first.builtFromCache());
    const fs::path file = first.cacheFile();
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(file.parent_path(), dir_);
    EXPECT_EQ(file.filename().string().rfind("navmesh-", 0), 0u);
    // Copied out now, because first belongs to a scene that the next FreshScene call discards.
    const int polygons = first.polygonCount();
    std::vector<glm::vec3> builtPath;
    ASSERT_TRUE(first.CalculatePath({0, 0, -3}, {0, 0, 3}, builtPath));

    NavMeshSystem& second = FreshScene();
    ASSERT_TRUE(second.Build());
    EXPECT_TRUE(second.builtFromCache());
    EXPECT_EQ(second.cacheFile(), file);
    EXPECT_EQ(second.polygonCount(), polygons);
    std::vector<glm::vec3> cachedPath;
    ASSERT_TRUE(second.CalculatePath({0, 0, -3}, {0, 0, 3}, cachedPath));
    EXPECT_EQ(cachedPath, builtPath);
}

TEST_F(NavMeshCacheTest, ChangedInputsUseAnotherFile) {
    NavMeshSystem& first = FreshScene();
    ASSERT_TRUE(first.Build());
    const fs::path file = first.cacheFile();
    FreshScene();
    AddObstacle({4, 0, 4}, {1, 1, 1}, 0.0f, "Crate");
    ASSERT_TRUE(nav().Build());
    EXPECT_FALSE(nav().builtFromCache());
    EXPECT_NE(nav().cacheFile(), file);
}

TEST_F(NavMeshCacheTest, DamagedFileIsRebuiltNeverTrusted) {
    struct Case {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> damage;
    };
    // The offsets follow the header: byte 0 is in the magic, 4 in the version, 9 in the hash and
    // 16 in the size. Flipping bits with ^= is certain to change the byte, whatever it held.
    const Case cases[] = {
        {"flipped payload byte", [](auto& b) { b[b.size() / 2] ^= 0x5a; }},
        {"truncated payload", [](auto& b) { b.resize(b.size() - 7); }},
        {"trailing bytes", [](auto& b) { b.push_back(0); }},
        {"shorter than the header", [](auto& b) { b.resize(10); }},
        {"empty file", [](auto& b) { b.clear(); }},
        {"bad magic", [](auto& b) { b[0] = 'X'; }},
        {"other version", [](auto& b) { b[4] = 99; }},
        {"other inputs' hash", [](auto& b) { b[9] ^= 1; }},
        {"size field lies", [](auto& b) { b[16] ^= 4; }},
    };
    ASSERT_TRUE(FreshScene().Build());
    const fs::path file = nav().cacheFile();
    const std::vector<unsigned char> good = ReadAll(file);
    ASSERT_GT(good.size(), NavMeshCache::kHeaderSize);
    for (const Case& c : cases) {
        // Starts from the intact bytes, so each case carries one kind of damage.
        std::vector<unsigned char> bytes = good;
        c.damage(bytes);
        WriteAll(file, bytes);
        Log::Capture log;
        NavMeshSystem& s = FreshScene();
        ASSERT_TRUE(s.Build()) << c.what;
        EXPECT_FALSE(s.builtFromCache()) << c.what;
        EXPECT_TRUE(log.ContainsSubstring("Navigation cache")) << c.what;
        EXPECT_TRUE(log.ContainsSubstring("is invalid")) << c.what;
        // Compared byte for byte, which also requires that build and save are repeatable for equal
        // inputs.
        EXPECT_EQ(ReadAll(file), good) << c.what << ": the file is written again";
        std::vector<glm::vec3> corners;
        EXPECT_TRUE(s.CalculatePath({0, 0, -3}, {0, 0, 3}, corners)) << c.what;
    }
    EXPECT_TRUE(FreshScene().Build());
    EXPECT_TRUE(nav().builtFromCache()) << "the repaired file is used again";
}

TEST_F(NavMeshCacheTest, LoadReportsWhatIsWrong) {
    const std::vector<unsigned char> payload = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const fs::path file = NavMeshCache::FileFor(dir_, 42);
    std::string problem;
    std::vector<unsigned char> data;
    EXPECT_EQ(NavMeshCache::Load(file, 42, data, problem), NavMeshCache::LoadResult::Missing);
    ASSERT_TRUE(NavMeshCache::Save(file, 42, payload, problem)) << problem;
    EXPECT_FALSE(fs::exists(fs::path(file.string() + ".tmp")));
    ASSERT_EQ(NavMeshCache::Load(file, 42, data, problem), NavMeshCache::LoadResult::Loaded);
    EXPECT_EQ(data, payload);
    EXPECT_EQ(NavMeshCache::Load(file, 43, data, problem), NavMeshCache::LoadResult::Invalid);
    EXPECT_EQ(problem, "it was built from other inputs");
    // data still held the payload of the load before, so a refused load has to clear it.
    EXPECT_TRUE(data.empty());
    std::vector<unsigned char> bytes = ReadAll(file);
    // The length and the hash of the inputs stay as they were, so only the checksum can notice
    // this change.
    bytes.back() ^= 1;
    WriteAll(file, bytes);
    EXPECT_EQ(NavMeshCache::Load(file, 42, data, problem), NavMeshCache::LoadResult::Invalid);
    EXPECT_EQ(problem, "checksum mismatch");
}

TEST_F(NavMeshCacheTest, DefaultFolderAppliesToNewScenes) {
    NavMeshSystem::SetDefaultCacheDir(dir_);
    Engine::Get().NewScene("First");
    FloorWithWall();
    EXPECT_EQ(nav().cacheDir(), dir_);
    ASSERT_TRUE(nav().Build());
    Engine::Get().NewScene("Second");
    FloorWithWall();
    // Same ground as in First, so the file written there is found through the default folder
    // alone.
    ASSERT_TRUE(nav().Build());
    EXPECT_TRUE(nav().builtFromCache());
    NavMeshSystem::SetDefaultCacheDir({});  // as TearDown does, checked here
    Engine::Get().NewScene("Third");
    EXPECT_TRUE(nav().cacheDir().empty());
}

TEST_F(NavMeshCacheTest, UnwritableFolderWarnsAndStillBuilds) {
    fs::create_directories(dir_);
    // A regular file stands where a parent folder is needed, so the cache folder below it cannot
    // be created.
    const fs::path blocker = dir_ / "not-a-folder";
    WriteAll(blocker, {1});
    Log::Capture log;
    FreshScene();
    nav().SetCacheDir(blocker / "cache");
    EXPECT_TRUE(nav().Build());
    EXPECT_TRUE(log.ContainsSubstring("cannot be written"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
