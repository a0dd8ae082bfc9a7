// Every way the program reads an icon file gives the same images: the document's open, the icon
// search, the icon count, the first-icon picture of the recent menus, the library and the picture
// import (which takes none of them for a picture), over files
// made by our writers and by other programs (Pillow, icotool, ImageMagick, MinGW's resource
// compiler), each held against what icotool and wrestool take out of it.

#include "IconBytes.h"
#include "ToolRunner.h"
#include "iconfiles/AniFile.h"
#include "iconfiles/FirstIcon.h"
#include "iconfiles/IconLibraryFile.h"
#include "iconfiles/IconSearch.h"
#include "iconfiles/IconWriter.h"
#include "image/Dib.h"
#include "testutil/TempDir.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

using namespace qn::test;
namespace fs = std::filesystem;

namespace {

constexpr COLORREF kWindow = 0xFFFFFF;
// The images a document holds.
constexpr int kOpenedImages = 256;

// One image as a reader or a tool gives it: the icon (group) it belongs to, its size, depth
// and, where it was decoded, its colour words (rows top-down).
struct Found
{
    int icon = 0;
    int width = 0, height = 0, bits = 0;
    std::vector<uint32_t> pixels;
};

std::string Describe(const std::vector<Found>& images)
{
    std::ostringstream s;
    for (const Found& f : images)
        s << " [" << f.icon << "] " << f.width << "x" << f.height << "x" << f.bits;
    return s.str();
}

std::vector<uint32_t> PixelsOf(const CDib& image)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            pixels.push_back(image.GetPixels()[size_t(y) * size_t(image.GetStride()) + size_t(x)]);
    return pixels;
}

// Clear pixels are alike whatever colour they keep; the others are equal word for word.
// Empty when they agree, else where they first differ.
std::string PixelDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size())
        return "pixel counts " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] >> 24 || b[i] >> 24) && a[i] != b[i]) {
            char text[64];
            std::snprintf(text, sizeof text, "pixel %zu: %08X and %08X", i, a[i], b[i]);
            return text;
        }
    return {};
}

// icotool's PNG of one image, named <stem>_<index>_<width>x<height>x<depth>.png.
Found FromIcotoolPng(const fs::path& png, int icon)
{
    Found f;
    f.icon = icon;
    const std::string name = png.stem().string();
    std::sscanf(name.c_str() + name.rfind('_') + 1, "%dx%dx%d", &f.width, &f.height, &f.bits);
    CDib image;
    if (image.LoadPng(png.string(), 0, true))
        f.pixels = PixelsOf(image);
    return f;
}

// What icotool extracts from an icon or cursor stream, in its order.
std::vector<Found> IcotoolImages(const fs::path& file, const fs::path& into, int icon = 0)
{
    std::vector<Found> images;
    for (const fs::path& png : IcotoolExtract(file, into))
        images.push_back(FromIcotoolPng(png, icon));
    return images;
}

// The frame streams of an animated cursor and the frame of each step, by a walk of its chunks
// of our own.
struct AniChunks
{
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint32_t> sequence;
};

AniChunks WalkAni(const std::vector<uint8_t>& file)
{
    AniChunks ani;
    auto walk = [&](size_t at, size_t end, auto&& self) -> void {
        while (at + 8 <= end) {
            const std::string id(file.begin() + long(at), file.begin() + long(at) + 4);
            const size_t length = std::min<size_t>(LoadU32(&file[at + 4]), end - at - 8);
            if (id == "LIST" && length >= 4 && std::memcmp(&file[at + 8], "fram", 4) == 0)
                self(at + 12, at + 8 + length, self);
            else if (id == "icon")
                ani.frames.emplace_back(file.begin() + long(at) + 8, file.begin() + long(at + 8 + length));
            else if (id == "seq ")
                for (size_t k = 0; k + 4 <= length; k += 4)
                    ani.sequence.push_back(LoadU32(&file[at + 8 + k]));
            at += 8 + length + (length & 1);
        }
    };
    walk(12, file.size(), walk);
    if (ani.sequence.empty())
        for (uint32_t f = 0; f < ani.frames.size(); ++f)
            ani.sequence.push_back(f);
    return ani;
}

// What the tools give, per kind of file: icotool's images of an icon or cursor file; for an
// animated cursor, per step the first image icotool takes out of its frame (as its icon); for
// an executable or library, icotool's images of each icon group wrestool takes out.
std::vector<Found> ToolImages(const fs::path& file, const fs::path& into)
{
    const std::string ext = file.extension().string();
    if (ext == ".ico" || ext == ".cur")
        return IcotoolImages(file, into);
    std::vector<Found> images;
    if (ext == ".ani") {
        fs::create_directories(into);
        const AniChunks ani = WalkAni(ReadBytes(file));
        for (size_t s = 0; s < ani.sequence.size(); ++s) {
            const fs::path frame = into / ("frame" + std::to_string(ani.sequence[s]) + ".cur");
            WriteBytes(frame, ani.frames.at(ani.sequence[s]));
            std::vector<Found> of = IcotoolImages(frame, into / ("step" + std::to_string(s)), int(s));
            if (!of.empty())
                images.push_back(of.front());
        }
        return images;
    }
    const auto groups = ExtractIconGroups(file, into);
    for (size_t g = 0; g < groups.size(); ++g)
        for (const fs::path& png : groups[g])
            images.push_back(FromIcotoolPng(png, int(g)));
    return images;
}

bool Small(const Found& f)
{
    return f.width <= kMaxReadIconSide && f.height <= kMaxReadIconSide;
}

