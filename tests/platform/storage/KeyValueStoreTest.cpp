/*
 * Exercises a key-value store that holds strings and integers in memory and saves them to an
 * SQLite file. Sets change memory at once and stay pending until a flush, checkpoint, close or due
 * EndFrame commits them, so the tests check both the store's answers and, through a second plain
 * SQLite connection, what has reached the file. Other tests put damaged files, a folder, a pipe, a
 * second store, a read-only folder or a full device in the way of opening or committing. The
 * shared fixture gives its tests a folder of their own.
 */
#include "storage/KeyValueStore.h"

#include "log/Log.h"
#include "util/Guid.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <thread>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class KeyValueStoreTest : public ::testing::Test {
protected:
    // Also called by hand to start over in a new folder in the middle of a test, so it must set
    // both paths afresh each time.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kvstore-" + NewGuid());
        fs::create_directories(dir_);
        file_ = dir_ / "save.db";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static void WriteBytes(const fs::path& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static std::string ReadBytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Files in the test folder whose names start with `prefix`.
    std::vector<fs::path> FilesStartingWith(const std::string& prefix) const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
        return found;
    }
    // Runs one statement on the file through a separate connection; returns its first
    // column of the first row as text.
    static std::string QueryRaw(const fs::path& p, const std::string& sql) {
        // An empty result can mean no row, a NULL, an empty text or a failed open or query, so
        // callers cannot tell these apart.
        sqlite3* db = nullptr;
        std::string result;
        if (sqlite3_open(p.string().c_str(), &db) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
                const unsigned char* t = sqlite3_column_text(s, 0);
                result = t ? reinterpret_cast<const char*>(t) : "";
            }
            // Finalizing comes before closing, since sqlite3_close refuses a connection with
            // statements left; a null statement is accepted. The close below is also needed after
            // a failed open, which may still hand out a handle.
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
        return result;
    }

    fs::path dir_;
    fs::path file_;
};

TEST_F(KeyValueStoreTest, WritesAreReadableAtOnceAndMissingKeysGiveTheDefault) {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file_));
    EXPECT_EQ(store.GetString("missing"), "");
    EXPECT_EQ(store.GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetInt("missing", -7), -7);
    EXPECT_FALSE(store.HasKey("missing"));

    store.SetString("name", "Tillbrook");
    store.SetInt("money", 120);
    store.SetInt("money", 125);
    EXPECT_EQ(store.GetString("name"), "Tillbrook");
    EXPECT_EQ(store.GetInt("money"), 125);
    EXPECT_TRUE(store.HasKey("name"));
    // Three sets but two entries: the second set of the money entry replaces the first while it
    // waits.
    EXPECT_EQ(store.PendingCount(), 2u);
}

TEST_F(KeyValueStoreTest, StringAndIntegerUnderOneKeyAreSeparateEntries) {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file_));
    store.SetString("level", "three");
    store.SetInt("level", 3);
    EXPECT_EQ(store.GetString("level"), "three");
    EXPECT_EQ(store.GetInt("level"), 3);

    store.SetString("only-text", "x");
    EXPECT_EQ(store.GetInt("only-text", 42), 42);  // no integer entry: the default
    store.SetInt("only-number", 5);
    EXPECT_EQ(store.GetString("only-number", "none"), "none");
    EXPECT_TRUE(store.HasKey("only-number"));

    store.Close();
    ASSERT_TRUE(store.Open(file_));
    EXPECT_EQ(store.GetString("level"), "three");
    EXPECT_EQ(store.GetInt("level"), 3);
    // One call removes both entries of the key, the text and the number, in memory and, as the
    // reopening shows, in the file.
    store.DeleteKey("level");
    EXPECT_FALSE(store.HasKey("level"));
    EXPECT_EQ(store.GetInt("level", -1), -1);
    store.Close();
    ASSERT_TRUE(store.Open(file_));
    EXPECT_FALSE(store.HasKey("level"));
    EXPECT_TRUE(store.HasKey("only-text"));
}

