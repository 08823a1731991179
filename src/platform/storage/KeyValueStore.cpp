#include "storage/KeyValueStore.h"

#include "log/Log.h"

#include <SDL.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace {

// These numbers are stored in the kind column and in the dirty set, so changing them would make
// existing rows load as the other kind.
enum Kind : int { KindString = 0, KindInt = 1 };

constexpr int kSchemaVersion = 1;
// The write-ahead log is folded back in small passive steps once it holds this many pages,
// so no single frame copies a large log; a log that was folded completely restarts from its
// beginning and is cut back to kWalSizeLimit bytes.
constexpr int kCheckpointStepPages = 64;
// A log that a stream of commits keeps the background steps from catching up with (a
// headless run's frames take half a millisecond) is folded on the game's own connection
// once it passes this many pages, so it restarts from its beginning at the next commit.
constexpr int kWalCatchUpPages = 512;
constexpr long long kWalSizeLimit = 1 << 20;
// How long SQLite keeps retrying a locked database before it returns SQLITE_BUSY; the calling
// thread waits meanwhile.
constexpr int kBusyTimeoutMs = 250;
// The conflict target needs a unique constraint on exactly (key, kind), or the statement does not
// compile. Inspect relies on that to recognise a foreign table layout.
constexpr const char* kUpsertSql =
    "INSERT INTO kv(key, kind, value) VALUES(?1, ?2, ?3)"
    " ON CONFLICT(key, kind) DO UPDATE SET value = excluded.value";
constexpr const char* kLoadSql = "SELECT key, kind, value FROM kv";

// How an attempt to attach a database file went.
enum class OpenResult { Ok, BadFile, Failed };

std::string Timestamp() {
    using namespace std::chrono;
    // system_clock counts UTC, so no time zone enters the text. 3661 seconds past midnight splits
    // into 1 h, 1 min, 1 s and ends the stamp with "-010101".
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day ymd{day};
    const hh_mm_ss hms{now - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return text;
}

std::filesystem::path WithSuffix(const std::filesystem::path& p, const std::string& suffix) {
    std::filesystem::path out = p;
    out += suffix;
    return out;
}

// SQLite's integrity report can run to many lines; the log gets the start of it on one line.
std::string OneLine(const std::string& text, std::size_t limit = 160) {
    std::string out;
    for (char c : text) {
        // Tested before each append, so the result may pass the limit slightly: a newline at size
        // 159 makes it 161, and the dots bring it to 164.
        if (out.size() >= limit) {
            out += "...";
            break;
        }
        if (c == '\n') out += "; ";
        else out += c;
    }
    return out;
}

// Why a save cannot be written, as the player is told it.
std::string PlainReason(int code) {
    switch (code & 0xff) {
        case SQLITE_FULL: return "the device is full";
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN: return "the save folder cannot be written to";
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "the save is in use by another copy of the game";
        case SQLITE_IOERR: return "the device reported a write error";
        default: return "the save file cannot be written";
    }
}

// A file URI for SQLite's read-only modes; the few characters a URI path reserves are escaped.
std::string FileUri(const std::filesystem::path& file, const char* query) {
    std::string uri = "file:";
    for (char c : std::filesystem::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    return uri + "?" + query;
}

bool IsBadFileCode(int code) {
    // Extended result codes keep the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) &
    // 0xff is 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

// Folds the write-ahead log back into the database on its own thread and connection, so a
// step never stalls a frame: the game's connection keeps committing while it copies (a WAL
// database allows one checkpointer beside the writer). Asked for a step when the log has
// grown; a step asked for while one runs is merged into it.
class Checkpointer {
public:
    ~Checkpointer() { Stop(); }

    bool Start(const std::filesystem::path& file) {
        Stop();
#if defined(__EMSCRIPTEN__)
        (void)file;
        return false;  // no threads in the page: steps are taken in the frame
#endif
        if (sqlite3_open_v2(file.string().c_str(), &conn_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(conn_);
            conn_ = nullptr;
            return false;
        }
        sqlite3_busy_timeout(conn_, kBusyTimeoutMs);
        // A connection learns that the file runs in WAL mode with its first read; until then
        // a checkpoint on it does nothing.
        sqlite3_exec(conn_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        stop_ = want_ = false;
        thread_ = std::thread([this] { Loop(); });
        return true;
    }
    void Stop() {
        if (thread_.joinable()) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                stop_ = true;
            }
            wake_.notify_one();
            thread_.join();
        }
        sqlite3_close(conn_);
        conn_ = nullptr;
    }
    void Request() {
        if (!conn_) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            want_ = true;
        }
        wake_.notify_one();
    }
    // Steps done and the longest, in milliseconds (off the game's thread).
    void Read(std::uint64_t& steps, double& msMax) {
        std::lock_guard<std::mutex> lock(mutex_);
        steps = steps_;
        msMax = msMax_;
    }

private:
    void Loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return want_ || stop_; });
            if (stop_) return;
            want_ = false;
            lock.unlock();
            const auto t0 = std::chrono::steady_clock::now();
            int logPages = 0, copied = 0;
            sqlite3_wal_checkpoint_v2(conn_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            lock.lock();
            ++steps_;
            msMax_ = std::max(msMax_, ms);
        }
    }

    sqlite3* conn_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool want_ = false, stop_ = false;
    std::uint64_t steps_ = 0;
    double msMax_ = 0;
};

