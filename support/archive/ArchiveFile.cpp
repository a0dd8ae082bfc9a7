/*
 * Opens a packed archive from a file or from bytes in memory, keeps its directory in a map, and
 * reads, adds, renames and removes members. Stored members are packed and written to the file at
 * the data end as soon as they are added. Solid members collect in m_solidData, which Flush writes
 * as one plain member named kSolidName before it writes the directory and the trailer after the
 * data. Failures pass through fail, which records the result and sets m_failed; most public calls
 * set m_failed on entry and clear it on success. The solid block is loaded at open, and if loading
 * fails, that failure is kept so its members fail at once until the block's entry changes.
 */
#include "support/archive/ArchiveFile.h"

#include "platform/AtomicFile.h"
#include "platform/InPlaceWrite.h"
#include "platform/RegularFile.h"
#include "platform/SizeLimits.h"
#include "support/archive/Crc32.h"
#include "support/archive/MemberCodec.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

// The name is eight bytes with an embedded NUL, so ArchiveKey files the solid block under "~".
const std::string CArchiveFile::kSolidName("~\0solid0", 8);

namespace {

// Members added from strings without kAddSolid are compressed and block-sorted, and Flush stores
// the solid block itself this way.
constexpr unsigned kSolidBlockOptions = kAddCompress | kAddBlockSort;

// A member is extracted only if its name is one file inside the target folder: not empty, not . or
// .., and without a slash, backslash or NUL.
bool isSafeMemberFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos
        && name.find('\0') == std::string::npos;
}

} // namespace

CArchiveFile::CArchiveFile(const std::string& path, bool writable)
{
    Open(path, writable);
}

// Reads an archive from bytes in memory through the same load and solid-block steps as Open, with
// readAt serving reads from m_memory when no file is open.
CArchiveFile::CArchiveFile(ByteSpan bytes)
    : m_memory(bytes)
{
    m_failed = true;
    m_open = load(bytes.size());
    if (m_open) {
        loadSolidBlock();
        m_result = IoResult::Success();
    }
    m_failed = !m_open;
}

// Writes any pending changes before closing; a failed Flush is not reported from here.
CArchiveFile::~CArchiveFile()
{
    Flush();
    close();
}

bool CArchiveFile::fail(IoFailure failure, std::string reason, int error)
{
    return fail(IoResult::Fail(failure, std::move(reason), error));
}

bool CArchiveFile::fail(IoResult result)
{
    m_failed = true;
    m_result = std::move(result);
    return false;
}

// Resets all per-archive state, including the walk iterator, which must not point into the cleared
// map.
void CArchiveFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_unguarded = false;
    m_open = false;
    m_writable = false;
    m_directory.clear();
    m_solidData.clear();
    m_solidLoaded = false;
    m_solidFailure.reset();
    m_walk = m_directory.end();
}

// Only the trailer is checked: a file of at least 16 bytes whose last 16 parse as a trailer of a
// known version counts as an archive. If the open did not guard the read, CheckReadWhole then
// confirms the file stayed the same while it was read.
bool IsArchiveFile(const std::string& path, IoResult* result)
{
    struct stat st
    {
    };
    int fd = -1;
    bool guarded = false;
    IoResult opened = OpenWholeFile(EFileReader::ArchiveProbe, path, fd, st, guarded);
    uint8_t tail[kArchiveTrailerSize] = {};
    bool archive = false;
    if (opened && uint64_t(st.st_size) >= kArchiveTrailerSize) {
        const off_t at = off_t(uint64_t(st.st_size) - kArchiveTrailerSize);
        ArchiveTrailer trailer;
        archive = ::pread(fd, tail, kArchiveTrailerSize, at) == ssize_t(kArchiveTrailerSize)
            && ParseArchiveTrailer(ByteSpan(tail, kArchiveTrailerSize), trailer);
        if (!guarded)
            opened = CheckReadWhole(fd, st, path);
    }
    if (fd >= 0)
        ::close(fd);
    if (result)
        *result = opened;
    // The open's outcome is passed out through result and is also required for a true answer.
    return archive && opened;
}

