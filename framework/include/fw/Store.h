// The persistent key-value store of integers and booleans.
//
// Values live in memory; flush() writes the keys this process changed onto the copy that is stored at
// that moment (the platform's StoreMedium reads it, hands it to the store to merge and replaces it
// atomically, keeping other writers out in between), so two copies of the game on one store never undo
// each other's progress. Keys the game marks as progress (setKeepsHigher) keep the higher of the two
// values whoever wrote last. A read of a key that was never written yields the caller's default. A set
// that leaves the value as it is changes nothing (it is no write of this process's own).
//
// Every flush takes in what other copies wrote (the listener of setOnChangedElsewhere hears which keys
// changed), except keys the game marks as this copy's own live state (setKeepsOwn): those are never
// taken in from another copy or tab.
//
// Another writer holding the store (a copy stopped in the middle of a save) never freezes a frame: a
// flush waits for it a few milliseconds at most, then keeps its changes and tries again on the next
// frames (retryPendingFlush) for about kLockPatience in all; after that one log line says why and the
// changes wait for the next flush. flushBeforeExit is the last chance on the way out (Back, the
// background, quit): it waits up to kLockPatience at once.
//
// A flush that would make the stored copy larger than the medium allows (1 MiB for a file) refuses
// new keys that are not progress first, then this run's other non-progress changes; when even that
// does not fit, nothing is written and the last good copy stays (one log line each time).
//
// The text format is small and human-readable:
//
//     quorvantile-store 1
//     int maxlevelpop 3
//     bool fdawef true
//     end 2
//
// Keys are written percent-escaped (anything outside [A-Za-z0-9_.-]). "end N" closes the file with the
// number of entries; a file without it, with a malformed line or with a wrong count is corrupt. A corrupt
// file is set aside (the medium's setAside) with one log line and the store starts empty; a missing file
// is an empty store. Any other failure to read (permission, a folder or a device in its place, an I/O
// error, a file too large to be ours) or a medium that cannot be written puts the store in no-save mode:
// the game plays on from memory, nothing is ever written over that copy, one log line says so and
// saveProblem() holds the words for the player.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace fw {

// What a medium found when it read the stored copy.
struct StoreRead {
    enum class Status { Missing, Loaded, Unreadable };
    Status status = Status::Missing;
    std::string text;   // Loaded: the stored text
    std::string error;  // Unreadable: why, in a few words ("Permission denied", "it is a folder")
};

// What the store wants written in place of the copy it was shown.
struct StoreWrite {
    std::optional<std::string> text;  // nullopt: write nothing
    bool setAsideFirst = false;       // the stored copy is damaged: keep it aside before replacing it
};

class StoreMedium {
public:
    virtual ~StoreMedium() = default;
    virtual StoreRead read() = 0;
    // Reads the stored copy, hands it to `merge` and replaces it with what merge returns, atomically and
    // with other writers of the same store kept out from the read to the replacement. False (with one
    // log line) when nothing was written.
    using Merge = std::function<StoreWrite(const StoreRead& current)>;
    virtual bool update(const Merge& merge) = 0;
    // update, giving up when another writer keeps the store for longer than about `wait` (Busy: nothing
    // read or written, no log line). A medium that never waits does an update.
    enum class UpdateStatus { Written, Busy, Failed };
    virtual UpdateStatus tryUpdate(const Merge& merge, std::chrono::milliseconds wait) {
        (void)wait;
        return update(merge) ? UpdateStatus::Written : UpdateStatus::Failed;
    }
    // The most bytes a stored copy may have.
    virtual size_t maxBytes() const { return size_t(-1); }
    // Moves a damaged copy out of the way (never over an earlier one) so a fresh one can start, and
    // says where it went (for the player's log line); empty when it could not be moved (logged).
    virtual std::string setAside() = 0;
    // Empty when the medium can be written; otherwise why not, for the log and the player. Never waits
    // for another writer.
    virtual std::string writeProblem() { return {}; }
    virtual std::string describe() const = 0;  // for log lines: the path or the storage key