std::vector<Found> SmallOnly(const std::vector<Found>& images)
{
    std::vector<Found> small;
    std::copy_if(images.begin(), images.end(), std::back_inserter(small), Small);
    return small;
}

// The document's open: the images it edits, then (as icon -1) those it keeps as they came.
std::vector<Found> DocumentImages(const fs::path& file)
{
    std::vector<Found> images;
    const std::vector<uint8_t> bytes = ReadBytes(file);
    if (file.extension() == ".ani") {
        SAniSteps steps;
        EXPECT_TRUE(ReadAniSteps(bytes, kOpenedImages, steps)) << file;
        for (size_t s = 0; s < steps.steps.size(); ++s) {
            const SIconImage& image = steps.steps[s].image;
            images.push_back({ int(s), image.image.GetWidth(), image.image.GetHeight(), int(image.bitCount),
                PixelsOf(image.image) });
        }
        return images;
    }
    SIconFileData data;
    const IoResult read = ReadIconEntries(bytes, 0xFFFF, kOpenedImages, data);
    EXPECT_TRUE(read) << file << ": " << read.reason;
    EXPECT_EQ(data.missing, 0u) << file;
    for (const SIconImage& image : data.images)
        images.push_back({ 0, image.image.GetWidth(), image.image.GetHeight(), int(image.bitCount),
            PixelsOf(image.image) });
    for (const SIconRawEntry& kept : data.kept)
        images.push_back(
            { -1, kept.width ? kept.width : 256, kept.height ? kept.height : 256, kept.bitCount, {} });
    return images;
}

std::vector<Found> Records(const IconRecords& records)
{
    std::vector<Found> images;
    for (const auto& r : records) {
        Found& f = images.emplace_back(Found { r->m_nIndex, r->m_nWidth, r->m_nHeight, r->m_nBitCount, {} });
        if (r->m_pPixels)
            f.pixels.assign(
                r->m_pPixels.get(), r->m_pPixels.get() + size_t(r->m_nWidth) * size_t(r->m_nHeight));
    }
    return images;
}

// The images the search finds in a file, of every kind the query asks for.
std::vector<Found> SearchImages(
    const fs::path& file, uint32_t queryMask = kSearchEverything, bool decode = true)
{
    SIconSearchQuery query;
    query.root = file.parent_path().string() + "/";
    query.file = file.filename().string();
    query.windowColor = kWindow;
    query.queryMask = queryMask;
    query.decode = decode;
    IconRecords found;
    std::stop_source stop;
    CIconSearch(query, stop.get_token(), [&](std::unique_ptr<CIconInfo> info) {
        found.push_back(std::move(info));
    }).Run();
    return Records(found);
}

// Sizes, depths and icons equal, in order; pixels equal wherever both were decoded.
void ExpectSameImages(
    const std::vector<Found>& got, const std::vector<Found>& expected, const std::string& what)
{
    ASSERT_EQ(got.size(), expected.size())
        << what << ":" << Describe(got) << " against" << Describe(expected);
    for (size_t i = 0; i < got.size(); ++i) {
        const Found& g = got[i];
        const Found& e = expected[i];
        EXPECT_EQ(g.icon, e.icon) << what << " image " << i;
        EXPECT_EQ(g.width, e.width) << what << " image " << i;
        EXPECT_EQ(g.height, e.height) << what << " image " << i;
        EXPECT_EQ(g.bits, e.bits) << what << " image " << i;
        if (!g.pixels.empty() && !e.pixels.empty()) {
            EXPECT_EQ(PixelDifference(g.pixels, e.pixels), "") << what << " image " << i;
        }
    }
}

// The images of a pattern that every depth shows differently: of `depth`, with two colours,
// sixteen or 256 where it has no more.
CDib Pattern(int side, int depth, uint32_t seed)
{
    CDib image;
    image.Create(side, side, true);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint32_t colour
                = 0xFF000000u | ((seed * 0x10305u + uint32_t(x * 9 + y * 21) * 0x10101u) & 0xFFFFFFu);
            if (depth == 1)
                colour = (x + y + int(seed)) % 2 ? 0xFFFFFFFFu : 0xFF000000u;
            if (x < 2 && y < 2)
                colour = 0; // a clear corner
            image.GetPixels()[size_t(y) * size_t(image.GetStride()) + size_t(x)] = colour;
        }
    return image;
}

SIconFileData OurIconData(uint16_t type)
{
    SIconFileData data;
    data.type = type;
    const std::pair<int, int> images[]
        = { { 32, 32 }, { 16, 1 }, { 32, 4 }, { 16, 8 }, { 24, 24 }, { 16, 32 } };
    uint32_t seed = 1;
    for (const auto& [side, depth] : images) {
        SIconImage& image = data.images.emplace_back();
        image.image = Pattern(side, depth, seed++);
        image.bitCount = uint32_t(depth);
        image.hotspot = type == kCursorType ? POINT { 2, 3 } : POINT {};
    }
    return data;
}

