/*
 * Exercises icon libraries end to end: NE .icl files written by SaveIclFile and read by
 * LoadLibraryFile or LoadLibraryBytes, PE executables built from resource scripts, pixel
 * write-back with UpdateIconInFile and ReloadIconImages, and the refusals each reports through
 * IoResult. GroupEntries and IclImages parse a saved file's NE resource table with
 * CNEResourceFile, so tests can compare group entry fields and raw blocks byte for byte. The mmap
 * defined here, armed through g_cutWhenMapped, empties a file the moment it is mapped. Checks
 * against outside tools and cross-built executables are skipped where those tools are absent.
 */
#include "IconBytes.h"
#include "SharedGroupExecutable.h"
#include "ToolRunner.h"
#include "UserLibrary.h"
#include "iconfiles/IconFile.h"
#include "iconfiles/IconLibraryFile.h"
#include "iconfiles/NEResourceFile.h"
#include "image/Dib.h"
#include "testutil/TempDir.h"

#include <atomic>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sys/mman.h>
#include <unistd.h>

using namespace qn::test;

namespace {

// Armed with a path, the next mapping of a file cuts that file short as soon as
// it is mapped, as another program may while the file is read.
std::atomic<const char*> g_cutWhenMapped { nullptr };

} // namespace

// Replaces the C library's mmap in this test program: each call goes to the next mmap that
// dlsym(RTLD_NEXT) finds, and after a successful mapping of a file, a path left in g_cutWhenMapped
// is truncated to 0 bytes. The exchange with nullptr disarms it in the same step, so only one
// mapping cuts, even if several threads map at once.
void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) noexcept
{
    using Map = void* (*)(void*, size_t, int, int, int, off_t);
    // Looked up once, because a function-local static is initialised on the first call and
    // thread-safe after that.
    static const auto next = reinterpret_cast<Map>(::dlsym(RTLD_NEXT, "mmap"));
    void* mapped = next(address, length, protection, flags, fd, offset);
    // Anonymous mappings pass fd -1 and must not fire the cut; a failed mapping reads nothing
    // either.
    if (fd >= 0 && mapped != MAP_FAILED) {
        if (const char* path = g_cutWhenMapped.exchange(nullptr)) {
            EXPECT_EQ(::truncate(path, 0), 0);
        }
    }
    return mapped;
}

namespace {

// A GDI colour used as the thumbnail background; with it, transparent pixels read back as
// 0x00E7E7E7.
constexpr COLORREF kWhite = 0xFFFFFF;

// Builds one record for icon number icon: a side x side image of bits depth, filled with colour
// except pixel 0, which is 0 so that every load shows the background there.
std::unique_ptr<CIconInfo> Record(int icon, int side, int bits, uint32_t colour)
{
    auto r = std::make_unique<CIconInfo>();
    r->m_nIndex = icon;
    r->m_nWidth = r->m_nHeight = side;
    r->m_nBitCount = bits;
    r->m_pPixels = std::make_unique<uint32_t[]>(static_cast<size_t>(side * side));
    std::fill_n(r->m_pPixels.get(), side * side, colour);
    r->m_pPixels[0] = 0; // a transparent corner
    return r;
}

// Borrowed pointers in record order for SaveIclFile; the records must outlive the result.
std::vector<const CIconInfo*> View(const IconRecords& records)
{
    std::vector<const CIconInfo*> v;
    for (const auto& r : records)
        v.push_back(r.get());
    return v;
}

} // namespace

namespace {

// One image of an .icl file as its tables tell it: the bytes of its resource as
// far as the group entry that lists it says, and that entry's fields.
struct IclImage
{
    // Runs from the resource's offset for the group entry's byte count, clipped at the end of the
    // file; it stays empty when no group lists the image.
    std::vector<uint8_t> bytes;
    uint32_t stated = 0; // the group entry's byte count
    uint64_t resourceLength = 0; // the resource table's, in whole sectors
    // Bytes 0, 1 and 2 of the group entry; bits is its 16-bit word at offset 6.
    uint8_t width = 0, height = 0, colours = 0;
    uint16_t bits = 0;
};

// The group entries of an .icl file (their offsets in it), by image identifier.
std::map<uint16_t, size_t> GroupEntries(const std::vector<uint8_t>& file)
{
    // Maps each image identifier to the offset of its group entry. Each group's data holds a
    // 16-bit entry count at +4 and 14-byte entries from +6, with the image identifier at entry
    // +12.
    std::map<uint16_t, size_t> entries;
    const CNEResourceFile table(file);
    const SNEResourceType* groups = table.FindType(kNETypeGroupIcon);
    if (!groups)
        return entries;
    for (const SNEResource& group : groups->resources) {
        const size_t count = LoadU16(&file[group.offset + 4]);
        for (size_t k = 0; k < count; ++k) {
            const size_t at = group.offset + 6 + 14 * k;
            // The 0x8000 bit makes the identifier match the resource table's numeric ones, e.g. 1
            // becomes 0x8001; emplace keeps the first entry when two groups name one image.
            entries.emplace(static_cast<uint16_t>(LoadU16(&file[at + 12]) | 0x8000), at);
        }
    }
    return entries;
}

// Lists every icon resource in resource table order, one IclImage each; an image that no group
// entry names keeps only its table length, with empty bytes and zero fields.
std::vector<IclImage> IclImages(const std::vector<uint8_t>& file)
{
    std::vector<IclImage> images;
    const CNEResourceFile table(file);
    const auto entries = GroupEntries(file);
    const SNEResourceType* type = table.FindType(kNETypeIcon);
    if (!type)
        return images;
    for (const SNEResource& res : type->resources) {
        IclImage& image = images.emplace_back();
        image.resourceLength = res.length;
        const auto e = entries.find(res.id);
        if (e == entries.end())
            continue;
        const uint8_t* entry = &file[e->second];
        image.width = entry[0];
        image.height = entry[1];
        image.colours = entry[2];
        image.bits = LoadU16(entry + 6);
        image.stated = LoadU32(entry + 8);
        // A byte count past the end of the file copies only what is there, so a cut or overstated
        // image shows as short bytes instead of a read past the buffer.
        const uint64_t end = std::min<uint64_t>(res.offset + image.stated, file.size());
        image.bytes.assign(
            file.begin() + static_cast<long>(res.offset), file.begin() + static_cast<long>(end));
    }
    return images;
}

// Every group entry's byte count made what f gives for its image's resource length.
template <class F> std::vector<uint8_t> WithStatedLengths(std::vector<uint8_t> file, F f)
{
    // Needs an icon type and a group entry for every image, because entries.at throws for an image
    // that no group names. The file is taken by value, so the caller's copy stays as it was.
    const CNEResourceFile table(file);
    const auto entries = GroupEntries(file);
    for (const SNEResource& res : table.FindType(kNETypeIcon)->resources)
        StoreU32(&file[entries.at(res.id) + 8], f(static_cast<uint32_t>(res.length)));
    return file;
}

} // namespace

