#pragma once

// The writers' limits, each held against a valid input made by other programs (Pillow's
// pictures, icotool's icons, MinGW's windres) that is saved just inside it and read back whole
// by wrestool and icotool, and one that would be saved just past it, which the save refuses
// with the limit named, leaving the old file as it was.

#include "iconfiles/IconLibraryFile.h"
#include "iconfiles/IconSearch.h"
#include "iconfiles/IconSearchResults.h"
#include "iconfiles/ToolRunner.h"
#include "app/FakeDocumentHost.h"
#include "app/limits/PictureLimits.h"
#include "testutil/CheckedWrite.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stop_token>
#include <string>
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
        CIconSearchResults results;
        SIconSearchQuery query;
        query.root = dir.string() + "/";
        query.file = exe.filename().string();
        std::stop_source stop;
        CIconSearch(query, stop.get_token(), [&](std::unique_ptr<CIconInfo> info) {
            results.Append(std::move(info));
        }).Run();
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

} // namespace qn::test::limits