// Flushes and closes any archive already open, then opens path; a missing file is created only
// when writable. A writable file without a trailer keeps its bytes and gets a new, empty archive
// appended after them.
void CArchiveFile::Open(const std::string& path, bool writable)
{
    if (m_open)
        Flush();
    close();
    m_memory = {};
    m_failed = true;
    m_modified = false;
    m_dataStart = m_dataEnd = 0;
    struct stat st
    {
    };
    // Whether the file exists decides between opening it as it is and creating it with O_EXCL,
    // which fails instead of taking over a file created after this check.
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (!exists && !writable) {
        fail(IoFailure::CannotRead, "The archive " + path + " does not exist.", errno);
        return;
    }
    if (exists) {
        // One to be read is held as every whole file is read, beside the saves that write files
        // in place; one to be written is the program's own new file.
        bool guarded = true;
        IoResult opened = writable ? OpenRegularFile(EFileReader::Archive, path, m_fd, st, O_RDWR)
                                   : OpenWholeFile(EFileReader::Archive, path, m_fd, st, guarded);
        // Whether the read was guarded tells readAt to recheck the file after each read, and
        // m_opened and m_path are what that check compares against.
        m_unguarded = !guarded;
        m_opened = st;
        m_path = path;
        if (!opened) {
            // What the read of a file being saved has to say stands as it is.
            if (opened.reason.starts_with("Cannot ")) {
                fail(std::move(opened));
                close();
                return;
            }
            // Open failures of a writable file count as write failures, except when the path is a
            // directory or the operation is unsupported; those count as read failures.
            fail(writable && opened.error != EISDIR && opened.error != ENOTSUP ? IoFailure::CannotWrite
                                                                               : IoFailure::CannotRead,
                "Cannot open the archive " + opened.reason + ".", opened.error);
            return;
        }
    } else {
        m_fd = ::open(path.c_str(), O_CLOEXEC | O_RDWR | O_CREAT | O_EXCL | O_NOCTTY, 0666);
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
            fail(IoFailure::CannotWrite, "Cannot open the archive " + path + ".", errno);
            close();
            return;
        }
    }
    m_writable = writable;
    // load fills m_directory and the data bounds. Only on NotThisFormat is a writable file taken
    // as an empty archive whose data starts and ends at the old file size.
    if (!load(uint64_t(st.st_size))) {
        // A file without a trailer gets a new archive after its bytes; a
        // damaged directory is left alone.
        if (!writable || m_result.failure != IoFailure::NotThisFormat) {
            close();
            return;
        }
        m_directory.clear();
        m_dataStart = m_dataEnd = uint64_t(st.st_size);
    }
    m_open = true;
    // A damaged solid block leaves the other members readable; its own members
    // then fail, and nothing is added to it (see AddMember).
    loadSolidBlock();
    m_failed = false;
    m_result = IoResult::Success();
}

// Reads the trailer from the last 16 bytes, derives the data area and the directory's span from
// it, then parses the directory. With fileSize 1000, directoryPosition -100 and dataLength 800,
// the data ends at 900 and starts at 100, and the directory is the 84 bytes from 900 up to the
// trailer at 984.
bool CArchiveFile::load(uint64_t fileSize)
{
    std::vector<uint8_t> tail;
    ArchiveTrailer trailer;
    if (fileSize < kArchiveTrailerSize || !readAt(fileSize - kArchiveTrailerSize, kArchiveTrailerSize, tail)
        || !ParseArchiveTrailer(tail, trailer))
        return fail(IoFailure::NotThisFormat, "The file is not an archive.");
    // The directory lies between the data end and the trailer.
    const int64_t dataEnd = int64_t(fileSize) + trailer.directoryPosition;
    const uint64_t trailerStart = fileSize - kArchiveTrailerSize;
    // Rejects a data end before the start of the file or inside the trailer, and a data length
    // that would reach back before the start of the file.
    if (dataEnd < 0 || uint64_t(dataEnd) > trailerStart || trailer.dataLength > uint64_t(dataEnd))
        return fail(IoFailure::Damaged, "The archive's trailer is damaged.");
    m_dataEnd = uint64_t(dataEnd);
    m_dataStart = m_dataEnd - trailer.dataLength;
    // The directory's size is checked before it is read, so a damaged trailer cannot make readAt
    // allocate more than the limit.
    if (trailerStart - m_dataEnd > kMaxArchiveDirectory)
        return fail(
            LimitRefusal("The archive's directory", trailerStart - m_dataEnd, kMaxArchiveDirectory, "64 MB"));
    std::vector<uint8_t> directory;
    if (!readAt(m_dataEnd, trailerStart - m_dataEnd, directory))
        return false;
    // The current time is what entries of directories older than version 5 get as their time.
    IoResult r = ParseArchiveDirectory(directory, trailer.flags, uint64_t(std::time(nullptr)), m_directory);
    if (!r.ok())
        return fail(std::move(r));
    m_walk = m_directory.end();
    return true;
}

