#pragma once

// The writers' limits, each held against a valid input made by other programs (Pillow's
// pictures, icotool's icons, MinGW's windres) that is saved just inside it and read back whole
// by wrestool and icotool, and one that would be saved just past it, which the save refuses
// with the limit named, leaving the old file as it was. Then the search window's limits, on
// files of the same programs found by the real search.

#include "iconfiles/IconLibraryFile.h"
#include "iconfiles/IconSearch.h"
#include "iconfiles/IconSearchResults.h"
#include "iconfiles/ToolRunner.h"
#include "app/FakeDocumentHost.h"
#include "app/limits/PictureLimits.h"
#include "testutil/CheckedWrite.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace qn::test::limits {

namespace fs = std::filesystem;

// A 16-pixel Pillow PNG of exactly `bytes` bytes, the rest made up by a text chunk.
inline bool PngOfBytes(const fs::path& path, uint64_t bytes)
{
    return Pillow(path,
        "import os\n"
        "def save(n):\n"
        "    info = PngImagePlugin.PngInfo()\n"
        "    info.add_text('pad', 'x' * n)\n"
        "    Image.new('RGBA', (16, 16), (200, 30, 40, 255)).save(path, pnginfo=info)\n"
        "save(0)\n"
        "save("
            + std::to_string(bytes)
            + " - os.path.getsize(path))\n"
              "assert os.path.getsize(path) == "
            + std::to_string(bytes) + "\n");
}

// The icons of a windres executable, in order: each icotool's PNG block of one picture.
inline bool LoadPngIcons(const fs::path& dir, const std::vector<fs::path>& pngs, IconRecords& records)
{
    std::string rc;
    for (size_t k = 0; k < pngs.size(); ++k) {
        const std::string icon = "i" + std::to_string(k) + ".ico";
        if (RunTool(std::string(kIcotool) + " -c -o " + Quote(dir / icon) + " -r " + Quote(pngs[k])) != 0)
            return false;
        rc += std::to_string(k + 1) + " ICON \"" + icon + "\"\n";
    }
    const fs::path exe = BuildPeWithResources(dir, rc, "x86_64", "icons");
    records.clear();
    IoResult read;
    return !exe.empty() && LoadLibraryFile(exe.string(), records, 0xFFFFFF, &read) == int(pngs.size());
}

inline std::vector<const CIconInfo*> RecordPointers(const IconRecords& records)
{
    std::vector<const CIconInfo*> pointers;
    for (const auto& record : records)
        pointers.push_back(record.get());
    return pointers;
}

// An .icl file addresses its 128-byte sectors with 16-bit numbers: 8 MB. Seven 512-pixel noise
// PNGs and one padded to fill the file to 8 MB are saved, and read back byte for byte; padded by
// one byte more, the save is refused.
inline void CheckIclFileBytes(const fs::path& dir)
{
    constexpr uint64_t kLimit = uint64_t { UINT16_MAX + 1 } * kIclSector;
    const fs::path noise = dir / "noise.png", pad = dir / "pad.png", icl = dir / "saved.icl";
    ASSERT_TRUE(Pillow(noise, "import os\nImage.frombytes('RGBA', (512, 512), os.urandom(1 << 20)).save(path)"));
    const std::vector<fs::path> pngs { noise, noise, noise, noise, noise, noise, noise, pad };
    // The file with the smallest padding tells how many bytes the padding may take.
    ASSERT_TRUE(PngOfBytes(pad, 200));
    IconRecords records;
    ASSERT_TRUE(LoadPngIcons(dir, pngs, records));
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodeIclFile(file, int(pngs.size()), RecordPointers(records), {}));
    const uint64_t padBytes = kLimit - file.size() + (200 + kIclSector - 1) / kIclSector * kIclSector;

    for (const uint64_t bytes : { padBytes, padBytes + 1 }) {
        SCOPED_TRACE(bytes);
        ASSERT_TRUE(PngOfBytes(pad, bytes));
        ASSERT_TRUE(LoadPngIcons(dir, pngs, records));
        const std::vector<uint8_t> before = bytes == padBytes ? std::vector<uint8_t> {} : ReadBytes(icl);
        IoResult saved;
        const bool ok = SaveIclFile(icl.string(), int(pngs.size()), RecordPointers(records), {}, &saved);
        if (bytes == padBytes) {
            ASSERT_TRUE(ok) << saved.reason;
            EXPECT_EQ(fs::file_size(icl), kLimit);
            const auto groups = ExtractIconGroups(icl, dir / "tools");
            ASSERT_EQ(groups.size(), pngs.size());
            for (size_t k = 0; k < pngs.size(); ++k) {
                ASSERT_EQ(groups[k].size(), 1u);
                EXPECT_EQ(ReadBytes(groups[k][0]), ReadBytes(pngs[k])) << k;
            }
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(saved.failure, IoFailure::TooLarge);
            EXPECT_NE(saved.reason.find("8 MB"), std::string::npos) << saved.reason;
            EXPECT_EQ(ReadBytes(icl), before);
        }
    }
}