struct KeyValueStore::Impl {
    // Current contents, pending writes included.
    std::unordered_map<std::string, std::string> strings;
    std::unordered_map<std::string, int> ints;
    // Entries changed since the last Flush; their current value (or absence) is above.
    std::set<std::pair<std::string, int>> dirty;
    bool wipe = false;  // DeleteAll since the last Flush: clear the table first

    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    std::filesystem::path path;
    bool flushFailing = false;  // log a failing commit once, not once per frame
    std::string problem;        // why progress cannot be saved now, in plain words; empty when it can
    int lockFd = -1;            // holds the save folder's lock while a database is attached
    std::optional<double> lastCommitAt;  // game time of EndFrame's last commit
    int walPages = 0;           // pages in the write-ahead log, from SQLite's commit hook
    int pageSize = 4096;
    Stats stats;
    Checkpointer checkpointer;

    static int OnWalCommit(void* self, sqlite3*, const char*, int pages) {
        auto* m = static_cast<Impl*>(self);
        m->walPages = pages;
        m->stats.walBytesMax =
            std::max<std::uintmax_t>(m->stats.walBytesMax, static_cast<std::uintmax_t>(pages) * static_cast<std::uintmax_t>(m->pageSize));
        return SQLITE_OK;
    }

    void Unlock() {
        if (lockFd >= 0) close(lockFd);  // closing releases the lock
        lockFd = -1;
    }

    void MarkDirty(const std::string& key, int kind) {
        // Memory-only changes are not tracked, as no flush would ever clear them. The set merges
        // repeats: 60 writes of one entry between flushes become one row update.
        if (db) dirty.emplace(key, kind);
    }

    // The maps and the dirty set must be emptied together: FlushPending takes a dirty pair with no
    // map entry as a deletion.
    void ClearContents() {
        strings.clear();
        ints.clear();
        dirty.clear();
        wipe = false;
    }

    // Describes the latest failed call on the connection, so read it before making another call.
    std::string ErrorText() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    void Detach() {
        checkpointer.Stop();
        for (sqlite3_stmt** s : {&upsert, &remove, &removeAll, &begin, &commit, &rollback}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db) sqlite3_close(db);
        db = nullptr;
        path.clear();
        flushFailing = false;
        walPages = 0;
        lastCommitAt.reset();
    }

    // Runs one statement and ignores its rows; returns the SQLite result code.
    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    int Prepare(const char* sql, sqlite3_stmt** out) {
        // The persistent flag tells SQLite that the statement will be kept and reused many times.
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
    }

