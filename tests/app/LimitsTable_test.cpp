// Every limit of the program in one table: the file that sets it, what it guards and its value,
// the very rows of the README's list of limits. A limit with files of its own is held against a
// valid file just inside it, made by another program (icotool from Pillow's pictures, MinGW's
// windres), and a hostile one just past it, which is refused with the limit named.

#include "app/FakeDocumentHost.h"
#include "iconfiles/AniFile.h"
#include "iconfiles/FirstIcon.h"
#include "iconfiles/IconFile.h"
#include "iconfiles/IconLibraryFile.h"
#include "iconfiles/IconSearch.h"
#include "iconfiles/NEResourceFile.h"
#include "iconfiles/PixbufAni.h"
#include "iconfiles/ToolRunner.h"
#include "image/Dib.h"
#include "limits/PictureLimits.h"
#include "limits/SettingsLimits.h"
#include "limits/WriterLimits.h"
#include "platform/SizeLimits.h"
#include "testutil/CheckedWrite.h"
#include "testutil/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <tuple>

namespace fs = std::filesystem;
using namespace qn::test;

namespace {

// A Pillow picture of side x side pixels: one colour, or noise (which no compression shrinks).
bool PillowPng(const fs::path& path, int side, bool noise = false)
{
    const std::string picture = noise ? "Image.frombytes('RGBA', (s, s), os.urandom(4 * s * s))"
                                      : "Image.new('RGBA', (s, s), (200, 30, 40, 255))";
    return RunTool(std::string(kPython) + " -c \"import os; from PIL import Image; s = "
               + std::to_string(side) + "; " + picture + ".save('" + path.string() + "')\"")
        == 0;
}

// icotool's icon of the pictures; raw keeps each picture as a PNG block whatever its size.
bool IcotoolIcon(const fs::path& icon, const std::vector<fs::path>& pictures, bool raw)
{
    std::string command = std::string(kIcotool) + " -c -o " + Quote(icon);
    for (const fs::path& picture : pictures)
        command += (raw ? " -r " : " ") + Quote(picture);
    return RunTool(command) == 0;
}

bool ToolsPresent()
{
    return ToolPresent(kIcotool) && ToolPresent(kPython);
}

// The document takes images of at most 32 pixels a side.
void CheckReadIconSide(const fs::path& dir)
{
    for (const int side : { kMaxReadIconSide, kMaxReadIconSide + 1 }) {
        const fs::path png = dir / ("p" + std::to_string(side) + ".png"), icon = dir / "side.ico";
        ASSERT_TRUE(PillowPng(png, side) && IcotoolIcon(icon, { png }, false));
        SIconFileData data;
        const IoResult read = ReadIconStreamData(ReadBytes(icon), 0xFFFF, data);
        if (side == kMaxReadIconSide) {
            ASSERT_TRUE(read) << read.reason;
            EXPECT_EQ(data.images.at(0).image.GetWidth(), side);
        } else {
            EXPECT_EQ(read.failure, IoFailure::Unsupported);
            EXPECT_EQ(read.reason, "no image of the file is 32 x 32 pixels or smaller");
            EXPECT_EQ(data.kept.size(), 1u);
        }
    }
}

// The library decodes images of at most 1,024 pixels a side; a larger one is kept undecoded.
void CheckDecodedIconSide(const fs::path& dir)
{
    for (const int side : { kMaxDecodedIconSide, kMaxDecodedIconSide + 1 }) {
        const fs::path png = dir / ("p" + std::to_string(side) + ".png");
        ASSERT_TRUE(PillowPng(png, side) && IcotoolIcon(dir / "a.ico", { png }, true));
        const fs::path exe = BuildPeWithResources(dir, "1 ICON \"a.ico\"\n", "x86_64", "side");
        if (exe.empty())
            GTEST_SKIP() << "MinGW binutils missing";
        IconRecords records;
        IoResult read;
        ASSERT_EQ(LoadLibraryFile(exe.string(), records, 0xFFFFFF, &read), 1) << read.reason;
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]->m_pPixels != nullptr, side == kMaxDecodedIconSide) << side;
        EXPECT_EQ(records[0]->m_blockData->size(), fs::file_size(png)) << side;
    }
}

// The blocks an icon's entries name may add up to 8 MB plus 16 bytes for each byte of the file.
void CheckHeldBytes(const fs::path& dir)
{
    const fs::path small = dir / "p16.png", large = dir / "noise.png", icon = dir / "held.ico";
    ASSERT_TRUE(
        PillowPng(small, 16) && PillowPng(large, 256, true) && IcotoolIcon(icon, { small, large }, true));
    const std::vector<uint8_t> base = ReadBytes(icon);
    // The second entry's block named again by more entries, each a copy of that entry.
    auto naming = [&](size_t copies) {
        std::vector<uint8_t> file(base.begin(), base.begin() + 6 + 32);
        StoreU16(&file[4], uint16_t(2 + copies));
        for (size_t i = 0; i < copies; ++i)
            file.insert(file.end(), base.begin() + 22, base.begin() + 38);
        file.insert(file.end(), base.begin() + 38, base.end());
        const uint32_t shift = uint32_t(16 * copies);
        for (size_t e = 0; e < 2 + copies; ++e)
            StoreU32(&file[6 + 16 * e + 12], LoadU32(&file[6 + 16 * e + 12]) + shift);
        return file;
    };
    const uint64_t block = LoadU32(&base[22 + 8]), first = LoadU32(&base[6 + 8]);
    size_t copies = 0;
    while (first + (copies + 2) * block <= HeldBytesAllowed(base.size() + 16 * (copies + 1)))
        ++copies;
    for (const size_t n : { copies, copies + 1 }) {
        const std::vector<uint8_t> file = naming(n);
        SIconFileData data;
        const IoResult read = ReadIconStreamData(file, 0xFFFF, data);
        if (n == copies) {
            ASSERT_TRUE(read) << read.reason;
            EXPECT_EQ(data.kept.size(), n + 1);
        } else {
            EXPECT_EQ(read.failure, IoFailure::TooLarge);
            EXPECT_NE(read.reason.find("8 MB plus 16 bytes for each of the file's "
                          + std::to_string(file.size()) + " bytes"),
                std::string::npos)
                << read.reason;
        }
    }
}