// The files of the table: ours and those of the other programs, in `dir`. Returns their
// names; those needing a missing tool are left out, and `missing` names the tools.
std::vector<std::string> MakeFiles(const fs::path& dir, std::string& missing)
{
    std::vector<std::string> names;
    EXPECT_TRUE(WriteIconFileData((dir / "ours.ico").string(), OurIconData(kIconType), {}));
    EXPECT_TRUE(WriteIconFileData((dir / "ours.cur").string(), OurIconData(kCursorType), {}));
    names.insert(names.end(), { "ours.ico", "ours.cur" });

    SAniFileData ani;
    for (uint32_t f = 0; f < 3; ++f) {
        SAniFrame& frame = ani.frames.emplace_back();
        frame.image.image = Pattern(32, 32, 10 + f);
        frame.image.bitCount = f == 1 ? 8 : 32;
        frame.image.hotspot = POINT { 4, 5 };
        ani.rates.push_back(3 + f);
    }
    EXPECT_TRUE(WriteAniFileData((dir / "ours.ani").string(), ani, {}));
    names.push_back("ours.ani");

    const std::string script = std::string(QN_SOURCE_DIR) + "/tests/iconfiles/make_varied_icons.py";
    if (RunTool(std::string(kPython) + " " + Quote(script) + " " + Quote(dir)) != 0) {
        missing += " Pillow, icotool, ImageMagick or gdk-pixbuf;";
        return names;
    }
    names.insert(names.end(),
        { "pillow.ico", "icotool.ico", "icotool.cur", "magick.ico", "other.ani", "pixbuf.ico", "pixbuf.cur" });

    // A library of our own holding the other programs' images, blocks as they came.
    IconRecords records;
    int icon = 0;
    for (const char* name : { "icotool.ico", "pillow.ico" }) {
        SIconFileData raw;
        const std::vector<uint8_t> bytes = ReadBytes(dir / name);
        ReadIconEntries(bytes, 0xFFFF, 0, raw);
        for (const SIconRawEntry& entry : raw.kept) {
            auto& r = records.emplace_back(std::make_unique<CIconInfo>());
            DecodeLibraryImage(*r, entry.data, kWindow);
            r->m_nIndex = icon;
        }
        ++icon;
    }
    std::vector<const CIconInfo*> view;
    for (const auto& r : records)
        view.push_back(r.get());
    IoResult saved;
    EXPECT_TRUE(SaveIclFile((dir / "ours.icl").string(), icon, view, {}, &saved)) << saved.reason;
    names.push_back("ours.icl");

    const std::string rc = "1 ICON \"pillow.ico\"\n2 ICON \"icotool.ico\"\n3 ICON \"magick.ico\"\n"
                           "4 CURSOR \"icotool.cur\"\n";
    for (const char* machine : { "x86_64", "i686" }) {
        const fs::path exe = BuildPeWithResources(dir, rc, machine, std::string("pe-") + machine);
        if (exe.empty())
            missing += std::string(" MinGW binutils for ") + machine + ";";
        else
            names.push_back(exe.filename().string());
    }
    return names;
}

} // namespace

TEST(ReadersAgree, EveryWayOfReadingAFileGivesTheSameImages)
{
    if (!ToolPresent(kIcotool) || !ToolPresent(kWrestool) || !ToolPresent(kPython))
        GTEST_SKIP() << "icoutils or Python missing";
    TempDir dir;
    std::string missing;
    const std::vector<std::string> names = MakeFiles(dir.path(), missing);
    ASSERT_TRUE(missing.empty()) << "the set-up's tools are missing:" << missing;
    ASSERT_EQ(names.size(), 13u);

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const fs::path file = dir / name;
        const std::string ext = file.extension().string();
        const bool stream = ext == ".ico" || ext == ".cur";
        const bool ani = ext == ".ani";
        const std::vector<Found> tools = ToolImages(file, dir / "tools" / name);
        ASSERT_FALSE(tools.empty()) << "the tools found no image";

        // The document: icon and cursor files and animated cursors. It opens executables and
        // libraries through the search window.
        if (stream || ani) {
            std::vector<Found> editable = SmallOnly(tools), kept;
            for (const Found& f : tools)
                if (!Small(f))
                    kept.push_back({ -1, f.width, f.height, f.bits, {} });
            std::vector<Found> expected = editable;
            expected.insert(expected.end(), kept.begin(), kept.end());
            ExpectSameImages(DocumentImages(file), expected, "the document");
        }

        // The search: every image of at most 32 pixels; of an animated cursor, its first frame.
        std::vector<Found> searched = SmallOnly(tools);
        if (stream || ani)
            for (Found& f : searched)
                f.icon = 0;
        if (ani)
            searched.resize(1);
        // An executable's cursors follow its icons: those of the one cursor file it was built
        // with (wrestool rebuilds a cursor with entry sizes that count the resource's hotspot
        // words, which icotool then refuses).
        if (name.starts_with("pe-")) {
            const std::vector<Found> cursors
                = SmallOnly(IcotoolImages(dir / "icotool.cur", dir / "tools" / name / "cursors"));
            ASSERT_FALSE(cursors.empty());
            searched.insert(searched.end(), cursors.begin(), cursors.end());
        }
        ExpectSameImages(SearchImages(file), searched, "the search");

        // The count: one icon for an icon, cursor or animated-cursor file, else its icon groups
        // (cursor groups are no icons).
        int groups = 1;
        if (!stream && !ani) {
            std::string listing;
            RunTool(std::string(kWrestool) + " -l --type=14 " + Quote(file), &listing);
            groups = int(std::count(listing.begin(), listing.end(), '\n'));
        }
        EXPECT_EQ(CountFileIcons(file.string()), groups);

        // The recent menus' picture: the smallest image of the first icon (an animated
        // cursor's first frame).
        std::vector<Found> first;
        for (const Found& f : tools)
            if (f.icon == 0 && (ani ? first.empty() : true))
                first.push_back(f);
        ASSERT_FALSE(first.empty());
        const auto smallest = std::min_element(first.begin(), first.end(),
            [](const Found& a, const Found& b) { return a.width * a.height < b.width * b.height; });
        CDib picture;
        ASSERT_TRUE(ReadFirstIconImage(file.string(), picture));
        EXPECT_EQ(picture.GetWidth(), smallest->width);
        EXPECT_EQ(PixelDifference(PixelsOf(picture), smallest->pixels), "");

        // The picture import reads pictures: an icon, cursor or animated-cursor file is none (it
        // opens as a document), and it says so rather than calling the file damaged.
        if (stream || ani) {
            CDib imported;
            IoResult why;
            EXPECT_EQ(imported.Load(file.string(), false, &why), 0);
            EXPECT_EQ(why.failure, IoFailure::NotThisFormat) << why.reason;
        }

        // The library: every image of every icon group of an executable or library, whatever
        // its size; an icon, cursor or animated-cursor file is no library.
        IconRecords records;
        IoResult loaded;
        const int icons = LoadLibraryFile(file.string(), records, kWindow, &loaded);
        if (stream || ani) {
            EXPECT_EQ(icons, 0);
            EXPECT_EQ(loaded.failure, IoFailure::NotThisFormat) << loaded.reason;
        } else {
            EXPECT_EQ(icons, groups) << loaded.reason;
            ExpectSameImages(Records(records), tools, "the library");
        }
    }
}