TEST(IconLibraryFile, OneIconLayout)
{
    TempDir dir;
    IconRecords records;
    records.push_back(Record(0, 16, 32, 0xFF123456));
    const auto path = dir / "one.icl";
    ASSERT_TRUE(SaveIclFile(path.string(), 1, View(records), {}));
    const auto f = ReadBytes(path);
    // A 40-byte header, 16 x 16 x 4 = 1024 colour bytes, and a mask of 16 rows each padded to 4
    // bytes = 64: 1128 bytes in all.
    const size_t block = 40 + 1024 + 64;
    // The image starts at sector 4, byte 512, and its 1128 bytes round up to 9 sectors of 128,
    // which is 1152 bytes.
    ASSERT_EQ(f.size(), 512 + 9 * 128u); // the last block fills its sector
    EXPECT_EQ(f[0], 'M');
    // The DOS header's word at 0x3C points at the NE header, 0x80.
    EXPECT_EQ(LoadU32(&f[0x3C]), 0x80u);
    EXPECT_EQ(std::string(f.begin() + 0x80, f.begin() + 0x82), "NE");
    EXPECT_EQ(LoadU16(&f[0xA6]), 128); // R
    // The resource table opens at 0xC0 with the shift: 1 << 7 gives 128-byte sectors.
    EXPECT_EQ(LoadU16(&f[0xC0]), 7);
    // Type 14 with its high bit set: the icon group resources come first.
    EXPECT_EQ(LoadU16(&f[0xC2]), 0x800E);
    // Group name entry: sector 2, one sector long, id 129.
    EXPECT_EQ(LoadU16(&f[0xCA]), 2);
    EXPECT_EQ(LoadU16(&f[0xCC]), 1);
    EXPECT_EQ(LoadU16(&f[0xCE]), 0x1C30);
    EXPECT_EQ(LoadU16(&f[0xD0]), 0x8081);
    // Image: sector 4 after the empty sector 3, id 1.
    EXPECT_EQ(LoadU16(&f[0xD6]), 0x8003);
    // Each resource entry is 12 bytes: sector, length in sectors, flags, identifier.
    EXPECT_EQ(LoadU16(&f[0xDE]), 4);
    EXPECT_EQ(LoadU16(&f[0xE0]), 9);
    EXPECT_EQ(LoadU16(&f[0xE4]), 0x8001);
    // The group lists the image with its real length.
    EXPECT_EQ(LoadU16(&f[256 + 4]), 1);
    EXPECT_EQ(f[256 + 6], 16);
    EXPECT_EQ(LoadU16(&f[256 + 12]), 32);
    EXPECT_EQ(LoadU32(&f[256 + 14]), block);
    EXPECT_EQ(LoadU16(&f[256 + 18]), 1);
    // The image block starts with its header size.
    EXPECT_EQ(LoadU32(&f[512]), 40u);
}

TEST(IconLibraryFile, RoundTripAndOtherTools)
{
    TempDir dir;
    IconRecords records;
    // Icons are given out of order (0, 1, 0, 2, 2) and at several depths; the loaded records come
    // back in the same order with their icon numbers.
    records.push_back(Record(0, 16, 4, 0xFF0000FF));
    records.push_back(Record(1, 32, 32, 0x80FF8000));
    records.push_back(Record(0, 32, 8, 0xFF00FF00));
    records.push_back(Record(2, 24, 24, 0xFF808080));
    records.push_back(Record(2, 256, 32, 0xFF202020));
    const auto path = dir / "lib.icl";
    ASSERT_TRUE(SaveIclFile(path.string(), 3, View(records), {}));

    IconRecords read;
    // LoadLibraryFile answers with the number of icons, and read gets one record per image.
    ASSERT_EQ(LoadLibraryFile(path.string(), read, kWhite), 3);
    ASSERT_EQ(read.size(), records.size());
    for (size_t j = 0; j < read.size(); ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(read[j]->m_nIndex, records[j]->m_nIndex);
        EXPECT_EQ(read[j]->m_nWidth, records[j]->m_nWidth);
        EXPECT_EQ(read[j]->m_nBitCount, records[j]->m_nBitCount);
        EXPECT_EQ(read[j]->m_nCount, 3);
        EXPECT_EQ(read[j]->m_nKind, kIconKindIcon);
        EXPECT_EQ(read[j]->m_nHotspotX, kLibraryHotspotX);
        ASSERT_TRUE(read[j]->m_pPixels);
        EXPECT_EQ(read[j]->m_pPixels[5], records[j]->m_pPixels[5]);
        // Pixel 0 was transparent, so it reads back as the white background value, while pixel 5
        // keeps its colour.
        EXPECT_EQ(read[j]->m_pPixels[0], 0x00E7E7E7u);
        // Every block starts on a 128-byte sector.
        EXPECT_EQ(read[j]->m_nDataOffset % 128, 0);
    }
    // Icon 2 lists the 24 x 24 and 256 x 256 images.
    EXPECT_EQ(GetIconsWithId(read, 2).size(), 2u);

    if (!ToolPresent(kWrestool) || !ToolPresent(kIcotool))
        GTEST_SKIP() << "icoutils missing";
    std::string listing;
    ASSERT_EQ(RunTool(std::string(kWrestool) + " -l " + Quote(path), &listing), 0);
    // Groups are named 129 to 131, one per icon, and images 1 to 5; the space after an image name
    // keeps name=1 from matching a longer number.
    for (const char* line : { "--type=14 --name=129", "--type=14 --name=130", "--type=14 --name=131",
             "--type=3 --name=1 ", "--type=3 --name=5 " })
        EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
    const auto extracted = dir / "out";
    std::filesystem::create_directory(extracted);
    ASSERT_EQ(
        RunTool(std::string(kWrestool) + " -x --type=14 -o " + Quote(extracted) + " " + Quote(path)), 0);
    int files = 0;
    // The extraction writes one file per group, and each must list as an icon file.
    for (const auto& entry : std::filesystem::directory_iterator(extracted)) {
        ++files;
        std::string icons;
        EXPECT_EQ(RunTool(std::string(kIcotool) + " -l " + Quote(entry.path()), &icons), 0) << entry.path();
        // Only the file name: the temporary folder's own name may hold these digits.
        if (entry.path().filename().string().find("131") != std::string::npos) {
            EXPECT_NE(icons.find("--width=24 --height=24 --bit-depth=24"), std::string::npos) << icons;
            EXPECT_NE(icons.find("--width=256 --height=256 --bit-depth=32"), std::string::npos) << icons;
        }
    }
    EXPECT_EQ(files, 3);
}