// The recent menus take a file's picture whatever the file's size, from an icon file whose entries
// name at most 64 MB: icotool's icon followed by much else gives its picture; its block named as
// 64 MB (the PNG and what follows it) still gives it, one byte more does not.
void CheckFirstIconFile(const fs::path& dir)
{
    const fs::path png = dir / "p16.png", icon = dir / "first.ico";
    ASSERT_TRUE(PillowPng(png, 16) && IcotoolIcon(icon, { png }, false));
    const std::vector<uint8_t> base = ReadBytes(icon);
    const uint32_t offset = LoadU32(&base[6 + 12]);
    struct Case
    {
        uint64_t blockBytes; // what the entry names
        uint64_t fileBytes;
        bool pictured;
    };
    const uint64_t large = uint64_t(256) << 20;
    const Case cases[] = {
        { LoadU32(&base[6 + 8]), large, true },
        { kFirstIconEntryBytes, large, true },
        { kFirstIconEntryBytes + 1, large, false },
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = base;
        StoreU32(&file[6 + 8], uint32_t(c.blockBytes));
        WriteBytes(icon, file);
        fs::resize_file(icon, std::max<uint64_t>(c.fileBytes, offset + c.blockBytes));
        CDib image;
        EXPECT_EQ(ReadFirstIconImage(icon.string(), image), c.pictured) << c.blockBytes;
        EXPECT_EQ(image.GetWidth(), c.pictured ? 16 : 0) << c.blockBytes;
    }
}

// A windres executable whose one icon group (or cursor group) names icotool's 32-pixel image
// `members` times.
fs::path SharedMemberExecutable(const fs::path& dir, size_t members, bool cursor = false)
{
    const fs::path png = dir / "p32.png", icon = dir / "m.ico";
    if (!PillowPng(png, 32) || !IcotoolIcon(icon, { png }, false))
        return {};
    const std::vector<uint8_t> ico = ReadBytes(icon);
    const uint32_t size = LoadU32(&ico[6 + 8]), offset = LoadU32(&ico[6 + 12]);
    // A cursor's image resource leads with its hotspot; its group entry counts that in, and
    // gives its width and height (twice the rows, for the mask) as words.
    std::vector<uint8_t> image;
    if (cursor)
        for (uint16_t word : { 3, 5 })
            AppendU16(image, word);
    image.insert(image.end(), ico.begin() + offset, ico.begin() + offset + size);
    WriteBytes(dir / "i.bin", image);
    std::vector<uint8_t> group;
    for (uint16_t word : { 0, cursor ? 2 : 1, int(members) })
        AppendU16(group, word);
    for (size_t k = 0; k < members; ++k) {
        if (cursor)
            for (uint16_t word : { 32, 64, 1, 32 })
                AppendU16(group, word);
        else
            group.insert(group.end(), ico.begin() + 6, ico.begin() + 6 + 8);
        AppendU32(group, uint32_t(image.size()));
        AppendU16(group, 1);
    }
    WriteBytes(dir / "g.bin", group);
    return BuildPeWithResources(dir,
        cursor ? "1 12 \"g.bin\"\n1 1 \"i.bin\"\n" : "1 14 \"g.bin\"\n1 3 \"i.bin\"\n", "x86_64", "shared");
}

// The executables whose group names its image as often as copies of `perCopy` bytes each
// stay within 8 MB plus 16 bytes a file byte, and once more: the file grows with its group.
bool SharedMemberBoundary(
    const fs::path& dir, uint64_t perCopy, fs::path& inside, fs::path& past, bool cursor = false)
{
    auto fits = [&](size_t members, fs::path& exe) {
        exe = SharedMemberExecutable(dir / std::to_string(members), members, cursor);
        return !exe.empty() && (members - 1) * perCopy <= HeldBytesAllowed(fs::file_size(exe));
    };
    // Each member adds 14 bytes to the file, so 16 x 14 bytes to what it allows.
    size_t members = kHeldBytesFloor / (perCopy - 16 * 14);
    for (int step = 0; step < 64; ++step) {
        fs::create_directories(dir / std::to_string(members));
        fs::create_directories(dir / std::to_string(members + 1));
        const bool in = fits(members, inside);
        if (inside.empty())
            return false;
        if (!in) {
            --members;
            continue;
        }
        if (!fits(members + 1, past))
            return !past.empty();
        members += std::max<size_t>(
            1, (HeldBytesAllowed(fs::file_size(inside)) - (members - 1) * perCopy) / perCopy / 2);
    }
    return false;
}