    // Steps a statement that returns no rows and resets it.
    int Run(sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        // Text is bound without copying, so the bindings must be dropped before the strings they
        // point to can change.
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Reads one text value (first column of the first row); returns the SQLite result code.
    static int QueryText(sqlite3* conn, const char* sql, std::string& out) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(conn, sql, -1, &s, nullptr);
        out.clear();
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(s);
            if (rc == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(s, 0);
                if (text) out = reinterpret_cast<const char*>(text);
                rc = SQLITE_OK;
            } else if (rc == SQLITE_DONE) {
                // No row counts as success with an empty result; Inspect reads that as "no kv in
                // this file".
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(s);
        return rc;
    }

    // Checks an existing file through a read-only connection, which neither changes the file
    // nor folds or deletes its write-ahead log, so a bad file is moved aside exactly as found.
    static OpenResult Inspect(const std::filesystem::path& file, std::string& why) {
        std::error_code ec;
        // A missing file passes, and so does one whose status can't be read; Attach then creates
        // it or reports the error.
        if (!std::filesystem::exists(file, ec)) return OpenResult::Ok;
        sqlite3* conn = nullptr;
        int rc = sqlite3_open_v2(file.string().c_str(), &conn, SQLITE_OPEN_READONLY, nullptr);
        OpenResult result = OpenResult::Ok;
        auto fail = [&](int code, std::string text) {
            why = std::move(text);
            result = IsBadFileCode(code) ? OpenResult::BadFile : OpenResult::Failed;
        };
        if (rc != SQLITE_OK) {
            // A failed open normally still yields a handle, which carries the message and has to
            // be closed below.
            fail(rc, conn ? sqlite3_errmsg(conn) : "out of memory");
        } else {
            sqlite3_extended_result_codes(conn, 1);
            sqlite3_busy_timeout(conn, kBusyTimeoutMs);
            std::string verdict;
            // A file that is not a database fails here with SQLITE_NOTADB; a healthy one
            // answers with the single row "ok".
            rc = QueryText(conn, "PRAGMA quick_check", verdict);
            std::string type;
            if (rc != SQLITE_OK) {
                fail(rc, sqlite3_errmsg(conn));
            } else if (verdict != "ok") {
                // The check itself ran without error, so the corrupt code is supplied by hand to
                // make the result BadFile.
                fail(SQLITE_CORRUPT, "integrity check failed: " + OneLine(verdict));
            } else if ((rc = QueryText(conn, "SELECT type FROM sqlite_master WHERE name = 'kv'", type)) != SQLITE_OK) {
                fail(rc, sqlite3_errmsg(conn));
            } else if (!type.empty()) {
                // Our statements must compile against whatever "kv" is in the file.
                sqlite3_stmt* s = nullptr;
                // A view or index named kv is rejected without compiling. For a table, preparing
                // the upsert proves the columns and the unique key without running anything.
                rc = type == "table" ? sqlite3_prepare_v2(conn, kUpsertSql, -1, &s, nullptr) : SQLITE_ERROR;
                if (rc == SQLITE_OK) {
                    sqlite3_finalize(s);
                    rc = sqlite3_prepare_v2(conn, kLoadSql, -1, &s, nullptr);
                }
                // Here s is either the second statement or null, because the first was already
                // finalized before s was reused.
                sqlite3_finalize(s);
                if (rc != SQLITE_OK)
                    fail(SQLITE_CORRUPT, "it holds a kv " + type + " of another layout: " + sqlite3_errmsg(conn));
            }
        }
        sqlite3_close(conn);
        return result;
    }

    // Attaches a file that passed Inspect (or does not exist yet) for reading and writing.
    OpenResult Attach(const std::filesystem::path& file, std::string& why) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        int rc = sqlite3_open_v2(file.string().c_str(), &db, flags, nullptr);
        auto fail = [&](int code, const std::string& text) {
            why = text;
            Detach();
            return IsBadFileCode(code) ? OpenResult::BadFile : OpenResult::Failed;
        };
        if (rc != SQLITE_OK) return fail(rc, ErrorText());
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);