TEST(IconLibraryFile, NeTablesBentOrDamaged)
{
    TempDir dir;
    IconRecords records;
    records.push_back(Record(1, 16, 32, 0xFF000001));
    records.push_back(Record(0, 16, 32, 0xFF000002));
    records.push_back(Record(1, 16, 32, 0xFF000003));
    const auto path = dir / "lib.icl";
    ASSERT_TRUE(SaveIclFile(path.string(), 2, View(records), {}));
    const auto good = ReadBytes(path);
    IconRecords read;

    // Images not grouped by icon come in file order with the icon that lists them.
    ASSERT_EQ(LoadLibraryFile(path.string(), read, kWhite), 2);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0]->m_nIndex, 1);
    EXPECT_EQ(read[1]->m_nIndex, 0);
    EXPECT_EQ(read[2]->m_nIndex, 1);

    // The byte offset of the first group's data: its sector number, read from the first resource
    // entry, times the 128-byte sector.
    const size_t group0 = size_t { LoadU16(&good[0xCA]) } * 128;
    struct Case
    {
        const char* what;
        size_t at;
        uint16_t value;
        int icons;
        size_t images;
        IoFailure failure;
    };
    // Each case bends one 16-bit word of the good file. At group0 + 4 is the first group's entry
    // count, at 0xC0 the shift, at 0xC4 the group count, at 0xC6 the reserved word after it and at
    // 0x80 the NE signature. A bent group count still reads all three images; damage in the table
    // itself reads none.
    const Case cases[] = {
        { "a group of 0 images lists none", group0 + 4, 0, 2, 3, IoFailure::None },
        { "a group of 256 images lists none", group0 + 4, 256, 2, 3, IoFailure::None },
        { "a group longer than its data", group0 + 4, 200, 2, 3, IoFailure::None },
        { "shift above 256", 0xC0, 257, 0, 0, IoFailure::Damaged },
        { "reserved word before the groups", 0xC6, 1, 0, 0, IoFailure::Damaged },
        { "group count past the table", 0xC4, 0xFFFF, 0, 0, IoFailure::NotThisFormat },
        { "not NE", 0x80, 0x5A4D, 0, 0, IoFailure::NotThisFormat },
    };
    for (const auto& c : cases) {
        auto bent = good;
        StoreU16(&bent[c.at], c.value);
        WriteBytes(path, bent);
        IoResult result;
        // read is reused: each load replaces its records, so a refused load leaves it empty.
        EXPECT_EQ(LoadLibraryFile(path.string(), read, kWhite, &result), c.icons) << c.what;
        EXPECT_EQ(result.failure, c.failure) << c.what;
        EXPECT_EQ(read.size(), c.images) << c.what;
        // The first group is icon 0's, and it lists read[1].
        if (c.at == group0 + 4 && !read.empty()) {
            EXPECT_EQ(read[1]->m_nIndex, 2) << c.what; // listed by no icon: number n
        }
    }
    // Larger shifts with the same table put every block beyond the file, up to beyond any
    // file at all: no image, and a library of no image is refused as damaged.
    for (const uint16_t shift : { 15, 16, 47, 48, 63, 64, 255, 256 }) {
        auto far = good;
        // Even sector 1 at shift 15 is byte 32768, past this file of a few kilobytes; shifts of 64
        // and over would move a sector past what 64 bits count.
        StoreU16(&far[0xC0], shift);
        WriteBytes(path, far);
        IoResult result;
        EXPECT_EQ(LoadLibraryFile(path.string(), read, kWhite, &result), 0) << shift;
        EXPECT_EQ(result.failure, IoFailure::Damaged) << shift;
        EXPECT_TRUE(read.empty()) << shift;
    }
    // With the blocks moved to where a shift of 16 or 17 puts them, every image is read.
    for (const uint16_t shift : { 16, 17 }) {
        // RealignedNE gives a file whose blocks sit on 2^shift-byte boundaries, 65536 or 131072
        // bytes, as the offset check below confirms.
        const auto moved = RealignedNE(good, shift);
        WriteBytes(path, moved);
        ASSERT_EQ(LoadLibraryFile(path.string(), read, kWhite), 2) << shift;
        ASSERT_EQ(read.size(), 3u) << shift;
        EXPECT_EQ(read[2]->m_nIndex, 1) << shift;
        ASSERT_TRUE(read[2]->m_pPixels) << shift;
        EXPECT_EQ(read[2]->m_pPixels[5], 0xFF000003u) << shift;
        EXPECT_EQ(read[2]->m_nDataOffset % (int64_t { 1 } << shift), 0) << shift;
    }
    // Every cut of the good file in steps of 61 bytes must return, giving at most the three images
    // it held.
    for (size_t n = 0; n < good.size(); n += 61) {
        WriteBytes(path, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)));
        LoadLibraryFile(path.string(), read, kWhite);
        EXPECT_LE(read.size(), 3u);
    }
}