// Everything a search finds, in the order found, as its window holds it.
inline void FindIcons(const SIconSearchQuery& query, CIconSearchResults& results)
{
    results.Clear(query.root);
    std::stop_source stop;
    CIconSearch(query, stop.get_token(), [&](std::unique_ptr<CIconInfo> info) {
        results.Append(std::move(info));
    }).Run();
}

// Opening a found icon takes at most 256 of its images, as many as a document holds: of the
// icons of 256 and 257 PNG images (each its own colour) of windres executables, found by the
// search, the first 256 are opened in order, and for the 257th the user is told that it was not.
inline void CheckChosenImages(const fs::path& dir)
{
    constexpr size_t kOpened = 256;
    ASSERT_TRUE(Pillow(dir / "p", "for k in range(" + std::to_string(kOpened + 1)
            + "):\n"
              "    Image.new('RGBA', (16, 16), (k % 256, k // 256, 40, 255)).save(path + str(k) + '.png')\n"));
    for (const size_t count : { kOpened, kOpened + 1 }) {
        SCOPED_TRACE(count);
        const fs::path icon = dir / ("i" + std::to_string(count) + ".ico");
        std::string command = std::string(kIcotool) + " -c -o " + Quote(icon);
        for (size_t k = 0; k < count; ++k)
            command += " -r " + Quote(dir / ("p" + std::to_string(k) + ".png"));
        ASSERT_EQ(RunTool(command), 0);
        const std::string exeName = "icon" + std::to_string(count);
        const fs::path exe
            = BuildPeWithResources(dir, "1 ICON \"" + icon.filename().string() + "\"\n", "x86_64", exeName);
        if (exe.empty())
            GTEST_SKIP() << "MinGW binutils missing";
        SIconSearchQuery query;
        query.root = dir.string() + "/";
        query.file = exe.filename().string();
        CIconSearchResults results;
        FindIcons(query, results);
        ASSERT_EQ(results.Count(), count);

        qn::app::SIconSearchChoice choice;
        for (CIconInfo* item : results.ChosenIcons(results.At(0), false))
            choice.items.push_back(item);
        ASSERT_EQ(choice.items.size(), count);
        DocumentFixture f;
        f.host.searchAvailable = true;
        f.host.iconChoice = &choice;
        ASSERT_TRUE(f.doc.OpenFromIconDialog(""));
        ASSERT_EQ(f.doc.GetImageCount(), int(kOpened));
        for (size_t k = 0; k < kOpened; ++k) {
            const uint32_t colour = 0xFF000000u | uint32_t(k % 256) << 16 | uint32_t(k / 256) << 8 | 40u;
            ASSERT_EQ(f.doc.GetImage(int(k))->GetPixels()[0], colour) << k;
        }
        if (count == kOpened) {
            EXPECT_TRUE(f.host.messages.empty()) << f.host.messages[0].text;
        } else {
            ASSERT_EQ(f.host.messages.size(), 1u);
            EXPECT_EQ(f.host.messages[0].text,
                "The chosen icon of '" + exe.filename().string()
                    + "' has 257 images of up to 32 pixels, and the document had room for only 256 of them (a "
                      "document holds at most 256 images). The last one was not opened.");
        }
    }
}