    // The stored text, or nullopt when there is none or it cannot be read.
    std::optional<std::string> load();
    // Replaces the stored copy with `text` whatever it holds.
    bool save(const std::string& text);
};

// A store file in a folder (created when missing, synced in its parent). Writers take an advisory lock
// on "<file>.lock" in the folder (created 0600; taken without blocking, retried for the wait asked);
// each writes its own temporary file (created exclusively, never through a symlink) and renames it over
// the store; temporary files left by a writer that died are removed under the lock. A store file that
// is a symlink is written through to its target (the link stays). Damaged copies are kept as
// "<file>.corrupt", "<file>.corrupt.1", ... (the newest kKeptDamagedCopies of them; numbers past any
// planted name are never needed: a free one is always found).
class FileStoreMedium : public StoreMedium {
public:
    static constexpr size_t kMaxStoreBytes = 1u << 20;  // a real store is a few kilobytes
    static constexpr int kKeptDamagedCopies = 8;

    FileStoreMedium(std::string folder, std::string fileName = "quorvantile.store");
    StoreRead read() override;
    bool update(const Merge& merge) override;  // waits up to Store::kLockPatience for another writer
    UpdateStatus tryUpdate(const Merge& merge, std::chrono::milliseconds wait) override;
    size_t maxBytes() const override { return kMaxStoreBytes; }
    std::string setAside() override;
    std::string writeProblem() override;
    std::string describe() const override { return m_path; }
    const std::string& path() const { return m_path; }
    const std::string& folder() const { return m_folder; }

private:
    // The lock file, open (created 0600 when missing); -1 with `error` set.
    int openLockFile(std::string& error) const;
    // The lock taken within `wait`: its descriptor; -1 with `busy` set when another writer kept it,
    // or with `error` set.
    int takeLock(std::chrono::milliseconds wait, bool& busy, std::string& error) const;
    // The path a replacement is renamed onto: the store's own, or the target of a symlink in its place.
    std::string replacedPath(std::string& error) const;
    bool replaceFile(const std::string& text);
    std::string setAsideLocked();
    void removeStaleTemporaries() const;

    std::string m_folder;
    std::string m_fileName;
    std::string m_path;
    unsigned m_temporaries = 0;  // numbers this writer's temporary names
};

// Creates `folder` and any missing parents, syncing each new folder's entry in its parent so that the
// first save survives a power cut. False with `error` set.
bool makeDataFolder(const std::string& folder, std::string& error);

class Store {
public:
    static Store& instance();

    // A key written as the other type reads converted (true = 1, any non-zero integer = true).
    int getInt(const std::string& key, int defaultValue = 0) const;
    bool getBool(const std::string& key, bool defaultValue = false) const;
    void setInt(const std::string& key, int value);
    void setBool(const std::string& key, bool value);
    bool has(const std::string& key) const;
    // Writes the keys changed since the last flush onto the stored copy (see above); false when nothing
    // could be written (the values stay in memory and a later flush tries again) or in no-save mode.
    bool flush();
    uint64_t flushCount() const { return m_flushes; }  // flush() calls so far, failed ones included
    // The frame's step: tries a flush that found the store held again, until kLockPatience has passed.
    void retryPendingFlush();
    // Flushes what is not stored yet, waiting up to kLockPatience for another writer (Back, the
    // background, quit). True when nothing is left unstored.
    bool flushBeforeExit();
    // Changes of this run not stored yet.
    bool hasPendingWrites() const { return !m_changed.empty() || m_flushPending; }

    // A frame's longest wait for the store's lock, and how long a held store is tried in all.
    static constexpr std::chrono::milliseconds kFrameLockWait{3};
    static constexpr std::chrono::milliseconds kLockPatience{200};