// Loads the solid block into m_solidData once, and later calls return at once. An archive with no
// solid entry gets an empty block.
bool CArchiveFile::loadSolidBlock()
{
    if (m_solidLoaded)
        return true;
    // A block that failed fails the same way again: its members fail at once.
    if (m_solidFailure)
        return fail(*m_solidFailure);
    if (!FindEntry(kSolidName)) {
        m_solidData.clear();
        m_solidLoaded = true;
        return true;
    }
    // The solid block is itself a plain member: one marked solid is damage, not a loop.
    if (m_loadingSolid)
        return fail(IoFailure::Damaged, "The archive's solid block is damaged.");
    m_loadingSolid = true;
    std::vector<uint8_t> bytes;
    // The block's CRC is checked here, so a damaged block is kept as a failure rather than loaded.
    m_solidLoaded = ReadMember(kSolidName, true, bytes);
    m_loadingSolid = false;
    if (m_solidLoaded) {
        m_solidData.assign(bytes.begin(), bytes.end());
    } else {
        // Later calls replay this failure until forgetSolidFailure clears it.
        m_solidFailure = m_result;
    }
    return m_solidLoaded;
}

// A new entry for the solid block is worth reading again.
void CArchiveFile::forgetSolidFailure(const std::string& key)
{
    if (key == ArchiveKey(kSolidName))
        m_solidFailure.reset();
}

// Reads exactly length bytes at offset, from the file or from m_memory when no file is open. A
// file that ends too soon counts as damage, and a read interrupted by EINTR is retried.
bool CArchiveFile::readAt(uint64_t offset, uint64_t length, std::vector<uint8_t>& out)
{
    try {
        // The buffer is sized before the read, so a huge length fails here as TooLarge.
        out.resize(size_t(length));
    } catch (const std::bad_alloc&) {
        return fail(IoFailure::TooLarge, "Not enough memory to read the archive.");
    }
    if (m_fd < 0) {
        if (!RangeInside(offset, length, m_memory.size()))
            return fail(IoFailure::Damaged, "The archive is shorter than it says.");
        std::copy_n(m_memory.begin() + ptrdiff_t(offset), length, out.begin());
        return true;
    }
    uint64_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(m_fd, out.data() + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(IoFailure::CannotRead, "Cannot read the archive.", errno);
        if (n == 0)
            return fail(IoFailure::Damaged, "The archive is shorter than it says.");
        done += uint64_t(n);
    }
    // A file read without a guard is checked after every read against its state at open, so a
    // change during reading fails the read.
    if (m_unguarded) {
        if (IoResult same = CheckReadWhole(m_fd, m_opened, m_path); !same)
            return fail(std::move(same));
    }
    return true;
}

// Writes all of data at offset and retries on EINTR; a write of zero bytes counts as failure, so
// the loop cannot spin.
bool CArchiveFile::writeAt(uint64_t offset, ByteSpan data)
{
    uint64_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pwrite(m_fd, data.data() + done, data.size() - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(IoFailure::CannotWrite, "Cannot write the archive.", errno);
        done += uint64_t(n);
    }
    return true;
}

