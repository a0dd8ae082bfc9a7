// Writing icon libraries: the .icl file (a 16-bit executable of icon groups and images, laid
// out in sectors), and edited images written back over their blocks in an executable.

#include "iconfiles/FileBytes.h"
#include "iconfiles/IconFile.h"
#include "iconfiles/IconLibraryFile.h"
#include "iconfiles/IconLibraryFileParts.h"
#include "iconfiles/MappedFile.h"
#include "iconfiles/NEResourceFile.h"
#include "image/Dib.h"
#include "platform/FileCopy.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

using icl::kIdBit;
using icl::Tell;

constexpr uint32_t kIclShift = 7; // log2 of the sector
constexpr uint32_t kNeHeaderOffset = 0x80;
constexpr uint32_t kNeResourceTable = 0x40; // from the NE header
constexpr uint16_t kIclResourceFlags = 0x1C30; // moveable, pure, preloaded, discardable
constexpr uint16_t kFirstGroupId = 129;
constexpr uint16_t kTargetWindows = 2;
constexpr uint16_t kWindowsVersion3 = 0x0300;
constexpr uint32_t kGroupHeader = 6;
constexpr uint32_t kGroupEntry = 14;

uint32_t Sectors(uint64_t bytes)
{
    return static_cast<uint32_t>((bytes + kIclSector - 1) / kIclSector);
}

void PutNameEntry(std::vector<uint8_t>& file, size_t at, uint32_t sector, uint32_t length, uint16_t id)
{
    StoreU16(&file[at], static_cast<uint16_t>(sector));
    StoreU16(&file[at + 2], static_cast<uint16_t>(length));
    StoreU16(&file[at + 4], kIclResourceFlags);
    StoreU16(&file[at + 6], static_cast<uint16_t>(kIdBit | id));
}

// The length of the block appended for the record (0 for an image of no
// bytes kept as it was read), -1 when it cannot be encoded.
int EncodeRecordImage(std::vector<uint8_t>& out, const CIconInfo& record, const SIconEncodeOptions& options)
{
    if (record.m_blockData) {
        out.insert(out.end(), record.m_blockData->begin(), record.m_blockData->end());
        return static_cast<int>(record.m_blockData->size());
    }
    CDib image;
    if (!record.m_pPixels || !image.Create(record.m_nWidth, record.m_nHeight, true))
        return -1;
    IconInfoToDib(&image, &record);
    int length = 0;
    switch (record.m_nBitCount) {
    case 1:
        length = WriteIconImage1Bit(out, image, options);
        break;
    case 4:
        length = WriteIconImage4Bit(out, image, options);
        break;
    case 8:
        length = WriteIconImage8Bit(out, image, options);
        break;
    case 24:
        length = WriteIconImage24Bit(out, image, options);
        break;
    case 32:
        length = WriteIconImage32Bit(out, image);
        break;
    default:
        break;
    }
    return length > 0 ? length : -1;
}

bool Fail(IoResult* result, IoFailure failure, std::string reason)
{
    return Tell(result, IoResult::Fail(failure, std::move(reason)));
}

} // namespace

bool SaveIclFile(const std::string& path, int iconCount, std::span<const CIconInfo* const> records,
    const SIconEncodeOptions& options, IoResult* result)
{
    std::vector<uint8_t> file;
    if (!EncodeIclFile(file, iconCount, records, options, result))
        return false;
    return Tell(result, WriteBytesAtomically(path, file));
}

