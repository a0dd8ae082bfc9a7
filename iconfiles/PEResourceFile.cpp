/*
 * Reads the resource tree of a PE executable from a byte view without loading it. ParseHeaders
 * checks the MZ and PE signatures, finds the section holding the resource directory's RVA, and
 * stores a delta that turns any RVA into a file offset by adding it. Parse then checks the root
 * directory. MakeDir and MakeEntry turn one entry into a sub-directory or a resource; each copies
 * the root address, view and delta, so every later read is range-checked against the same file.
 * Lookups by identifier scan the identifier entries, lookups by name compare names read by
 * ReadResourceName, and CPEResourceIndex sorts identifiers once for repeated lookups.
 */
#include "iconfiles/PEResourceFile.h"

#include <algorithm>

namespace {

constexpr uint64_t kDosRelocationOffset = 0x18;
constexpr uint16_t kFirstNewStyleRelocation = 0x40; // below it: a plain DOS program
constexpr uint64_t kNewHeaderPointer = 0x3C;
constexpr uint64_t kPeHeaderSpan = 248; // signature, file header and a 32-bit optional header
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint64_t kResourceRvaPe32 = 136;
constexpr uint64_t kResourceRvaPe32Plus = 152;
constexpr uint64_t kDirectoryHeaderSize = 16;
constexpr uint64_t kDirectoryEntrySize = 8;
constexpr uint64_t kDataEntrySize = 16;
constexpr uint64_t kSectionHeaderSize = 40;
constexpr uint32_t kSubdirectoryBit = 0x80000000u;

// File offset of an RVA inside the resource section, or -1 when it is not a
// position inside the file.
int64_t FileOffsetOf(uint64_t rva, int64_t delta, uint64_t fileSize)
{
    // With a section at virtual address 0x3000 whose raw data starts at 0x1200, delta is -0x1E00,
    // so RVA 0x3010 becomes file offset 0x1210.
    const int64_t offset = static_cast<int64_t>(rva) + delta;
    // An offset equal to the file size still passes here; callers then check the bytes they need
    // with RangeInside.
    if (offset < 0 || static_cast<uint64_t>(offset) > fileSize)
        return -1;
    return offset;
}

// The name a named entry's word points at (a 16-bit length, then 16-bit characters, in the
// resource section), each character narrowed to its low byte and at most `limit` of them; empty
// for an identifier or a name that does not lie inside the file.
std::string ReadResourceName(
    ByteSpan view, int64_t delta, uint32_t rootAddress, uint32_t nameOrId, size_t limit)
{
    // A name's offset counts from the root of the resource section and is marked by the top bit;
    // an identifier word or an unusable root gives an empty name.
    if (!(nameOrId & kSubdirectoryBit) || !rootAddress)
        return {};
    const uint64_t rva = uint64_t { rootAddress } + (nameOrId & ~kSubdirectoryBit);
    const int64_t offset = FileOffsetOf(rva, delta, view.size());
    if (offset < 0 || !RangeInside(static_cast<uint64_t>(offset), 2, view.size()))
        return {};
    // The length is capped before its characters are checked. A stored length of 300 with limit
    // 255 reads 255 characters, that is 510 bytes after the length word.
    const size_t length = std::min<size_t>(LoadU16(view.data() + offset), limit);
    if (!RangeInside(static_cast<uint64_t>(offset) + 2, 2 * uint64_t { length }, view.size()))
        return {};
    std::string name(length, '\0');
    for (size_t i = 0; i < length; ++i)
        name[i] = static_cast<char>(view[static_cast<size_t>(offset) + 2 + 2 * i]);
    return name;
}

} // namespace

