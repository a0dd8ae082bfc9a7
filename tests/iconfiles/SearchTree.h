#pragma once

// A folder tree of everything the icon search reads, made by the tests' own builders and our
// writers: icon and cursor files, an animated cursor, a MinGW executable whose cursor group
// lists non-consecutive images, an icon library, and what the walk must pass over (a symlink
// loop, a pipe, a dangling link, a folder with an icon's name, a damaged executable, a hidden
// folder).

#include "IconBytes.h"
#include "ToolRunner.h"
#include "iconfiles/AniFile.h"
#include "iconfiles/IconLibraryFile.h"
#include "image/Dib.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace qn::test {

// A 16 x 16 and a 32 x 32 cursor image (hotspots 3,4 and 5,6) as raw RT_CURSOR resources
// 20 and 40 with the group 5 naming them, and two icon groups from icon files: 1 (16, 32 and
// 48 pixels) and 7 (24 pixels).
inline const char* kSearchRc = "1 ICON \"a.ico\"\n"
                               "7 ICON \"b.ico\"\n"
                               "5 12 \"g.bin\"\n"
                               "20 1 \"c1.bin\"\n"
                               "40 1 \"c2.bin\"\n";

inline std::vector<uint8_t> CursorResource(int side, int hotX, int hotY)
{
    std::vector<uint8_t> out;
    AppendU16(out, static_cast<uint16_t>(hotX));
    AppendU16(out, static_cast<uint16_t>(hotY));
    const auto dib = MakeDibBlock32({ side, side, 0xFF405060 });
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

inline std::vector<uint8_t> CursorGroup(const std::vector<std::pair<int, size_t>>& members)
{
    std::vector<uint8_t> out;
    AppendU16(out, 0);
    AppendU16(out, 2);
    AppendU16(out, static_cast<uint16_t>(members.size()));
    static const int sides[] = { 16, 32 };
    for (size_t i = 0; i < members.size(); ++i) {
        AppendU16(out, static_cast<uint16_t>(sides[i % 2]));
        AppendU16(out, static_cast<uint16_t>(sides[i % 2] * 2));
        AppendU16(out, 1);
        AppendU16(out, 32);
        AppendU32(out, static_cast<uint32_t>(members[i].second));
        AppendU16(out, static_cast<uint16_t>(members[i].first));
    }
    return out;
}

// The executable with kSearchRc's resources, built in dir; empty when MinGW is missing.
inline std::filesystem::path BuildSearchExecutable(const std::filesystem::path& dir, const std::string& name)
{
    std::filesystem::create_directories(dir);
    WriteBytes(dir / "a.ico", MakeIconFile({ { 16, 16 }, { 32, 32 }, { 48, 48 } }));
    WriteBytes(dir / "b.ico", MakeIconFile({ { 24, 24 } }));
    const auto c1 = CursorResource(16, 3, 4);
    const auto c2 = CursorResource(32, 5, 6);
    WriteBytes(dir / "c1.bin", c1);
    WriteBytes(dir / "c2.bin", c2);
    WriteBytes(dir / "g.bin", CursorGroup({ { 20, c1.size() }, { 40, c2.size() } }));
    return BuildPeWithResources(dir, kSearchRc, "x86_64", name);
}

// The executable's bytes with its resource section, and every section stored after it, moved
// `padding` zero bytes further into the file: the same resources far from the headers, as in
// a large program. Empty when the bytes hold no ".rsrc" section.
inline std::vector<uint8_t> WithResourcesMovedBy(std::vector<uint8_t> bytes, uint32_t padding)
{
    const uint32_t pe = LoadU32(&bytes[0x3C]);
    const uint16_t sections = LoadU16(&bytes[pe + 6]);
    const size_t table = pe + 24 + LoadU16(&bytes[pe + 20]);
    uint32_t resources = 0;
    for (uint16_t i = 0; i < sections; ++i)
        if (std::memcmp(&bytes[table + 40 * i], ".rsrc", 5) == 0)
            resources = LoadU32(&bytes[table + 40 * i + 20]);
    if (resources == 0)
        return {};
    for (uint16_t i = 0; i < sections; ++i) {
        uint8_t* raw = &bytes[table + 40 * i + 20];
        if (LoadU32(raw) >= resources)
            StoreU32(raw, LoadU32(raw) + padding);
    }
    bytes.insert(bytes.begin() + resources, padding, 0);
    return bytes;
}

// An icon library of two icons: 16 and 32 pixels, then 32 pixels at 8 bits.
inline bool WriteSearchLibrary(const std::filesystem::path& path)
{
    IconRecords records;
    auto add = [&records](int icon, int side, int bits) {
        auto r = std::make_unique<CIconInfo>();
        r->m_nIndex = icon;
        r->m_nWidth = r->m_nHeight = side;
        r->m_nBitCount = bits;
        r->m_pPixels = std::make_unique<uint32_t[]>(static_cast<size_t>(side * side));
        std::fill_n(r->m_pPixels.get(), side * side, 0xFF3366CCu);
        records.push_back(std::move(r));
    };
    add(0, 16, 32);
    add(0, 32, 32);
    add(1, 32, 8);
    std::vector<const CIconInfo*> view;
    for (const auto& r : records)
        view.push_back(r.get());
    return SaveIclFile(path.string(), 2, view, {});
}

// A two-frame 32 x 32 animated cursor with its hotspot at (7, 9).
inline bool WriteSearchAni(const std::filesystem::path& path)
{
    CDib a, b;
    a.Create(32, 32, true);
    b.Create(32, 32, true);
    a.Fill(0xFF00FF00);
    b.Fill(0xFF0000FF);
    const CDib* frames[] = { &a, &b };
    const uint32_t bits[] = { 32, 32 };
    uint32_t rates[] = { 10, 10 };
    return WriteAniFile(path.string(), frames, bits, rates, 2, 2, 7, 9, "", "", {});
}

// The tree; returns the executable's path inside it, empty without MinGW.
inline std::filesystem::path MakeSearchTree(const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    fs::create_directories(root / "sub" / "deeper");
    fs::create_directories(root / "icons.ico");
    fs::create_directories(root / ".hidden");
    fs::create_directories(root / "build");
    WriteBytes(root / "a.ico", MakeIconFile({ { 16, 16 }, { 32, 32 }, { 48, 48 } }));
    WriteBytes(root / ".hidden" / "h.ico", MakeIconFile({ { 16, 16 } }));
    WriteBytes(root / "sub" / "b.cur", MakeIconFile({ { 32, 32 } }, 2, 5, 6));
    WriteSearchAni(root / "sub" / "c.ani");
    WriteSearchLibrary(root / "sub" / "deeper" / "lib.icl");
    WriteFixture(root / "junk.exe", "MZ this is no executable");
    fs::create_symlink("..", root / "sub" / "loop");
    fs::create_symlink(root / "missing.ico", root / "dangling.ico");
    ::mkfifo((root / "pipe.ico").c_str(), 0600);
    const auto exe = BuildSearchExecutable(root / "build", "app");
    if (exe.empty())
        return {};
    fs::rename(exe, root / "app.exe");
    fs::remove_all(root / "build");
    return root / "app.exe";
}

} // namespace qn::test