// An executable's cursors are read as its icons are, and their copies of an image named again
// held as the library holds its own: to 8 MB plus 16 bytes a file byte, past which the file
// gives no cursor, in the search neither.
void CheckCursorCopies(const fs::path& dir)
{
    fs::path inside, past;
    if (!SharedMemberBoundary(
            dir, sizeof(CIconInfo) + sizeof(std::unique_ptr<CIconInfo>) + 32 * 32 * 4, inside, past, true))
        GTEST_SKIP() << "MinGW binutils missing";
    for (const fs::path& exe : { inside, past }) {
        const size_t members = std::stoul(exe.parent_path().filename().string());
        SCOPED_TRACE(members);
        IconRecords records;
        IoResult read;
        EXPECT_EQ(LoadLibraryCursorBytes(ReadBytes(exe), records, 0xFFFFFF, &read), exe == inside ? 1 : 0);
        if (exe == past) {
            EXPECT_EQ(read.failure, IoFailure::TooLarge);
            EXPECT_NE(read.reason.find("8 MB plus 16 bytes for each of the file's "
                          + std::to_string(fs::file_size(exe)) + " bytes"),
                std::string::npos)
                << read.reason;
        }
        SIconSearchQuery query;
        query.root = exe.parent_path().string();
        query.file = exe.filename().string();
        size_t found = 0;
        std::stop_source stop;
        CIconSearch(query, stop.get_token(), [&](std::unique_ptr<CIconInfo> info) {
            EXPECT_EQ(info->m_nKind, kIconKindCursor | kIconKindResource);
            EXPECT_EQ(info->m_nHotspotX, 3);
            EXPECT_EQ(info->m_nHotspotY, 5);
            ++found;
        }).Run();
        EXPECT_EQ(found, exe == inside ? members : 0u);
    }
}

// A library holds the copies of an image named again to 8 MB plus 16 bytes a file byte.
void CheckLibraryCopies(const fs::path& dir)
{
    fs::path inside, past;
    if (!SharedMemberBoundary(
            dir, sizeof(CIconInfo) + sizeof(std::unique_ptr<CIconInfo>) + 32 * 32 * 4, inside, past))
        GTEST_SKIP() << "MinGW binutils missing";
    for (const fs::path& exe : { inside, past }) {
        IconRecords records;
        IoResult read;
        LoadLibraryFile(exe.string(), records, 0xFFFFFF, &read);
        if (exe == inside) {
            EXPECT_TRUE(read) << read.reason;
        } else {
            EXPECT_EQ(read.failure, IoFailure::TooLarge);
            EXPECT_NE(read.reason.find("8 MB plus 16 bytes for each of the file's "
                          + std::to_string(fs::file_size(exe)) + " bytes"),
                std::string::npos)
                << read.reason;
        }
    }
}

// No program at hand writes 16-bit executables (NE files, the form of .icl libraries), so this
// script writes one as such libraries are laid out: an icon-group table whose `names` entries
// take the groups in turn, then the image table, each resource in 16-byte units. The layout file
// (JSON) gives the images' files, their side, the groups (image numbers from 1), the number of
// group entries, the shift word stored and the size the file is padded to.
constexpr const char* kNeWriter = R"(import json, struct, sys
s = json.load(open(sys.argv[1]))
images = [open(p, 'rb').read() for p in s['images']]
groups = s['groups']
names = s.get('names', len(groups))
side = s['side'] % 256
def grouped(members):
    d = struct.pack('<HHH', 0, 1, len(members))
    for m in members:
        d += struct.pack('<BBBBHHIH', side, side, 0, 0, 1, 32, len(images[m - 1]), m)
    return d
