#pragma once
// Persistent key-value store for saved game state, kept in one SQLite database file.
//
// Entries. A key can hold one string entry and one integer entry, independently: SetString
// and SetInt under the same key never overwrite each other, GetString only sees the string
// entry and GetInt only the integer one. HasKey is true while either exists; DeleteKey
// removes both. On disk this is the table
//     kv(key TEXT, kind INTEGER /* 0 string, 1 integer */, value, PRIMARY KEY (key, kind))
// Strings are stored byte for byte (any bytes, embedded zeros included).
//
// Writes. Every Set/Delete lands in memory at once and is readable immediately. The store
// remembers which entries changed; Flush commits all of them in one transaction, so a record
// saved every frame costs a map update, a crash loses at most the writes since the last
// Flush and never leaves half a record on disk. Close (and the destructor) flush.
//
// Frames. The engine calls EndFrame once a frame with the game time. The writes of a frame
// are committed together in one transaction, and after a commit the next waits until a
// second has passed: a frame that follows a quiet second commits at once, and no write waits
// longer than a second, however many saves the frames make. Money that leaves one record and
// arrives in another in the same frame always reaches the file in the same commit.
//
// Journal. The database runs in WAL mode with synchronous=NORMAL, which makes a commit cost
// tens of microseconds. SQLite's automatic checkpoints are off because they stall a frame for
// milliseconds; instead, once the log holds a few dozen pages, EndFrame asks a background
// thread (with its own connection) for a passive step that folds it back while the game
// goes on (should the thread fall far behind, EndFrame takes one passive step itself), and
// Checkpoint (the app calls it when it pauses, goes to the background
// or quits; Close does it too) folds it completely and empties it.
//
// One game per save. While a database is attached the store holds an advisory lock on
// "<name>.lock"; a second store (another running copy of the game) refuses to open it.
//
// Bad files. Open runs an integrity check. A file that is not a database, is corrupt, or
// holds a "kv" table of another shape is never deleted: it is logged as an error, renamed
// to "<name>.corrupt-<YYYYMMDD-HHMMSS>" (UTC; its -wal and -shm companions go alongside),
// and the store starts on a fresh empty database at the original path. A file that cannot
// be opened for other reasons (no permission, a full device, in use) is left alone; when it
// can still be read (a read-only folder), the store starts with its contents, memory-only. A
// folder, pipe or device where the file or its log belongs is never opened.
//
// No database. Until Open succeeds, and after Close, the store lives in memory only: every
// call works the same, nothing reaches a disk, and Flush/Checkpoint do nothing. Headless
// runs without a save folder and most tests rely on this.
//
// Use from the main thread only (the checkpoint thread is the store's own).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class KeyValueStore {
public:
    // The store the game uses; the app opens "<DefaultSaveDir()>/save.db" on it.
    static KeyValueStore& Instance();

    // The per-user data folder (created by the platform where it can): SDL's preference
    // path for this game, else ~/.local/share/supermarket.
    static std::filesystem::path DefaultSaveDir();

    // A memory-only store; Open attaches it to a file.
    KeyValueStore();
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Closes the current database (flushing it), creates missing parent folders and loads
    // `file`. Afterwards the store holds exactly what the file holds: entries that lived
    // only in memory before are dropped. Returns true when a database is attached (also
    // after a bad file was moved aside and replaced); false leaves the store memory-only.
    bool Open(const std::filesystem::path& file);
    // Flushes, checkpoints and detaches the database. The store is then empty and
    // memory-only.
    void Close();
    bool IsOpen() const;
    // The attached database file; empty when memory-only.
    std::filesystem::path Path() const;

    void SetString(const std::string& key, const std::string& value);
    std::string GetString(const std::string& key, const std::string& def = "") const;
    void SetInt(const std::string& key, int value);
    int GetInt(const std::string& key, int def = 0) const;
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Commits every write since the last Flush in one transaction. Without changes it does
    // nothing. If the commit fails the writes stay pending and the next Flush retries them.
    void Flush();
    // Flushes, then folds the write-ahead log into the database file and empties it.
    void Checkpoint();

    // At most one commit a second (kCommitInterval of `now`, in seconds), and a small log
    // checkpoint step when one is due.
    static constexpr double kCommitInterval = 1.0;
    void EndFrame(double now);

    // True while a database is attached and its last commit worked.
    bool CanSave() const;
    // Why progress cannot be saved, in plain words for the player ("the device is full");
    // empty while it can, and empty for a store that was never asked to open a file.
    const std::string& SaveProblem() const;

    // The SaveProblem of a save another running game holds.
    static constexpr const char* kInUse = "the save is in use by another copy of the game";

    struct Stats {
        std::uint64_t commits = 0;        // transactions that reached the file
        std::uint64_t failedCommits = 0;
        std::uint64_t checkpointSteps = 0;  // passive steps, on the checkpoint thread
        double checkpointStepMsMax = 0;     // the longest of them (not in any frame)
        std::uint64_t catchUpCheckpoints = 0;  // in a frame, when the thread fell behind
        double catchUpCheckpointMsMax = 0;
        std::uint64_t fullCheckpoints = 0;  // pause, quit, Close: on the caller's thread
        double fullCheckpointMsMax = 0;
        std::uintmax_t walBytes = 0;      // size of the write-ahead log now
        std::uintmax_t walBytesMax = 0;   // the most it held after a commit
    };
    Stats GetStats() const;

    // Entries changed since the last successful Flush (a DeleteAll counts as one); always
    // 0 when memory-only.
    std::size_t PendingCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