TEST(IconLibraryFile, ExecutablesAsLibrariesAndWritingBack)
{
    TempDir dir;
    WriteBytes(dir / "a.ico", MakeIconFile({ { 16, 16, 0xFF0000FF }, { 32, 32, 0xFF00FF00 } }));
    WriteBytes(dir / "b.ico", MakeIconFile({ { 24, 24, 0xFFFF0000 } }));
    // The resource script gives icon 1 two images from a.ico and icon 2 one image from b.ico; an
    // empty path means the cross tools are absent.
    const auto exe = BuildPeWithResources(dir.path(), "1 ICON \"a.ico\"\n2 ICON \"b.ico\"\n", "x86_64", "t");
    if (exe.empty())
        GTEST_SKIP() << "MinGW binutils missing";
    IconRecords read;
    ASSERT_EQ(LoadLibraryFile(exe.string(), read, kWhite), 2);
    ASSERT_EQ(read.size(), 3u);
    // Resource identifiers 1 and 2 become icon numbers 0 and 1, in order.
    EXPECT_EQ(read[0]->m_nIndex, 0);
    EXPECT_EQ(read[1]->m_nWidth, 32);
    EXPECT_EQ(read[2]->m_nIndex, 1);
    EXPECT_EQ(read[2]->m_pPixels[0], 0xFFFF0000u);

    // Write icon 0 back with new pixels: same sizes and depths.
    const auto before = ReadBytes(exe);
    CDib small, large;
    small.Create(16, 16, true);
    small.Fill(0xFF112233);
    large.Create(32, 32, true);
    large.Fill(0xFF445566);
    const auto icon0 = GetIconsWithId(read, 0);
    // Each pair names a read record, the new image and the depth to write.
    std::vector<SIconWriteBack> pairs { { icon0[0], &small, 32 }, { icon0[1], &large, 32 } };
    IoResult error;
    ASSERT_TRUE(UpdateIconInFile(exe.string(), pairs, {}, &error)) << error.reason;
    // Re-reads icon 0's records from the updated file; icon 1's image, read[2], must be untouched.
    ReloadIconImages(exe.string(), read, 0, kWhite);
    EXPECT_EQ(read[0]->m_pPixels[3], 0xFF112233u);
    EXPECT_EQ(read[1]->m_pPixels[3], 0xFF445566u);
    EXPECT_EQ(read[2]->m_pPixels[3], 0xFFFF0000u);
    const auto after = ReadBytes(exe);
    // The file keeps its size, and each changed byte must lie in one of the two rewritten blocks,
    // [offset, offset + size).
    ASSERT_EQ(after.size(), before.size());
    size_t changed = 0;
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) {
            ++changed;
            const bool inside
                = (static_cast<int64_t>(i) >= read[0]->m_nDataOffset
                      && static_cast<int64_t>(i) < read[0]->m_nDataOffset + read[0]->m_nDataSize)
                || (static_cast<int64_t>(i) >= read[1]->m_nDataOffset
                    && static_cast<int64_t>(i) < read[1]->m_nDataOffset + read[1]->m_nDataSize);
            ASSERT_TRUE(inside) << i;
        }
    EXPECT_GT(changed, 0u);
    if (ToolPresent(kWrestool) && ToolPresent(kIcotool)) {
        std::string said;
        // Outside tools extract each group as PNG images, to see the new pixels as another reader
        // would.
        const auto groups = ExtractIconGroups(exe, dir / "tools", &said);
        ASSERT_EQ(groups.size(), 2u) << said;
        ASSERT_EQ(groups[0].size(), 2u) << said;
        EXPECT_EQ(groups[1].size(), 1u) << said;
        EXPECT_EQ(PngFilePixel(groups[0][0].string(), 3, 3), 0xFF112233u);
        EXPECT_EQ(PngFilePixel(groups[0][1].string(), 3, 3), 0xFF445566u);
    }

    // Another size or depth, or a block that no longer fits, is refused and nothing changes.
    CDib other;
    other.Create(20, 20, true);
    // The first set mixes a valid pair with a 20 x 20 image for a 32 x 32 slot, and the second
    // asks for a depth other than the block's; both are refused whole.
    const std::vector<std::vector<SIconWriteBack>> refused {
        { { icon0[0], &small, 32 }, { icon0[1], &other, 32 } },
        { { icon0[0], &small, 24 } },
    };
    for (const auto& p : refused) {
        error = {};
        EXPECT_FALSE(UpdateIconInFile(exe.string(), p, {}, &error));
        EXPECT_EQ(error.failure, IoFailure::Unsupported);
        EXPECT_FALSE(error.reason.empty());
        // A refusal leaves the file byte for byte as it was after the update.
        EXPECT_EQ(ReadBytes(exe), after);
    }
    read[0]->m_nBitCount = 8; // an 8-bit block with its colour table is larger than the old 16-pixel one
    EXPECT_FALSE(
        UpdateIconInFile(exe.string(), std::vector<SIconWriteBack> { { icon0[0], &small, 8 } }, {}, &error));
    EXPECT_EQ(error.failure, IoFailure::TooLarge);
    EXPECT_EQ(ReadBytes(exe), after);
    // A missing file fails before anything is written, as CannotRead.
    EXPECT_FALSE(UpdateIconInFile((dir / "gone.exe").string(), pairs, {}, &error));
    EXPECT_EQ(error.failure, IoFailure::CannotRead);

    // An executable without icon groups is tried as a 16-bit one and gives nothing.
    WriteBytes(dir / "c.cur", MakeIconFile({ { 32, 32 } }, 2, 1, 1));
    // i686 builds a 32-bit executable whose only resource is a cursor, so it has no icon group.
    const auto plain = BuildPeWithResources(dir.path(), "3 CURSOR \"c.cur\"\n", "i686", "c");
    if (!plain.empty()) {
        EXPECT_EQ(LoadLibraryFile(plain.string(), read, kWhite, &error), 0);
        EXPECT_EQ(error.failure, IoFailure::NotThisFormat);
        EXPECT_FALSE(error.reason.empty());
    }
}

TEST(IconLibraryFile, LibrariesBeyondTheFormatAreRefused)
{
    TempDir dir;
    const auto path = dir / "big.icl";
    WriteBytes(path, { 'o', 'l', 'd' });
    IconRecords records;
    // 6000 image entries of 12 bytes each make 72,000 bytes of resource table, more than 65,535.
    for (int j = 0; j < 6000; ++j) // tiny images, but a table longer than 16-bit offsets reach
        records.push_back(Record(0, 1, 1, 0xFFFFFFFF));
    IoResult error;
    EXPECT_FALSE(SaveIclFile(path.string(), 1, View(records), {}, &error));
    EXPECT_EQ(error.failure, IoFailure::TooLarge);
    // A library of 0 icons is refused as Unsupported, and neither refusal touches the old file.
    EXPECT_FALSE(SaveIclFile(path.string(), 0, View(records), {}, &error));
    EXPECT_EQ(error.failure, IoFailure::Unsupported);
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t> { 'o', 'l', 'd' }));
}

TEST(IconLibraryFile, ExecutablesNamingMoreThanTheyHoldAreRefusedAsTooLarge)
{
    struct Case
    {
        const char* what;
        SharedGroupShape shape;
        int icons;
        size_t images;
        IoFailure failure;
    };
    // Each shape builds an executable whose groups share one image record, which the loader
    // decodes into a separate copy for every group naming it. The first two cases name far more
    // copies than the file's bytes could honestly hold and are refused as TooLarge; the last two
    // load every copy.
    const Case cases[] = {
        { "groups that share one record name more members than the file has bytes",
            { 20000, 65535, 16, 17, 16 }, 0, 0, IoFailure::TooLarge },
        { "one 256 x 256 image named 4,000 times", { 1, 4000, 1, 1, 256 }, 0, 0, IoFailure::TooLarge },
        { "an image named by several groups is copied", { 3, 2, 2, 2, 16 }, 3, 6, IoFailure::None },
        { "a small file with large images stays under the floor", { 1, 30, 1, 1, 256 }, 1, 30,
            IoFailure::None },
    };
    for (const auto& c : cases) {
        IconRecords read;
        IoResult result;
        EXPECT_EQ(LoadLibraryBytes(MakeSharedGroupExecutable(c.shape), read, kWhite, &result), c.icons)
            << c.what;
        EXPECT_EQ(result.failure, c.failure) << c.what;
        ASSERT_EQ(read.size(), c.images) << c.what;
        std::set<const uint32_t*> pixels; // each record owns its thumbnail
        for (const auto& r : read) {
            ASSERT_EQ(r->m_nWidth, c.shape.side) << c.what;
            // All records share one data offset, the one image that every group points at.
            EXPECT_EQ(r->m_nDataOffset, read[0]->m_nDataOffset) << c.what;
            // The last pixel's colour shows that each copy was decoded to its end.
            EXPECT_EQ(r->m_pPixels[size_t(c.shape.side) * size_t(c.shape.side) - 1], 0xFF3080C0u) << c.what;
            pixels.insert(r->m_pPixels.get());
        }
        EXPECT_EQ(pixels.size(), read.size()) << c.what;
        if (!read.empty()) {
            // Records run in group order, so the last one belongs to the last group.
            EXPECT_EQ(read.back()->m_nIndex, c.shape.groups - 1) << c.what;
        }
    }
}

