#include "iconfiles/NEResourceFile.h"

#include "iconfiles/PEResourceFile.h"

#include <algorithm>

namespace {

constexpr uint64_t kNewHeaderPointer = 0x3C;
constexpr uint64_t kResourceTableField = 0x24;
constexpr uint64_t kResidentNameTableField = 0x26;
constexpr uint64_t kTypeBlockSize = 8;
constexpr uint64_t kNameEntrySize = 12;
// A table with a larger shift is taken as damaged. Below it every shift is read: a
// position that a shift puts past the file is checked against it like any other.
constexpr uint16_t kMaxAlignmentShift = 256;

// A unit count times 2^shift, held in 64 bits; a position no file can reach (a shift of
// 48 or more, say) becomes UINT64_MAX, past the end of every file.
uint64_t Units(uint16_t count, uint16_t shift)
{
    if (count == 0)
        return 0;
    if (shift >= 64 || uint64_t { count } > (UINT64_MAX >> shift))
        return UINT64_MAX;
    return uint64_t { count } << shift;
}

} // namespace

ByteSpan SNEResource::DataIn(ByteSpan file) const
{
    if (offset >= file.size())
        return {};
    return file.subspan(offset, std::min<uint64_t>(length, file.size() - offset));
}

CNEResourceFile::CNEResourceFile(ByteSpan file)
    : m_file(file)
{
    Parse();
}

void CNEResourceFile::Parse()
{
    const ByteSpan f = m_file;
    if (f.size() < 2 || f[0] != 'M' || f[1] != 'Z') {
        m_result = IoResult::Fail(IoFailure::NotThisFormat, "not an executable");
        return;
    }
    uint16_t newHeader = 0; // only 16 bits of the pointer are used by 16-bit loaders
    if (!ReadU16At(f, kNewHeaderPointer, newHeader) || !RangeInside(newHeader, 2, f.size())
        || f[newHeader] != 'N' || f[newHeader + 1u] != 'E') {
        m_result = IoResult::Fail(IoFailure::NotThisFormat, "not a 16-bit executable");
        return;
    }
    uint16_t tableOffset = 0, residentNames = 0;
    if (!ReadU16At(f, uint64_t { newHeader } + kResourceTableField, tableOffset)
        || !ReadU16At(f, uint64_t { newHeader } + kResidentNameTableField, residentNames)) {
        m_result = IoResult::Fail(IoFailure::Damaged, "the executable's header is damaged");
        return;
    }
    m_valid = true;
    if (tableOffset == residentNames)
        return; // no resources
    uint64_t at = uint64_t { newHeader } + tableOffset;
    uint16_t shift = 0;
    if (!ReadU16At(f, at, shift)) {
        m_valid = false;
        m_result = IoResult::Fail(IoFailure::Damaged, "the executable's resource table is damaged");
        return;
    }
    if (shift > kMaxAlignmentShift) {
        m_valid = false;
        m_result = IoResult::Fail(IoFailure::Damaged,
            "the executable's resource table is damaged: its alignment shift, " + std::to_string(shift)
                + ", is past the limit of " + std::to_string(kMaxAlignmentShift));
        return;
    }
    at += 2;
    for (;;) {
        uint16_t type = 0;
        if (!ReadU16At(f, at, type) || type == 0)
            break;
        if (!RangeInside(at, kTypeBlockSize, f.size()))
            break;
        SNEResourceType block;
        block.type = type;
        uint32_t count = LoadU16(f.data() + at + 2);
        block.reserved = LoadU32(f.data() + at + 4);
        at += kTypeBlockSize;
        // A count larger than the table can hold is cut to the entries present.
        const uint64_t room = (f.size() - at) / kNameEntrySize;
        const bool cut = count > room;
        count = static_cast<uint32_t>(std::min<uint64_t>(count, room));
        block.resources.reserve(count);
        for (uint32_t i = 0; i < count; ++i, at += kNameEntrySize) {
            const uint8_t* e = f.data() + at;
            block.resources.push_back(
                { LoadU16(e + 6), Units(LoadU16(e), shift), Units(LoadU16(e + 2), shift) });
        }
        m_types.push_back(std::move(block));
        if (cut)
            break;
    }
}

const SNEResourceType* CNEResourceFile::FindType(uint16_t type) const
{
    for (const auto& t : m_types)
        if (t.type == type)
            return &t;
    return nullptr;
}

const SNEResourceType* CNEResourceFile::FindTypeBeforeDamage(uint16_t type) const
{
    for (const auto& t : m_types) {
        if (t.reserved != 0)
            return nullptr;
        if (t.type == type)
            return &t;
    }
    return nullptr;
}

bool ReadNEGroupMembers(ByteSpan file, const SNEResource& group, SGroupMembers& members)
{
    if (!ParseGroupData(group.DataIn(file), members))
        return false;
    if (members.Count() > kMaxNEGroupMembers) {
        members = {};
        return false;
    }
    return true;
}