void CPEResourceDir::Parse(uint32_t address)
{
    m_dirAddress = address;
    const uint64_t size = m_view.size();
    const int64_t offset = FileOffsetOf(address, m_delta, size);
    // The 16-byte header holds the named-entry count at offset 12 and the identifier-entry count
    // at 14; named entries come first in the array.
    if (offset < 0 || !RangeInside(static_cast<uint64_t>(offset), kDirectoryHeaderSize, size)) {
        m_rootAddress = 0;
        return;
    }
    const uint8_t* header = m_view.data() + offset;
    const uint32_t named = LoadU16(header + 12);
    m_idEntryCount = LoadU16(header + 14);
    m_entryCount = named + m_idEntryCount;
    m_firstEntry = static_cast<uint64_t>(offset) + kDirectoryHeaderSize;
    m_firstIdEntry = m_firstEntry + kDirectoryEntrySize * named;
    // An entry array running past the file zeroes the root address, so IsUsable is false and every
    // lookup on this directory returns null.
    if (!RangeInside(m_firstEntry, kDirectoryEntrySize * m_entryCount, size)) {
        m_rootAddress = 0;
        m_entryCount = 0;
    }
}

std::unique_ptr<CPEResourceEntry> CPEResourceDir::MakeEntry(uint32_t index) const
{
    if (!m_rootAddress || index >= m_entryCount)
        return nullptr;
    const uint64_t size = m_view.size();
    const uint8_t* entry = m_view.data() + m_firstEntry + kDirectoryEntrySize * index;
    const uint32_t nameOrId = LoadU32(entry);
    const uint64_t languageDirRva = uint64_t { m_rootAddress } + (LoadU32(entry + 4) & ~kSubdirectoryBit);

    // Resources are taken in the first language their directory lists.
    const int64_t languageDir = FileOffsetOf(languageDirRva, m_delta, size);
    // The language directory must hold its header and at least one 8-byte entry, whose offset word
    // sits at header offset 20.
    if (languageDir < 0
        || !RangeInside(static_cast<uint64_t>(languageDir), kDirectoryHeaderSize + kDirectoryEntrySize, size))
        return nullptr;
    const uint8_t* languageHeader = m_view.data() + languageDir;
    // A language directory that lists no entries yields no resource.
    if (LoadU16(languageHeader + 12) + LoadU16(languageHeader + 14) == 0)
        return nullptr;
    const uint64_t dataEntryRva
        = uint64_t { m_rootAddress } + (LoadU32(languageHeader + 20) & ~kSubdirectoryBit);
    const int64_t dataEntry = FileOffsetOf(dataEntryRva, m_delta, size);
    // The data entry's RVA is stored in 32 bits, so a sum beyond that range is refused rather than
    // truncated.
    if (dataEntryRva > UINT32_MAX || dataEntry < 0
        || !RangeInside(static_cast<uint64_t>(dataEntry), kDataEntrySize, size))
        return nullptr;

    std::unique_ptr<CPEResourceEntry> result(new CPEResourceEntry);
    result->m_dataEntryAddress = static_cast<uint32_t>(dataEntryRva);
    result->m_rootAddress = m_rootAddress;
    result->m_view = m_view;
    result->m_delta = m_delta;
    result->m_index = index;
    result->m_nameOrId = nameOrId;
    // The data address and size are not checked here; GetData and GetFileOffset check them when
    // the bytes are asked for.
    result->m_dataAddress = LoadU32(m_view.data() + dataEntry);
    result->m_size = LoadU32(m_view.data() + dataEntry + 4);
    return result;
}

std::unique_ptr<CPEResourceDir> CPEResourceDir::MakeDir(uint32_t index) const
{
    if (!m_rootAddress || index >= m_entryCount)
        return nullptr;
    const uint8_t* entry = m_view.data() + m_firstEntry + kDirectoryEntrySize * index;
    const uint64_t rva = uint64_t { m_rootAddress } + (LoadU32(entry + 4) & ~kSubdirectoryBit);
    // Root plus offset can exceed 32 bits, and Parse takes a 32-bit address.
    if (rva > UINT32_MAX)
        return nullptr;
    std::unique_ptr<CPEResourceDir> dir(new CPEResourceDir);
    dir->m_rootAddress = m_rootAddress;
    dir->m_view = m_view;
    dir->m_delta = m_delta;
    dir->m_indexInParent = index;
    dir->m_nameOrId = LoadU32(entry);
    dir->Parse(static_cast<uint32_t>(rva));
    // A sub-directory that fails Parse is dropped, so callers get null rather than an unusable
    // object.
    if (!dir->IsUsable())
        return nullptr;
    return dir;
}