blobs = [grouped(g) for g in groups] + images
table = 2 + 8 + 12 * names + 8 + 12 * len(images) + 2
head = 0x80 + table + 1
data = bytearray()
where = []
for b in blobs:
    at = (head + len(data) + 15) // 16 * 16
    data += bytes(at - head - len(data)) + b
    where.append((at // 16, (len(b) + 15) // 16))
out = bytearray(0x80)
out[0:2] = b'MZ'
struct.pack_into('<I', out, 0x3C, 0x40)
out[0x40:0x42] = b'NE'
struct.pack_into('<HH', out, 0x40 + 0x24, 0x40, 0x40 + table)
out[0x40 + 0x36] = 2
struct.pack_into('<H', out, 0x40 + 0x3E, 0x300)
out += struct.pack('<H', s.get('shift', 4))
out += struct.pack('<HHI', 0x800E, names, 0)
for k in range(names):
    out += struct.pack('<HHHHI', *where[k % len(groups)], 0x1C30, 0x8081 + k, 0)
out += struct.pack('<HHI', 0x8003, len(images), 0)
for k in range(len(images)):
    out += struct.pack('<HHHHI', *where[len(groups) + k], 0x1C30, 0x8001 + k, 0)
out += bytes(3) + data # the table's end and an empty table of resident names
out += bytes(-len(out) % 16)
out += bytes(max(0, s.get('size', 0) - len(out)))
assert s.get('size', len(out)) == len(out), 'the file is larger than the size asked for'
open(sys.argv[2], 'wb').write(out)
)";

// An NE file of the layout written by kNeWriter; false when Python refuses it.
bool WriteNe(const fs::path& dir, const std::string& layout, const fs::path& out)
{
    WriteFixture(dir / "ne.py", kNeWriter);
    WriteFixture(dir / "ne.json", layout);
    return RunTool(std::string(kPython) + " " + Quote(dir / "ne.py") + " " + Quote(dir / "ne.json") + " "
               + Quote(out))
        == 0;
}

// A JSON list of `count` copies of the path.
std::string PathList(const fs::path& path, size_t count)
{
    std::string list = "[";
    for (size_t k = 0; k < count; ++k)
        list += (k ? ", \"" : "\"") + path.string() + "\"";
    return list + "]";
}

// A JSON list of the numbers from 1 to count.
std::string NumberList(size_t count)
{
    std::string list = "[";
    for (size_t k = 1; k <= count; ++k)
        list += (k > 1 ? ", " : "") + std::to_string(k);
    return list + "]";
}

// An NE library of one icon listing `members` images, each its own resource of a 16-pixel PNG.
fs::path NeOfOneGroup(const fs::path& dir, size_t members)
{
    const fs::path png = dir / "p16.png", ne = dir / ("g" + std::to_string(members) + ".icl");
    if (!PillowPng(png, 16)
        || !WriteNe(dir,
            "{\"images\": " + PathList(png, members) + ", \"side\": 16, \"groups\": [" + NumberList(members)
                + "]}",
            ne))
        return {};
    return ne;
}

// An icon group of a 16-bit executable lists at most 255 images; a group that says it lists more
// is read as listing none, as 16-bit Windows reads it: its images are still read, as images of no
// icon, so that nothing of the file is lost.
void CheckNeGroupMembers(const fs::path& dir)
{
    for (const size_t members : { kMaxNEGroupMembers, kMaxNEGroupMembers + 1 }) {
        const fs::path ne = NeOfOneGroup(dir, members);
        ASSERT_FALSE(ne.empty());
        IconRecords records;
        IoResult read;
        ASSERT_EQ(LoadLibraryFile(ne.string(), records, 0xFFFFFF, &read), 1) << read.reason;
        ASSERT_EQ(records.size(), members);
        for (const auto& record : records)
            ASSERT_EQ(record->m_nIndex, members == kMaxNEGroupMembers ? 0 : 1) << members;
        if (members == kMaxNEGroupMembers) {
            // wrestool and icotool read the file's icon as its 255 images.
            const auto groups = ExtractIconGroups(ne, dir / "tools");
            ASSERT_EQ(groups.size(), 1u);
            EXPECT_EQ(groups[0].size(), members);
        }
    }
}

// The reader takes alignment shifts up to 256: a table of a larger one is refused as damaged,
// with the limit named. No file's data can lie where a shift past 48 puts it, so the file of
// shift 256 is read as a table whose images its bytes do not hold.
void CheckNeAlignmentShift(const fs::path& dir)
{
    const fs::path png = dir / "p16.png", ne = dir / "shift.icl";
    ASSERT_TRUE(PillowPng(png, 16));
    for (const int shift : { 256, 257 }) {
        ASSERT_TRUE(WriteNe(dir,
            "{\"images\": [\"" + png.string()
                + "\"], \"side\": 16, \"groups\": [[1]], \"shift\": " + std::to_string(shift) + "}",
            ne));
        IconRecords records;
        IoResult read;
        EXPECT_EQ(LoadLibraryFile(ne.string(), records, 0xFFFFFF, &read), 0);
        EXPECT_EQ(read.failure, IoFailure::Damaged);
        if (shift == 256)
            EXPECT_NE(read.reason.find("none of the 1 images of its icons is held whole"), std::string::npos)
                << read.reason;
        else
            EXPECT_NE(read.reason.find("alignment shift, 257, is past the limit of 256"), std::string::npos)
                << read.reason;
    }
}

// A library looks up at most one group member a file byte: an honest member takes 14. Group
// entries that share one group's bytes name its members again for 12 bytes each; the files
// are padded to the size that takes their members and to one byte less.
void CheckLibraryLookUps(const fs::path& dir)
{
    const fs::path png = dir / "p16.png", ne = dir / "shared.icl";
    ASSERT_TRUE(PillowPng(png, 16));
    constexpr size_t kNames = 40, kMembers = 255;
    for (const size_t size : { kNames * kMembers, kNames * kMembers - 1 }) {
        std::string group = "[";
        for (size_t k = 0; k < kMembers; ++k)
            group += k ? ", 1" : "1";
        ASSERT_TRUE(WriteNe(dir,
            "{\"images\": [\"" + png.string() + "\"], \"side\": 16, \"groups\": [" + group
                + "]], \"names\": " + std::to_string(kNames) + ", \"size\": " + std::to_string(size) + "}",
            ne));
        ASSERT_EQ(fs::file_size(ne), size);
        IconRecords records;
        IoResult read;
        const int icons = LoadLibraryFile(ne.string(), records, 0xFFFFFF, &read);
        if (size == kNames * kMembers) {
            EXPECT_EQ(icons, int(kNames)) << read.reason;
            EXPECT_EQ(records.size(), 1u);
        } else {
            EXPECT_EQ(icons, 0);
            EXPECT_EQ(read.failure, IoFailure::TooLarge);
            EXPECT_NE(
                read.reason.find("name " + std::to_string(kNames * kMembers) + " images, past the limit of "
                    + std::to_string(size) + " (one for each byte of the file)"),
                std::string::npos)
                << read.reason;
        }
    }
}

// An .icl file keeps at most 255 images in an icon: an icon of 255, read from another writer's
// library, is saved whole (wrestool and icotool read it back), one of 256 is refused with the
// limit named and the old file left as it was.
void CheckIclIconImages(const fs::path& dir)
{
    const fs::path ne = NeOfOneGroup(dir, kMaxIclIconImages), icl = dir / "saved.icl";
    ASSERT_FALSE(ne.empty());
    IconRecords records;
    ASSERT_EQ(LoadLibraryFile(ne.string(), records, 0xFFFFFF), 1);
    ASSERT_EQ(records.size(), kMaxIclIconImages);
    std::vector<const CIconInfo*> images;
    for (const auto& record : records)
        images.push_back(record.get());
    IoResult saved;
    ASSERT_TRUE(SaveIclFile(icl.string(), 1, images, {}, &saved)) << saved.reason;
    const auto groups = ExtractIconGroups(icl, dir / "tools");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].size(), kMaxIclIconImages);

    const std::vector<uint8_t> before = ReadBytes(icl);
    records.push_back(CopyIconInfo(*records[0]));
    images.push_back(records.back().get());
    EXPECT_FALSE(SaveIclFile(icl.string(), 1, images, {}, &saved));
    EXPECT_EQ(saved.failure, IoFailure::TooLarge);
    EXPECT_NE(saved.reason.find("more than 255 images"), std::string::npos) << saved.reason;
    EXPECT_EQ(ReadBytes(icl), before);
}