        std::string mode;
        if ((rc = QueryText(db, "PRAGMA journal_mode=WAL", mode)) != SQLITE_OK) return fail(rc, ErrorText());
        if (mode != "wal")
            Log::Warning("Save database {0} runs in journal mode {1}, not WAL.", file.string(), mode);
        if ((rc = Exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc, ErrorText());
        if ((rc = Exec("PRAGMA wal_autocheckpoint=0")) != SQLITE_OK) return fail(rc, ErrorText());
        Exec(("PRAGMA journal_size_limit=" + std::to_string(kWalSizeLimit)).c_str());
        sqlite3_wal_hook(db, &Impl::OnWalCommit, this);
        std::string pageText;
        if (QueryText(db, "PRAGMA page_size", pageText) == SQLITE_OK && !pageText.empty())
            pageSize = std::max(512, std::atoi(pageText.c_str()));

        rc = Exec(
            "CREATE TABLE IF NOT EXISTS kv(key TEXT NOT NULL, kind INTEGER NOT NULL, value,"
            " PRIMARY KEY (key, kind)) WITHOUT ROWID");
        if (rc != SQLITE_OK) return fail(rc, ErrorText());
        std::string version;
        if ((rc = QueryText(db, "PRAGMA user_version", version)) != SQLITE_OK) return fail(rc, ErrorText());
        if (version == "0") Exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());

        rc = Prepare(kUpsertSql, &upsert);
        if (rc == SQLITE_OK) rc = Prepare("DELETE FROM kv WHERE key = ?1 AND kind = ?2", &remove);
        if (rc == SQLITE_OK) rc = Prepare("DELETE FROM kv", &removeAll);
        if (rc == SQLITE_OK) rc = Prepare("BEGIN IMMEDIATE", &begin);
        if (rc == SQLITE_OK) rc = Prepare("COMMIT", &commit);
        if (rc == SQLITE_OK) rc = Prepare("ROLLBACK", &rollback);
        if (rc != SQLITE_OK) return fail(rc, ErrorText());