// The lookup uses the key, so names that differ only after an embedded NUL find the same entry.
const ArchiveEntry* CArchiveFile::FindEntry(const std::string& name) const
{
    auto it = m_directory.find(ArchiveKey(name));
    return it == m_directory.end() ? nullptr : &it->second;
}

// Finds the entry and refuses one larger than kMaxMemberSize before reading. It then reads the
// member from the solid block or the data area and, with checkCrc, compares the CRC when the entry
// has one. bytes is left empty on every failure.
bool CArchiveFile::ReadMember(const std::string& name, bool checkCrc, std::vector<uint8_t>& bytes)
{
    m_failed = true;
    bytes.clear();
    const ArchiveEntry* found = FindEntry(name);
    if (!m_open || !found)
        return fail(IoFailure::CannotRead, "The archive holds no member " + ArchiveKey(name) + ".");
    const ArchiveEntry entry = *found;
    if (entry.size > kMaxMemberSize)
        return fail(LimitRefusal("The member " + ArchiveKey(name), entry.size, kMaxMemberSize, "256 MB"));
    const bool read
        = entry.flags & kEntrySolid ? readSolidMember(entry, bytes) : readStoredMember(entry, bytes);
    if (!read) {
        bytes.clear();
        return false;
    }
    if (checkCrc && entry.hasCrc && Crc32(bytes) != entry.crc) {
        bytes.clear();
        return fail(IoFailure::Damaged, "The member " + ArchiveKey(name) + " fails its check.");
    }
    m_failed = false;
    return true;
}

// Solid members are slices of the loaded block: offset and size index m_solidData directly, and no
// packed size is used.
bool CArchiveFile::readSolidMember(const ArchiveEntry& entry, std::vector<uint8_t>& bytes)
{
    if (!loadSolidBlock())
        return false;
    if (!RangeInside(entry.offset, entry.size, m_solidData.size()))
        return fail(
            IoFailure::Damaged, "The member " + ArchiveKey(entry.name) + " lies outside the solid block.");
    const auto* start = reinterpret_cast<const uint8_t*>(m_solidData.data()) + entry.offset;
    bytes.assign(start, start + entry.size);
    return true;
}

// Offsets count from the data start, so the packed range must lie inside the data area before it
// is read; UnpackMember then expands it to entry.size bytes.
bool CArchiveFile::readStoredMember(const ArchiveEntry& entry, std::vector<uint8_t>& bytes)
{
    if (!RangeInside(entry.offset, entry.packedSize, m_dataEnd - m_dataStart))
        return fail(
            IoFailure::Damaged, "The member " + ArchiveKey(entry.name) + " lies outside the archive.");
    std::vector<uint8_t> packed;
    if (!readAt(m_dataStart + entry.offset, entry.packedSize, packed))
        return false;
    try {
        IoResult r = UnpackMember(packed, entry.flags, entry.size, bytes);
        return r.ok() || fail(std::move(r));
    } catch (const std::bad_alloc&) {
        return fail(IoFailure::TooLarge, "Not enough memory to read the member.");
    }
}

std::string CArchiveFile::ReadMemberAsString(const std::string& name)
{
    std::vector<uint8_t> bytes;
    if (!ReadMember(name, true, bytes))
        return std::string();
    return std::string(bytes.begin(), bytes.end());
}

// Returns the number of bytes written, or 0 on failure. A member of zero bytes also returns 0, so
// m_failed tells the two cases apart.
uint64_t CArchiveFile::ExtractMember(const std::string& name, const std::string& folder, bool checkCrc)
{
    if (!isSafeMemberFileName(name)) {
        fail(IoFailure::CannotWrite, "The member name " + ArchiveKey(name) + " would leave the folder.");
        return 0;
    }
    std::vector<uint8_t> bytes;
    if (!ReadMember(name, checkCrc, bytes))
        return 0;
    // A slash is added only when folder is not empty and does not already end in one: folder out
    // and name a give out/a.
    const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
    IoResult r = WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!r.ok()) {
        fail(std::move(r));
        return 0;
    }
    return bytes.size();
}