TEST_F(KeyValueStoreTest, ValuesSurviveReopeningExactly) {
    // The length is given because a plain C string would end at the zero byte and store just the
    // a.
    const std::string withZero("a\0b", 3);
    const std::string big(200000, 'q');
    struct Case {
        std::string key;
        std::string text;
    };
    const std::vector<Case> texts = {
        {"empty", ""},
        {"zero-byte", withZero},
        {"utf8", "Caf\xC3\xA9 \xE2\x82\xAC 3,50"},
        {"json", R"({"money":10,"pads":[1,2,3]})"},
        {"big", big},
        {"", "empty key"},
        {"quote'key\"", "x"},
    };
    const std::vector<std::pair<std::string, int>> numbers = {
        {"min", INT_MIN}, {"max", INT_MAX}, {"zero", 0}, {"negative", -12345}};
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(file_));
        for (const auto& c : texts) store.SetString(c.key, c.text);
        for (const auto& [k, v] : numbers) store.SetInt(k, v);
    }  // the destructor closes, and so flushes
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file_));
    for (const auto& c : texts) {
        SCOPED_TRACE(c.key);
        // The default differs from every stored text, so an entry that was lost is told apart from
        // one stored as an empty text. The numbers below use 1 as default for the same reason.
        EXPECT_EQ(store.GetString(c.key, "missing"), c.text);
    }
    for (const auto& [k, v] : numbers) EXPECT_EQ(store.GetInt(k, 1), v) << k;
}

TEST_F(KeyValueStoreTest, OnlyFlushedWritesReachTheFile) {
    KeyValueStore writer;
    ASSERT_TRUE(writer.Open(file_));
    writer.SetString("record", "first");
    writer.SetInt("count", 1);
    writer.Flush();
    EXPECT_EQ(writer.PendingCount(), 0u);
    writer.SetString("record", "second");
    writer.SetInt("unflushed", 9);

    // A second connection sees the file as a crash right now would leave it.
    auto stored = [&](const char* key) {
        return QueryRaw(file_, std::string("SELECT value FROM kv WHERE key = '") + key + "'");
    };
    EXPECT_EQ(stored("record"), "first");
    EXPECT_EQ(stored("count"), "1");
    EXPECT_EQ(stored("unflushed"), "");

    writer.Flush();
    EXPECT_EQ(stored("record"), "second");
    EXPECT_EQ(stored("unflushed"), "9");
}

TEST_F(KeyValueStoreTest, DeletionsPersistIncludingDeleteAll) {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file_));
    for (int i = 0; i < 20; ++i) store.SetInt("pad" + std::to_string(i), i);
    store.SetString("pad3", "text");
    store.Flush();

    store.DeleteKey("pad3");
    store.Flush();
    store.Close();
    ASSERT_TRUE(store.Open(file_));
    EXPECT_FALSE(store.HasKey("pad3"));
    EXPECT_EQ(store.GetInt("pad4"), 4);

    // The wipe must reach the file before the set that follows it: the 19 pads left go, after-wipe
    // stays, and the table ends with one row.
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("pad4"));
    store.SetInt("after-wipe", 1);  // written after the wipe: kept
    store.Close();
    ASSERT_TRUE(store.Open(file_));
    EXPECT_FALSE(store.HasKey("pad4"));
    EXPECT_EQ(store.GetInt("after-wipe"), 1);
    EXPECT_EQ(QueryRaw(file_, "SELECT count(*) FROM kv"), "1");
}