// A limit refuses only what passes it, as too large and naming the limit; a file just inside
// it opens in every reader that applies it.
TEST(ReadersAgree, LimitsRefuseOnlyWhatPassesThemAndSayWhich)
{
    // The entries' blocks against what an icon file of its size may hold: the largest count
    // inside the limit, and one more.
    size_t block = 0;
    MakeIconFileNamingOneBlock(1, &block);
    const uint64_t perEntry = block - 16 * kHeldBytesPerFileByte;
    const size_t inside = size_t((kHeldBytesFloor + kHeldBytesPerFileByte * (6 + block)) / perEntry);
    ASSERT_LT(inside + 1, 0xFFFFu);
    struct Case
    {
        size_t entries;
        bool opens;
    };
    const Case cases[] = { { inside, true }, { inside + 1, false } };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = MakeIconFileNamingOneBlock(c.entries);
        ASSERT_EQ(IconEntryBytes(file, 0xFFFF) <= HeldBytesAllowed(file.size()), c.opens) << c.entries;
        SIconFileData data;
        const IoResult read = ReadIconEntries(file, 0xFFFF, kOpenedImages, data);
        EXPECT_EQ(read.ok(), c.opens) << c.entries << ": " << read.reason;
        if (!c.opens) {
            EXPECT_EQ(read.failure, IoFailure::TooLarge);
            EXPECT_NE(read.reason.find("limit of " + std::to_string(HeldBytesAllowed(file.size()))),
                std::string::npos)
                << read.reason;
        } else {
            EXPECT_EQ(data.images.size() + data.kept.size(), c.entries);
        }
    }
}

// Files that other programs read are never called damaged nor refused by a limit: what the
// program does not take is named as such (a form it does not decode, images larger than the
// editor's), and what it does take opens.
TEST(ReadersAgree, FilesOtherProgramsReadAreNeverCalledDamaged)
{
    if (!ToolPresent(kPython))
        GTEST_SKIP() << "Python missing";
    TempDir dir;
    // One PNG of 2048 pixels, past what any reader of ours decodes, as the only entry.
    const fs::path big = dir / "big.png";
    ASSERT_EQ(RunTool(std::string(kPython)
                  + " -c \"from PIL import Image; Image.new('RGBA', (2048, 2048), "
                    "(1, 2, 3, 255)).save('"
                  + big.string() + "')\""),
        0);
    const std::vector<uint8_t> bigIcon = MakeIconFileFromBlocks({ { 256, 256, 1, 32, ReadBytes(big) } });
    // A 16-bit image beside one the editor takes.
    const std::vector<uint8_t> sixteen = MakeSixteenBitIcon();
    const std::vector<uint8_t> mixed = MakeIconFileFromBlocks({ { 16, 16, 1, 32, MakeDibBlock32({ 16, 16 }) },
        { 16, 16, 1, 16, std::vector<uint8_t>(sixteen.begin() + 22, sixteen.end()) } });

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t images; // the document takes
        size_t kept;
        IoFailure failure; // when it takes none
        const char* reason;
    };
    const Case cases[] = {
        { "sixteen.ico", sixteen, 0, 1, IoFailure::Unsupported, kIconFormUnsupported },
        { "mixed.ico", mixed, 1, 1, IoFailure::None, "" },
        { "big.ico", bigIcon, 0, 1, IoFailure::Unsupported, "32 x 32 pixels or smaller" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / c.name;
        WriteBytes(file, c.bytes);
        // Pillow reads every image of it.
        EXPECT_EQ(RunTool(std::string(kPython) + " -c \"from PIL import Image; f = Image.open('"
                      + file.string() + "'); [f.ico.getimage(s) for s in f.ico.sizes()]\""),
            0);
        SIconFileData data;
        const IoResult read = ReadIconEntries(c.bytes, 0xFFFF, kOpenedImages, data);
        EXPECT_EQ(read.failure, c.failure) << read.reason;
        EXPECT_NE(read.reason.find(c.reason), std::string::npos) << read.reason;
        EXPECT_EQ(data.images.size(), c.images);
        EXPECT_EQ(data.kept.size(), c.kept);
        // The other ways find what the document takes, and nothing calls the file damaged.
        EXPECT_EQ(SearchImages(file).size(), c.images);
        EXPECT_EQ(CountFileIcons(file.string()), 1);
        CDib picture;
        EXPECT_EQ(ReadFirstIconImage(file.string(), picture), c.images > 0);
    }
}