// Adds a member or replaces one with the same key. Solid members are appended to m_solidData and
// reach the file only at Flush. Other members are packed and written at once after the current
// data end, so the data area grows and replaced bytes stay behind unused. Returns the entry now in
// the directory, or nullptr with the failure recorded.
const ArchiveEntry* CArchiveFile::AddMember(ByteSpan data, const std::string& name, unsigned options)
{
    m_failed = true;
    if (!m_open || !m_writable) {
        fail(IoFailure::CannotWrite, "The archive is not open for writing.");
        return nullptr;
    }
    if (data.size() > kMaxMemberSize || name.size() > UINT16_MAX) {
        fail(IoFailure::TooLarge, "The member " + ArchiveKey(name) + " is too large for the archive.");
        return nullptr;
    }
    ArchiveEntry entry;
    entry.name = name;
    entry.size = uint32_t(data.size());
    entry.crc = Crc32(data);
    try {
        if (options & kAddSolid) {
            entry.flags = kEntrySolid;
            // Without the block's bytes every other solid member would be lost.
            if (!loadSolidBlock()) {
                fail(IoFailure::Damaged,
                    "The archive's solid block is damaged: no solid member can be added.");
                return nullptr;
            }
            const ArchiveEntry* old = FindEntry(name);
            // Replacing a solid member drops the old entry and compacts the block first, so the
            // old bytes do not stay in the block behind the new copy.
            if (old && (old->flags & kEntrySolid)) {
                m_directory.erase(ArchiveKey(name));
                if (!rebuildSolidBlock())
                    return nullptr;
            }
            // Offsets inside the block are 32-bit, so the block may not grow past UINT32_MAX
            // bytes.
            if (m_solidData.size() + data.size() > UINT32_MAX) {
                fail(IoFailure::TooLarge, "The archive's solid block is too large.");
                return nullptr;
            }
            entry.offset = uint32_t(m_solidData.size());
            m_solidData.append(reinterpret_cast<const char*>(data.data()), data.size());
        } else {
            std::vector<uint8_t> packed;
            IoResult r = PackMember(data, options, entry.flags, packed);
            if (!r.ok()) {
                fail(std::move(r));
                return nullptr;
            }
            // Stored offsets are 32-bit and relative to the data start, so the new member must end
            // within UINT32_MAX bytes of it.
            const uint64_t offset = m_dataEnd - m_dataStart;
            if (offset > UINT32_MAX || packed.size() > UINT32_MAX - offset) {
                fail(IoFailure::TooLarge, "The archive is too large.");
                return nullptr;
            }
            // The packed bytes overwrite whatever followed the data end, which is the old
            // directory; Flush later writes a new directory and trailer after the new data end.
            if (!writeAt(m_dataEnd, packed))
                return nullptr;
            entry.offset = uint32_t(offset);
            entry.packedSize = uint32_t(packed.size());
            m_dataEnd += packed.size();
        }
    } catch (const std::bad_alloc&) {
        fail(IoFailure::TooLarge, "Not enough memory to add the member.");
        return nullptr;
    }
    // SetEntry replaces any entry with the same key and clears a remembered solid-block failure
    // when the entry is the block itself.
    SetEntry(entry);
    m_modified = true;
    m_failed = false;
    return FindEntry(name);
}

const ArchiveEntry* CArchiveFile::AddMemberFromFile(
    const std::string& path, const std::string& name, unsigned options)
{
    // The file is read whole and refused beyond kMaxMemberSize, then added like any other bytes.
    std::string bytes;
    IoResult r = ReadWholeFile(path, bytes, kMaxMemberSize);
    if (!r.ok()) {
        fail(std::move(r));
        return nullptr;
    }
    return AddMember(ByteSpan(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), name, options);
}

const ArchiveEntry* CArchiveFile::AddSolidText(const std::string& name, std::string_view text)
{
    return AddMemberFromString(name, text, true);
}