TEST_F(KeyValueStoreTest, WithoutADatabaseTheStoreWorksInMemory) {
    KeyValueStore store;
    // No Open call here: flushing and checkpointing have no file to write to, and the folder must
    // still be empty at the end.
    EXPECT_FALSE(store.IsOpen());
    EXPECT_TRUE(store.Path().empty());
    store.SetString("a", "b");
    store.SetInt("n", 4);
    store.Flush();
    store.Checkpoint();
    EXPECT_EQ(store.GetString("a"), "b");
    EXPECT_EQ(store.GetInt("n"), 4);
    store.DeleteKey("a");
    EXPECT_FALSE(store.HasKey("a"));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("n"));
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(KeyValueStoreTest, OpenReplacesMemoryContentsAndCloseEmptiesTheStore) {
    KeyValueStore store;
    store.SetString("transient", "x");
    ASSERT_TRUE(store.Open(file_));
    EXPECT_TRUE(store.IsOpen());
    EXPECT_EQ(store.Path(), file_);
    EXPECT_FALSE(store.HasKey("transient"));
    store.SetString("kept", "y");
    store.Close();
    EXPECT_FALSE(store.IsOpen());
    EXPECT_FALSE(store.HasKey("kept"));
    ASSERT_TRUE(store.Open(file_));
    EXPECT_EQ(store.GetString("kept"), "y");
}

TEST_F(KeyValueStoreTest, OpeningAnotherFileFlushesTheFirst) {
    const fs::path other = dir_ / "nested" / "deeper" / "other.db";
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file_));
    store.SetInt("first", 1);
    // The switch has to save the first file's pending number before its contents are replaced, as
    // no Flush or Close is called for it.
    ASSERT_TRUE(store.Open(other));  // creates the missing folders
    EXPECT_TRUE(fs::exists(other));
    EXPECT_FALSE(store.HasKey("first"));
    store.Close();
    ASSERT_TRUE(store.Open(file_));
    EXPECT_EQ(store.GetInt("first"), 1);
}

TEST_F(KeyValueStoreTest, TheFileIsInWalModeAndCheckpointEmptiesTheLog) {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file_));
    // Fifty separate commits of changing text put pages into the log, so the later size of zero
    // shows the checkpoint's work.
    for (int i = 0; i < 50; ++i) {
        store.SetString("record", std::string(300, static_cast<char>('a' + i % 26)));
        store.Flush();
    }
    const fs::path wal = fs::path(file_.string() + "-wal");
    ASSERT_TRUE(fs::exists(wal));
    EXPECT_GT(fs::file_size(wal), 0u);
    store.SetInt("last", 1);
    store.Checkpoint();  // also flushes
    EXPECT_EQ(store.PendingCount(), 0u);
    // A size of zero needs a truncating checkpoint; one that just copies the pages back leaves the
    // log file at its length.
    EXPECT_EQ(fs::file_size(wal), 0u);
    EXPECT_EQ(QueryRaw(file_, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(QueryRaw(file_, "SELECT value FROM kv WHERE key = 'last'"), "1");
}

// Every kind of bad file is moved aside intact and replaced with a fresh, working database.
TEST_F(KeyValueStoreTest, BadFilesAreMovedAsideAndAFreshDatabaseStarts) {
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"random bytes",
         [](const fs::path& p) {
             std::string bytes(8192, '\0');
             // A fixed start value gives the same bytes in each run. It must not be zero, since
             // shifts and xors of zero give zero.
             uint32_t x = 2463534242u;
             for (char& c : bytes) {
                 x ^= x << 13, x ^= x >> 17, x ^= x << 5;
                 c = static_cast<char>(x);
             }
             WriteBytes(p, bytes);
         }},
        {"text file", [](const fs::path& p) { WriteBytes(p, "this is not a save file, just a note\n"); }},
        {"damaged pages",
         [](const fs::path& p) {
             {
                 KeyValueStore s;
                 ASSERT_TRUE(s.Open(p));
                 for (int i = 0; i < 400; ++i) s.SetString("key" + std::to_string(i), std::string(100, 'v'));
             }
             std::string bytes = ReadBytes(p);
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // Damage starts after the first 4096 bytes and hits every seventh byte, so the header
             // still looks like a proper SQLite file and the trouble shows up further in.
             for (std::size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5);
             WriteBytes(p, bytes);
         }},
        {"foreign kv table",
         [](const fs::path& p) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(p.string().c_str(), &db), SQLITE_OK);
             // This is a valid SQLite file, but its kv table has other columns than the key and
             // value that the queries in these tests read.
             sqlite3_exec(db, "CREATE TABLE kv(name TEXT, data BLOB); INSERT INTO kv VALUES('a', 'b');", nullptr,
                          nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an empty folder, or copies moved aside by the case before would upset the
        // count of one below.
        TearDown();
        SetUp();
        c.make(file_);
        // A failed ASSERT inside the lambda returns from the lambda alone, so the test has to stop
        // itself here.
        if (HasFatalFailure()) return;
        const std::string original = ReadBytes(file_);

        Log::Capture capture;
        KeyValueStore store;
        EXPECT_TRUE(store.Open(file_));
        EXPECT_TRUE(store.IsOpen());
        EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
        ASSERT_FALSE(capture.Lines().empty());
        EXPECT_NE(capture.Lines().back().text.find(file_.string()), std::string::npos) << capture.Lines().back().text;

        std::vector<fs::path> aside;  // the database itself, not its -wal and -shm companions
        for (const auto& p : FilesStartingWith("save.db.corrupt-"))
            if (!p.string().ends_with("-wal") && !p.string().ends_with("-shm")) aside.push_back(p);
        ASSERT_EQ(aside.size(), 1u);
        // Plain == keeps a mismatch from printing thousands of raw bytes, as EXPECT_EQ would.
        EXPECT_TRUE(ReadBytes(aside.front()) == original) << "the file was changed before it was moved";

        // key1 comes from the damaged file and a from the foreign table; neither may turn up in
        // the new database.
        EXPECT_FALSE(store.HasKey("key1"));
        EXPECT_FALSE(store.HasKey("a"));
        store.SetString("fresh", "start");
        store.Close();
        ASSERT_TRUE(store.Open(file_));
        EXPECT_EQ(store.GetString("fresh"), "start");
        EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
    }
}