namespace {

// The document's reading of an icon, cursor or animated-cursor file: its result, and the
// images it edits.
IoResult DocumentReading(const fs::path& file, std::vector<Found>& images, size_t& missing)
{
    images.clear();
    const std::vector<uint8_t> bytes = ReadBytes(file);
    if (file.extension() == ".ani") {
        SAniSteps steps;
        const IoResult read = ReadAniSteps(bytes, kOpenedImages, steps);
        for (size_t s = 0; read && s < steps.steps.size(); ++s) {
            const SIconImage& image = steps.steps[s].image;
            images.push_back({ 0, image.image.GetWidth(), image.image.GetHeight(), int(image.bitCount),
                PixelsOf(image.image) });
        }
        missing = steps.missing;
        return read;
    }
    SIconFileData data;
    const IoResult read = ReadIconEntries(bytes, 0xFFFF, kOpenedImages, data);
    for (const SIconImage& image : data.images)
        images.push_back({ 0, image.image.GetWidth(), image.image.GetHeight(), int(image.bitCount),
            PixelsOf(image.image) });
    missing = data.missing;
    return read;
}

// Every way of reading an icon, cursor or animated-cursor file gives what the document's reading
// gives, or a part of it: the search lists its images (of an animated cursor, the first step),
// the count offers the file when the document opens it or it is sound but in a form the editor
// does not read, the recent menus show its smallest image (an animated cursor's first step), and
// the animated cursor's array reader stores its steps. A file the document refuses gives nothing
// anywhere. Returns the document's result.
IoResult ExpectEveryWayAgrees(const fs::path& file, size_t& missing)
{
    const bool ani = file.extension() == ".ani";
    std::vector<Found> images;
    const IoResult read = DocumentReading(file, images, missing);
    EXPECT_EQ(read.ok(), !images.empty()) << read.reason;
    const std::vector<Found> searched = SearchImages(file);
    const int count = CountFileIcons(file.string());
    CDib picture;
    const bool pictured = ReadFirstIconImage(file.string(), picture);
    const std::vector<uint8_t> bytes = ReadBytes(file);
    CDib frames[kOpenedImages];
    CDib* slots[kOpenedImages];
    for (int i = 0; i < kOpenedImages; ++i)
        slots[i] = &frames[i];
    std::vector<uint32_t> depths(kOpenedImages), rates(kOpenedImages);
    int16_t hx = 0, hy = 0;
    const int stored = ani ? ReadAniStream(bytes, slots, kOpenedImages, depths.data(), rates.data(),
                                 4 * kOpenedImages, &hx, &hy, nullptr, nullptr)
                           : 0;
    if (!read) {
        EXPECT_TRUE(searched.empty()) << "the search lists" << Describe(searched) << "; " << read.reason;
        EXPECT_EQ(count, read.failure == IoFailure::Unsupported ? 1 : 0) << read.reason;
        // An icon file of only larger images shows its smallest one in the menus.
        if (ani || read.failure != IoFailure::Unsupported) {
            EXPECT_FALSE(pictured) << read.reason;
        }
        EXPECT_EQ(stored, 0) << read.reason;
        return read;
    }
    std::vector<Found> expected = images;
    if (ani)
        expected.resize(1);
    ExpectSameImages(searched, expected, "the search");
    EXPECT_EQ(count, 1);
    const Found* shown = &images.front();
    for (const Found& f : images)
        if (!ani && f.width * f.height < shown->width * shown->height)
            shown = &f;
    EXPECT_TRUE(pictured);
    if (pictured) {
        EXPECT_EQ(picture.GetWidth(), shown->width);
        EXPECT_EQ(PixelDifference(PixelsOf(picture), shown->pixels), "") << "the recent menus' picture";
    }
    if (ani) {
        EXPECT_EQ(size_t(stored), images.size());
        for (int s = 0; s < stored && size_t(s) < images.size(); ++s)
            EXPECT_EQ(PixelDifference(PixelsOf(frames[s]), images[size_t(s)].pixels), "") << "step " << s;
    }
    return read;
}

// Every way of reading an executable or icon library gives what the library reads in it, or a
// part of it: the search lists its images of at most 32 pixels that decode, the count is its
// icons, the recent menus show the smallest image of its first icon. A file the library refuses
// gives nothing anywhere. The listing, which decodes nothing, reads the same records by their
// headers, within the same limits, and the search's listing lists what its thumbnails show.
// Returns the library's result and the records it made.
IoResult ExpectEveryWayAgreesWithTheLibrary(const fs::path& file, IconRecords& records, size_t& missing)
{
    IoResult loaded;
    const int icons = LoadLibraryFile(file.string(), records, kWindow, &loaded, &missing);
    EXPECT_EQ(icons > 0, loaded.ok()) << loaded.reason;
    for (const bool cursors : { false, true }) {
        SCOPED_TRACE(cursors ? "cursors" : "icons");
        const std::vector<uint8_t> bytes = ReadBytes(file);
        IconRecords decoded, listed;
        IoResult decoding, listing;
        const int objects = cursors ? LoadLibraryCursorBytes(bytes, decoded, kWindow, &decoding)
                                    : LoadLibraryBytes(bytes, decoded, kWindow, &decoding);
        EXPECT_EQ(ListLibraryBytes(bytes, cursors, listed, &listing), objects);
        EXPECT_EQ(listing.failure, decoding.failure) << listing.reason << "; " << decoding.reason;
        EXPECT_EQ(listed.size(), decoded.size());
        for (size_t i = 0; i < std::min(listed.size(), decoded.size()); ++i) {
            const CIconInfo &l = *listed[i], &d = *decoded[i];
            EXPECT_FALSE(l.m_pPixels);
            EXPECT_EQ(std::tuple(l.m_nIndex, l.m_nWidth, l.m_nHeight, l.m_nBitCount, l.m_nDataOffset,
                          l.m_nDataSize, l.m_nHotspotX, l.m_nHotspotY),
                std::tuple(d.m_nIndex, d.m_nWidth, d.m_nHeight, d.m_nBitCount, d.m_nDataOffset, d.m_nDataSize,
                    d.m_nHotspotX, d.m_nHotspotY))
                << "record " << i;
        }
    }
    // The icons, its cursors left out.
    const std::vector<Found> searched = SearchImages(file, kSearchEverything & ~kSearchCursors);
    CDib picture;
    const bool pictured = ReadFirstIconImage(file.string(), picture);
    EXPECT_EQ(CountFileIcons(file.string()), icons) << loaded.reason;
    if (icons == 0) {
        EXPECT_TRUE(searched.empty()) << "the search lists" << Describe(searched) << "; " << loaded.reason;
        EXPECT_FALSE(pictured) << loaded.reason;
        return loaded;
    }
    std::vector<Found> expected;
    const CIconInfo* shown = nullptr;
    for (const auto& r : records) {
        if (!r->m_pPixels)
            continue;
        if (r->m_nIndex == 0 && (!shown || r->m_nWidth * r->m_nHeight < shown->m_nWidth * shown->m_nHeight))
            shown = r.get();
        if (r->m_nWidth <= kMaxReadIconSide && r->m_nHeight <= kMaxReadIconSide)
            expected.push_back({ r->m_nIndex, r->m_nWidth, r->m_nHeight, r->m_nBitCount,
                std::vector<uint32_t>(r->m_pPixels.get(), r->m_pPixels.get() + r->m_nWidth * r->m_nHeight) });
    }
    ExpectSameImages(searched, expected, "the search");
    ExpectSameImages(
        SearchImages(file, kSearchEverything & ~kSearchCursors, false), expected, "the search's listing");
    EXPECT_EQ(pictured, shown != nullptr);
    if (pictured && shown) {
        EXPECT_EQ(picture.GetWidth(), shown->m_nWidth);
        EXPECT_EQ(PixelDifference(PixelsOf(picture),
                      std::vector<uint32_t>(shown->m_pPixels.get(),
                          shown->m_pPixels.get() + shown->m_nWidth * shown->m_nHeight)),
            "")
            << "the recent menus' picture";
    }
    return loaded;
}

// Where an icon or cursor stream may be cut: after its header and each entry, and at the start,
// inside the header and at the end of each image block. Offsets from the stream's start.
std::set<size_t> IconCuts(const std::vector<uint8_t>& stream)
{
    std::set<size_t> cuts;
    if (stream.size() < 6)
        return cuts;
    const size_t n = LoadU16(&stream[4]);
    for (size_t k = 0; k <= n; ++k)
        cuts.insert(6 + 16 * k);
    for (size_t k = 0; k < n && 6 + 16 * (k + 1) <= stream.size(); ++k) {
        const size_t size = LoadU32(&stream[6 + 16 * k + 8]), offset = LoadU32(&stream[6 + 16 * k + 12]);
        cuts.insert({ offset, offset + 40, offset + size / 2, offset + size - 1, offset + size });
    }
    return cuts;
}

// The chunk boundaries of an animated cursor, at every level (the start of each chunk, of its
// data, and its end), and inside each frame its stream's own boundaries.
std::set<size_t> AniCuts(const std::vector<uint8_t>& file)
{
    std::set<size_t> cuts;
    auto walk = [&](size_t at, size_t end, auto&& self) -> void {
        while (at + 8 <= end) {
            const std::string id(file.begin() + long(at), file.begin() + long(at) + 4);
            const size_t length = std::min<size_t>(LoadU32(&file[at + 4]), end - at - 8);
            cuts.insert({ at, at + 4, at + 8, at + 8 + length });
            if (id == "LIST" && length >= 4)
                self(at + 12, at + 8 + length, self);
            else if (id == "icon")
                for (size_t c : IconCuts({ file.begin() + long(at) + 8, file.begin() + long(at + 8 + length) }))
                    cuts.insert(at + 8 + c);
            at += 8 + length + (length & 1);
        }
    };
    walk(12, file.size(), walk);
    return cuts;
}

// The top-level chunks of an animated cursor, each with its pad byte.
std::vector<std::vector<uint8_t>> TopChunks(const std::vector<uint8_t>& file)
{
    std::vector<std::vector<uint8_t>> chunks;
    for (size_t at = 12; at + 8 <= file.size();) {
        const size_t length = LoadU32(&file[at + 4]);
        const size_t end = std::min(file.size(), at + 8 + length + (length & 1));
        chunks.emplace_back(file.begin() + long(at), file.begin() + long(end));
        at = end;
    }
    return chunks;
}

std::vector<uint8_t> Riff(const std::vector<std::vector<uint8_t>>& chunks)
{
    std::vector<uint8_t> file { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'C', 'O', 'N' };
    for (const auto& c : chunks)
        file.insert(file.end(), c.begin(), c.end());
    StoreU32(&file[4], uint32_t(file.size() - 8));
    return file;
}

std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& data, bool pad = true)
{
    std::vector<uint8_t> c(id, id + 4);
    AppendU32(c, uint32_t(data.size()));
    c.insert(c.end(), data.begin(), data.end());
    if ((data.size() & 1) && pad)
        c.push_back(0);
    return c;
}

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        AppendU32(out, w);
    return out;
}