std::unique_ptr<CPEResourceDir> CPEResourceDir::FindType(uint32_t id) const
{
    if (!m_rootAddress)
        return nullptr;
    // The named count is recovered from the distance between the first entry and the first
    // identifier entry.
    const uint32_t named = static_cast<uint32_t>((m_firstIdEntry - m_firstEntry) / kDirectoryEntrySize);
    for (uint32_t i = 0; i < m_idEntryCount; ++i) {
        const uint8_t* entry = m_view.data() + m_firstIdEntry + kDirectoryEntrySize * i;
        // Only the low 16 bits of the identifier word are compared, so an id above 0xFFFF never
        // matches; id 14 matches the word 0x0000000E.
        if ((LoadU32(entry) & 0xFFFF) == id)
            return MakeDir(named + i);
    }
    return nullptr;
}

namespace {

// The index of the first named entry whose name equals `name`; -1 when none does.
int64_t FindNamed(ByteSpan view, int64_t delta, uint32_t rootAddress, uint64_t firstEntry, uint32_t named,
    std::string_view name)
{
    // Stored names are read back at most kMaxNameLength characters long, so a longer search name
    // could never be equal.
    if (!rootAddress || name.size() > CPEResourceDir::kMaxNameLength)
        return -1;
    for (uint32_t i = 0; i < named; ++i) {
        const uint32_t nameOrId = LoadU32(view.data() + firstEntry + kDirectoryEntrySize * i);
        if ((nameOrId & kSubdirectoryBit)
            && ReadResourceName(view, delta, rootAddress, nameOrId, CPEResourceDir::kMaxNameLength) == name)
            return i;
    }
    return -1;
}

} // namespace

std::unique_ptr<CPEResourceDir> CPEResourceDir::FindType(std::string_view name) const
{
    const uint32_t named = static_cast<uint32_t>((m_firstIdEntry - m_firstEntry) / kDirectoryEntrySize);
    // FindNamed returns -1 on an unusable root, so this also yields null.
    const int64_t i = FindNamed(m_view, m_delta, m_rootAddress, m_firstEntry, named, name);
    return i < 0 ? nullptr : MakeDir(static_cast<uint32_t>(i));
}

std::unique_ptr<CPEResourceEntry> CPEResourceDir::FindEntry(std::string_view name) const
{
    const uint32_t named = static_cast<uint32_t>((m_firstIdEntry - m_firstEntry) / kDirectoryEntrySize);
    const int64_t i = FindNamed(m_view, m_delta, m_rootAddress, m_firstEntry, named, name);
    return i < 0 ? nullptr : MakeEntry(static_cast<uint32_t>(i));
}

std::unique_ptr<CPEResourceDir> CPEResourceDir::GetNextDir(std::unique_ptr<CPEResourceDir> previous) const
{
    // The previous entry is released before the next one is built; iteration resumes after its
    // index in this directory.
    uint32_t index = previous ? previous->m_indexInParent + 1 : 0;
    previous.reset();
    for (; index < GetEntryCount(); ++index) {
        // An entry without the sub-directory bit points at data, not at a directory.
        const uint8_t* entry = m_view.data() + m_firstEntry + kDirectoryEntrySize * index;
        // The top bit of the offset word marks a sub-directory.
        if (!(LoadU32(entry + 4) & kSubdirectoryBit))
            continue;
        if (auto dir = MakeDir(index))
            return dir;
    }
    return nullptr;
}

std::string CPEResourceDir::GetName() const
{
    return ReadResourceName(m_view, m_delta, m_rootAddress, m_nameOrId, kMaxNameLength);
}

std::string CPEResourceEntry::GetName() const
{
    return ReadResourceName(m_view, m_delta, m_rootAddress, m_nameOrId, CPEResourceDir::kMaxNameLength);
}

std::unique_ptr<CPEResourceEntry> CPEResourceDir::FindEntry(uint32_t id) const
{
    if (!m_rootAddress)
        return nullptr;
    const uint32_t named = static_cast<uint32_t>((m_firstIdEntry - m_firstEntry) / kDirectoryEntrySize);
    for (uint32_t i = 0; i < m_idEntryCount; ++i) {
        const uint8_t* entry = m_view.data() + m_firstIdEntry + kDirectoryEntrySize * i;
        if ((LoadU32(entry) & 0xFFFF) == id)
            return MakeEntry(named + i);
    }
    return nullptr;
}