const ArchiveEntry* CArchiveFile::AddMemberFromString(
    const std::string& name, std::string_view data, bool solid)
{
    return AddMember(ByteSpan(reinterpret_cast<const uint8_t*>(data.data()), data.size()), name,
        solid ? unsigned(kAddSolid) : kSolidBlockOptions);
}

// Only drops the entry and returns 1 or 0. A stored member's bytes stay in the data area, and a
// solid member's bytes stay in m_solidData.
int CArchiveFile::RemoveMember(const std::string& name)
{
    const auto removed = int(m_directory.erase(ArchiveKey(name)));
    forgetSolidFailure(ArchiveKey(name));
    if (removed > 0) {
        m_modified = true;
        m_walk = m_directory.end();
    }
    return removed;
}

// The entry keeps its offset and bytes under the new key, and any member already under that key is
// replaced.
bool CArchiveFile::RenameMember(const std::string& oldName, const std::string& newName)
{
    auto it = m_directory.find(ArchiveKey(oldName));
    if (it == m_directory.end() || newName.size() > UINT16_MAX)
        return false;
    ArchiveEntry entry = it->second;
    m_directory.erase(it);
    forgetSolidFailure(ArchiveKey(oldName));
    entry.name = newName;
    SetEntry(entry);
    m_modified = true;
    m_walk = m_directory.end();
    return true;
}

// Starts a walk in key order. Every change to the directory resets the walk to the end, after
// which GetNextEntry returns nullptr.
const ArchiveEntry* CArchiveFile::GetFirstEntry()
{
    m_walk = m_directory.begin();
    return m_walk == m_directory.end() ? nullptr : &m_walk->second;
}

const ArchiveEntry* CArchiveFile::GetNextEntry()
{
    // Once the walk reaches the end it stays there, so later calls keep returning nullptr.
    if (m_walk == m_directory.end() || ++m_walk == m_directory.end())
        return nullptr;
    return &m_walk->second;
}

void CArchiveFile::SetEntry(const ArchiveEntry& entry)
{
    m_directory[ArchiveKey(entry.name)] = entry;
    forgetSolidFailure(ArchiveKey(entry.name));
}

// Copies each solid member's bytes into a new block in key order and moves its offset to match,
// dropping entries whose range lies outside the old block. A 4-byte member that follows a 6-byte
// one in key order moves to offset 6.
bool CArchiveFile::rebuildSolidBlock()
{
    std::string rebuilt;
    for (auto it = m_directory.begin(); it != m_directory.end();) {
        ArchiveEntry& e = it->second;
        if (!(e.flags & kEntrySolid)) {
            ++it;
            continue;
        }
        // A solid member that does not lie in the block has no bytes to keep.
        if (!RangeInside(e.offset, e.size, m_solidData.size())) {
            it = m_directory.erase(it);
            continue;
        }
        const std::string_view bytes(m_solidData.data() + e.offset, e.size);
        e.offset = uint32_t(rebuilt.size());
        rebuilt += bytes;
        ++it;
    }
    m_solidData = std::move(rebuilt);
    m_walk = m_directory.end();
    return true;
}

// Writes nothing unless something changed. The solid block is stored first as a plain member,
// because storing it moves the data end that the directory is written after.
bool CArchiveFile::Flush()
{
    if (!m_modified)
        return true;
    m_failed = true;
    if (!m_open || !m_writable)
        return fail(IoFailure::CannotWrite, "The archive is not open for writing.");
    if (!m_solidData.empty() && !AddMemberFromString(kSolidName, m_solidData, false))
        return false;
    if (!writeDirectory())
        return false;
    m_modified = false;
    m_failed = false;
    return true;
}

// We write only directories whose entries carry a CRC: entries read from an
// older one get theirs from their bytes.
void CArchiveFile::addMissingChecks()
{
    std::vector<uint8_t> bytes;
    for (auto& [key, entry] : m_directory) {
        if (entry.hasCrc)
            continue;
        if (ReadMember(entry.name, false, bytes))
            entry.crc = Crc32(bytes);
        entry.hasCrc = true;
    }
    m_walk = m_directory.end();
}