TEST_F(KeyValueStoreTest, StaleLogOfABadFileMovesAsideWithIt) {
    WriteBytes(file_, "garbage garbage garbage");
    const fs::path wal(file_.string() + "-wal");
    WriteBytes(wal, "old log");
    Log::Capture capture;
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file_));
    std::vector<fs::path> movedLogs;
    for (const auto& p : FilesStartingWith("save.db.corrupt-"))
        if (p.string().ends_with("-wal")) movedLogs.push_back(p);
    ASSERT_EQ(movedLogs.size(), 1u);
    EXPECT_EQ(ReadBytes(movedLogs.front()), "old log");
    // The new database may have a log of its own under this name, so the content is compared as
    // well as the existence.
    EXPECT_TRUE(!fs::exists(wal) || ReadBytes(wal) != "old log");
}

TEST_F(KeyValueStoreTest, AFileThatCannotBeOpenedIsLeftAloneAndTheStoreStaysInMemory) {
    fs::create_directories(file_);  // a folder where the database should be
    Log::Capture capture;
    KeyValueStore store;
    // Unlike the damaged files above, nothing is renamed here and no fresh database is made, yet
    // sets and gets go on working in memory.
    EXPECT_FALSE(store.Open(file_));
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(capture.ContainsSubstring(file_.string()));
    EXPECT_TRUE(FilesStartingWith("save.db.corrupt-").empty());
    EXPECT_TRUE(fs::is_directory(file_));
    store.SetInt("still", 1);
    EXPECT_EQ(store.GetInt("still"), 1);
}

TEST(KeyValueStoreInstance, IsOneStore) { EXPECT_EQ(&KeyValueStore::Instance(), &KeyValueStore::Instance()); }

TEST_F(KeyValueStoreTest, DefaultSaveFolderIsThePerUserDataFolder) {
    // Point the per-user data folder into the test folder rather than the real home.
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir_.string().c_str(), 1);
    const fs::path folder = KeyValueStore::DefaultSaveDir();
    // The old state is put back before the checks; a variable that was not set is removed, since
    // an empty one is not the same as none.
    if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");

    // The last empty part gives the expected path a trailing slash; normalizing keeps it, so the
    // returned folder must end in one too.
    EXPECT_EQ(folder.lexically_normal(), (dir_ / "Tillbrook" / "Supermarket" / "").lexically_normal());
    EXPECT_TRUE(fs::is_directory(folder));
}

}  // namespace