// A windres executable of `icons` icons, each icotool's PNG block of the picture.
fs::path PngIconExecutable(const fs::path& dir, const fs::path& png, size_t icons)
{
    fs::create_directories(dir);
    if (!IcotoolIcon(dir / "a.ico", { png }, true))
        return {};
    std::string rc;
    for (size_t k = 1; k <= icons; ++k)
        rc += std::to_string(k) + " ICON \"a.ico\"\n";
    return BuildPeWithResources(dir, rc, "x86_64", "icons");
}

// A Pillow picture of side x side pixels of one grey, or of one colour with its alpha, each
// stored as compactly as PNG allows.
bool FlatPng(const fs::path& path, int side, const char* mode, const char* colour)
{
    return RunTool(std::string(kPython) + " -c \"from PIL import Image; Image.new('" + mode + "', ("
               + std::to_string(side) + ", " + std::to_string(side) + "), " + colour + ").save('"
               + path.string() + "', compress_level=9)\"")
        == 0;
}

// A library holds what its icons decode to up to 32 MB plus 1,033 bytes a file byte: a 32-bit
// PNG's data inflates to at most 1,032 bytes of rows a byte, so icons of them, however many,
// are read; grey ones inflate four times as far in pixels, and past the limit they are refused.
// A listing (the search's, the count before a file goes to the search window), which decodes
// nothing, reckons them from their headers and lists or refuses the same files.
void CheckLibraryPixels(const fs::path& dir)
{
    auto expectTheListingAgrees = [](const fs::path& exe, int icons, const IoResult& read) {
        IconRecords listed;
        IoResult listing;
        EXPECT_EQ(ListLibraryBytes(ReadBytes(exe), false, listed, &listing), icons) << exe;
        EXPECT_EQ(listing.failure, read.failure) << listing.reason;
        EXPECT_TRUE(read.reason.ends_with(listing.reason)) << read.reason << "; " << listing.reason;
        EXPECT_EQ(CountFileIcons(exe.string()), icons) << exe;
    };
    const int side = kMaxDecodedIconSide;
    const fs::path colour = dir / "colour.png", grey = dir / "grey.png";
    ASSERT_TRUE(FlatPng(colour, side, "RGBA", "(200, 30, 40, 255)") && FlatPng(grey, side, "L", "90"));
    const uint64_t pixelBytes = uint64_t(side) * side * 4;
    auto held = [&](const fs::path& png, size_t icons) {
        return icons
            * (fs::file_size(png) + sizeof(CIconInfo) + sizeof(std::unique_ptr<CIconInfo>) + pixelBytes);
    };
    auto allowed = [](const fs::path& exe) { return (uint64_t(32) << 20) + 1033 * fs::file_size(exe); };
    auto reason = [](const fs::path& exe) {
        return "32 MB plus 1033 bytes for each of the file's " + std::to_string(fs::file_size(exe))
            + " bytes";
    };

    // Twenty of them, far past the floor, are read: their file grows with what they decode to.
    constexpr size_t kColourIcons = 20;
    const fs::path many = PngIconExecutable(dir / "colour", colour, kColourIcons);
    if (many.empty())
        GTEST_SKIP() << "MinGW binutils missing";
    ASSERT_GT(held(colour, kColourIcons), uint64_t(32) << 20);
    IconRecords records;
    IoResult read;
    ASSERT_EQ(LoadLibraryFile(many.string(), records, 0xFFFFFF, &read), int(kColourIcons)) << read.reason;
    for (const auto& record : records)
        EXPECT_TRUE(record->m_pPixels != nullptr && record->m_nWidth == side);
    expectTheListingAgrees(many, int(kColourIcons), read);

    // From the most icons the floor alone holds, one more each time up to the first past the limit.
    fs::path inside;
    for (size_t icons = (uint64_t(32) << 20) / held(grey, 1); icons < 64; ++icons) {
        const fs::path exe = PngIconExecutable(dir / ("grey" + std::to_string(icons)), grey, icons);
        ASSERT_FALSE(exe.empty());
        records.clear();
        const int got = LoadLibraryFile(exe.string(), records, 0xFFFFFF, &read);
        expectTheListingAgrees(exe, got, read);
        if (held(grey, icons) <= allowed(exe)) {
            ASSERT_EQ(got, int(icons)) << read.reason;
            EXPECT_TRUE(records.back()->m_pPixels != nullptr);
            inside = exe;
            continue;
        }
        ASSERT_FALSE(inside.empty());
        EXPECT_EQ(got, 0);
        EXPECT_EQ(read.failure, IoFailure::TooLarge);
        EXPECT_NE(read.reason.find(reason(exe)), std::string::npos) << read.reason;
        return;
    }
    ADD_FAILURE() << "no number of grey icons passed the limit";
}

// No program at hand writes animated cursors, so this script writes one as their writers lay
// it out: "anih", a title and an author in a LIST "INFO", "seq " when a sequence is given, and
// the frames (whole icon files) in a LIST "fram"; gdk-pixbuf plays such files. The layout (JSON)
// gives the frames' files, the sequence and the texts (a number: that many letters 'a').
constexpr const char* kAniWriter = R"(import json, struct, sys
s = json.load(open(sys.argv[1]))
frames = [open(p, 'rb').read() for p in s['frames']]
seq = s.get('sequence', [])
def chunk(id, data):
    return id + struct.pack('<I', len(data)) + data + bytes(len(data) % 2)
info = b''
for id, key in ((b'INAM', 'title'), (b'IART', 'author')):
    if key in s:
        text = s[key]
        info += chunk(id, (b'a' * text if isinstance(text, int) else text.encode()) + b'\0')
steps = len(seq) if seq else len(frames)
body = b'ACON' + chunk(b'anih', struct.pack('<9I', 36, len(frames), steps, 0, 0, 0, 0, 10, 1 | (2 if seq else 0)))
if info:
    body += chunk(b'LIST', b'INFO' + info)
if seq:
    body += chunk(b'seq ', struct.pack('<%dI' % len(seq), *seq))
