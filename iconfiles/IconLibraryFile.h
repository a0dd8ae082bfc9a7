#pragma once

// Icon libraries: the ".icl" file (a 16-bit New Executable holding only icon
// groups and icon images) read and written, any other executable read as a
// library, and an edited icon written back into an executable in place.
// The library is a list of CIconInfo records, one per icon image, in grid
// order; m_nIndex is the number of the icon (group) the image belongs to.

#include "iconfiles/IconEncoders.h"
#include "iconfiles/IconInfo.h"
#include "platform/IoResult.h"

#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

class CDib;

using IconRecords = std::vector<std::unique_ptr<CIconInfo>>;

// An .icl file counts offsets and lengths in sectors of this size.
constexpr uint32_t kIclSector = 128;
// The most images one icon of an .icl file holds: 16-bit readers, ours
// included, take a group that lists more as listing none.
constexpr size_t kMaxIclIconImages = 255;

// Decodes one image block into a library record (size, bit count, thumbnail)
// that keeps the block's bytes, so that the library writes it back as it
// came, even when it does not decode or holds no byte.
void DecodeLibraryImage(CIconInfo& info, ByteSpan block, COLORREF windowColor);

// Replaces `records` with the images of the file (read as a 32-bit or 64-bit
// executable first, then as a 16-bit one) and returns the number of icons; 0
// when the file holds none, with a reason: CannotRead, NotThisFormat (no
// executable, or one without icons), Damaged (its resource table or
// directory does not hold together) or TooLarge (its groups name more
// images, or its images decode to more pixels, than a file of its size
// holds honestly). Icons none of whose images are in the file (a file cut
// short after its resource table) are Damaged. `missing`, when given, counts
// the images of its icons that a file cut short no longer holds: the records
// are the others.
int LoadLibraryFile(const std::string& path, IconRecords& records, COLORREF windowColor,
    IoResult* result = nullptr, size_t* missing = nullptr);

// The same over a file held in memory. A stop requested while it reads ends the reading before
// the next image is decoded, with no records.
int LoadLibraryBytes(ByteSpan file, IconRecords& records, COLORREF windowColor, IoResult* result = nullptr,
    size_t* missing = nullptr, std::stop_token stop = {});

// The records of icon `icon` alone (none when the file has no such icon):
// no other image of the file is decoded or counts against what a file of
// its size may hold. The number of icons, or 0 as LoadLibraryBytes.
int LoadLibraryIconBytes(
    ByteSpan file, int icon, IconRecords& records, COLORREF windowColor, IoResult* result = nullptr);

// The number of icons LoadLibraryBytes finds in the file, with no image decoded
// or looked at: 0 where it finds none or the groups name more images than the
// file's size allows.
int CountLibraryIconBytes(ByteSpan file);

// The cursors of an executable, read as LoadLibraryBytes reads its icons: each
// block decoded once, within the same limits, failing for the same reasons.
// One record per cursor image, m_nIndex its cursor (group), its hotspot from
// the two words before the image block; the number of cursors.
int LoadLibraryCursorBytes(ByteSpan file, IconRecords& records, COLORREF windowColor, IoResult* result = nullptr,
    std::stop_token stop = {});

// LoadLibraryBytes (or, with `cursors`, LoadLibraryCursorBytes) that decodes no image: a listing.
// Each record has the width, height and bit count its block's headers say it decodes to
// (IconBlockShape), zeros where they say it does not, and neither pixels nor a copy of the
// block; LibraryImageBlock finds the block again. The same records, counts, limits and failures
// as the decoding reads, the pixels reckoned from the headers.
int ListLibraryBytes(
    ByteSpan file, bool cursors, IconRecords& records, IoResult* result = nullptr, std::stop_token stop = {});

// The image block of a record read from `file` (after a cursor's hotspot); empty where the
// record does not lie inside the file.
ByteSpan LibraryImageBlock(ByteSpan file, const CIconInfo& record);

// Writes the records (grid order) as an .icl file of `iconCount` icons
// through a temporary file renamed over path: a record that keeps its
// block's bytes writes them, the others are encoded from their pixels at
// their bit count. False, with the old file untouched and a reason, when an
// image cannot be encoded, an icon holds more than kMaxIclIconImages images
// or the file cannot be written.
bool SaveIclFile(const std::string& path, int iconCount, std::span<const CIconInfo* const> records,
    const SIconEncodeOptions& options, IoResult* result = nullptr);
// The bytes SaveIclFile writes; false, with a reason, where it would write nothing.
bool EncodeIclFile(std::vector<uint8_t>& file, int iconCount, std::span<const CIconInfo* const> records,
    const SIconEncodeOptions& options, IoResult* result = nullptr);

// The records of icon `icon`, in grid order.
std::vector<CIconInfo*> GetIconsWithId(const IconRecords& records, int icon);

// One image of the document paired with the library record it was loaded from.
struct SIconWriteBack
{
    const CIconInfo* record = nullptr;
    const CDib* image = nullptr;
    uint32_t bitCount = 0;
};

// Writes each image over its record's data in the executable at path, into a
// copy that then replaces the file: in the block's own form (PNG again for a
// PNG block, or else a bitmap), the rest of a longer PNG block zeroed. Refused
// (false, with a reason, nothing written) unless every image has its record's
// size and depth and its block fits in the record's old data. With a
// backupPath, the file as it was read is kept there, like the file (WriteCopyOf),
// once every image fits and before the file changes.
bool UpdateIconInFile(const std::string& path, std::span<const SIconWriteBack> pairs,
    const SIconEncodeOptions& options, IoResult* result = nullptr, const std::string& backupPath = {});

// Decodes again, from the file, every record of `icon` that has data there.
// Fails, changing no record, when the file cannot be read or was cut short
// while it was read.
IoResult ReloadIconImages(
    const std::string& path, const IconRecords& records, int icon, COLORREF windowColor);