namespace {

class KeyValueStoreDiskTest : public KeyValueStoreTest {};

// A pipe where the save belongs would block the first read for ever: it is never opened.
TEST_F(KeyValueStoreDiskTest, AFifoNamedLikeTheSaveIsRefusedAtOnce) {
    ASSERT_EQ(mkfifo(file_.c_str(), 0644), 0);
    Log::Capture capture;
    KeyValueStore store;
    EXPECT_FALSE(store.Open(file_));
    EXPECT_FALSE(store.CanSave());
    EXPECT_FALSE(store.SaveProblem().empty());
    EXPECT_TRUE(capture.ContainsSubstring("not a regular file"));
    EXPECT_TRUE(fs::is_fifo(file_)) << "left alone";
}

TEST_F(KeyValueStoreDiskTest, ASecondStoreRefusesASaveInUse) {
    KeyValueStore first;
    ASSERT_TRUE(first.Open(file_));
    first.SetInt("money", 5);
    first.Flush();
    Log::Capture capture;
    KeyValueStore second;
    EXPECT_FALSE(second.Open(file_));
    EXPECT_EQ(second.SaveProblem(), KeyValueStore::kInUse);
    EXPECT_TRUE(capture.ContainsSubstring("in use by another running copy"));
    second.SetInt("money", 900);  // stays in the second store's memory
    first.Close();
    // The same object can try again, and success replaces its memory: the 900 gives way to the 5
    // in the file.
    ASSERT_TRUE(second.Open(file_)) << "free again once the first has closed";
    EXPECT_EQ(second.GetInt("money"), 5);
}

// However many records the frames save, they reach the file in one commit at the end of a
// frame, and at most one a second.
TEST_F(KeyValueStoreDiskTest, SavesAreCommittedTogetherAtMostOnceASecond) {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file_));
    const auto before = store.GetStats().commits;
    // 34 sets fall on 5 keys; Save_Record3 gets 3, 8 and so on up to 33, the value expected in the
    // file.
    for (int i = 0; i < 34; ++i) store.SetString("Save_Record" + std::to_string(i % 5), std::to_string(i));
    store.EndFrame(10.0);
    EXPECT_EQ(store.GetStats().commits, before + 1) << "the first frame after a quiet second commits at once";
    EXPECT_EQ(QueryRaw(file_, "SELECT value FROM kv WHERE key = 'Save_Record3'"), "33");
    store.EndFrame(10.02);
    EXPECT_EQ(store.GetStats().commits, before + 1) << "a frame without saves commits nothing";
    store.SetString("Save_Record3", "33");
    store.EndFrame(11.5);
    EXPECT_EQ(store.GetStats().commits, before + 1) << "nor does one that saves what is already there";
    double t = 12.0;
    // The first of these frames commits at 12.0, as the last commit was at 10.0. The other 59 run
    // up to about 12.98 and wait, leaving two changed keys pending until 13.0, when 59 and 1000 -
    // 59 = 941 are written.
    for (int frame = 0; frame < 60; ++frame, t += 1.0 / 60.0) {
        store.SetString("Save_Money", std::to_string(frame));
        store.SetString("Save_Pad", std::to_string(1000 - frame));
        store.EndFrame(t);
    }
    EXPECT_EQ(store.GetStats().commits, before + 2) << "a second of saving frames: one commit";
    EXPECT_EQ(store.PendingCount(), 2u);
    store.EndFrame(13.0);
    EXPECT_EQ(store.GetStats().commits, before + 3) << "nothing waits longer than a second";
    EXPECT_EQ(QueryRaw(file_, "SELECT value FROM kv WHERE key = 'Save_Money'"), "59");
    EXPECT_EQ(QueryRaw(file_, "SELECT value FROM kv WHERE key = 'Save_Pad'"), "941");
}