        if ((rc = Load(file)) != SQLITE_OK) return fail(rc, ErrorText());
        path = file;
#if defined(__EMSCRIPTEN__)
        checkpointer.Start(file);
#else
        if (!checkpointer.Start(file))
            Log::Warning("Save database {0}: no background checkpoints; the log is folded back on pause and quit.",
                         file.string());
#endif
        return OpenResult::Ok;
    }

    int Load(const std::filesystem::path& file) { return LoadFrom(db, file); }

    int LoadFrom(sqlite3* conn, const std::filesystem::path& file) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(conn, kLoadSql, -1, &s, nullptr);
        if (rc != SQLITE_OK) return rc;
        bool unknownKind = false;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const auto* k = static_cast<const char*>(sqlite3_column_blob(s, 0));
            std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
            const int kind = sqlite3_column_int(s, 1);
            if (kind == KindString) {
                const auto* v = static_cast<const char*>(sqlite3_column_blob(s, 2));
                strings[std::move(key)] = std::string(v ? v : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 2)));
            } else if (kind == KindInt) {
                const sqlite3_int64 v = sqlite3_column_int64(s, 2);
                ints[std::move(key)] = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
            } else {
                unknownKind = true;
            }
        }
        sqlite3_finalize(s);
        if (unknownKind)
            Log::Warning("Save database {0} has entries of an unknown kind; they were skipped.", file.string());
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Reads a save that cannot be opened for writing (a read-only folder, a full device):
    // first as a plain reader, which also sees a log left by a killed session, then as an
    // unchanging file, which needs neither a lock nor a shared-memory file.
    bool LoadReadOnly(const std::filesystem::path& file) {
        for (const char* query : {"mode=ro", "immutable=1"}) {
            sqlite3* conn = nullptr;
            int rc = sqlite3_open_v2(FileUri(file, query).c_str(), &conn, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                     nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_busy_timeout(conn, kBusyTimeoutMs);
                ClearContents();
                rc = LoadFrom(conn, file);
            }
            sqlite3_close(conn);
            if (rc == SQLITE_OK) return true;
        }
        ClearContents();
        return false;
    }

    enum class LockResult { Locked, InUse, Unavailable };
    // One running game per save: an advisory lock on "<file>.lock", held until Close. A
    // folder where no lock file can be made (read-only) is not written to anyway.
    LockResult Lock(const std::filesystem::path& file) {
        const std::string lockPath = WithSuffix(file, ".lock").string();
        lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        if (lockFd < 0) return LockResult::Unavailable;
        if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK;
            Unlock();
            return busy ? LockResult::InUse : LockResult::Unavailable;
        }
        return LockResult::Locked;
    }

    // Moves a bad database and its companions aside. Returns false if the file itself stays.
    bool MoveAside(const std::filesystem::path& file, std::filesystem::path& moved) {
        const std::string suffix = ".corrupt-" + Timestamp();
        moved = WithSuffix(file, suffix);
        std::error_code ec;
        // A second bad file within the same second gets "-2" after the stamp, the next one "-3",
        // so an earlier copy is not overwritten.
        for (int n = 2; std::filesystem::exists(moved, ec) && n < 1000; ++n)
            moved = WithSuffix(file, suffix + "-" + std::to_string(n));
        // The database goes first: if this fails, nothing has moved and the file still sits beside
        // its own log.
        std::filesystem::rename(file, moved, ec);
        if (ec) return false;
        // A stale log next to a fresh database would be replayed into it: move those along.
        for (const char* companion : {"-wal", "-shm"}) {
            const auto from = WithSuffix(file, companion);
            if (std::filesystem::exists(from, ec)) {
                // SQLite finds a log by the database's name plus suffix, so companions take the
                // new name to stay usable with the moved file.
                std::filesystem::rename(from, WithSuffix(moved, companion), ec);
                if (ec) Log::Error("Could not move {0} aside: {1}", from.string(), ec.message());
            }
        }
        return true;
    }

    // Copies the write-ahead log into the database file and truncates the log to zero bytes.
    void CheckpointLog() {
        const auto t0 = std::chrono::steady_clock::now();
        if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK)
            Log::Warning("Could not checkpoint {0}: {1}", path.string(), ErrorText());
        else
            walPages = 0;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++stats.fullCheckpoints;
        stats.fullCheckpointMsMax = std::max(stats.fullCheckpointMsMax, ms);
    }

    // Asks for one passive step on the checkpoint thread once the log has grown, and takes
    // one itself when the thread has fallen behind.
    void CheckpointStep() {
        if (!db || walPages < kCheckpointStepPages) return;
        if (walPages < kWalCatchUpPages) return checkpointer.Request();
        const auto t0 = std::chrono::steady_clock::now();
        int logPages = 0, copied = 0;
        if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied) == SQLITE_OK &&
            copied >= logPages)
            walPages = 0;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++stats.catchUpCheckpoints;
        stats.catchUpCheckpointMsMax = std::max(stats.catchUpCheckpointMsMax, ms);
    }

    bool FlushPending() {
        if (!db || (dirty.empty() && !wipe)) return true;
        int rc = Run(begin);
        if (rc == SQLITE_OK && wipe) rc = Run(removeAll);
        for (auto it = dirty.begin(); rc == SQLITE_OK && it != dirty.end(); ++it) {
            const auto& [key, kind] = *it;
            sqlite3_stmt* s = upsert;
            if (kind == KindString) {
                auto found = strings.find(key);
                if (found == strings.end()) {
                    s = remove;
                } else {
                    sqlite3_bind_text64(upsert, 3, found->second.data(), found->second.size(), SQLITE_STATIC,
                                        SQLITE_UTF8);
                }
            } else {
                auto found = ints.find(key);
                if (found == ints.end()) s = remove;
                else sqlite3_bind_int64(upsert, 3, found->second);
            }
            sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            sqlite3_bind_int(s, 2, kind);
            rc = Run(s);
        }
        if (rc == SQLITE_OK) rc = Run(commit);
        if (rc != SQLITE_OK) {
            const std::string why = ErrorText();
            const int code = sqlite3_extended_errcode(db);
            if (!sqlite3_get_autocommit(db)) Run(rollback);
            if (!flushFailing)
                Log::Error("Could not save to {0}: {1}. The changes are kept and retried.", path.string(), why);
            flushFailing = true;
            ++stats.failedCommits;
            problem = PlainReason(code);
            return false;
        }
        if (flushFailing) Log::Info("Saving to {0} works again.", path.string());
        flushFailing = false;
        problem.clear();
        ++stats.commits;
        dirty.clear();
        wipe = false;
        return true;
    }
};

