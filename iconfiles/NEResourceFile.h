#pragma once

// The resource table of a 16-bit New Executable (icon libraries and old
// Windows programs). Offsets and lengths in the table count in units of
// 2^shift bytes; here they are turned into byte positions checked against
// the file.

#include "platform/ByteOrder.h"
#include "platform/IoResult.h"

#include <string>
#include <vector>

constexpr uint16_t kNETypeCursor = 0x8001;
constexpr uint16_t kNETypeIcon = 0x8003;
constexpr uint16_t kNETypeGroupCursor = 0x800C;
constexpr uint16_t kNETypeGroupIcon = 0x800E;

struct SNEResource
{
    uint16_t id = 0; // the identifier word as stored (top bit set for a number)
    uint64_t offset = 0; // bytes from the start of the file
    uint64_t length = 0; // bytes, as the table gives them (may run past the file)

    // The resource's bytes that lie inside the file.
    ByteSpan DataIn(ByteSpan file) const;
};

struct SNEResourceType
{
    uint16_t type = 0;
    uint32_t reserved = 0; // 0 in every sound table
    std::vector<SNEResource> resources;
};

class CNEResourceFile
{
public:
    // Parses the table of a file held in memory; the bytes must outlive the object.
    explicit CNEResourceFile(ByteSpan file);

    bool IsValid() const { return m_valid; }
    // Why the table could not be read; a success when IsValid().
    const IoResult& Result() const { return m_result; }
    const std::vector<SNEResourceType>& Types() const { return m_types; }
    // The first type block of that type, or null.
    const SNEResourceType* FindType(uint16_t type) const;
    // The first type block of that type met before any block whose reserved
    // word is not 0 (from there on the table is not to be trusted), or null.
    const SNEResourceType* FindTypeBeforeDamage(uint16_t type) const;
    ByteSpan Bytes() const { return m_file; }

private:
    void Parse();

    ByteSpan m_file;
    std::vector<SNEResourceType> m_types;
    bool m_valid = false;
    IoResult m_result;
};

struct SGroupMembers;

// The most members an icon or cursor group of an NE file lists; a group that
// announces more lists none.
constexpr size_t kMaxNEGroupMembers = 255;

// The members of an icon or cursor group held in an NE resource; false, with
// no member, when the group cannot hold the entries it announces or announces
// more than kMaxNEGroupMembers.
bool ReadNEGroupMembers(ByteSpan file, const SNEResource& group, SGroupMembers& members);
