#pragma once

// The resource tree of a 32-bit or 64-bit Windows executable, read from a
// read-only mapping without loading the program. Directories and entries
// point into the root's mapping and must not outlive the CPEResourceFile.

#include "iconfiles/MappedFile.h"
#include "platform/ByteOrder.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Resource types the program looks at.
constexpr uint32_t kResourceCursor = 1;
constexpr uint32_t kResourceBitmap = 2;
constexpr uint32_t kResourceIcon = 3;
constexpr uint32_t kResourceGroupCursor = 12;
constexpr uint32_t kResourceGroupIcon = 14;

class CPEResourceEntry;
class CPEResourceIndex;

class CPEResourceDir
{
public:
    virtual ~CPEResourceDir() = default;

    // The sub-directory of identifier entry `id`; null when absent or damaged.
    std::unique_ptr<CPEResourceDir> FindType(uint32_t id) const;
    // Resource `id` of this (type) directory in its first language.
    std::unique_ptr<CPEResourceEntry> FindEntry(uint32_t id) const;
    // With null the first resource, else the one after `previous` (which is
    // consumed); null after the last. Named entries come first.
    std::unique_ptr<CPEResourceEntry> GetNextEntry(std::unique_ptr<CPEResourceEntry> previous) const;

    // By name: the named entries only, compared case-sensitively with each 16-bit character
    // of the stored name narrowed to its low byte (at most kMaxNameLength of them).
    std::unique_ptr<CPEResourceDir> FindType(std::string_view name) const;
    std::unique_ptr<CPEResourceEntry> FindEntry(std::string_view name) const;
    // With null the first sub-directory, else the one after `previous` (which is consumed);
    // null after the last. Named entries come first; damaged ones are passed over.
    std::unique_ptr<CPEResourceDir> GetNextDir(std::unique_ptr<CPEResourceDir> previous) const;

    bool IsUsable() const { return m_rootAddress != 0; }
    uint32_t GetEntryCount() const { return m_rootAddress ? m_entryCount : 0; }
    uint32_t GetNameOrId() const { return m_nameOrId; }
    // The name of this directory's entry in its parent; empty for an identifier.
    std::string GetName() const;

    static constexpr size_t kMaxNameLength = 255;

protected:
    friend class CPEResourceIndex;
    CPEResourceDir() = default;
    // Checks the directory at `address` (an RVA) and fills the entry fields;
    // on any failed check the directory becomes unusable.
    void Parse(uint32_t address);
    std::unique_ptr<CPEResourceEntry> MakeEntry(uint32_t index) const;
    std::unique_ptr<CPEResourceDir> MakeDir(uint32_t index) const;

    uint32_t m_dirAddress = 0;
    uint32_t m_rootAddress = 0;
    ByteSpan m_view;
    int64_t m_delta = 0;
    uint32_t m_entryCount = 0;
    uint64_t m_firstEntry = 0; // file offsets
    uint64_t m_firstIdEntry = 0;
    uint32_t m_idEntryCount = 0;
    uint32_t m_indexInParent = 0;
    uint32_t m_nameOrId = 0;
};

class CPEResourceEntry
{
public:
    // The resource's bytes, or null when they do not lie inside the file.
    const uint8_t* GetData() const;
    // Its file offset, or -1 when its bytes do not lie inside the file.
    int64_t GetFileOffset() const;
    uint32_t GetSize() const { return m_size; }
    // The name-or-identifier word of its entry; the top bit marks a name.
    uint32_t GetNameOrId() const { return m_nameOrId; }
    uint32_t GetIndex() const { return m_index; }
    // Its name, as the lookups by name compare it; empty for an identifier.
    std::string GetName() const;

private:
    friend class CPEResourceDir;
    CPEResourceEntry() = default;

    uint32_t m_dataEntryAddress = 0;
    uint32_t m_rootAddress = 0;
    ByteSpan m_view;
    int64_t m_delta = 0;
    uint32_t m_index = 0;
    uint32_t m_nameOrId = 0;
    uint32_t m_dataAddress = 0; // from the 16-byte data entry
    uint32_t m_size = 0;
};

// The identifier entries of one directory sorted once, so that many lookups
// by identifier (a group's members) cost no scan of the directory each. It
// answers as CPEResourceDir::FindEntry does, and must not outlive the directory.
class CPEResourceIndex
{
public:
    explicit CPEResourceIndex(const CPEResourceDir& dir);
    std::unique_ptr<CPEResourceEntry> FindEntry(uint32_t id) const;

private:
    const CPEResourceDir& m_dir;
    std::vector<uint64_t> m_entries; // identifier << 32 | entry index, in that order
};

class CPEResourceFile : public CPEResourceDir
{
public:
    enum class State { NotMz, NotPe, Pe };
    // Executables up to this size are read whole: copying so little costs less than a
    // mapping, whose end stops every processor the process runs on. Larger ones are mapped,
    // so that a look at their resources reads only the pages of the headers, the resource
    // directories and the images looked at.
    static constexpr uint64_t kReadLimit = uint64_t(1) << 20;

    explicit CPEResourceFile(const std::string& fileName);
    // Reads an executable already in memory; the bytes must outlive the object.
    explicit CPEResourceFile(ByteSpan bytes);

    State GetState() const { return m_state; }
    // Why the resources cannot be read: CannotRead, NotThisFormat (not a 32-bit
    // or 64-bit executable) or Damaged (a resource directory outside the file).
    // An executable without resources is a success.
    const IoResult& GetResult() const { return m_result; }

private:
    void ParseHeaders(ByteSpan bytes);

    MappedFile m_file;
    State m_state = State::NotMz;
    IoResult m_result;
};

// True for a valid PE file holding at least one resource of `typeId`; with
// typeId 0, true for every file that starts with "MZ".
bool HasPEResource(const std::string& fileName, uint32_t typeId);

// The 14-byte member entries of an icon or cursor group's data, in place.
struct SGroupMembers
{
    static constexpr size_t kEntrySize = 14;
    ByteSpan entries;

    size_t Count() const { return entries.size() / kEntrySize; }
    uint16_t Id(size_t k) const { return LoadU16(entries.data() + kEntrySize * k + 12); }
    ByteSpan Entry(size_t k) const { return entries.subspan(kEntrySize * k, kEntrySize); }
};

// One icon or cursor group resource: its name-or-identifier word and its
// members, each naming a resource by the identifier in its own entry.
struct SResourceGroup
{
    uint32_t nameOrId = 0;
    SGroupMembers members;
};

// The groups of `groupType` (kResourceGroupIcon or kResourceGroupCursor) in
// directory order. A group whose data is missing or shorter than its 6-byte
// header and 14-byte entries is left out; the others are still returned.
// Their members point into the file's bytes, like its directories.
std::vector<SResourceGroup> ReadResourceGroups(const CPEResourceFile& file, uint32_t groupType);

// The member entries of a group's data (a 6-byte header with the count at
// offset 4, then the entries); false when the data cannot hold the entries
// it announces.
bool ParseGroupData(ByteSpan data, SGroupMembers& members);