KeyValueStore& KeyValueStore::Instance() {
    // Built on first use and destroyed at normal program exit, where the destructor makes the
    // final flush.
    static KeyValueStore store;
    return store;
}

std::filesystem::path KeyValueStore::DefaultSaveDir() {
    if (char* pref = SDL_GetPrefPath("Tillbrook", "Supermarket")) {
        // Copied into the path before the buffer SDL allocated is freed.
        std::filesystem::path dir(pref);
        SDL_free(pref);
        return dir;
    }
    // An empty HOME counts as unset; the last resort is a folder relative to the working
    // directory.
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "supermarket";
    return std::filesystem::path("supermarket");
}

KeyValueStore::KeyValueStore() : impl_(std::make_unique<Impl>()) {
    // Touch the log first so that it outlives a store with static lifetime, whose
    // destructor may still report a failed final save.
    (void)Log::ErrorCount();
}

KeyValueStore::~KeyValueStore() { Close(); }

bool KeyValueStore::Open(const std::filesystem::path& file) {
    Close();
    Impl& m = *impl_;
    m.problem.clear();
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);

    // Something that is not a plain file where the save or its log belongs (a folder, a pipe,
    // a device) is never opened: reading a pipe would wait for ever.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::filesystem::path p = WithSuffix(file, suffix);
        const auto st = std::filesystem::status(p, ec);
        if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
            Log::Error("The save file {0} is {1}, not a save file. It is left alone; progress cannot be saved.",
                       p.string(), std::filesystem::is_directory(st) ? "a folder" : "not a regular file");
            m.problem = "something that is not a save file is in the save's place";
            m.ClearContents();
            return false;
        }
    }
    const Impl::LockResult lock = m.Lock(file);
    if (lock == Impl::LockResult::InUse) {
        Log::Error("The save {0} is in use by another running copy of the game; this copy does not open it.",
                   file.string());
        m.problem = kInUse;
        m.ClearContents();
        return false;
    }

    std::string why;
    OpenResult result = Impl::Inspect(file, why);
    if (result == OpenResult::Ok) result = m.Attach(file, why);
    if (result == OpenResult::BadFile) {
        std::filesystem::path moved;
        if (!m.MoveAside(file, moved)) {
            Log::Error("Save database {0} is unreadable ({1}) and could not be moved aside. Saves stay in memory only.",
                       file.string(), why);
            m.problem = "the save file is damaged and cannot be replaced";
            m.ClearContents();
            m.Unlock();
            return false;
        }
        Log::Error("Save database {0} is unreadable ({1}). It was moved to {2} and a fresh save was started.",
                   file.string(), why, moved.string());
        m.ClearContents();
        result = m.Attach(file, why);
    }
    if (result != OpenResult::Ok) {
        m.Unlock();
        m.ClearContents();
        const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
        m.problem = access(dir.c_str(), W_OK) != 0 ? "the save folder cannot be written to"
                                                   : "the save file cannot be opened for writing";
        if (std::filesystem::exists(file, ec) && m.LoadReadOnly(file))
            Log::Error("The save {0} was read but cannot be written ({1}); progress from now on is not saved.",
                       file.string(), why);
        else
            Log::Error("Could not open save database {0}: {1}. Saves stay in memory only.", file.string(), why);
        return false;
    }
    return true;
}

