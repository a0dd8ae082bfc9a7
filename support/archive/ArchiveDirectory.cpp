/*
 * Reads and writes the archive's directory and its 16-byte trailer. ParseArchiveDirectory sends
 * version 5 and later to the entry-list reader. There, a marker, the listed size and the entry
 * count head a block-sorted list of entries of varying length. Older versions go to the
 * fixed-record reader, whose records may be compressed and come in one of two widths chosen by
 * trailer flag bits. Both readers fill a map keyed by ArchiveKey, so a later entry with the same
 * key replaces an earlier one. AppendArchiveDirectory always writes the entry-list form with a CRC
 * field in every entry, which matches the version 7 flags the trailer is written with.
 */
#include "support/archive/ArchiveDirectory.h"

#include "platform/SizeLimits.h"
#include "support/archive/BlockCoder.h"

#include <cstring>

namespace {

// Every entry list starts with these four bytes, and parseEntryList refuses a directory without
// them.
constexpr uint8_t kListMarker[4] = { 'i', 'x', '5', '0' };
// From this version on, each entry carries a CRC field, so an entry's fixed part is 28 bytes
// instead of 24.
constexpr uint32_t kCrcVersion = 7;
constexpr uint32_t kListVersion = 5;
// Version 5 entries kept only the compressed and block-sorted bits.
constexpr uint32_t kVersion5FlagMask = 7;
// Trailer flag bits for old directories: 0x100 marks the records as block-compressed, and such
// records always use the long layout; 0x200 selects the long layout for uncompressed records.
constexpr uint32_t kOldRecordsCompressed = 0x100;
constexpr uint32_t kOldLongRecords = 0x200;

// An old directory's record is a NUL-padded name field of nameLength bytes, followed by the
// numeric fields read at offsets from the field's end.
struct OldRecordLayout
{
    size_t size;
    size_t nameLength;
};
// A long record is 64 bytes with a 40-byte name, so three of them take 192 bytes.
constexpr OldRecordLayout kLongRecord { 64, 40 };
constexpr OldRecordLayout kShortRecord { 48, 24 };

IoResult damaged(const char* why)
{
    return IoResult::Fail(IoFailure::Damaged, why);
}

// Unpacks a block-sorted stream that must hold exactly `size` bytes.
IoResult unpackExactly(ByteSpan packed, uint64_t size, std::vector<uint8_t>& out)
{
    // The listed size is checked before anything is decompressed, so an oversized claim is refused
    // without unpacking.
    if (size > kMaxArchiveDirectory)
        return LimitRefusal("The archive's directory", size, kMaxArchiveDirectory, "64 MB");
    // A packed stream cannot grow past what BlockMaxOutput allows for its length, so a larger
    // claimed size means the stream was cut short.
    if (size > BlockMaxOutput(packed.size()))
        return damaged("The archive's directory is shorter than it says.");
    out.clear();
    IoResult r = BlockDecompress(packed, size_t(size), out);
    if (!r.ok())
        return r;
    // A stream that decodes cleanly to a different length still counts as damage, so callers can
    // index the result up to size.
    if (out.size() != size)
        return damaged("The archive's directory is shorter than it says.");
    return r;
}

// An entry with a key already present overwrites it, and a name with an embedded NUL is filed
// under the part before the NUL.
void insert(ArchiveDirectory& directory, ArchiveEntry entry)
{
    std::string key = ArchiveKey(entry.name);
    directory[key] = std::move(entry);
}

IoResult parseEntryList(ByteSpan bytes, uint32_t version, ArchiveDirectory& out)
{
    // The 12-byte header holds the marker, the unpacked list size and the entry count; the packed
    // list follows it.
    if (!RangeInside(0, 12, bytes.size()) || std::memcmp(bytes.data(), kListMarker, 4) != 0)
        return damaged("The archive's directory is damaged.");
    const uint32_t rawSize = LoadU32(bytes.data() + 4);
    const uint32_t count = LoadU32(bytes.data() + 8);
    std::vector<uint8_t> list;
    IoResult r = unpackExactly(bytes.subspan(12), rawSize, list);
    if (!r.ok())
        return r;
    const ByteSpan raw(list);
    uint64_t pos = 0;
    // Each entry is a 16-bit name length, the name, then 24 bytes (28 with a CRC): offset, packed
    // size, size, the optional CRC, the low and high halves of the time, and the flags. A version
    // 7 entry named a.txt takes 2 + 5 + 28 = 35 bytes.
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t nameLength = 0;
        // Every read is bounded by the unpacked list, so a count larger than the entries present
        // ends in damage rather than a read past the end.
        if (!ReadU16At(raw, pos, nameLength) || !RangeInside(pos + 2, nameLength, raw.size()))
            return damaged("The archive's directory is damaged.");
        ArchiveEntry e;
        e.name.assign(reinterpret_cast<const char*>(raw.data() + pos + 2), nameLength);
        pos += 2 + uint64_t(nameLength);
        const uint64_t fixed = version >= kCrcVersion ? 28 : 24;
        if (!RangeInside(pos, fixed, raw.size()))
            return damaged("The archive's directory is damaged.");
        const uint8_t* p = raw.data() + pos;
        e.offset = LoadU32(p);
        e.packedSize = LoadU32(p + 4);
        e.size = LoadU32(p + 8);
        e.hasCrc = version >= kCrcVersion;
        // Moving p past the CRC lets the later offsets 12, 16 and 20 serve both layouts.
        if (e.hasCrc) {
            e.crc = LoadU32(p + 12);
            p += 4;
        }
        e.time = uint64_t(LoadU32(p + 12)) | uint64_t(LoadU32(p + 16)) << 32;
        e.flags = LoadU32(p + 20);
        if (version == kListVersion)
            e.flags &= kVersion5FlagMask;
        pos += fixed;
        insert(out, std::move(e));
    }
    return IoResult::Success();
}