// An animated cursor put together here: its frames, the rate of each step (none: no rate chunk),
// the frame of each step (none: no sequence), the header's flags, and whether odd frames are padded.
std::vector<uint8_t> MakeAni(const std::vector<std::vector<uint8_t>>& frames, const std::vector<uint32_t>& rates,
    const std::vector<uint32_t>& sequence, uint32_t flags, bool pad = true)
{
    const uint32_t steps = uint32_t(sequence.empty() ? frames.size() : sequence.size());
    std::vector<std::vector<uint8_t>> chunks {
        Chunk("anih", Words({ 36, uint32_t(frames.size()), steps, 0, 0, 0, 0, 6, flags })) };
    if (!rates.empty()) {
        std::vector<uint8_t> r;
        for (uint32_t rate : rates)
            AppendU32(r, rate);
        chunks.push_back(Chunk("rate", r));
    }
    if (!sequence.empty()) {
        std::vector<uint8_t> q;
        for (uint32_t f : sequence)
            AppendU32(q, f);
        chunks.push_back(Chunk("seq ", q));
    }
    std::vector<uint8_t> list { 'f', 'r', 'a', 'm' };
    for (const auto& frame : frames) {
        const auto c = Chunk("icon", frame, pad);
        list.insert(list.end(), c.begin(), c.end());
    }
    chunks.push_back(Chunk("LIST", list));
    std::vector<uint8_t> info { 'I', 'N', 'F', 'O' };
    for (const auto& c : { Chunk("INAM", { 'a', 'b', 'c', 0 }), Chunk("IART", { 'x', 0 }) })
        info.insert(info.end(), c.begin(), c.end());
    chunks.push_back(Chunk("LIST", info));
    return Riff(chunks);
}