body += chunk(b'LIST', b'fram' + b''.join(chunk(b'icon', f) for f in frames))
open(sys.argv[2], 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
)";

// An animated cursor of the layout written by kAniWriter, its frames icotool's icons of a flat
// and a noisy Pillow picture.
bool WriteAni(const fs::path& dir, const std::string& layout, const fs::path& out)
{
    const fs::path flat = dir / "flat.png", noise = dir / "noise.png";
    if (!PillowPng(flat, 16) || !PillowPng(noise, 16, true) || !IcotoolIcon(dir / "f0.ico", { flat }, false)
        || !IcotoolIcon(dir / "f1.ico", { noise }, false))
        return false;
    WriteFixture(dir / "ani.py", kAniWriter);
    WriteFixture(dir / "ani.json",
        "{\"frames\": [\"" + (dir / "f0.ico").string() + "\", \"" + (dir / "f1.ico").string() + "\"], "
            + layout + "}");
    return RunTool(std::string(kPython) + " " + Quote(dir / "ani.py") + " " + Quote(dir / "ani.json") + " "
               + Quote(out))
        == 0;
}

// The animated-cursor reader of the search and of the editors of old gives at most 256 steps of
// a sequence, each step a copy of its frame: the first 256 of a longer one.
void CheckAniSequenceSteps(const fs::path& dir)
{
    for (const int steps : { kAniMaxSequence, kAniMaxSequence + 1 }) {
        std::vector<uint32_t> sequence;
        std::string list = "[";
        for (int k = 0; k < steps; ++k) {
            sequence.push_back(uint32_t(k % 3 == 2 ? 0 : k % 3));
            list += (k ? ", " : "") + std::to_string(sequence.back());
        }
        const fs::path ani = dir / "seq.ani";
        ASSERT_TRUE(WriteAni(dir, "\"sequence\": " + list + "]", ani));
        // gdk-pixbuf plays the file as written.
        std::vector<PixbufStep> played;
        EXPECT_TRUE(!PixbufPresent() || PlayWithPixbuf(ani, 2, played));
        const std::vector<uint8_t> bytes = ReadBytes(ani);
        std::vector<CDib> images(kAniMaxSequence + 8);
        std::vector<CDib*> targets;
        for (CDib& image : images)
            targets.push_back(&image);
        std::vector<uint32_t> bitCounts(images.size()), rates(images.size());
        IoResult read;
        ASSERT_EQ(ReadAniStream(bytes, targets.data(), int(targets.size()), bitCounts.data(), rates.data(),
                      int(rates.size() * 4), nullptr, nullptr, nullptr, nullptr, &read),
            kAniMaxSequence)
            << steps << ": " << read.reason;
        // Steps 0 and 1 show the two frames; every step shows its frame's pixels.
        auto pixels = [&](int step) {
            const CDib& image = images[size_t(step)];
            return std::vector<uint32_t>(
                image.GetPixels(), image.GetPixels() + image.GetWidth() * image.GetHeight());
        };
        ASSERT_NE(pixels(0), pixels(1));
        for (int k = 0; k < kAniMaxSequence; ++k)
            ASSERT_EQ(pixels(k), pixels(int(sequence[size_t(k)]))) << steps << ", step " << k;
    }
}

// An animated cursor's title and author are read up to 1,023 bytes each; a longer one is cut there,
// at a character's end, and the user opening it is told.
void CheckAniTexts(const fs::path& dir)
{
    // 512 letters of two bytes each, written as JSON escapes.
    std::string accents, escapes;
    for (size_t k = 0; k < kAniTextRoom / 2; ++k) {
        accents += "\xC3\xA9";
        escapes += "\\u00e9";
    }
    const struct
    {
        std::string layout; // the texts as the writer takes them
        std::string read;
        bool told;
    } cases[] = {
        { std::to_string(kAniTextRoom - 1), std::string(kAniTextRoom - 1, 'a'), false },
        { std::to_string(kAniTextRoom), std::string(kAniTextRoom - 1, 'a'), true },
        { "\"" + escapes + "\"", accents.substr(0, kAniTextRoom - 2), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout.substr(0, 8));
        const fs::path ani = dir / "texts.ani";
        ASSERT_TRUE(WriteAni(dir, "\"title\": " + c.layout + ", \"author\": " + c.layout, ani));
        SAniSteps steps;
        const IoResult read = ReadAniStepsFile(ani.string(), 4, steps);
        ASSERT_TRUE(read) << read.reason;
        EXPECT_EQ(steps.steps.size(), 2u);
        EXPECT_EQ(steps.title, c.read);
        EXPECT_EQ(steps.author, c.read);
        DocumentFixture f;
        ASSERT_TRUE(f.doc.LoadFile(ani.string(), false));
        std::string told;
        for (const auto& message : f.host.messages)
            told += message.text + "\n";
        EXPECT_EQ(told,
            c.told ? "'texts.ani' has a title or an author longer than 1023 bytes. Only its first 1023 bytes "
                     "are "
                     "kept, and saving writes them so.\n"
                   : "");
    }
}

// A document holds 256 images: an icon of 256 opens whole; of the 257 images of a larger one the
// last is kept, the user is told so naming the limit, and a save writes it back.
void CheckDocumentImages(const fs::path& dir)
{
    const fs::path png = dir / "p16.png";
    ASSERT_TRUE(PillowPng(png, 16));
    for (const int count : { qn::app::kMaxImages, qn::app::kMaxImages + 1 }) {
        const fs::path icon = dir / ("i" + std::to_string(count) + ".ico");
        ASSERT_TRUE(IcotoolIcon(icon, std::vector<fs::path>(size_t(count), png), false));
        DocumentFixture f;
        ASSERT_TRUE(f.doc.LoadFile(icon.string(), false));
        EXPECT_EQ(f.doc.GetImageCount(), qn::app::kMaxImages);
        std::string told;
        for (const auto& message : f.host.messages)
            told += message.text + "\n";
        if (count == qn::app::kMaxImages) {
            EXPECT_EQ(told, "");
            continue;
        }
        EXPECT_EQ(told,
            "'" + icon.filename().string()
                + "' holds one image more than fit in a document's 256 images. It is kept and saved back "
                  "unchanged in an icon or cursor, but it cannot be edited.\n");
        EditDocument(f.doc);
        ASSERT_TRUE(f.doc.WriteDocument(false, false));
        std::string listed;
        ASSERT_EQ(RunTool(std::string(kIcotool) + " -l " + Quote(icon), &listed), 0);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), count) << listed;
    }
}