IoResult parseOldRecords(ByteSpan bytes, uint32_t trailerFlags, uint64_t loadTime, ArchiveDirectory& out)
{
    uint32_t count = 0;
    if (!ReadU32At(bytes, 0, count))
        return damaged("The archive's directory is damaged.");
    const bool compressed = trailerFlags & kOldRecordsCompressed;
    // Compressed records always use the long layout; uncompressed ones use it only when the
    // long-records bit is set.
    const OldRecordLayout layout
        = compressed || (trailerFlags & kOldLongRecords) ? kLongRecord : kShortRecord;
    // The product is taken in 64 bits, so a count near the 32-bit limit times 64 cannot wrap.
    const uint64_t total = uint64_t(count) * layout.size;
    std::vector<uint8_t> unpacked;
    ByteSpan records = bytes.subspan(4);
    if (compressed) {
        IoResult r = unpackExactly(records, total, unpacked);
        if (!r.ok())
            return r;
        records = unpacked;
    } else if (!RangeInside(0, total, records.size())) {
        return damaged("The archive's directory is damaged.");
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = records.data() + uint64_t(i) * layout.size;
        const auto* name = reinterpret_cast<const char*>(p);
        const size_t fields = layout.nameLength;
        ArchiveEntry e;
        // strnlen stops at the end of the name field when the name fills it with no NUL.
        e.name.assign(name, strnlen(name, fields));
        e.offset = LoadU32(p + fields);
        e.packedSize = LoadU32(p + fields + 4);
        e.size = LoadU32(p + fields + 8);
        e.crc = LoadU32(p + fields + 12);
        e.flags = LoadU32(p + fields + 20);
        // Old records carry no time of their own, so each one gets the load time the caller passed
        // in.
        e.time = loadTime;
        insert(out, std::move(e));
    }
    return IoResult::Success();
}

} // namespace

std::string ArchiveKey(const std::string& name)
{
    // Returns the name up to its first NUL, or the whole name when it has none: a name of ab, NUL,
    // c is keyed as ab.
    return name.substr(0, name.find('\0'));
}

bool ParseArchiveTrailer(ByteSpan bytes, ArchiveTrailer& trailer)
{
    // The trailer must be exactly 16 bytes long and must start with the signature.
    if (bytes.size() != kArchiveTrailerSize || LoadU32(bytes.data()) != kArchiveSignature)
        return false;
    trailer.dataLength = LoadU32(bytes.data() + 4);
    trailer.directoryPosition = int32_t(LoadU32(bytes.data() + 8));
    trailer.flags = LoadU32(bytes.data() + 12);
    // Only versions 0 through 7 in the low four bits are accepted; the written flags 0x307 give
    // version 7.
    return (trailer.flags & kArchiveVersionMask) < kArchiveVersions;
}

void AppendArchiveTrailer(std::vector<uint8_t>& out, const ArchiveTrailer& trailer)
{
    AppendU32(out, kArchiveSignature);
    AppendU32(out, trailer.dataLength);
    AppendU32(out, uint32_t(trailer.directoryPosition));
    AppendU32(out, trailer.flags);
}

IoResult ParseArchiveDirectory(
    ByteSpan bytes, uint32_t trailerFlags, uint64_t loadTime, ArchiveDirectory& out)
{
    out.clear();
    const uint32_t version = trailerFlags & kArchiveVersionMask;
    // Versions 5 and later use the entry list, and lower versions use fixed records.
    if (version >= kListVersion)
        return parseEntryList(bytes, version, out);
    return parseOldRecords(bytes, trailerFlags, loadTime, out);
}

IoResult AppendArchiveDirectory(std::vector<uint8_t>& out, const ArchiveDirectory& directory)
{
    std::vector<uint8_t> list;
    // The map iterates in key order, so the list is written sorted by key.
    for (const auto& [key, e] : directory) {
        if (e.name.size() > UINT16_MAX)
            return IoResult::Fail(IoFailure::TooLarge, "A member name is too long for the archive.");
        AppendU16(list, uint16_t(e.name.size()));
        AppendBytes(list, e.name.data(), e.name.size());
        AppendU32(list, e.offset);
        AppendU32(list, e.packedSize);
        AppendU32(list, e.size);
        AppendU32(list, e.crc);
        AppendU32(list, uint32_t(e.time));
        AppendU32(list, uint32_t(e.time >> 32));
        AppendU32(list, e.flags);
    }
    // Both header fields are 32-bit, so the list length and the entry count must fit in 32 bits
    // before they are written.
    if (list.size() > UINT32_MAX || directory.size() > UINT32_MAX)
        return IoResult::Fail(IoFailure::TooLarge, "The archive's directory is too large.");
    AppendBytes(out, kListMarker, sizeof kListMarker);
    AppendU32(out, uint32_t(list.size()));
    AppendU32(out, uint32_t(directory.size()));
    return BlockCompress(list, out);
}