CPEResourceIndex::CPEResourceIndex(const CPEResourceDir& dir)
    : m_dir(dir)
{
    if (!dir.m_rootAddress)
        return;
    const uint32_t named
        = static_cast<uint32_t>((dir.m_firstIdEntry - dir.m_firstEntry) / kDirectoryEntrySize);
    m_entries.reserve(dir.m_idEntryCount);
    for (uint32_t i = 0; i < dir.m_idEntryCount; ++i) {
        const uint8_t* entry = dir.m_view.data() + dir.m_firstIdEntry + kDirectoryEntrySize * i;
        // The key holds the identifier in the high 32 bits and the entry index in the low ones:
        // identifier 5 at index 3 gives 0x0000000500000003.
        m_entries.push_back(uint64_t { LoadU16(entry) } << 32 | (named + i));
    }
    // Ties keep their directory order: a lookup takes the first entry, as a scan would.
    std::sort(m_entries.begin(), m_entries.end());
}

std::unique_ptr<CPEResourceEntry> CPEResourceIndex::FindEntry(uint32_t id) const
{
    // The keys hold only 16-bit identifiers, so a larger id cannot match.
    if (id > UINT16_MAX)
        return nullptr;
    const uint64_t key = uint64_t { id } << 32;
    // The key with index 0 sorts before every entry of that identifier, so lower_bound lands on
    // the one with the lowest index.
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), key);
    if (found == m_entries.end() || *found >> 32 != id)
        return nullptr;
    // The cast keeps the low 32 bits, which are the entry index.
    return m_dir.MakeEntry(static_cast<uint32_t>(*found));
}

std::unique_ptr<CPEResourceEntry> CPEResourceDir::GetNextEntry(
    std::unique_ptr<CPEResourceEntry> previous) const
{
    uint32_t index = previous ? previous->m_index + 1 : 0;
    previous.reset();
    // A damaged entry is passed over so that the sound ones after it are still found.
    for (; index < GetEntryCount(); ++index) {
        // MakeEntry returns null for an entry that fails its checks, and the loop moves on to the
        // next index.
        if (auto entry = MakeEntry(index))
            return entry;
    }
    return nullptr;
}

const uint8_t* CPEResourceEntry::GetData() const
{
    const int64_t offset = GetFileOffset();
    return offset < 0 ? nullptr : m_view.data() + offset;
}

int64_t CPEResourceEntry::GetFileOffset() const
{
    const int64_t offset = FileOffsetOf(m_dataAddress, m_delta, m_view.size());
    // All m_size bytes must lie inside the file, not only their start.
    if (offset < 0 || !RangeInside(static_cast<uint64_t>(offset), m_size, m_view.size()))
        return -1;
    return offset;
}

CPEResourceFile::CPEResourceFile(const std::string& fileName)
{
    // If the file cannot be read, its failure stays in m_result and the state stays NotMz.
    m_result = m_file.Open(fileName, MappedFile::Access::ReadSmall, kReadLimit);
    if (m_result)
        ParseHeaders(m_file.Bytes());
}

CPEResourceFile::CPEResourceFile(ByteSpan bytes)
{
    ParseHeaders(bytes);
}