struct Limit
{
    const char* file;
    const char* guards;
    const char* value;
    // Reads the valid file just inside and the hostile one just past, made in the folder given;
    // null while the limit has no files of its own.
    void (*check)(const fs::path& dir) = nullptr;
};

const Limit kLimits[] = {
    // Icon, cursor and animated-cursor files, executables and icon libraries.
    { "platform/SizeLimits.h",
        "images of icon, cursor and animated-cursor files the document and the icon search take",
        "32 pixels a side", CheckReadIconSide },
    { "platform/SizeLimits.h", "icon images the library and the recent menus decode", "1,024 pixels a side",
        CheckDecodedIconSide },
    { "platform/SizeLimits.h",
        "image blocks an icon or cursor file's entries name, and what an animated cursor's steps hold",
        "8 MB plus 16 bytes a file byte", CheckHeldBytes },
    { "iconfiles/IconLibraryFile.cpp", "copies of an executable's cursor image named again",
        "8 MB plus 16 bytes a file byte", CheckCursorCopies },
    { "iconfiles/IconLibraryFile.cpp", "pixels a library decodes", "32 MB plus 1,033 bytes a file byte",
        CheckLibraryPixels },
    { "iconfiles/IconLibraryFile.cpp", "copies of a library image named again",
        "8 MB plus 16 bytes a file byte", CheckLibraryCopies },
    { "iconfiles/IconLibraryFile.cpp", "group members a library looks up", "1 a file byte",
        CheckLibraryLookUps },
    { "iconfiles/IconLibraryFile.h", "images of one icon of an .icl file", "255", CheckIclIconImages },
    { "iconfiles/NEResourceFile.h", "members of an icon or cursor group of an NE file", "255",
        CheckNeGroupMembers },
    { "iconfiles/NEResourceFile.cpp", "alignment shift of an NE resource table", "256",
        CheckNeAlignmentShift },
    { "iconfiles/FirstIcon.h", "image blocks of an icon file the recent menus look at for its picture",
        "64 MB", CheckFirstIconFile },
    { "iconfiles/AniFile.h", "steps of an animated cursor's sequence read as one image each", "256",
        CheckAniSequenceSteps },
    { "iconfiles/AniFile.h", "an animated cursor's title and author", "1,023 bytes each", CheckAniTexts },
    { "app/QuindelDlg.h", "images of a document", "256", CheckDocumentImages },
    // No input passes it: an icon file's count is 16 bits and an executable's group the same.
    { "iconfiles/IconWriter.cpp", "images of an icon or cursor file written", "65,535" },
    // Only gigabytes of input reach it.
    { "iconfiles/IconWriter.cpp", "an icon or cursor file written", "4 GB less 1 byte" },
    // Only gigabytes of input reach it.
    { "iconfiles/AniWriter.cpp", "an animated cursor written", "4 GB less 1 byte" },
    // Never reached: the 64 KB table of names stops a library at some 5,400 icons and images.
    { "iconfiles/IconLibraryWriter.cpp", "icons of an .icl file written", "32,638" },
    // Never reached: the 64 KB table of names stops a library at some 5,400 icons and images.
    { "iconfiles/IconLibraryWriter.cpp", "images of an .icl file written", "32,766" },
    { "iconfiles/IconLibraryWriter.cpp", "an .icl file written", "8 MB", limits::CheckIclFileBytes },
    { "app/QuindelDlg.h", "images of one found icon opened together (the rest told)", "256",
        limits::CheckChosenImages },
    { "iconfiles/IconSearchResults.h", "image formats the search window's filter lists", "4,999",
        limits::CheckFilterFormats },
    // Pictures: the picture readers, and what the picture import holds.
    { "platform/SizeLimits.h", "pictures decoded", "16,384 pixels a side, 2^28 pixels",
        limits::CheckPictureSize },
    { "platform/SizeLimits.h",
        "pictures taken at their own size, from a file, a paste or the folder scan (larger ones read smaller "
        "or refused)",
        "89,478,485 pixels", limits::CheckWholePicture },
    { "platform/SizeLimits.h", "picture files read into memory (a TIFF is read in parts)", "1 GB plus 64 MB",
        limits::CheckPictureFileBytes },
    { "image/codecs/Png.cpp", "rows a PNG's data can inflate to", "1,032 bytes a data byte",
        limits::CheckPngInflate },
    { "image/codecs/Png.cpp", "one PNG chunk", "8 MB", limits::CheckPngChunk },
    { "image/codecs/Png.cpp", "PNG chunks kept", "1,000", limits::CheckPngChunksKept },
    { "image/codecs/Tiff.cpp", "one allocation while a TIFF is decoded", "1 GB plus 1 MB",
        limits::CheckTiffAllocation },
    { "image/codecs/Tiff.cpp", "bytes a TIFF's data can decompress to",
        "1 (uncompressed), 64 (PackBits), 1,032 (Deflate), 4,096 (LZW) bytes a data byte; a row a data bit "
        "(fax); "
        "no bound for the rest",
        limits::CheckTiffExpansion },
    { "image/codecs/PackedDib.cpp", "a bitmap's information header", "4,096 bytes",
        limits::CheckBitmapHeader },
    { "image/codecs/Jpeg.cpp", "one JPEG marker kept (a colour profile's part)", "65,535 bytes" },
    { "image/codecs/Jpeg.cpp", "blocks a JPEG's Huffman-coded data can code",
        "an 8 x 8 block of each component a coded data bit", limits::CheckJpegBlocks },
    // A second guard: the coefficients are counted and refused past the picture limits first.
    { "image/codecs/Jpeg.cpp", "what libjpeg holds for a JPEG of several scans",
        "its coefficients plus 64 MB" },
    // Settings, texts and archives.
    { "platform/SettingsStore.h", "the settings file", "64 MB", limits::CheckSettingsFileSize },
    { "platform/SettingsKeyTree.h", "a settings key's name", "255 characters", limits::CheckSettingsKeyName },
    { "platform/SettingsKeyTree.h", "a settings key's depth", "512 levels", limits::CheckSettingsKeyDepth },
    { "platform/SettingsKeyTree.h", "a settings key's path", "16,384 bytes", limits::CheckSettingsKeyPath },
    { "platform/AppProfile.h", "a text read from the settings", "32,768 bytes", limits::CheckStoredText },
    { "platform/PrivateProfile.cpp", "a profile (INI) file", "16 MB", limits::CheckProfileFile },
    { "support/IniFile.h", "an INI file", "64 MB", limits::CheckIniFile },
    { "support/IniFile.h", "a line of an INI file", "99,999 characters", limits::CheckIniLine },
    { "support/IniFile.h", "items of a numbered list in an INI file", "4,096", limits::CheckIniNumberedList },
    { "support/IniFile.h", "items of a table in an INI file", "65,536", limits::CheckIniTable },
    { "support/IniFileMember.cpp", "an archive whose members a saved member carries over", "1 GB",
        limits::CheckMemberSaveArchive },
    { "support/archive/ArchiveFile.h", "an archive member", "256 MB", limits::CheckArchiveMember },
    { "support/archive/ArchiveDirectory.h", "an archive's directory", "64 MB",
        limits::CheckArchiveDirectory },
    { "support/TranslatorTools.cpp", "a language file the translators' tool reads", "16 MB",
        limits::CheckLanguageFile },
    { "support/DesktopFiles.cpp", "a desktop entry or MIME list", "1 MB", limits::CheckDesktopKeyFiles },
    { "support/DesktopFiles.cpp", "the MIME database's glob list", "8 MB", limits::CheckMimeGlobList },
    { "app/FileTypes.cpp", "the user's mimeapps.list", "1 MB", limits::CheckMimeAppsList },
    { "app/PluginInstaller.cpp", "a plug-in file copied", "64 MB", limits::CheckPluginFile },
    { "app/UpdateCheck.h", "the update check's reply", "64 KB", limits::CheckUpdateReply },
    { "app/UpdateCheck.cpp", "the version line of the update check's reply", "16 characters",
        limits::CheckVersionLine },
    { "ui/ButtonStyle.cpp", "a stored button style", "4,096 bytes", limits::CheckStoredButtonStyle },
    { "support/LanguageManager.h", "references one text of a language file follows", "8",
        limits::CheckLanguageReferences },
    { "support/WebGrab.h", "a download whose caller sets no other cap", "1 MB", limits::CheckDownloadSize },
    { "support/WebGrab.h", "redirects a download follows", "5", limits::CheckRedirects },
    { "platform/LogFont.h", "a stored font's sizes, angles and weight",
        "4,096 pixels, 3,600 tenths of a degree, 1,000", limits::CheckStoredFont },
    { "platform/WindowPlacement.h", "a stored window position or size", "32,767 pixels",
        limits::CheckStoredPlacement },
    { "platform/LinkRule.cpp", "symbolic links a save follows to the file it replaces", "40",
        limits::CheckLinksFollowed },
    { "app/SiteUrl.cpp", "the language's part of the site's paths", "16 characters",
        limits::CheckSitePathWord },
};