bool EncodeIclFile(std::vector<uint8_t>& file, int iconCount, std::span<const CIconInfo* const> records,
    const SIconEncodeOptions& options, IoResult* result)
{
    const uint32_t n = static_cast<uint32_t>(std::max(iconCount, 0));
    const uint32_t m = static_cast<uint32_t>(records.size());
    // Identifiers are 15-bit numbers: images 1..m, icons from 129 on.
    if (n == 0)
        return Fail(result, IoFailure::Unsupported, "the library has no icon");
    if (m >= kIdBit - 1 || n >= kIdBit - kFirstGroupId)
        return Fail(result, IoFailure::TooLarge, "too many icons or images for an icon library");

    std::vector<std::vector<uint32_t>> members(n);
    std::vector<uint32_t> unlisted;
    for (uint32_t j = 0; j < m; ++j) {
        const int icon = records[j]->m_nIndex;
        if (icon >= 0 && static_cast<uint32_t>(icon) < n)
            members[static_cast<size_t>(icon)].push_back(j);
        else
            unlisted.push_back(j);
    }
    // Images that no icon lists go into groups of a second group table, after the images:
    // not icons of the library, they give those images their lengths, which the sectors of
    // the image table cannot.
    std::vector<std::vector<uint32_t>> lengthGroups;
    for (size_t k = 0; k < unlisted.size(); k += kMaxIclIconImages)
        lengthGroups.emplace_back(unlisted.begin() + static_cast<long>(k),
            unlisted.begin() + static_cast<long>(std::min(unlisted.size(), k + kMaxIclIconImages)));
    const auto x = static_cast<uint32_t>(lengthGroups.size());
    if (n + x >= kIdBit - kFirstGroupId)
        return Fail(result, IoFailure::TooLarge, "too many icons or images for an icon library");
    for (const auto& group : members)
        if (group.size() > kMaxIclIconImages)
            return Fail(result, IoFailure::TooLarge,
                "an icon holds more than " + std::to_string(kMaxIclIconImages)
                    + " images, which an icon library cannot keep");

    // Image blocks first, so that nothing is written unless all of them encode.
    std::vector<uint8_t> blocks;
    std::vector<size_t> blockStart(m + 1, 0);
    for (uint32_t j = 0; j < m; ++j) {
        blockStart[j] = blocks.size();
        if (EncodeRecordImage(blocks, *records[j], options) < 0)
            return Fail(result, IoFailure::Unsupported, "an image of the library could not be encoded");
    }
    blockStart[m] = blocks.size();

    const uint32_t headerArea = 210 + 12 * (n + m) + (x > 0 ? 8 + 12 * x : 0);
    const uint32_t reserved = Sectors(headerArea - kIclSector) * kIclSector;
    auto groupSectors = [](const std::vector<uint32_t>& group) {
        return Sectors(kGroupHeader + kGroupEntry * uint64_t { group.size() });
    };

    uint64_t sector = 1 + reserved / kIclSector;
    std::vector<uint32_t> groupSector(n), groupLength(n), imageSector(m), imageLength(m);
    for (uint32_t g = 0; g < n; ++g) {
        groupSector[g] = static_cast<uint32_t>(sector);
        groupLength[g] = groupSectors(members[g]);
        sector += groupLength[g];
    }
    ++sector; // an empty sector between the groups and the images
    for (uint32_t j = 0; j < m; ++j) {
        imageSector[j] = static_cast<uint32_t>(sector);
        imageLength[j] = Sectors(blockStart[j + 1] - blockStart[j]);
        sector += imageLength[j];
    }
    std::vector<uint32_t> lengthGroupSector(x);
    for (uint32_t i = 0; i < x; ++i) {
        lengthGroupSector[i] = static_cast<uint32_t>(sector);
        sector += groupSectors(lengthGroups[i]);
    }
    // Offsets are 16-bit sector numbers, and the header's table offsets 16-bit byte counts.
    if (reserved > UINT16_MAX)
        return Fail(result, IoFailure::TooLarge, "too many icons or images for an icon library");
    if (sector > UINT16_MAX + 1u)
        return Fail(result, IoFailure::TooLarge,
            "the library is too large for an icon library file, which holds at most 8 MB");

    file.assign(static_cast<size_t>(sector) * kIclSector, 0);
    file[0] = 'M';
    file[1] = 'Z';
    StoreU32(&file[0x3C], kNeHeaderOffset);
    std::memcpy(&file[0x7E], "IMNE", 4);
    uint8_t* ne = &file[kNeHeaderOffset];
    StoreU16(ne + 0x22, kNeResourceTable); // no segments
    StoreU16(ne + 0x24, kNeResourceTable);
    StoreU16(ne + 0x26, static_cast<uint16_t>(reserved)); // resident names: the first group's leading zero
    ne[0x36] = kTargetWindows;
    StoreU16(ne + 0x3E, kWindowsVersion3);

    size_t at = kNeHeaderOffset + kNeResourceTable;
    StoreU16(&file[at], kIclShift);
    at += 2;
    StoreU16(&file[at], kNETypeGroupIcon);
    StoreU16(&file[at + 2], static_cast<uint16_t>(n));
    at += 8;
    auto putGroup = [&](uint32_t sector, const std::vector<uint32_t>& images) {
        uint8_t* group = &file[size_t { sector } * kIclSector];
        StoreU16(group + 2, 1);
        StoreU16(group + 4, static_cast<uint16_t>(images.size()));
        for (size_t k = 0; k < images.size(); ++k) {
            const uint32_t j = images[k];
            const CIconInfo& r = *records[j];
            uint8_t* e = group + kGroupHeader + kGroupEntry * k;
            e[0] = static_cast<uint8_t>(r.m_nWidth);
            e[1] = static_cast<uint8_t>(r.m_nHeight);
            StoreU16(e + 4, 1);
            StoreU16(e + 6, static_cast<uint16_t>(r.m_nBitCount));
            // An image kept undecoded is described as its file described it.
            if (!r.m_pPixels && r.m_blockData && r.m_groupEntry.known) {
                e[0] = r.m_groupEntry.width;
                e[1] = r.m_groupEntry.height;
                e[2] = r.m_groupEntry.colorCount;
                StoreU16(e + 6, r.m_groupEntry.bitCount);
            }
            // The real length: readers that extract an icon size its image by it.
            StoreU32(e + 8, static_cast<uint32_t>(blockStart[j + 1] - blockStart[j]));
            StoreU16(e + 12, static_cast<uint16_t>(j + 1));
        }
    };
    for (uint32_t g = 0; g < n; ++g, at += 12) {
        PutNameEntry(file, at, groupSector[g], groupLength[g], static_cast<uint16_t>(kFirstGroupId + g));
        putGroup(groupSector[g], members[g]);
    }
    StoreU16(&file[at], kNETypeIcon);
    StoreU16(&file[at + 2], static_cast<uint16_t>(m));
    at += 8;
    for (uint32_t j = 0; j < m; ++j, at += 12) {
        PutNameEntry(file, at, imageSector[j], imageLength[j], static_cast<uint16_t>(j + 1));
        // Each block fills whole sectors (the file is zero-filled), the last one included. A
        // block of no bytes copies nothing: with every block empty there is no buffer to copy from.
        std::copy(blocks.begin() + static_cast<std::ptrdiff_t>(blockStart[j]),
            blocks.begin() + static_cast<std::ptrdiff_t>(blockStart[j + 1]),
            file.begin() + static_cast<std::ptrdiff_t>(size_t { imageSector[j] } * kIclSector));
    }
    if (x > 0) {
        StoreU16(&file[at], kNETypeGroupIcon);
        StoreU16(&file[at + 2], static_cast<uint16_t>(x));
        at += 8;
        for (uint32_t i = 0; i < x; ++i, at += 12) {
            PutNameEntry(file, at, lengthGroupSector[i], groupSectors(lengthGroups[i]),
                static_cast<uint16_t>(kFirstGroupId + n + i));
            putGroup(lengthGroupSector[i], lengthGroups[i]);
        }
    }
    return true;
}