// Played for a long while without a pause or a quit (a phone kills apps instead), the log is
// folded back in small steps and stays small.
TEST_F(KeyValueStoreDiskTest, TheLogStaysSmallWithoutAQuit) {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file_));
    // The frame number serves as the time in seconds, so the limit of one commit a second holds
    // nothing back. 2000 frames write about 3.4 MB of values, more than the 2 MiB allowed below,
    // so a log that just grew would fail the test.
    for (int frame = 0; frame < 2000; ++frame) {
        store.SetString("Save_Money", std::string(200, static_cast<char>('a' + frame % 26)));
        store.SetString("Save_Rack" + std::to_string(frame % 20), std::string(1500, static_cast<char>('a' + frame % 26)));
        store.EndFrame(frame);  // a commit each time
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // frames are never back to back
    }
    const auto st = store.GetStats();
    EXPECT_GT(st.checkpointSteps, 0u);
    EXPECT_LT(fs::file_size(fs::path(file_.string() + "-wal")), 2u << 20) << "the log was " << st.walBytes << " after " << st.checkpointSteps << " steps, at most " << st.walBytesMax;
}

// Makes a folder unwritable even for the superuser; false when this system cannot.
bool MakeReadOnly(const fs::path& dir, bool on) {
    // Permission bits stop an ordinary user but not the superuser, for whom the immutable
    // attribute is set instead; not every file system supports it, hence the exit status as
    // result.
    if (geteuid() != 0) {
        fs::permissions(dir, on ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all);
        return true;
    }
    const std::string cmd = std::string("chattr ") + (on ? "+i" : "-i") + " '" + dir.string() + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0;
}

// A save folder that became read-only: the progress is read all the same, and the store
// says in plain words that nothing more can be saved.
TEST_F(KeyValueStoreDiskTest, AReadOnlyFolderIsReadAndSaysItCannotSave) {
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(file_));
        store.SetInt("level", 3);
        store.SetString("Save_Pad7", "bought");
        store.Flush();  // no quit: the log still holds the entries
    }
    if (!MakeReadOnly(dir_, true)) GTEST_SKIP() << "no way to make a folder read-only here";
    Log::Capture capture;
    KeyValueStore store;
    const bool opened = store.Open(file_);
    MakeReadOnly(dir_, false);
    // False here does not mean that nothing was loaded: the level and pad entries are there,
    // though saving is off.
    EXPECT_FALSE(opened);
    EXPECT_FALSE(store.CanSave());
    EXPECT_EQ(store.SaveProblem(), "the save folder cannot be written to");
    EXPECT_EQ(store.GetInt("level"), 3);
    EXPECT_EQ(store.GetString("Save_Pad7"), "bought");
}

// A device that fills up mid-run: the commit fails, the store says why, and the changes
// stay pending for a retry.
TEST_F(KeyValueStoreDiskTest, AFullDeviceIsReported) {
    const fs::path mount = dir_ / "small";
    fs::create_directories(mount);
    // The mount is tried just for the superuser, as || stops at the first true part; without a
    // mount the test is skipped.
    if (geteuid() != 0 || std::system(("mount -t tmpfs -o size=256k none '" + mount.string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no small device can be mounted here";
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(mount / "save.db"));
        Log::Capture capture;
        // 256k is 262144 bytes, so about 33 values of 8000 bytes are enough to fill the device;
        // 200 is an upper bound that ends the loop if no failure is seen. The index as time lets
        // each frame commit.
        for (int i = 0; i < 200 && store.CanSave(); ++i) {
            store.SetString("Save_" + std::to_string(i), std::string(8000, 'x'));
            store.EndFrame(i);
        }
        EXPECT_FALSE(store.CanSave());
        EXPECT_EQ(store.SaveProblem(), "the device is full");
        EXPECT_GT(store.PendingCount(), 0u);
        EXPECT_GT(store.GetStats().failedCommits, 0u);
        // Closed before the unmount, which would fail while files on the device are open; the
        // unmount in turn has to come before TearDown removes the folder.
        store.Close();
    }
    std::system(("umount '" + mount.string() + "'").c_str());
}

}  // namespace
