// The settings store's file: read, set aside when damaged, merged with what other running copies
// wrote, and written after every change. The key operations are in SettingsStoreKeys.cpp, the
// changes kept beside the file when the program's end cannot write them in
// SettingsStorePending.cpp.

#include "platform/SettingsStore.h"

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/SettingsTextFormat.h"
#include "platform/TextEncoding.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Keys below fresh that old also has keep their identity; the others (all of them without
// old) get new ones.
void keepIdentities(SettingsKey& fresh, const SettingsKey* old, uint64_t& nextId)
{
    for (auto& [folded, subkey] : fresh.subkeys) {
        const SettingsKey* before = nullptr;
        if (old) {
            auto it = old->subkeys.find(folded);
            before = it != old->subkeys.end() ? &it->second : nullptr;
        }
        subkey.id = before ? before->id : nextId++;
        keepIdentities(subkey, before, nextId);
    }
}

// The lock running copies take turns with while they read, merge and write the file, on a lock
// file beside it (the file itself is replaced by every write). Held until the descriptor closes;
// the system drops it when its owner dies.
class SettingsLock
{
public:
    enum class State { Held, Busy, Unavailable };

    // Waits for wait at most.
    SettingsLock(const std::filesystem::path& file, std::chrono::milliseconds wait)
    {
        m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        const WholeFileLock lock = LockWholeFile(m_fd, LOCK_EX, wait);
        m_state = lock == WholeFileLock::Held ? State::Held
            : lock == WholeFileLock::Busy     ? State::Busy
                                              : State::Unavailable;
    }
    ~SettingsLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    State state() const { return m_state; }

private:
    int m_fd = -1;
    State m_state = State::Unavailable;
};

} // namespace

SettingsStore& SettingsStore::Instance()
{
    static SettingsStore store;
    return store;
}

std::filesystem::path SettingsStore::DefaultFolder()
{
    if (const char* own = std::getenv("QUINDEL_CONFIG_HOME"); own && *own)
        return own;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / kFolderName;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config" / kFolderName;
    return {};
}

void SettingsStore::resetLocked()
{
    m_keys = emptyTree();
    m_dirty = false;
    m_pending.clear();
    m_stamp = FileStamp {};
    m_saveResult = IoResult::Success();
    m_writeBlocked = false;
    m_lockBusy = false;
    m_takenUp.clear();
}

void SettingsStore::ensureLoadedLocked()
{
    if (m_loaded)
        return;
    std::filesystem::path folder = DefaultFolder();
    m_loadResult = loadLocked(folder.empty() ? std::filesystem::path() : folder / kFileName);
}

SettingsLoadResult SettingsStore::Open(const std::filesystem::path& file)
{
    std::lock_guard lock(m_mutex);
    m_loadResult = loadLocked(file);
    return m_loadResult;
}

SettingsLoadResult SettingsStore::LoadResult() const
{
    std::lock_guard lock(m_mutex);
    const_cast<SettingsStore*>(this)->ensureLoadedLocked();
    return m_loadResult;
}

std::filesystem::path SettingsStore::FilePath() const
{
    std::lock_guard lock(m_mutex);
    const_cast<SettingsStore*>(this)->ensureLoadedLocked();
    return m_file;
}

void SettingsStore::SetWaitListener(WaitListener listener)
{
    std::lock_guard lock(m_mutex);
    m_waitListener = std::move(listener);
    // Changes taken up at the start may have met the lock before anyone listened.
    if (m_lockBusy && m_waitListener)
        m_waitListener(m_saveResult.reason);
}

IoResult SettingsStore::LastSaveResult() const
{
    std::lock_guard lock(m_mutex);
    return m_saveResult;
}