namespace {

// The edited image in the form of the block it replaces, no longer than that block: a PNG
// block (windres stores such icons as they are) again as PNG, else, or when the PNG does not
// fit, as a bitmap of the record's depth, whose 32-bit mask gives way to the old length.
IoResult EncodeReplacement(const SIconWriteBack& pair, ByteSpan old, const SIconEncodeOptions& options,
    std::vector<uint8_t>& block)
{
    const uint64_t room = old.size();
    const uint32_t depth = pair.bitCount;
    if (IsPngIconBlock(old) && (depth == 8 || depth == 24 || depth == 32)) {
        block.clear();
        if (WritePngIconImage(block, *pair.image, static_cast<int>(depth), options) > 0 && block.size() <= room)
            return IoResult::Success();
    }
    block.clear();
    int length = 0;
    switch (depth) {
    case 1:
        length = WriteIconImage1Bit(block, *pair.image, options);
        break;
    case 4:
        length = WriteIconImage4Bit(block, *pair.image, options);
        break;
    case 8:
        length = WriteIconImage8Bit(block, *pair.image, options);
        break;
    case 24:
        length = WriteIconImage24Bit(block, *pair.image, options);
        break;
    case 32:
        length = WriteIconImage32Bit(block, *pair.image, static_cast<uint32_t>(std::min<uint64_t>(room, UINT32_MAX)));
        break;
    default:
        return IoResult::Fail(IoFailure::Unsupported, "an image of this depth cannot be written into the file");
    }
    if (length <= 0)
        return IoResult::Fail(IoFailure::Unsupported, "an edited image could not be encoded");
    if (block.size() > room)
        return IoResult::Fail(IoFailure::TooLarge,
            "the edited " + std::to_string(pair.image->GetWidth()) + " x " + std::to_string(pair.image->GetHeight())
                + " image needs " + std::to_string(block.size()) + " bytes, and the file holds "
                + std::to_string(room) + " bytes for it" + (IsPngIconBlock(old) ? " as a PNG" : "")
                + ": an edited image does not fit in the space of the old one");
    return IoResult::Success();
}

} // namespace

