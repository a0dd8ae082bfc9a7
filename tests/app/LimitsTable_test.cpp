// Every limit of the program in one table: the file that sets it, what it guards and its value,
// the very rows of the README's list of limits. A limit with files of its own is held against a
// valid file just inside it, made by another program (icotool from Pillow's pictures, MinGW's
// windres), and a hostile one just past it, which is refused with the limit named.

#include "iconfiles/FirstIcon.h"
#include "iconfiles/IconFile.h"
#include "iconfiles/IconLibraryFile.h"
#include "iconfiles/IconSearch.h"
#include "iconfiles/ToolRunner.h"
#include "image/Dib.h"
#include "limits/SettingsLimits.h"
#include "platform/SizeLimits.h"
#include "testutil/TempDir.h"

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

// The recent menus read files of at most 4 MB for their picture.
void CheckFirstIconFile(const fs::path& dir)
{
    const fs::path png = dir / "p16.png", icon = dir / "first.ico";
    ASSERT_TRUE(PillowPng(png, 16) && IcotoolIcon(icon, { png }, false));
    for (const uint64_t size : { kFirstIconFileLimit, kFirstIconFileLimit + 1 }) {
        fs::resize_file(icon, size); // the images are read by their entries; what follows is not theirs
        CDib image;
        EXPECT_EQ(ReadFirstIconImage(icon.string(), image), size == kFirstIconFileLimit) << size;
    }
}

// A windres executable whose one icon group names icotool's 32-pixel image `members` times.
fs::path SharedMemberExecutable(const fs::path& dir, size_t members)
{
    const fs::path png = dir / "p32.png", icon = dir / "m.ico";
    if (!PillowPng(png, 32) || !IcotoolIcon(icon, { png }, false))
        return {};
    const std::vector<uint8_t> ico = ReadBytes(icon);
    const uint32_t size = LoadU32(&ico[6 + 8]), offset = LoadU32(&ico[6 + 12]);
    WriteBytes(dir / "i.bin", { ico.begin() + offset, ico.begin() + offset + size });
    std::vector<uint8_t> group;
    for (uint16_t word : { 0, 1, int(members) })
        AppendU16(group, word);
    for (size_t k = 0; k < members; ++k) {
        group.insert(group.end(), ico.begin() + 6, ico.begin() + 6 + 8);
        AppendU32(group, size);
        AppendU16(group, 1);
    }
    WriteBytes(dir / "g.bin", group);
    return BuildPeWithResources(dir, "1 14 \"g.bin\"\n1 3 \"i.bin\"\n", "x86_64", "shared");
}

// The executables whose group names its image as often as copies of `perCopy` bytes each
// stay within 8 MB plus 16 bytes a file byte, and once more: the file grows with its group.
bool SharedMemberBoundary(const fs::path& dir, uint64_t perCopy, fs::path& inside, fs::path& past)
{
    auto fits = [&](size_t members, fs::path& exe) {
        exe = SharedMemberExecutable(dir / std::to_string(members), members);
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

// The icon search holds the thumbnails it copies for an image named again to 8 MB plus 16 bytes a
// file byte: past that the file gives nothing. An executable's icons are read as the library reads
// them, so their copies are counted as the library counts its own.
void CheckSearchCopies(const fs::path& dir)
{
    fs::path inside, past;
    if (!SharedMemberBoundary(
            dir, sizeof(CIconInfo) + sizeof(std::unique_ptr<CIconInfo>) + 32 * 32 * 4, inside, past))
        GTEST_SKIP() << "MinGW binutils missing";
    for (const fs::path& exe : { inside, past }) {
        SIconSearchQuery query;
        query.root = exe.parent_path().string();
        query.file = exe.filename().string();
        size_t found = 0;
        std::stop_source stop;
        CIconSearch(query, stop.get_token(), [&](std::unique_ptr<CIconInfo>) { ++found; }).Run();
        const size_t members = std::stoul(exe.parent_path().filename().string());
        EXPECT_EQ(found, exe == inside ? members : 0u) << members;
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
    { "iconfiles/IconSearch.cpp", "thumbnails the icon search copies for a block named again",
        "8 MB plus 16 bytes a file byte", CheckSearchCopies },
    { "iconfiles/IconLibraryFile.cpp", "pixels a library decodes", "32 MB plus 256 bytes a file byte" },
    { "iconfiles/IconLibraryFile.cpp", "copies of a library image named again",
        "8 MB plus 16 bytes a file byte", CheckLibraryCopies },
    { "iconfiles/IconLibraryFile.cpp", "group members a library looks up", "1 a file byte" },
    { "iconfiles/IconLibraryFile.h", "images of one icon of an .icl file", "255" },
    { "iconfiles/NEResourceFile.h", "members of an icon or cursor group of an NE file", "255" },
    { "iconfiles/NEResourceFile.cpp", "alignment shift of an NE resource table", "256" },
    { "iconfiles/FirstIcon.h", "files the recent menus read for their picture", "4 MB", CheckFirstIconFile },
    { "iconfiles/AniFile.h", "steps of an animated cursor's sequence read as one image each", "256" },
    { "iconfiles/AniFile.h", "an animated cursor's title and author", "1,023 bytes each" },
    { "app/QuindelDlg.h", "images of a document", "256" },
    // Pictures: the picture import's rows (PNG and TIFF decoding of large pictures) join here.
    { "platform/SizeLimits.h", "pictures decoded", "16,384 pixels a side, 2^28 pixels" },
    { "platform/SizeLimits.h", "picture files read into memory", "1 GB plus 64 MB" },
    { "image/codecs/Png.cpp", "rows a PNG's data can inflate to", "1,032 bytes a data byte" },
    { "image/codecs/Png.cpp", "one PNG chunk", "8 MB" },
    { "image/codecs/Png.cpp", "PNG chunks kept", "1,000" },
    { "image/codecs/Tiff.cpp", "one allocation while a TIFF is decoded", "1 GB plus 1 MB" },
    { "image/codecs/Tiff.cpp", "bytes a TIFF's data can decompress to", "4,096 bytes a data byte" },
    { "image/codecs/PackedDib.cpp", "a bitmap's information header", "4,096 bytes" },
    { "image/codecs/Jpeg.cpp", "one JPEG marker kept (a colour profile's part)", "65,535 bytes" },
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
    { "platform/AtomicFile.cpp", "symbolic links a save follows to the file it replaces", "40",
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
        GTEST_SKIP() << "icotool or Pillow missing";
    for (const Limit& limit : kLimits) {
        if (!limit.check)
            continue;
        SCOPED_TRACE(std::string(limit.file) + ": " + limit.guards);
        TempDir dir;
        limit.check(dir.path());
    }
}