TEST(IconLibraryFile, FlatIconPacksOfLargePngImagesLoad)
{
    // Flat 256-pixel icons compress about 50 to 1 as PNG: a pack of them holds
    // far more pixels than bytes, honestly.
    TempDir dir;
    const std::string convert = "/usr/bin/convert";
    if (!ToolPresent(convert.c_str()))
        GTEST_SKIP() << "ImageMagick missing";
    const auto png = dir / "flat.png";
    // A 1024-pixel rounded square with a white circle and bar, shrunk by 4 to 256: the circle's
    // centre lands at (128, 110) with radius 45, so pixel (128, 128) falls inside it.
    ASSERT_EQ(RunTool(convert
                  + " -size 1024x1024 xc:none -fill '#3a78c8' -draw 'roundrectangle 60,60,964,964,180,180'"
                  + " -fill white -draw 'circle 512,440 512,260' -draw 'rectangle 460,610 564,820'"
                  + " -resize 256x256 -strip PNG32:" + Quote(png)),
        0);
    WriteBytes(dir / "flat.ico", MakeIconFileFromBlocks({ { 256, 256, 1, 32, ReadBytes(png) } }));
    constexpr int kIcons = 200;
    std::string rc;
    for (int i = 1; i <= kIcons; ++i)
        rc += std::to_string(i) + " ICON \"flat.ico\"\n";
    const auto exe = BuildPeWithResources(dir.path(), rc, "x86_64", "pack");
    if (exe.empty())
        GTEST_SKIP() << "MinGW binutils missing";
    // 200 images of 256 x 256 x 4 bytes make 52,428,800 pixel bytes; above 30 per file byte, the
    // executable is under about 1.75 MB.
    const double pixelsPerByte = double(kIcons) * 256 * 256 * 4 / double(std::filesystem::file_size(exe));
    EXPECT_GT(pixelsPerByte, 30.0); // the pack is as flat as real ones
    IconRecords read;
    IoResult result;
    // The load must not refuse such a pack as too large.
    EXPECT_EQ(LoadLibraryFile(exe.string(), read, kWhite, &result), kIcons) << result.reason;
    ASSERT_EQ(read.size(), size_t(kIcons));
    EXPECT_EQ(read.back()->m_nWidth, 256);
    // Row 128, column 128: inside the white circle.
    EXPECT_EQ(read.back()->m_pPixels[128 * 256 + 128], 0xFFFFFFFFu); // the white glyph
}

// A reading whose asker stopped (the search's Stop) decodes nothing more and gives nothing,
// for icons and for cursors alike; one not stopped gives them all.
TEST(IconLibraryFile, AStoppedReadingDecodesNoMoreImages)
{
    TempDir dir;
    WriteBytes(dir / "i.ico", MakeIconFile({ { 16, 16 }, { 32, 32 } }));
    WriteBytes(dir / "c.cur", MakeIconFile({ { 32, 32 } }, 2, 1, 1));
    // Icons 1 and 2 both come from the two images of i.ico, making 4 icon records; the cursor
    // gives one.
    const auto exe = BuildPeWithResources(
        dir.path(), "1 ICON \"i.ico\"\n2 ICON \"i.ico\"\n3 CURSOR \"c.cur\"\n", "x86_64", "stop");
    if (exe.empty())
        GTEST_SKIP() << "MinGW binutils missing";
    const std::vector<uint8_t> bytes = ReadBytes(exe);
    for (const bool stopped : { false, true }) {
        SCOPED_TRACE(stopped);
        std::stop_source stop;
        if (stopped)
            stop.request_stop();
        IconRecords icons, cursors;
        IoResult iconsRead, cursorsRead;
        // The nullptr fills the slot that later takes the missing-image count.
        EXPECT_EQ(LoadLibraryBytes(bytes, icons, kWhite, &iconsRead, nullptr, stop.get_token()), stopped ? 0 : 2);
        EXPECT_EQ(LoadLibraryCursorBytes(bytes, cursors, kWhite, &cursorsRead, stop.get_token()), stopped ? 0 : 1);
        EXPECT_EQ(icons.size(), stopped ? 0u : 4u);
        EXPECT_EQ(cursors.size(), stopped ? 0u : 1u);
        EXPECT_EQ(iconsRead.reason, stopped ? "the reading was stopped" : "");
        EXPECT_EQ(cursorsRead.reason, stopped ? "the reading was stopped" : "");
    }
}

TEST(IconLibraryFile, AGreyAndAlphaPngKeepsItsAlphaLevels)
{
    std::vector<std::pair<uint8_t, uint8_t>> pixels;
    // Grey and alpha both run from 0 to 255, one value per pixel of the 16 x 16 image, so 256
    // distinct alpha levels go in.
    for (int i = 0; i < 256; ++i)
        pixels.push_back({ static_cast<uint8_t>(i), static_cast<uint8_t>(i) });
    auto record = std::make_unique<CIconInfo>();
    DecodeIconInfoImage(*record, MakeGreyAlphaPng(16, 16, pixels), kWhite);
    ASSERT_TRUE(record->m_pPixels);
    EXPECT_EQ(record->m_nBitCount, 32);
    record->m_nIndex = 0;
    IconRecords records;
    records.push_back(std::move(record));

    TempDir dir;
    const auto path = dir / "grey.icl";
    // The decoded 32-bit record is saved into a library and read back, and every alpha level must
    // survive the round trip.
    ASSERT_TRUE(SaveIclFile(path.string(), 1, View(records), {}));
    IconRecords read;
    ASSERT_EQ(LoadLibraryFile(path.string(), read, kWhite), 1);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->m_nBitCount, 32);
    std::set<uint32_t> alphas;
    for (int i = 0; i < 256; ++i)
        alphas.insert(read[0]->m_pPixels[static_cast<size_t>(i)] >> 24);
    EXPECT_EQ(alphas.size(), 256u);
}