void CPEResourceFile::ParseHeaders(ByteSpan bytes)
{
    const uint64_t size = bytes.size();
    // The result starts as a failure, and its reason is refined as each signature check passes.
    m_result = IoResult::Fail(IoFailure::NotThisFormat, "not an executable");
    if (size < 2 || bytes[0] != 'M' || bytes[1] != 'Z')
        return;
    m_state = State::NotPe;
    m_result.reason = "not a 32-bit or 64-bit executable";

    uint16_t relocations = 0;
    uint32_t newHeader = 0;
    // The DOS relocation-table offset at 0x18 is below 0x40 in a plain DOS program, which has no
    // new header.
    if (!ReadU16At(bytes, kDosRelocationOffset, relocations) || relocations < kFirstNewStyleRelocation)
        return;
    // All 248 bytes after the new header must lie inside, which covers every field read below,
    // including the PE32+ resource RVA at 152.
    if (!ReadU32At(bytes, kNewHeaderPointer, newHeader) || !RangeInside(newHeader, kPeHeaderSpan, size))
        return;
    const uint8_t* pe = bytes.data() + newHeader;
    if (pe[0] != 'P' || pe[1] != 'E' || pe[2] != 0 || pe[3] != 0)
        return;
    m_state = State::Pe;
    m_result = IoResult::Success();

    // The optional header's magic follows the 4-byte signature and the 20-byte file header; it
    // selects where the resource directory's RVA is stored.
    const uint16_t magic = LoadU16(pe + 24);
    const uint32_t resourceRva
        = LoadU32(pe + (magic == kPe32PlusMagic ? kResourceRvaPe32Plus : kResourceRvaPe32));
    // An executable without a resource directory is a success with a zero root, so it lists
    // nothing.
    if (resourceRva == 0)
        return;

    const uint32_t sectionCount = LoadU16(pe + 6);
    // The section table follows the optional header, whose size is the 16-bit field at offset 20.
    const uint64_t sectionTable = uint64_t { newHeader } + 24 + LoadU16(pe + 20);
    bool found = false;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        const uint64_t at = sectionTable + kSectionHeaderSize * i;
        if (!RangeInside(at, kSectionHeaderSize, size))
            break; // the table runs out of the file: what is left of it cannot be read
        const uint8_t* section = bytes.data() + at;
        const uint64_t virtualSize = LoadU32(section + 8);
        const uint64_t virtualAddress = LoadU32(section + 12);
        // The first section whose virtual range holds the resource RVA wins; a section of virtual
        // size 0 never matches.
        if (virtualAddress <= resourceRva && resourceRva < virtualAddress + virtualSize) {
            // Delta is the section's raw-data file offset minus its virtual address.
            m_delta = static_cast<int64_t>(LoadU32(section + 20)) - static_cast<int64_t>(virtualAddress);
            found = true;
            break;
        }
    }
    if (!found)
        return; // a resource directory in no section is treated as no resources

    m_view = bytes;
    m_rootAddress = resourceRva;
    Parse(resourceRva);
    // The state stays Pe, but the result reports the damage.
    if (!IsUsable())
        m_result = IoResult::Fail(IoFailure::Damaged, "the resource directory lies outside the file");
}

bool HasPEResource(const std::string& fileName, uint32_t typeId)
{
    CPEResourceFile file(fileName);
    // With typeId 0 only the MZ signature matters.
    if (typeId == 0)
        return file.GetState() != CPEResourceFile::State::NotMz;
    if (file.GetState() != CPEResourceFile::State::Pe)
        return false;
    auto dir = file.FindType(typeId);
    // At least one resource of the type must pass MakeEntry's checks.
    return dir && dir->GetNextEntry(nullptr) != nullptr;
}

bool ParseGroupData(ByteSpan data, SGroupMembers& members)
{
    constexpr uint64_t kGroupHeader = 6;
    // Clearing first leaves no members behind when the data is refused.
    members = {};
    uint16_t count = 0;
    // The count is the 16-bit word at offset 4; a count of 3 needs 6 + 3 × 14 = 48 bytes.
    if (!ReadU16At(data, 4, count) || data.size() < kGroupHeader + SGroupMembers::kEntrySize * count)
        return false;
    members.entries = data.subspan(kGroupHeader, SGroupMembers::kEntrySize * count);
    return true;
}

std::vector<SResourceGroup> ReadResourceGroups(const CPEResourceFile& file, uint32_t groupType)
{
    std::vector<SResourceGroup> groups;
    auto dir = file.FindType(groupType);
    if (!dir)
        return groups;
    // Each step hands the current entry back to GetNextEntry, which consumes it.
    for (auto entry = dir->GetNextEntry(nullptr); entry; entry = dir->GetNextEntry(std::move(entry))) {
        const uint8_t* data = entry->GetData();
        SResourceGroup group;
        group.nameOrId = entry->GetNameOrId();
        // A group whose data lies outside the file or is too short is skipped, and the loop goes
        // on with the next one.
        if (data && ParseGroupData({ data, entry->GetSize() }, group.members))
            groups.push_back(group);
    }
    return groups;
}