using Row = std::tuple<std::string, std::string, std::string>;

// The rows of the README's table of limits: the table after the heading "### Limits".
std::vector<Row> ReadmeRows()
{
    std::ifstream readme(fs::path(QN_SOURCE_DIR) / "README.md");
    std::vector<Row> rows;
    bool inSection = false;
    auto cell = [](std::string text) {
        const size_t first = text.find_first_not_of(" `"), last = text.find_last_not_of(" `");
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    };
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("### ", 0) == 0 || line.rfind("## ", 0) == 0)
            inSection = line == "### Limits";
        if (!inSection || line.rfind("| ", 0) != 0 || line.rfind("| file ", 0) == 0)
            continue;
        std::vector<std::string> cells;
        for (size_t at = 1, bar; (bar = line.find(" |", at)) != std::string::npos; at = bar + 2)
            cells.push_back(cell(line.substr(at, bar - at)));
        if (cells.size() == 3)
            rows.emplace_back(cells[0], cells[1], cells[2]);
    }
    return rows;
}

} // namespace

TEST(LimitsTable, TheReadmeListsEveryLimitAsTheTableHoldsIt)
{
    std::vector<Row> table;
    for (const Limit& limit : kLimits)
        table.emplace_back(limit.file, limit.guards, limit.value);
    EXPECT_EQ(ReadmeRows(), table);
}

TEST(LimitsTable, AFileJustInsideEachLimitIsReadAndOneJustPastItRefused)
{
    if (!ToolsPresent())
        GTEST_SKIP() << "python3-pil or icoutils missing";
    for (const Limit& limit : kLimits) {
        if (!limit.check)
            continue;
        SCOPED_TRACE(std::string(limit.file) + ": " + limit.guards);
        TempDir dir;
        limit.check(dir.path());
    }
}