TEST(IconLibraryFile, ABlockThatDoesNotDecodeIsWrittenBackAsItCame)
{
    TempDir dir;
    IconRecords records;
    records.push_back(Record(0, 16, 24, 0xFF808080));
    records.push_back(Record(0, 16, 24, 0xFF404040));
    const auto first = dir / "first.icl";
    ASSERT_TRUE(SaveIclFile(first.string(), 1, View(records), {}));
    IconRecords read;
    ASSERT_EQ(LoadLibraryFile(first.string(), read, kWhite), 1);
    ASSERT_EQ(read.size(), 2u);
    // A 16-bit bitmap, which the program does not decode, listed with a colour count.
    auto bytes = ReadBytes(first);
    // Offset 14 of the block's 40-byte header is its bit count; offset 2 of the group entry for
    // image 0x8002, which is read[1], is its colour count.
    StoreU16(&bytes[static_cast<size_t>(read[1]->m_nDataOffset) + 14], 16);
    bytes[GroupEntries(bytes).at(0x8002) + 2] = 7;
    WriteBytes(first, bytes);
    // The block as it now lies in the file, to compare with what the second save writes.
    const std::vector<uint8_t> block(bytes.begin() + read[1]->m_nDataOffset,
        bytes.begin() + read[1]->m_nDataOffset + read[1]->m_nDataSize);

    ASSERT_EQ(LoadLibraryFile(first.string(), read, kWhite), 1);
    ASSERT_EQ(read.size(), 2u);
    // No pixels, so only its raw bytes carry this image into the save.
    EXPECT_FALSE(read[1]->m_pPixels);
    const auto second = dir / "second.icl";
    IoResult error;
    ASSERT_TRUE(SaveIclFile(second.string(), 1, View(read), {}, &error)) << error.reason;
    IconRecords again;
    ASSERT_EQ(LoadLibraryFile(second.string(), again, kWhite), 1);
    ASSERT_EQ(again.size(), 2u);
    const auto written = ReadBytes(second);
    // The block as it came, listed as its group listed it: nothing else tells its size and depth.
    const IclImage undecoded = IclImages(written).at(1);
    EXPECT_EQ(undecoded.bytes, block);
    EXPECT_EQ(undecoded.stated, block.size());
    EXPECT_EQ(undecoded.width, 16);
    EXPECT_EQ(undecoded.height, 16);
    EXPECT_EQ(undecoded.colours, 7);
    // Bits stays 24, as the group listed it, though the block's header now says 16.
    EXPECT_EQ(undecoded.bits, 24);
    EXPECT_EQ(again[0]->m_pPixels[5], 0xFF808080u);

    // A record with neither pixels nor bytes cannot be written: the save says so and writes nothing.
    read[1]->m_blockData.reset();
    EXPECT_FALSE(SaveIclFile(second.string(), 1, View(read), {}, &error));
    EXPECT_EQ(error.failure, IoFailure::Unsupported);
    // The failed save leaves second.icl as the first save wrote it.
    EXPECT_EQ(ReadBytes(second), written);
}

// An image that no icon lists goes back with its own length, which the sectors of the image
// table cannot tell: opened again it is the block it was, and saved again the file is the same.
TEST(IconLibraryFile, AnImageNoIconListsKeepsItsLength)
{
    TempDir dir;
    IconRecords records;
    records.push_back(Record(0, 16, 32, 0xFF0000FF));
    records.push_back(Record(1, 16, 32, 0xFF00FF00)); // icon 1 of a library of one: no icon
    // A 1-bit 32 x 32 block cut 8 bytes short of its mask: its layout cannot end it.
    auto cut = std::make_unique<CIconInfo>();
    cut->m_nIndex = 1;
    // A 1-bit 32 x 32 block needs 40 header + 8 palette + 128 colour + 128 mask = 304 bytes, so
    // 296 ends 8 bytes into the mask. Height 64 counts colour rows and mask rows together.
    std::vector<uint8_t> block(296, 0x5A);
    StoreU32(&block[0], 40);
    StoreU32(&block[4], 32);
    StoreU32(&block[8], 64);
    StoreU16(&block[12], 1);
    StoreU16(&block[14], 1);
    // Bytes 16 to 39, the rest of the header, are zeroed, while the pixel bytes stay 0x5A.
    std::fill(block.begin() + 16, block.begin() + 40, 0);
    cut->m_blockData = std::make_shared<const std::vector<uint8_t>>(block);
    records.push_back(std::move(cut));

    const auto first = dir / "first.icl";
    ASSERT_TRUE(SaveIclFile(first.string(), 1, View(records), {}));
    IconRecords read;
    ASSERT_EQ(LoadLibraryFile(first.string(), read, kWhite), 1);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0]->m_nIndex, 0);
    EXPECT_EQ(read[1]->m_nIndex, 1);
    // Icon 0's image, then the two images of the absent icon 1, in record order.
    EXPECT_EQ(read[2]->m_nIndex, 1);
    ASSERT_TRUE(read[1]->m_pPixels);
    EXPECT_EQ(read[1]->m_pPixels[5], 0xFF00FF00u);
    ASSERT_TRUE(read[2]->m_blockData);
    EXPECT_EQ(*read[2]->m_blockData, block);
    // The size is 296 bytes, not the 384 of the three sectors it fills.
    EXPECT_EQ(read[2]->m_nDataSize, 296);
    const auto second = dir / "second.icl";
    ASSERT_TRUE(SaveIclFile(second.string(), 1, View(read), {}));
    // Saved again from what was read, the file is byte for byte the first one.
    EXPECT_EQ(ReadBytes(second), ReadBytes(first));

    if (!ToolPresent(kWrestool) || !ToolPresent(kIcotool))
        GTEST_SKIP() << "icoutils missing";
    // The library's one icon, and the images no icon lists in a group of their own table, each
    // as long as it is.
    std::string listing;
    ASSERT_EQ(RunTool(std::string(kWrestool) + " -l " + Quote(second), &listing), 0);
    EXPECT_NE(listing.find("--type=14 --name=129"), std::string::npos) << listing;
    EXPECT_NE(listing.find("--type=14 --name=130"), std::string::npos) << listing;
    const auto unlisted = dir / "unlisted.ico";
    // Group 130 holds the images that no icon lists. Extracted, it is an icon file with 16-byte
    // entries after a 6-byte header, each entry giving a size at +8 and an offset at +12.
    ASSERT_EQ(RunTool(std::string(kWrestool) + " -x --type=14 --name=130 -o " + Quote(unlisted) + " "
                  + Quote(second)),
        0);
    const auto ico = ReadBytes(unlisted);
    ASSERT_GE(ico.size(), 6u + 2 * 16);
    ASSERT_EQ(LoadU16(&ico[4]), 2);
    EXPECT_EQ(LoadU32(&ico[6 + 8]), read[1]->m_nDataSize);
    EXPECT_EQ(LoadU32(&ico[6 + 16 + 8]), 296u);
    const size_t at = LoadU32(&ico[6 + 16 + 12]);
    ASSERT_LE(at + 296, ico.size());
    EXPECT_EQ(
        std::vector<uint8_t>(ico.begin() + static_cast<long>(at), ico.begin() + static_cast<long>(at) + 296),
        block);
    // icotool reads the group as an icon file (and passes over the cut block).
    std::string icons;
    ASSERT_EQ(RunTool(std::string(kIcotool) + " -l " + Quote(unlisted), &icons), 0);
    EXPECT_NE(icons.find("--width=16 --height=16 --bit-depth=32"), std::string::npos) << icons;
}

