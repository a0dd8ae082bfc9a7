#pragma once

// What stands in for the registry of HKEY_CURRENT_USER: a tree of keys holding
// typed values, kept in one ".reg"-style UTF-8 text file. Every change is
// written to disk before the call returns (temporary file, fsync, rename), so
// a crash loses nothing that was set. A damaged file is set aside under
// another name and reported, never overwritten in place. All members are safe
// to call from several threads.

#include "platform/IoResult.h"
#include "platform/Registry.h"
#include "platform/SettingsKeyTree.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct SettingsLoadResult
{
    enum class Status {
        Loaded, // the file was read
        Missing, // no file yet: every setting has its default
        Damaged, // the file was set aside (setAsidePath) and the defaults apply
        Unreadable, // the file exists but cannot be read; it is left alone and not written
    };
    Status status = Status::Missing;
    // For Damaged (kind Damaged, or TooLarge for a file larger than any settings
    // file) and Unreadable (CannotRead): the kind and the words for the user.
    IoResult failure;
    std::filesystem::path setAsidePath;
    bool ok() const { return status == Status::Loaded || status == Status::Missing; }
};

class SettingsStore
{
public:
    static constexpr const char* kFileName = "settings.reg";
    static constexpr const char* kFolderName = "quindel-nemi";
    static constexpr uint64_t kMaxFileSize = 64u << 20;

    // The process's store. On first use it reads the file in DefaultFolder().
    static SettingsStore& Instance();

    // QUINDEL_CONFIG_HOME when set, else $XDG_CONFIG_HOME/quindel-nemi, else ~/.config/quindel-nemi.
    static std::filesystem::path DefaultFolder();

    // Forgets what is in memory and reads file (tests point the store at a temporary folder).
    // Handles opened before become stale (ERROR_KEY_DELETED).
    SettingsLoadResult Open(const std::filesystem::path& file);
    SettingsLoadResult LoadResult() const;
    std::filesystem::path FilePath() const;
    // The outcome of the last write of the file: why it failed, or success.
    IoResult LastSaveResult() const;

    // How long a write waits for another running copy that writes the file: such a write takes
    // moments, so one held longer is a copy stopped or hung, which must not stop this one.
    static constexpr std::chrono::milliseconds kLockWait { 2000 };
    // Told, with the words for the user, when a write gave up waiting for another program's
    // hold on the file: once, until a write gets through again (the later ones do not wait).
    // The changes stay and go out with the next write. Called with the store's lock held, from
    // whichever thread wrote: it only hands the words on.
    // A listener set while the changes wait already is told at once.
    using WaitListener = std::function<void(const std::string& reason)>;
    void SetWaitListener(WaitListener listener);

    // Beside the settings file, "settings.reg.pending-<time>-<process>": changes that the end of
    // a run could not write into it. The next read of the settings takes each up, applies it on
    // top of the file and writes it in, and removes it once the file holds it.
    static constexpr const char* kPendingInfix = ".pending-";

    // For the program's end: changes no write has taken to the file yet (another program held
    // its lock, the disk refused them) are written once more, waiting kLockWait again. When that
    // fails too they are kept in a pending file, and the failure's reason says so and where, for
    // the user. Success when nothing was left to write.
    IoResult WritePendingAtExit();

    // Holds back writing the file until the outermost batch ends, for callers
    // that set many values at once.
    class Batch
    {
    public:
        explicit Batch(SettingsStore& store = Instance());
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SettingsStore& m_store;
    };

    // The key operations behind platform/Registry.h. A key is named by its
    // path below HKEY_CURRENT_USER ("" for the root) and the identity it had
    // when it was opened, so that a handle to a deleted key stays dead.
    struct KeyRef
    {
        uint64_t id = 0;
        std::string folded; // path with ASCII letters in lower case
    };
    KeyRef Root() const;
    LONG CreateKey(const KeyRef& parent, std::string_view subKey, KeyRef& result, bool* created);
    LONG OpenKey(const KeyRef& parent, std::string_view subKey, KeyRef& result);
    LONG QueryValue(const KeyRef& key, std::string_view name, DWORD* type, std::vector<uint8_t>* data);
    LONG SetValue(const KeyRef& key, std::string_view name, DWORD type, std::span<const uint8_t> data);
    LONG DeleteValue(const KeyRef& key, std::string_view name);
    LONG DeleteKey(const KeyRef& parent, std::string_view subKey, bool withSubkeys);
    LONG EnumKey(const KeyRef& key, DWORD index, std::string* name);
    LONG EnumValue(const KeyRef& key, DWORD index, std::string* name, DWORD* type);

    SettingsStore() = default;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

private:
    using Key = SettingsKey;
    using KeyTree = SettingsKeyTree;

    // A tree holding only the root key.
    static KeyTree emptyTree();

    // One change made in this process, kept until it is on disk so that it can
    // be applied again on top of what another running copy saved meanwhile.
    struct Change
    {
        enum class Kind { CreateKey, SetValue, DeleteValue, DeleteKey, DeleteTree, ClearKey };
        Kind kind = Kind::CreateKey;
        std::string folded, path, name;
        DWORD type = REG_NONE;
        std::vector<uint8_t> data;
    };
    // Identifies one version of the file on disk.
    struct FileStamp
    {
        bool exists = false;
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };

    void ensureLoadedLocked();
    SettingsLoadResult loadLocked(const std::filesystem::path& file);
    void resetLocked();
    Key* findLocked(const KeyRef& ref);
    LONG resolveLocked(const KeyRef& parent, std::string_view subKey, std::string& folded, std::string& path);
    // Applies change to keys; previous, when given, lends its key identities to keys created again.
    LONG apply(KeyTree& keys, const Change& change, const KeyTree* previous, bool* created = nullptr);
    LONG changeLocked(const Change& change);
    LONG commitLocked();
    void mergeWithDiskLocked();
    std::filesystem::path setAsideLocked(std::string& reason);
    void takeUpPendingLocked();
    // The changes as the keys of a pending file, one key each, in order; and back.
    static KeyTree pendingKeysOf(const std::vector<Change>& changes);
    static std::vector<Change> changesOf(const KeyTree& keys);
    void dropTakenUpLocked();
    static FileStamp stampOf(const std::filesystem::path& file);

    mutable std::recursive_mutex m_mutex;
    bool m_loaded = false;
    std::filesystem::path m_file;
    SettingsLoadResult m_loadResult;
    IoResult m_saveResult;
    bool m_writeBlocked = false; // the file could not be read: writing it would lose it
    bool m_lockBusy = false; // a write gave up waiting for the lock or the file and none got through since
    WaitListener m_waitListener;
    int m_batchDepth = 0;
    bool m_dirty = false;
    uint64_t m_nextId = 2;
    KeyTree m_keys;
    std::vector<Change> m_pending;
    // Pending files of earlier runs whose changes are in m_pending, removed once they are written.
    std::vector<std::filesystem::path> m_takenUp;
    FileStamp m_stamp;
};