// Animated cursors of every frame and step layout the format allows, named by their layout.
std::vector<std::pair<std::string, std::vector<uint8_t>>> AniLayouts()
{
    std::vector<std::vector<uint8_t>> cursors, icons, raw, sized, odd;
    for (uint32_t f = 0; f < 3; ++f) {
        const CDib image = Pattern(f == 1 ? 16 : 32, 32, 40 + f);
        SIconFileData frame;
        frame.type = kCursorType;
        frame.images.push_back({ CDib(), 32, POINT { 1, 2 } });
        image.CopyTo(&frame.images.back().image);
        std::vector<uint8_t> stream;
        EXPECT_TRUE(WriteIconStreamData(stream, kCursorType, frame.images, {}, {}));
        cursors.push_back(stream);
        odd.push_back(stream);
        odd.back().push_back(0xAB);
        std::vector<uint8_t> icon;
        EXPECT_TRUE(WriteIconStreamData(icon, kIconType, frame.images, {}, {}));
        icons.push_back(icon);
        raw.emplace_back(stream.begin() + 22, stream.end()); // the bitmap alone
        // A 48-pixel entry first: the frame's image is the first entry that decodes.
        SIconRawEntry large;
        large.width = large.height = 48;
        large.bitCount = 32;
        large.data = MakeDibBlock32({ 48, 48, 0xFF00FF00 });
        std::vector<uint8_t> two;
        large.imagesBefore = 0;
        EXPECT_TRUE(WriteIconStreamData(two, kCursorType, frame.images, std::vector { large }, {}));
        sized.push_back(two);
    }
    return {
        { "plain", MakeAni(cursors, { 3, 4, 5 }, {}, 1) },
        { "no rate", MakeAni(cursors, {}, {}, 1) },
        { "sequence", MakeAni(cursors, { 3, 4, 5, 6, 7 }, { 2, 0, 1, 1, 0 }, 3) },
        { "sequence, no rate", MakeAni(cursors, {}, { 1, 1, 2 }, 3) },
        { "sequence, short rate", MakeAni(cursors, { 9 }, { 0, 2 }, 3) },
        { "icon frames", MakeAni(icons, { 3, 4, 5 }, {}, 1) },
        { "raw frames", MakeAni(raw, { 3, 4, 5 }, {}, 0) },
        { "larger entries first", MakeAni(sized, { 3, 4, 5 }, {}, 1) },
        { "odd frames padded", MakeAni(odd, { 3, 4, 5 }, {}, 1) },
        { "odd frames unpadded", MakeAni(odd, { 3, 4, 5 }, {}, 1, false) },
    };
}

} // namespace