TEST(IconLibraryFile, AnIconOfMoreImagesThanAGroupKeepsIsRefusedNotLost)
{
    TempDir dir;
    const auto path = dir / "full.icl";
    WriteBytes(path, { 'o', 'l', 'd' });
    // At the limit, the icon saves and loads all its images; one more image is refused as
    // TooLarge.
    for (const size_t images : { kMaxIclIconImages, kMaxIclIconImages + 1 }) {
        SCOPED_TRACE(images);
        IconRecords records;
        records.push_back(Record(0, 16, 32, 0xFF0000FF));
        for (size_t j = 0; j < images; ++j)
            records.push_back(Record(1, 1, 32, 0xFF000000 | static_cast<uint32_t>(j)));
        IoResult error;
        const bool saved = SaveIclFile(path.string(), 2, View(records), {}, &error);
        if (images > kMaxIclIconImages) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(error.failure, IoFailure::TooLarge);
            EXPECT_FALSE(error.reason.empty());
            continue;
        }
        ASSERT_TRUE(saved) << error.reason;
        IconRecords read;
        ASSERT_EQ(LoadLibraryFile(path.string(), read, kWhite), 2);
        EXPECT_EQ(GetIconsWithId(read, 1).size(), images);
    }
    EXPECT_NE(ReadBytes(path), (std::vector<uint8_t> { 'o', 'l', 'd' })) << "the whole icon was written";
}