SettingsStore::FileStamp SettingsStore::stampOf(const std::filesystem::path& file)
{
    FileStamp stamp;
    struct stat st
    {
    };
    if (::stat(file.c_str(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = uint64_t(st.st_dev);
    stamp.inode = uint64_t(st.st_ino);
    stamp.size = uint64_t(st.st_size);
    stamp.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

std::filesystem::path SettingsStore::setAsideLocked(std::string& reason)
{
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    // Behind a symbolic link the file it names is set aside, beside itself, and the link
    // stays for the next save to write through.
    // A link that a save would not follow (another user's, in a folder everybody may write) is
    // set aside itself, and the file it names stays as it is.
    std::filesystem::path file;
    if (!ResolveLinksToWrite(m_file, file))
        file = m_file;
    for (int n = 0; n < 100; ++n) {
        std::string name = file.filename().string() + ".damaged-" + stamp;
        if (n)
            name += "-" + std::to_string(n);
        std::filesystem::path candidate = file.parent_path() / name;
        // link() never replaces an existing file, so no earlier copy is lost.
        if (::link(file.c_str(), candidate.c_str()) == 0) {
            ::unlink(file.c_str());
            return candidate;
        }
        if (errno == EEXIST)
            continue;
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec)) {
            std::filesystem::rename(file, candidate, ec);
            if (!ec)
                return candidate;
        }
        break;
    }
    m_writeBlocked = true;
    reason = "The settings file \"" + m_file.string() + "\" is damaged (" + reason
        + ") and could not be set aside; settings will not be saved in this run.";
    return {};
}

SettingsLoadResult SettingsStore::loadLocked(const std::filesystem::path& file)
{
    m_loaded = true;
    m_file = file;
    resetLocked();
    SettingsLoadResult result;
    if (file.empty()) {
        result.status = SettingsLoadResult::Status::Unreadable;
        result.failure = IoResult::Fail(
            IoFailure::CannotRead, "No folder for the settings: neither HOME nor XDG_CONFIG_HOME is set.");
        m_writeBlocked = true;
        return result;
    }
    const FileStamp stamp = stampOf(file);
    std::string text;
    IoResult read = ReadWholeFile(file, text, kMaxFileSize);
    if (!read) {
        if (read.error == ENOENT) {
            result.status = SettingsLoadResult::Status::Missing;
            takeUpPendingLocked();
            return result;
        }
        if (read.error != EFBIG) {
            result.status = SettingsLoadResult::Status::Unreadable;
            result.failure = read;
            m_writeBlocked = true;
            return result;
        }
    }
    std::string why
        = "it is larger than the " + std::to_string(kMaxFileSize >> 20) + " MB a settings file may hold";
    if (read && ParseSettingsText(text, m_keys, why)) {
        // Never an identity used before, so handles opened before this read stay dead.
        keepIdentities(m_keys, nullptr, m_nextId);
        m_stamp = stamp;
        result.status = SettingsLoadResult::Status::Loaded;
        takeUpPendingLocked();
        return result;
    }

    // Damaged: keep it under another name for the user, and start from the defaults.
    resetLocked();
    result.status = SettingsLoadResult::Status::Damaged;
    result.setAsidePath = setAsideLocked(why);
    const IoFailure kind = read ? IoFailure::Damaged : IoFailure::TooLarge;
    if (result.setAsidePath.empty())
        result.failure = IoResult::Fail(kind, why);
    else
        result.failure = IoResult::Fail(kind,
            "The settings file \"" + file.string() + "\" is damaged (" + why + "). It was kept as \""
                + result.setAsidePath.string() + "\" and the default settings apply.");
    if (!m_writeBlocked)
        takeUpPendingLocked();
    return result;
}

LONG SettingsStore::apply(KeyTree& keys, const Change& change, const KeyTree* previous, bool* created)
{
    using Kind = Change::Kind;
    if (change.kind == Kind::CreateKey) {
        bool addedAny = false;
        AddKeyPath(keys, change.folded, change.path, [&](std::string_view folded, Key& key) {
            const Key* old = previous ? FindKey(*previous, folded) : nullptr;
            key.id = old ? old->id : m_nextId++;
            addedAny = true;
        });
        if (created)
            *created = addedAny;
        return ERROR_SUCCESS;
    }
    Key* found = FindKey(keys, change.folded);
    if (!found)
        return ERROR_KEY_DELETED;
    Key& key = *found;
    switch (change.kind) {
    case Kind::SetValue: {
        auto [v, added] = key.values.try_emplace(AsciiLowered(change.name));
        if (added)
            v->second.name = change.name;
        v->second.type = change.type;
        v->second.data = change.data;
        return ERROR_SUCCESS;
    }
    case Kind::DeleteValue:
        return key.values.erase(AsciiLowered(change.name)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    default:
        break;
    }
    if (change.kind == Kind::DeleteKey && !key.subkeys.empty())
        return ERROR_ACCESS_DENIED; // as the registry: a key with subkeys goes only as a tree
    if (change.kind == Kind::ClearKey || change.folded.empty()) {
        key.subkeys.clear(); // the key itself stays
        key.values.clear();
        return ERROR_SUCCESS;
    }
    const size_t cut = change.folded.rfind('\\');
    Key* parent
        = cut == std::string::npos ? &keys : FindKey(keys, std::string_view(change.folded).substr(0, cut));
    parent->subkeys.erase(change.folded.substr(cut == std::string::npos ? 0 : cut + 1));
    return ERROR_SUCCESS;
}

LONG SettingsStore::changeLocked(const Change& change)
{
    LONG e = apply(m_keys, change, nullptr);
    if (e != ERROR_SUCCESS)
        return e;
    m_pending.push_back(change);
    return commitLocked();
}

void SettingsStore::mergeWithDiskLocked()
{
    const FileStamp now = stampOf(m_file);
    if (!now.exists || now == m_stamp)
        return;
    // Another running copy saved since we last read or wrote: start from its
    // file and apply our own changes on top, as the registry would have merged them.
    std::string text,
        why = "it is larger than the " + std::to_string(kMaxFileSize >> 20) + " MB a settings file may hold";
    KeyTree fresh = emptyTree();
    IoResult read = ReadWholeFile(m_file, text, kMaxFileSize);
    if (!read && read.error != EFBIG)
        return; // gone or unreadable for a moment: our own state is written
    if (!read || !ParseSettingsText(text, fresh, why)) {
        std::filesystem::path aside = setAsideLocked(why);
        m_loadResult.status = SettingsLoadResult::Status::Damaged;
        m_loadResult.setAsidePath = aside;
        m_loadResult.failure = IoResult::Fail(read ? IoFailure::Damaged : IoFailure::TooLarge,
            aside.empty() ? why
                          : "The settings file \"" + m_file.string() + "\" was found damaged (" + why
                    + "). It was kept as \"" + aside.string() + "\".");
        return;
    }
    // Keys both sides know keep their identity, so open handles stay valid.
    keepIdentities(fresh, &m_keys, m_nextId);
    for (const Change& change : m_pending)
        apply(fresh, change, &m_keys);
    m_keys = std::move(fresh);
}

LONG SettingsStore::commitLocked()
{
    if (m_batchDepth > 0) {
        m_dirty = true;
        return ERROR_SUCCESS;
    }
    m_dirty = false;
    if (m_writeBlocked) {
        m_saveResult = IoResult::Fail(IoFailure::CannotWrite,
            m_loadResult.failure.reason.empty() ? "The settings file cannot be written."
                                                : m_loadResult.failure.reason);
        return ERROR_WRITE_FAULT;
    }
    std::error_code ec;
    std::filesystem::path folder = m_file.parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (!ec)
            ::chmod(folder.c_str(), 0700);
    }
    // Serialises the read-merge-write of running copies of the program. A lock file that cannot
    // be made or locked (a file system without locks) leaves the write unserialised, as before.
    const std::filesystem::path lockFile = folder / ("." + m_file.filename().string() + ".lock");
    const SettingsLock lock(lockFile, m_lockBusy ? std::chrono::milliseconds(0) : kLockWait);
    if (lock.state() == SettingsLock::State::Busy) {
        m_saveResult = IoResult::Fail(IoFailure::CannotWrite,
            "Another program held the lock of the settings file (" + lockFile.string() + ") for "
                + std::to_string(kLockWait.count() / 1000)
                + " seconds: the settings are kept and written once it lets go.");
        if (!m_lockBusy && m_waitListener)
            m_waitListener(m_saveResult.reason);
        m_lockBusy = true;
        return ERROR_WRITE_FAULT; // the changes stay pending and go out with the next save
    }
    // A settings file that another program held for all of a wait is not waited for again until a
    // write gets through: each change of a setting would wait as long once more.
    const FileWaitCap waits(m_lockBusy ? std::chrono::milliseconds(0) : std::chrono::milliseconds::max());
    mergeWithDiskLocked();
    if (m_writeBlocked) {
        m_saveResult = IoResult::Fail(IoFailure::CannotWrite, m_loadResult.failure.reason);
        return ERROR_WRITE_FAULT;
    }
    // A new settings file is private; one that is there (or that a link names) keeps its mode.
    struct stat existing
    {
    };
    const std::optional<mode_t> mode
        = ::stat(m_file.c_str(), &existing) == 0 ? std::nullopt : std::optional<mode_t>(0600);
    IoResult written = WriteFileAtomically(m_file, SerializeSettingsText(m_keys), mode);
    if (!written) {
        m_saveResult = written;
        if (written.error == EWOULDBLOCK) {
            if (!m_lockBusy && m_waitListener)
                m_waitListener(m_saveResult.reason);
            m_lockBusy = true;
        }
        return ERROR_WRITE_FAULT; // the changes stay pending and go out with the next save
    }
    m_lockBusy = false;
    m_stamp = stampOf(m_file);
    m_pending.clear();
    dropTakenUpLocked();
    m_saveResult = IoResult::Success();
    return ERROR_SUCCESS;
}

SettingsStore::Batch::Batch(SettingsStore& store)
    : m_store(store)
{
    std::lock_guard lock(m_store.m_mutex);
    m_store.ensureLoadedLocked();
    ++m_store.m_batchDepth;
}

SettingsStore::Batch::~Batch()
{
    std::lock_guard lock(m_store.m_mutex);
    if (--m_store.m_batchDepth == 0 && m_store.m_dirty)
        m_store.commitLocked();
}
