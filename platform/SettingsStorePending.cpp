// The changes kept beside the settings file when the program's end could not write them into
// it, and their taking up by the next read of the settings.

#include "platform/AtomicFile.h"
#include "platform/SettingsStore.h"
#include "platform/SettingsTextFormat.h"
#include "platform/TextEncoding.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::vector<uint8_t> bytesOf(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> dwordBytes(DWORD value)
{
    return { uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24) };
}

void addValue(SettingsKey& key, const char* name, DWORD type, std::vector<uint8_t> data)
{
    key.values[AsciiLowered(name)] = SettingsValue { name, type, std::move(data) };
}

// The value name of key, of type; null when it is missing or of another type (or, for a dword,
// of another length).
const std::vector<uint8_t>* valueOf(const SettingsKey& key, const char* name, DWORD type)
{
    auto it = key.values.find(AsciiLowered(name));
    if (it == key.values.end() || it->second.type != type || (type == REG_DWORD && it->second.data.size() != 4))
        return nullptr;
    return &it->second.data;
}

DWORD dwordOf(const std::vector<uint8_t>& data)
{
    return DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24;
}

} // namespace

SettingsKeyTree SettingsStore::pendingKeysOf(const std::vector<Change>& changes)
{
    KeyTree keys = emptyTree();
    char name[24];
    for (size_t i = 0; i < changes.size(); ++i) {
        const Change& change = changes[i];
        std::snprintf(name, sizeof name, "%08zu", i);
        Key& key = keys.subkeys[name];
        key.name = name;
        // The names and paths as bytes: they go back exactly as they were.
        addValue(key, "Kind", REG_DWORD, dwordBytes(DWORD(change.kind)));
        addValue(key, "Folded", REG_BINARY, bytesOf(change.folded));
        addValue(key, "Path", REG_BINARY, bytesOf(change.path));
        addValue(key, "Name", REG_BINARY, bytesOf(change.name));
        addValue(key, "Type", REG_DWORD, dwordBytes(change.type));
        addValue(key, "Data", REG_BINARY, change.data);
    }
    return keys;
}

std::vector<SettingsStore::Change> SettingsStore::changesOf(const KeyTree& keys)
{
    using Kind = Change::Kind;
    std::vector<Change> changes;
    for (const auto& [folded, key] : keys.subkeys) {
        const auto* kind = valueOf(key, "Kind", REG_DWORD);
        const auto* foldedPath = valueOf(key, "Folded", REG_BINARY);
        const auto* path = valueOf(key, "Path", REG_BINARY);
        const auto* name = valueOf(key, "Name", REG_BINARY);
        const auto* type = valueOf(key, "Type", REG_DWORD);
        const auto* data = valueOf(key, "Data", REG_BINARY);
        if (!kind || !foldedPath || !path || !name || !type || !data || dwordOf(*kind) > DWORD(Kind::ClearKey))
            continue;
        Change change;
        change.kind = Kind(dwordOf(*kind));
        change.folded.assign(foldedPath->begin(), foldedPath->end());
        change.path.assign(path->begin(), path->end());
        change.name.assign(name->begin(), name->end());
        change.type = dwordOf(*type);
        change.data = *data;
        // A key is made only by a path the store itself would take.
        std::string checkedFolded, checkedPath;
        if (change.kind == Kind::CreateKey
            && (SplitKeyPath(change.path, checkedFolded, checkedPath) != ERROR_SUCCESS
                || checkedFolded != change.folded))
            continue;
        if (change.kind == Kind::SetValue && !IsValidValueName(change.name))
            continue;
        changes.push_back(std::move(change));
    }
    return changes;
}

void SettingsStore::takeUpPendingLocked()
{
    const std::string start = m_file.filename().string() + kPendingInfix;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(m_file.parent_path(), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with(start) && it->symlink_status(ec).type() == std::filesystem::file_type::regular)
            files.push_back(it->path());
    // Their names begin with the time they were written: older changes go first.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        std::string text, why;
        KeyTree keys = emptyTree();
        // One that cannot be read now is left for a later start.
        if (!ReadWholeFile(file, text, kMaxFileSize) || !ParseSettingsText(text, keys, why))
            continue;
        for (const Change& change : changesOf(keys))
            if (apply(m_keys, change, nullptr) == ERROR_SUCCESS)
                m_pending.push_back(change);
        m_takenUp.push_back(file);
    }
    if (m_pending.empty())
        dropTakenUpLocked();
    else
        commitLocked();
}

void SettingsStore::dropTakenUpLocked()
{
    for (const std::filesystem::path& file : std::exchange(m_takenUp, {}))
        ::unlink(file.c_str());
}

IoResult SettingsStore::WritePendingAtExit()
{
    std::lock_guard lock(m_mutex);
    // A file that could not be read is never written: the user heard of it at the start.
    if (!m_loaded || m_pending.empty() || m_writeBlocked)
        return IoResult::Success();
    m_lockBusy = false; // the last write waits its whole bound once more
    if (commitLocked() == ERROR_SUCCESS)
        return IoResult::Success();
    const std::string why = m_lockBusy
        ? "Another program held the lock of the settings file for " + std::to_string(kLockWait.count() / 1000)
            + " seconds as the program ended: the settings not yet written could not go into it."
        : "The settings not yet written could not go into the settings file: " + m_saveResult.reason;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%020lld-%lld",
        static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec, static_cast<long long>(::getpid()));
    const std::filesystem::path kept = m_file.parent_path() / (m_file.filename().string() + kPendingInfix + stamp);
    const IoResult written = WriteFileAtomically(kept, SerializeSettingsText(pendingKeysOf(m_pending)), mode_t(0600));
    if (!written)
        return IoResult::Fail(IoFailure::CannotWrite,
            why + " Neither could they be kept beside it: " + written.reason + " The settings of this run are lost.");
    // The new file holds the changes of those taken up at the start too.
    dropTakenUpLocked();
    m_pending.clear();
    return IoResult::Fail(IoFailure::CannotWrite,
        why + " They were kept in \"" + kept.string() + "\"; the next start writes them into the settings.");
}