TEST(IconLibraryFile, ALibrarySavedAgainGivesBackEveryBlockAsTheOtherToolsReadIt)
{
    TempDir dir;
    const auto images = UserLibraryImages();
    const auto original = dir / "user.icl";
    ASSERT_TRUE(WriteUserLibrary(original.string(), images));
    const auto sound = ReadBytes(original);

    // Saved by earlier versions, libraries counted the sector padding in their
    // group entries; the first writers left the count 0.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> file;
    };
    const Case cases[] = {
        { "sound", sound },
        { "padded", WithStatedLengths(sound, [](uint32_t length) { return length; }) },
        { "zero-counts", WithStatedLengths(sound, [](uint32_t) { return 0u; }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir / (std::string(c.what) + ".icl");
        WriteBytes(path, c.file);
        IconRecords read;
        ASSERT_EQ(LoadLibraryFile(path.string(), read, kWhite), 2);
        ASSERT_EQ(read.size(), images.size());
        for (size_t j = 0; j < read.size(); ++j) {
            ASSERT_TRUE(read[j]->m_blockData) << j;
            // Whatever the count says, each block loads as exactly the bytes first written, with
            // its true length.
            EXPECT_EQ(*read[j]->m_blockData, images[j].block) << j;
            EXPECT_EQ(read[j]->m_nDataSize, static_cast<int64_t>(images[j].block.size())) << j;
        }
        const auto again = dir / (std::string(c.what) + "-again.icl");
        ASSERT_TRUE(SaveIclFile(again.string(), 2, View(read), {}));
        const auto saved = ReadBytes(again);
        const auto written = IclImages(saved);
        ASSERT_EQ(written.size(), images.size());
        for (size_t j = 0; j < written.size(); ++j) {
            EXPECT_EQ(written[j].stated, images[j].block.size()) << j;
            EXPECT_EQ(written[j].bytes, images[j].block) << j;
        }
        // Saving any variant writes counts of the true lengths, so all three give back the sound
        // file.
        EXPECT_EQ(saved, sound) << "the whole file as first written";
    }

    if (!ToolPresent(kWrestool) || !ToolPresent(kIcotool))
        GTEST_SKIP() << "icoutils missing";
    std::string said;
    // The padded variant saved again: icon 0 has five images and icon 1 has three.
    const auto groups = ExtractIconGroups(dir / "padded-again.icl", dir / "tools", &said);
    ASSERT_EQ(groups.size(), 2u) << said;
    EXPECT_EQ(groups[0].size(), 5u) << said;
    EXPECT_EQ(groups[1].size(), 3u) << said;
    // The 1-bit image shows its own two colours, its clear border clear.
    ASSERT_FALSE(groups[0].empty());
    EXPECT_EQ(PngFilePixel(groups[0][0].string(), 5, 5), 0xFFC02030u);
    EXPECT_EQ(PngFilePixel(groups[0][0].string(), 2, 5), 0xFF3040D0u);
    EXPECT_EQ(PngFilePixel(groups[0][0].string(), 0, 5) >> 24, 0u);
}

TEST(IconLibraryFile, AnImageOfNoBytesGoesBackAsItCameAndTheRestIsSaved)
{
    TempDir dir;
    const auto images = UserLibraryImages();
    const auto path = dir / "user.icl";
    ASSERT_TRUE(WriteUserLibrary(path.string(), images));
    // The 24-bit image's resource is made 0 sectors long.
    auto file = ReadBytes(path);
    // The shift word (2), the group type header (8), two group entries (2 x 12) and the icon type
    // header (8) put the first image entry at 0xC0 + 42 = 0xEA.
    const size_t imageTable = 0xC0 + 2 + 8 + 2 * 12 + 8;
    // Entry 7, which is read[6], holds its length in sectors at +2.
    StoreU16(&file[imageTable + 6 * 12 + 2], 0);
    WriteBytes(path, file);

    IconRecords read;
    ASSERT_EQ(LoadLibraryFile(path.string(), read, kWhite), 2);
    ASSERT_EQ(read.size(), images.size());
    ASSERT_TRUE(read[6]->m_blockData);
    // An empty block still gives a record at index 6, like the rest.
    EXPECT_TRUE(read[6]->m_blockData->empty());
    EXPECT_FALSE(read[6]->m_pPixels);
    const auto saved = dir / "saved.icl";
    IoResult error;
    ASSERT_TRUE(SaveIclFile(saved.string(), 2, View(read), {}, &error)) << error.reason;
    const auto written = IclImages(ReadBytes(saved));
    ASSERT_EQ(written.size(), images.size());
    for (size_t j = 0; j < written.size(); ++j)
        EXPECT_EQ(written[j].bytes, j == 6 ? std::vector<uint8_t> {} : images[j].block) << j;
    // Resource length 0, together with the group entry as read, keeps the image's place and stated
    // size.
    EXPECT_EQ(written[6].resourceLength, 0u);
    EXPECT_EQ(written[6].width, 24) << "its group entry as read";
    EXPECT_EQ(written[6].bits, 24);
}

TEST(IconLibraryFile, ALibraryWhoseImagesAllHoldNoBytesIsSavedAndReadsBack)
{
    // Every block empty: nothing is copied into the file, and the icons and their images stay.
    TempDir dir;
    IconRecords records;
    for (int icon : { 0, 0, 1 }) {
        auto r = std::make_unique<CIconInfo>();
        r->m_nIndex = icon;
        r->m_nWidth = r->m_nHeight = 32;
        r->m_nBitCount = 8;
        r->m_blockData = std::make_shared<const std::vector<uint8_t>>();
        // With no bytes to read a size from, the record's group entry gives the written width 32
        // and depth 8.
        r->m_groupEntry = { true, 32, 32, 0, 8 };
        records.push_back(std::move(r));
    }
    const auto saved = dir / "empty.icl";
    IoResult error;
    ASSERT_TRUE(SaveIclFile(saved.string(), 2, View(records), {}, &error)) << error.reason;
    const auto written = IclImages(ReadBytes(saved));
    ASSERT_EQ(written.size(), records.size());
    for (const IclImage& image : written) {
        EXPECT_TRUE(image.bytes.empty());
        EXPECT_EQ(image.resourceLength, 0u);
        EXPECT_EQ(image.width, 32);
        EXPECT_EQ(image.bits, 8);
    }
    IconRecords read;
    ASSERT_EQ(LoadLibraryFile(saved.string(), read, kWhite), 2);
    ASSERT_EQ(read.size(), records.size());
    for (const auto& r : read) {
        ASSERT_TRUE(r->m_blockData);
        EXPECT_TRUE(r->m_blockData->empty());
    }
}

TEST(IconLibraryFile, ImagesReadAgainFromAFileCutWhileItIsReadStayAsTheyWere)
{
    TempDir dir;
    const auto path = dir / "user.icl";
    ASSERT_TRUE(WriteUserLibrary(path.string(), UserLibraryImages()));
    IconRecords read;
    ASSERT_EQ(LoadLibraryFile(path.string(), read, kWhite), 2);
    const auto before = GetIconsWithId(read, 1);
    ASSERT_EQ(before.size(), 3u);
    std::vector<std::unique_ptr<CIconInfo>> copies;
    for (const CIconInfo* r : before)
        copies.push_back(CopyIconInfo(*r));

    // The path is held in a string that outlives the armed pointer; mmap truncates that file when
    // the reload maps it.
    const std::string cut = path.string();
    g_cutWhenMapped = cut.c_str();
    const IoResult result = ReloadIconImages(path.string(), read, 1, kWhite);
    // Disarmed whether or not a mapping fired, so no later mapping cuts a file.
    g_cutWhenMapped = nullptr;
    EXPECT_EQ(result.failure, IoFailure::CannotRead);
    EXPECT_EQ(ReadBytes(path).size(), 0u) << "the file was cut";
    for (size_t k = 0; k < copies.size(); ++k) {
        const CIconInfo& now = *before[k];
        EXPECT_EQ(now.m_nWidth, copies[k]->m_nWidth) << k;
        EXPECT_EQ(now.m_nBitCount, copies[k]->m_nBitCount) << k;
        ASSERT_TRUE(now.m_pPixels) << k;
        EXPECT_TRUE(std::equal(now.m_pPixels.get(), now.m_pPixels.get() + now.m_nWidth * now.m_nHeight,
            copies[k]->m_pPixels.get()))
            << k;
        // The same shared buffer, not just equal bytes: a failed reload leaves each record's block
        // pointer in place.
        EXPECT_EQ(now.m_blockData, copies[k]->m_blockData) << k;
    }

    // From the whole file, the images are read again.
    ASSERT_TRUE(WriteUserLibrary(path.string(), UserLibraryImages()));
    EXPECT_TRUE(ReloadIconImages(path.string(), read, 1, kWhite));
    // A successful reload puts in a new buffer holding the same bytes.
    EXPECT_NE(before[0]->m_blockData, copies[0]->m_blockData) << "a fresh copy of the same bytes";
    EXPECT_EQ(*before[0]->m_blockData, *copies[0]->m_blockData);
}

// A library cut short keeps the images it still holds whole and counts the others as missing; one
// that holds none of them is refused as damaged, never opened as an empty library that a save
// would write over the file. An image that ends inside the file is whole, even where its table
// length runs past the end (16-bit writers leave the last sector unwritten).
TEST(IconLibraryFile, ALibraryCutShortGivesWhatItHoldsWholeOrIsRefused)
{
    TempDir dir;
    IconRecords records;
    records.push_back(Record(0, 16, 32, 0xFF0000FF));
    records.push_back(Record(0, 32, 32, 0xFF00FF00));
    records.push_back(Record(1, 24, 8, 0xFF808080));
    records.push_back(Record(1, 32, 4, 0xFFFF0000));
    const auto path = dir / "lib.icl";
    ASSERT_TRUE(SaveIclFile(path.string(), 2, View(records), {}));
    const std::vector<uint8_t> whole = ReadBytes(path);
    IconRecords read;
    ASSERT_EQ(LoadLibraryFile(path.string(), read, kWhite), 2);
    ASSERT_EQ(read.size(), 4u);
    std::vector<std::pair<size_t, size_t>> images; // offset and length of each image, in file order
    for (const auto& r : read)
        images.emplace_back(size_t(r->m_nDataOffset), size_t(r->m_nDataSize));
    // Sorted by offset, so index 3 is the last image in the file.
    std::sort(images.begin(), images.end());
    ASSERT_LT(images.back().first + images.back().second, whole.size()) << "the last sector is padded";

    struct Case
    {
        const char* what;
        size_t length;
        size_t records; // 0: refused
        size_t missing;
    };
    // Cuts before or inside the first image leave no image whole, so the load is refused. A cut
    // inside the third image keeps two and counts two missing, and one byte short of the last
    // keeps three. A cut right after the last block's bytes keeps all four, though its sector runs
    // past the end.
    const Case cases[] = {
        { "before the first image", images[0].first, 0, 0 },
        { "inside the first image", images[0].first + 40, 0, 0 },
        { "inside the third image", images[2].first + 100, 2, 2 },
        { "inside the last image", images[3].first + images[3].second - 1, 3, 1 },
        { "right after the last image's bytes", images[3].first + images[3].second, 4, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto cut = dir / "cut.icl";
        WriteBytes(cut, std::vector<uint8_t>(whole.begin(), whole.begin() + long(c.length)));
        IoResult result;
        // Starting at 99 shows that the load did set the missing count.
        size_t missing = 99;
        const int icons = LoadLibraryFile(cut.string(), read, kWhite, &result, &missing);
        if (c.records == 0) {
            EXPECT_EQ(icons, 0);
            EXPECT_EQ(result.failure, IoFailure::Damaged) << result.reason;
            EXPECT_NE(result.reason.find("cut short"), std::string::npos) << result.reason;
            EXPECT_TRUE(read.empty());
            continue;
        }
        // A partial load still reports both icons.
        EXPECT_EQ(icons, 2) << result.reason;
        EXPECT_EQ(read.size(), c.records);
        EXPECT_EQ(missing, c.missing);
        for (const auto& r : read)
            EXPECT_TRUE(r->m_pPixels) << r->m_nDataOffset;
    }
}