void KeyValueStore::Close() {
    Impl& m = *impl_;
    if (m.db) {
        if (!m.FlushPending())
            Log::Error("Closing {0} with {1} unsaved changes; they are lost.", m.path.string(), PendingCount());
        m.CheckpointLog();
        m.Detach();
    }
    m.Unlock();
    m.ClearContents();
}

bool KeyValueStore::IsOpen() const { return impl_->db != nullptr; }

std::filesystem::path KeyValueStore::Path() const { return impl_->path; }

void KeyValueStore::SetString(const std::string& key, const std::string& value) {
    // Writing what is already there changes nothing and commits nothing.
    auto [it, fresh] = impl_->strings.try_emplace(key, value);
    if (!fresh) {
        if (it->second == value) return;
        it->second = value;
    }
    impl_->MarkDirty(key, KindString);
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& def) const {
    auto it = impl_->strings.find(key);
    return it == impl_->strings.end() ? def : it->second;
}

void KeyValueStore::SetInt(const std::string& key, int value) {
    auto [it, fresh] = impl_->ints.try_emplace(key, value);
    if (!fresh) {
        if (it->second == value) return;
        it->second = value;
    }
    impl_->MarkDirty(key, KindInt);
}

int KeyValueStore::GetInt(const std::string& key, int def) const {
    auto it = impl_->ints.find(key);
    return it == impl_->ints.end() ? def : it->second;
}

bool KeyValueStore::HasKey(const std::string& key) const {
    return impl_->strings.count(key) != 0 || impl_->ints.count(key) != 0;
}

void KeyValueStore::DeleteKey(const std::string& key) {
    // Only an entry that existed is marked, so deleting an unknown key leaves nothing to flush.
    if (impl_->strings.erase(key)) impl_->MarkDirty(key, KindString);
    if (impl_->ints.erase(key)) impl_->MarkDirty(key, KindInt);
}

void KeyValueStore::DeleteAll() {
    Impl& m = *impl_;
    m.ClearContents();
    // Set after ClearContents, which resets it. Earlier pending writes can be dropped because the
    // table gets emptied anyway.
    m.wipe = m.db != nullptr;
}

void KeyValueStore::Flush() { impl_->FlushPending(); }

void KeyValueStore::EndFrame(double now) {
    Impl& m = *impl_;
    if (!m.db || PendingCount() == 0) return;
    // Within a second of the last commit the writes wait for the next one; a clock that went
    // back (a new run) does not hold them.
    if (m.lastCommitAt && now >= *m.lastCommitAt && now - *m.lastCommitAt < kCommitInterval) return;
    if (m.FlushPending()) m.CheckpointStep();
    m.lastCommitAt = now;
}

bool KeyValueStore::CanSave() const { return impl_->db != nullptr && impl_->problem.empty(); }

const std::string& KeyValueStore::SaveProblem() const { return impl_->problem; }

KeyValueStore::Stats KeyValueStore::GetStats() const {
    Stats s = impl_->stats;
    impl_->checkpointer.Read(s.checkpointSteps, s.checkpointStepMsMax);
    std::error_code ec;
    if (impl_->db) {
        const auto wal = WithSuffix(impl_->path, "-wal");
        if (std::filesystem::exists(wal, ec)) s.walBytes = std::filesystem::file_size(wal, ec);
    }
    return s;
}

void KeyValueStore::Checkpoint() {
    Impl& m = *impl_;
    if (!m.db) return;
    m.FlushPending();
    // Runs even if the flush failed, so that earlier commits still reach the database file.
    m.CheckpointLog();
}

// Counts entries, not calls: two writes to one string are 1, a string and an integer under one key
// are 2.
std::size_t KeyValueStore::PendingCount() const { return impl_->dirty.size() + (impl_->wipe ? 1 : 0); }