    // (Re)loads from the platform's medium: called once by the backend after setPlatform, and by tests.
    void load();
    void clear();  // memory only; also leaves no-save mode
    // Takes in what another writer stored since (the browser's storage event calls it): stored values
    // replace ours except for keys this process changed and has not flushed yet. Writes nothing.
    void refresh();

    // Keys for which the higher value wins a merge (progress: it never goes down).
    using KeyRule = std::function<bool(const std::string& key)>;
    void setKeepsHigher(KeyRule rule) { m_keepsHigher = std::move(rule); }
    // Keys of this copy's own live state (the running level): never taken in from another writer.
    void setKeepsOwn(KeyRule rule) { m_keepsOwn = std::move(rule); }
    // Called after a flush or refresh brought in values another writer stored, with those keys.
    using ChangeListener = std::function<void(const std::set<std::string>& keys)>;
    void setOnChangedElsewhere(ChangeListener listener) { m_onChangedElsewhere = std::move(listener); }

    // No-save mode: the stored copy could not be read or the medium cannot be written.
    bool savingDisabled() const { return m_savingDisabled; }
    // True in no-save mode and while the last flush failed: progress of this run may not be kept.
    bool hasSaveProblem() const { return m_savingDisabled || m_lastFlushFailed; }
    // For the player: what went wrong and where the file is (empty when nothing did).
    const std::string& saveProblem() const { return m_saveProblem; }

    struct Value {
        enum class Type { Int, Bool } type = Type::Int;
        int i = 0;
        bool b = false;
    };
    const std::map<std::string, Value>& values() const { return m_values; }

    // The text format (see above), exposed for the fuzzers and tests.
    static std::string serialize(const std::map<std::string, Value>& values);
    // False when the text is corrupt; `out` then holds nothing.
    static bool parse(const std::string& text, std::map<std::string, Value>& out);
    // The merge of a flush: what is stored, with this process's `changed` keys from `mine` on top, keys
    // only `mine` has added, for keys of `keepsHigher` the higher value of the two, and for keys of
    // `keepsOwn` the value of `mine` whenever it has one.
    static std::map<std::string, Value> merge(const std::map<std::string, Value>& stored,
                                              const std::map<std::string, Value>& mine,
                                              const std::set<std::string>& changed, const KeyRule& keepsHigher,
                                              const KeyRule& keepsOwn = {});

private:
    // `unchanged`: the stored copy already holds the merge (nothing to write).
    StoreWrite mergeOnto(const StoreRead& current, std::map<std::string, Value>& merged, bool& unchanged);
    // The merged copy held to the medium's size (see above); false when it cannot be.
    bool fitToMedium(const std::map<std::string, Value>& stored, std::map<std::string, Value>& merged,
                     std::string& text);
    // One try at a flush, waiting up to `wait` for another writer.
    StoreMedium::UpdateStatus flushOnce(std::chrono::milliseconds wait);
    // What another writer stored becomes ours, except this copy's own keys; tells the listener.
    void takeIn(std::map<std::string, Value> merged);
    // The held store was waited for long enough: one log line, and the changes wait for the next flush.
    void giveUpHeldFlush(const char* when);
    void set(const std::string& key, const Value& value);
    void disableSaving(const std::string& why);

    std::map<std::string, Value> m_values;
    std::set<std::string> m_changed;  // written since the last successful flush
    std::set<std::string> m_refused;  // new keys a full store did not take (logged once each)
    KeyRule m_keepsHigher;
    KeyRule m_keepsOwn;
    ChangeListener m_onChangedElsewhere;
    bool m_flushPending = false;  // the last flush found the store held and is being tried again
    std::chrono::steady_clock::time_point m_pendingSince;
    bool m_savingDisabled = false;
    bool m_lastFlushFailed = false;
    std::string m_saveProblem;
    uint64_t m_flushes = 0;
};

}  // namespace fw