// Writes the directory right after the data end and the trailer as the file's last 16 bytes, then
// syncs the file.
bool CArchiveFile::writeDirectory()
{
    addMissingChecks();
    std::vector<uint8_t> directory;
    IoResult r = AppendArchiveDirectory(directory, m_directory);
    if (!r.ok())
        return fail(std::move(r));
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0)
        return fail(IoFailure::CannotWrite, "Cannot write the archive.", errno);
    // The trailer always ends the file, also behind the stale end of a longer old directory.
    const uint64_t directoryEnd = m_dataEnd + directory.size();
    const uint64_t fileSize = uint64_t(st.st_size);
    // The file is never shortened, so when an older, longer directory leaves bytes behind, the new
    // trailer overwrites the old one and the gap stays. With the data end at 900, a new 50-byte
    // directory and a 1000-byte file, the trailer goes at 984 and records -100.
    const uint64_t trailerAt = std::max(
        directoryEnd, fileSize >= kArchiveTrailerSize ? fileSize - kArchiveTrailerSize : uint64_t(0));
    const uint64_t dataLength = m_dataEnd - m_dataStart;
    const uint64_t back = trailerAt + kArchiveTrailerSize - m_dataEnd;
    // The trailer stores the data length in 32 bits and the distance back as a negative 32-bit
    // value, so both must fit.
    if (dataLength > UINT32_MAX || back > uint64_t(INT32_MAX))
        return fail(IoFailure::TooLarge, "The archive is too large.");
    std::vector<uint8_t> trailer;
    AppendArchiveTrailer(trailer, { uint32_t(dataLength), -int32_t(back), kArchiveWriteFlags });
    if (!writeAt(m_dataEnd, directory) || !writeAt(trailerAt, trailer))
        return false;
    if (::fsync(m_fd) != 0)
        return fail(IoFailure::CannotWrite, "Cannot write the archive.", errno);
    return true;
}

// Appends a compacted copy of the archive to out. Each stored member whose packed range lies
// inside the data area is copied in key order with a new offset, and solid members keep their
// offsets in the block; the directory and a trailer follow. The file is left unchanged, though
// CRCs may be added to the in-memory directory.
bool CArchiveFile::CopyTo(std::vector<uint8_t>& out)
{
    m_failed = true;
    if (!m_open)
        return fail(IoFailure::CannotRead, "The archive is not open.");
    addMissingChecks();
    const size_t start = out.size();
    ArchiveDirectory copied;
    std::vector<uint8_t> packed;
    for (const auto& [key, entry] : m_directory) {
        ArchiveEntry e = entry;
        // Solid members stay where they are in the solid block, which is copied as a member.
        if (!(e.flags & kEntrySolid)) {
            // A member whose bytes lie outside the data area has nothing to copy.
            if (!RangeInside(e.offset, e.packedSize, m_dataEnd - m_dataStart))
                continue;
            if (!readAt(m_dataStart + e.offset, e.packedSize, packed))
                return false;
            // Offsets count from where this copy began in out, so out may already hold other
            // bytes.
            const uint64_t offset = out.size() - start;
            if (offset > UINT32_MAX)
                return fail(IoFailure::TooLarge, "The archive is too large.");
            e.offset = uint32_t(offset);
            out.insert(out.end(), packed.begin(), packed.end());
        }
        copied.emplace(key, std::move(e));
    }
    const size_t directoryStart = out.size();
    IoResult r = AppendArchiveDirectory(out, copied);
    if (!r.ok())
        return fail(std::move(r));
    // The trailer points back over the directory and itself: a 40-byte directory gives -56.
    const uint64_t back = out.size() - directoryStart + kArchiveTrailerSize;
    if (directoryStart - start > UINT32_MAX || back > uint64_t(INT32_MAX))
        return fail(IoFailure::TooLarge, "The archive is too large.");
    AppendArchiveTrailer(out, { uint32_t(directoryStart - start), -int32_t(back), kArchiveWriteFlags });
    m_failed = false;
    return true;
}