// The search window's images filter lists at most 4,999 formats. icotool's icons of Pillow's
// pictures hold every size the search lists (1 to 32 pixels a side) at each depth, a format an
// image. A search finding 4,999 formats lists each of them; one finding 5,000 lists the first
// 4,999 found, and the images of the format left out, having no choice, stay shown whatever is
// unmarked, while those of a listed format unmarked are hidden.
inline void CheckFilterFormats(const fs::path& dir)
{
    constexpr size_t kListed = 4999;
    constexpr int kSide = 32;
    constexpr size_t kPerFile = 256; // of an icon file the search lists this many images
    const fs::path pictures = dir / "pictures";
    fs::create_directory(pictures);
    // One Pillow run writes every picture, in the folder of the `path` it is given.
    ASSERT_TRUE(Pillow(pictures / "x.png",
        "import os\nsides = range(1, " + std::to_string(kSide + 1)
            + ")\n"
              "for w in sides:\n"
              "    for h in sides:\n"
              "        name = os.path.join(os.path.dirname(path), '%dx%d.png' % (w, h))\n"
              "        Image.new('RGBA', (w, h), (200, 30, 40, 255)).save(name)\n"));
    struct Format
    {
        int bits, width, height;
        uint32_t Key() const
        {
            return kIconKindIcon << 26 | uint32_t(width) << 17 | uint32_t(height) << 8 | uint32_t(bits);
        }
    };
    std::vector<Format> formats;
    for (const int bits : { 32, 24, 8, 4, 1 })
        for (int w = 1; w <= kSide; ++w)
            for (int h = 1; h <= kSide; ++h)
                formats.push_back({ bits, w, h });
    ASSERT_GT(formats.size(), kListed);
    // icotool's icon of the formats given, each of one depth.
    auto makeIcon = [&](const fs::path& icon, const std::vector<Format>& of) {
        std::string command
            = std::string(kIcotool) + " -c -b " + std::to_string(of.front().bits) + " -o " + Quote(icon);
        for (const Format& f : of)
            command += " "
                + Quote(pictures / (std::to_string(f.width) + "x" + std::to_string(f.height) + ".png"));
        return RunTool(command) == 0;
    };
    // The first 4,999 formats in the files "a..." (one depth a file), found before "b.ico", which
    // holds the next format and one of the first again.
    int files = 0;
    for (size_t from = 0; from < kListed;) {
        size_t to = std::min(from + kPerFile, kListed);
        while (formats[to - 1].bits != formats[from].bits)
            --to;
        char name[16];
        std::snprintf(name, sizeof name, "a%02d.ico", files++);
        ASSERT_TRUE(makeIcon(dir / name, { formats.begin() + long(from), formats.begin() + long(to) }));
        from = to;
    }
    const Format leftOut = formats[kListed];
    const auto listedAgain = std::find_if(formats.begin(), formats.begin() + long(kListed),
        [&](const Format& f) { return f.bits == leftOut.bits; });
    ASSERT_TRUE(makeIcon(dir / "b.ico", { leftOut, *listedAgain }));

    // The results of a search of the files matching `masks`, and the keys of the formats listed.
    CIconSearchResults results;
    std::vector<CIconInfo*> found;
    std::vector<uint32_t> foundKeys, distinct, keys;
    auto search = [&](const char* masks) {
        SIconSearchQuery query;
        query.root = dir.string() + "/";
        query.subfolders = false;
        query.masks = masks;
        FindIcons(query, results);
        found.clear();
        foundKeys.clear();
        for (size_t i = 0; i < results.Count(); ++i) {
            found.push_back(results.At(i));
            foundKeys.push_back(FormatKey(*results.At(i)));
        }
        distinct = foundKeys;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        keys = CIconSearchResults::CollectFormatKeys(found);
    };

    // 4,999 formats found: every format made, and each is listed.
    search("a*.ico");
    ASSERT_EQ(results.Count(), kListed);
    std::vector<uint32_t> made;
    for (size_t k = 0; k < kListed; ++k)
        made.push_back(formats[k].Key());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(distinct, made);
    EXPECT_EQ(keys, made);

    // 5,000 found: the one found last is left out.
    search("*.ico");
    ASSERT_EQ(results.Count(), kListed + 2);
    ASSERT_EQ(distinct.size(), kListed + 1);
    const auto left = std::find(distinct.begin(), distinct.end(), leftOut.Key());
    ASSERT_NE(left, distinct.end());
    distinct.erase(left);
    EXPECT_EQ(keys.size(), kListed);
    EXPECT_EQ(keys, distinct);

    // The formats of the results the images filter shows, and of those it hides, in order, with
    // the marks given.
    auto filter = [&](const std::vector<bool>& marked) {
        std::pair<std::vector<uint32_t>, std::vector<uint32_t>> shownHidden;
        for (CIconInfo* result : found)
            (CIconSearchResults::ShownByImagesFilter(keys, marked, *result) ? shownHidden.first
                                                                            : shownHidden.second)
                .push_back(FormatKey(*result));
        return shownHidden;
    };
    EXPECT_EQ(filter(std::vector<bool>(keys.size(), true)).second, std::vector<uint32_t> {});
    EXPECT_EQ(filter(std::vector<bool>(keys.size(), false)).first, std::vector<uint32_t> { leftOut.Key() });
    const auto unmarked = std::find(keys.begin(), keys.end(), listedAgain->Key());
    ASSERT_NE(unmarked, keys.end());
    std::vector<bool> marked(keys.size(), true);
    marked[size_t(unmarked - keys.begin())] = false;
    EXPECT_EQ(filter(marked).second, std::vector<uint32_t>(2, listedAgain->Key()));
}

} // namespace qn::test::limits