// Damaged and unusual files read alike every way: files of every writer at hand cut at every entry
// and chunk boundary, entries in another order, chunks in every order the format allows, and
// every frame and step layout of an animated cursor.
TEST(ReadersAgree, DamagedAndUnusualFilesReadAlikeEveryWay)
{
    if (!ToolPresent(kIcotool) || !ToolPresent(kWrestool) || !ToolPresent(kPython))
        GTEST_SKIP() << "icoutils or Python missing";
    TempDir dir;
    std::string missing;
    std::vector<std::string> names = MakeFiles(dir.path(), missing);
    ASSERT_TRUE(missing.empty()) << "the set-up's tools are missing:" << missing;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> bases;
    for (const std::string& name : names)
        if (name.ends_with(".ico") || name.ends_with(".cur") || name.ends_with(".ani"))
            bases.emplace_back(name, ReadBytes(dir / name));
    for (auto& [layout, bytes] : AniLayouts())
        bases.emplace_back(layout + ".ani", bytes);

    const fs::path work = dir / "variants";
    fs::create_directories(work);
    size_t files = 0, refused = 0, partly = 0;
    auto check = [&](const std::string& what, const std::string& ext, const std::vector<uint8_t>& bytes) {
        SCOPED_TRACE(what);
        const fs::path file = work / ("v" + ext);
        WriteBytes(file, bytes);
        size_t lost = 0;
        const IoResult read = ExpectEveryWayAgrees(file, lost);
        ++files;
        refused += read ? 0 : 1;
        partly += read && lost > 0 ? 1 : 0;
    };
    for (const auto& [name, bytes] : bases) {
        const std::string ext = fs::path(name).extension().string();
        check(name, ext, bytes);
        const std::set<size_t> cuts = ext == ".ani" ? AniCuts(bytes) : IconCuts(bytes);
        for (size_t cut : cuts)
            if (cut < bytes.size())
                check(name + " cut at " + std::to_string(cut), ext,
                    std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)));
        if (ext != ".ani") {
            // The directory's entries in reverse order, the blocks where they were.
            auto reversed = bytes;
            const size_t n = LoadU16(&bytes[4]);
            for (size_t k = 0; k < n; ++k)
                std::copy_n(bytes.begin() + long(6 + 16 * (n - 1 - k)), 16, reversed.begin() + long(6 + 16 * k));
            check(name + " entries reversed", ext, reversed);
            continue;
        }
        // Every order of the top-level chunks, of a file that has every kind of them and of
        // another program's.
        if (name != "sequence.ani" && name != "other.ani")
            continue;
        std::vector<std::vector<uint8_t>> chunks = TopChunks(bytes);
        std::vector<size_t> order(chunks.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        while (std::next_permutation(order.begin(), order.end())) {
            std::vector<std::vector<uint8_t>> reordered;
            std::string text;
            for (size_t i : order) {
                reordered.push_back(chunks[i]);
                text += " " + std::string(chunks[i].begin(), chunks[i].begin() + 4);
            }
            check(name + " in the order" + text, ext, Riff(reordered));
        }
    }
    // Entries naming their blocks, each entry's side the side of the block it names.
    auto iconOf = [](const std::vector<std::vector<uint8_t>>& blocks, const std::vector<size_t>& entries,
                      const std::vector<uint8_t>& sides) {
        std::vector<uint8_t> icon;
        for (const size_t word : { size_t(0), size_t(1), entries.size() })
            AppendU16(icon, uint16_t(word));
        std::vector<uint32_t> offsets;
        uint32_t at = uint32_t(6 + 16 * entries.size());
        for (const auto& block : blocks) {
            offsets.push_back(at);
            at += uint32_t(block.size());
        }
        for (size_t b : entries) {
            for (uint8_t byte : { sides[b], sides[b], uint8_t(0), uint8_t(0) })
                icon.push_back(byte);
            AppendU16(icon, 1);
            AppendU16(icon, 32);
            AppendU32(icon, uint32_t(blocks[b].size()));
            AppendU32(icon, offsets[b]);
        }
        for (const auto& block : blocks)
            icon.insert(icon.end(), block.begin(), block.end());
        return icon;
    };
    // One block named by thousands of entries, far more than a document holds: every way takes
    // the images opening it gives.
    {
        constexpr size_t kNamings = 3000;
        check("one block named by every entry", ".ico",
            iconOf({ MakeDibBlock32({ 16, 16, 0xFF2060A0 }) }, std::vector<size_t>(kNamings, 0), { 16 }));
        EXPECT_EQ(SearchImages(work / "v.ico").size(), size_t(kOpenedImages));
    }
    // The smallest image past the images a document holds is kept, not shown: the menus show the
    // smallest image the document opens.
    {
        std::vector<size_t> entries(kOpenedImages, 0);
        entries.push_back(1);
        check("a smaller image after a document's images", ".ico",
            iconOf({ MakeDibBlock32({ 16, 16, 0xFF2060A0 }), MakeDibBlock32({ 8, 8, 0xFF40A020 }) }, entries,
                { 16, 8 }));
    }

    // Executables and libraries cut inside and around each image.
    for (const std::string& name : names) {
        const std::string ext = fs::path(name).extension().string();
        if (ext != ".icl" && ext != ".exe")
            continue;
        const std::vector<uint8_t> bytes = ReadBytes(dir / name);
        IconRecords whole;
        size_t lost = 0;
        ASSERT_TRUE(ExpectEveryWayAgreesWithTheLibrary(dir / name, whole, lost)) << name;
        std::set<size_t> cuts;
        for (const auto& r : whole) {
            const auto at = size_t(r->m_nDataOffset), size = size_t(r->m_nDataSize);
            cuts.insert({ at, at + 40, at + size / 2, at + size - 1, at + size });
        }
        for (size_t cut : cuts) {
            if (cut >= bytes.size())
                continue;
            SCOPED_TRACE(name + " cut at " + std::to_string(cut));
            const fs::path file = work / ("v" + ext);
            WriteBytes(file, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)));
            IconRecords records;
            const IoResult read = ExpectEveryWayAgreesWithTheLibrary(file, records, lost);
            ++files;
            refused += read ? 0 : 1;
            partly += read && lost > 0 ? 1 : 0;
        }
    }

    // The table walked files of every kind of outcome.
    EXPECT_GT(refused, 10u);
    EXPECT_GT(partly, 10u);
    EXPECT_GT(files - refused - partly, 10u);
}