bool UpdateIconInFile(const std::string& path, std::span<const SIconWriteBack> pairs,
    const SIconEncodeOptions& options, IoResult* result, const std::string& backupPath)
{
    MappedFile source;
    if (IoResult opened = source.Open(path, MappedFile::Access::ReadSmall); !opened)
        return Tell(result, std::move(opened));
    const std::vector<uint8_t> original(source.Bytes().begin(), source.Bytes().end());
    if (IoResult whole = source.Result(); !whole)
        return Tell(result, std::move(whole));
    source.Close();

    // Every image is made and measured before anything is written, the backup included.
    std::vector<uint8_t> copy = original;
    std::vector<uint8_t> block;
    for (const auto& pair : pairs) {
        const CIconInfo* r = pair.record;
        if (!r || !pair.image || r->m_nDataOffset < 0)
            continue; // an image that is not in the file yet has nothing to overwrite
        if (pair.image->GetWidth() != r->m_nWidth || pair.image->GetHeight() != r->m_nHeight
            || pair.bitCount != static_cast<uint32_t>(r->m_nBitCount))
            return Fail(result, IoFailure::Unsupported,
                "an image no longer has the size and depth of the icon image it replaces");
        if (!RangeInside(
                static_cast<uint64_t>(r->m_nDataOffset), static_cast<uint64_t>(r->m_nDataSize), copy.size()))
            return Fail(result, IoFailure::Damaged, "the file has changed since the library was read");
        const auto at = copy.begin() + r->m_nDataOffset;
        const ByteSpan old(original.data() + r->m_nDataOffset, static_cast<size_t>(r->m_nDataSize));
        if (IoResult encoded = EncodeReplacement(pair, old, options, block); !encoded)
            return Tell(result, std::move(encoded));
        std::copy(block.begin(), block.end(), at);
        // What is left of a longer old block is no part of the image: a reader that takes the
        // resource's whole length finds zeros, not the tail of another picture.
        if (IsPngIconBlock(old))
            std::fill(at + static_cast<std::ptrdiff_t>(block.size()), at + r->m_nDataSize, 0);
    }
    if (!backupPath.empty()) {
        const std::string_view bytes(reinterpret_cast<const char*>(original.data()), original.size());
        if (IoResult kept = WriteCopyOf(path, backupPath, bytes); !kept)
            return Tell(result, std::move(kept));
    }
    return Tell(result, WriteBytesAtomically(path, copy));
}
