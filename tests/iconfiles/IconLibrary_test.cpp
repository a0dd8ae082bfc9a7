/*
 * Tests CIconLibrary's editing in memory and its round trip through a file. The helpers build
 * single-colour images, group them into icons and assemble a three-icon library. Shown flattens
 * the library's records into (icon number, first pixel) pairs, so a test can check the grid order
 * after each edit. Saving happens in two steps: WriteSnapshot writes a snapshot taken earlier, and
 * only Saved sets the path and clears the modified flag. Edits made after the snapshot therefore
 * still count as modifications.
 */
#include "ToolRunner.h"
#include "iconfiles/IconLibrary.h"
#include "testutil/TempDir.h"

#include <gtest/gtest.h>

using namespace qn::test;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;

// Builds one square image, `side` pixels on each edge, with every pixel set to `colour`. Its kind
// is icon and its depth defaults to 32 bits.
std::unique_ptr<CIconInfo> Image(int side, uint32_t colour, int bits = 32)
{
    auto r = std::make_unique<CIconInfo>();
    r->m_nWidth = r->m_nHeight = side;
    r->m_nBitCount = bits;
    r->m_nKind = kIconKindIcon;
    // The buffer holds side * side pixels, for example 256 for side 16.
    r->m_pPixels = std::make_unique<uint32_t[]>(static_cast<size_t>(side * side));
    std::fill_n(r->m_pPixels.get(), side * side, colour);
    return r;
}

// Makes one record per (side, colour) pair, in the order given; together they are the images of a
// single icon.
IconRecords Icon(std::initializer_list<std::pair<int, uint32_t>> images)
{
    IconRecords icon;
    for (auto [side, colour] : images)
        icon.push_back(Image(side, colour));
    return icon;
}

// A library of three icons: 0 {16 red, 32 red}, 1 {16 green}, 2 {16 blue}.
CIconLibrary ThreeIcons()
{
    CIconLibrary library;
    library.New(Icon({ { 16, 0xFFFF0000 }, { 32, 0xFFFF0000 } }));
    // Each AddIcon appends icon 1, then icon 2, and the StoreIcon after it replaces that icon's
    // placeholder image with the wanted one.
    library.AddIcon(kWhite);
    library.StoreIcon(1, Icon({ { 16, 0xFF00FF00 } }));
    library.AddIcon(kWhite);
    library.StoreIcon(2, Icon({ { 16, 0xFF0000FF } }));
    return library;
}

// Each image as icon number and first pixel, in grid order.
std::vector<std::pair<int, uint32_t>> Shown(const CIconLibrary& library)
{
    std::vector<std::pair<int, uint32_t>> shown;
    for (const auto& r : library.Records())
        shown.push_back({ r->m_nIndex, r->m_pPixels ? r->m_pPixels[0] : 0 });
    return shown;
}

} // namespace

TEST(IconLibrary, NewAndAddedIcons)
{
    CIconLibrary library;
    EXPECT_FALSE(library.IsOpen());
    library.New(Icon({ { 16, 0xFFFF0000 } }));
    EXPECT_TRUE(library.IsOpen());
    EXPECT_TRUE(library.IsIcl());
    EXPECT_TRUE(library.IsModified()); // a new library has never been written
    EXPECT_EQ(library.Path(), kNewLibraryPath);
    EXPECT_EQ(library.IconCount(), 1);
    EXPECT_EQ(library.CurrentIcon(), 0);

    // AddIcon returns the number of the icon it appends: here 1, after the single icon 0.
    EXPECT_EQ(library.AddIcon(kWhite), 1);
    ASSERT_EQ(library.Records().size(), 2u);
    const CIconInfo& added = *library.Records()[1];
    EXPECT_EQ(added.m_nIndex, 1);
    EXPECT_EQ(added.m_nWidth, kAddedIconSide);
    EXPECT_EQ(added.m_nBitCount, kAddedIconDepth);
    EXPECT_EQ(added.m_nDataOffset, -1);
    // An empty image: the thumbnail's background, darker than the window and transparent.
    EXPECT_EQ(added.m_pPixels[kAddedIconSide * kAddedIconSide - 1], 0x00E7E7E7u);
}

TEST(IconLibrary, DeleteAndStoreKeepIconsTogether)
{
    {
        CIconLibrary library = ThreeIcons();
        library.SetCurrentIcon(2);
        // The icons after the deleted one are renumbered down, so green becomes 0 and blue becomes
        // 1.
        ASSERT_TRUE(library.DeleteIcon(0));
        EXPECT_EQ(Shown(library), (std::vector<std::pair<int, uint32_t>> { { 0, 0xFF00FF00 }, { 1, 0xFF0000FF } }));
        EXPECT_EQ(library.IconCount(), 2);
        EXPECT_EQ(library.CurrentIcon(), 1); // follows its icon
        ASSERT_TRUE(library.DeleteIcon(1));
        EXPECT_EQ(library.CurrentIcon(), -1); // the open icon is gone
        // Only icon 0 is left, so a second delete of icon 1 fails.
        EXPECT_FALSE(library.DeleteIcon(1));
    }
    {
        // Stored images take the place of the icon's old ones.
        CIconLibrary library = ThreeIcons();
        library.StoreIcon(1, Icon({ { 16, 0xFF111111 }, { 24, 0xFF222222 } }));
        EXPECT_EQ(Shown(library),
            (std::vector<std::pair<int, uint32_t>> { { 0, 0xFFFF0000 }, { 0, 0xFFFF0000 }, { 1, 0xFF111111 },
                { 1, 0xFF222222 }, { 2, 0xFF0000FF } }));
        // Icon 0 has two images and icon 1 now has two as well, so icon 2's first image sits at
        // grid position 4.
        EXPECT_EQ(library.FirstImageOf(2), 4);
    }
}

TEST(IconLibrary, MovingAnIconRenumbersTheOthers)
{
    struct Case
    {
        int from, to;
        int current; // after, with icon 0 current before
        std::vector<std::pair<int, uint32_t>> shown;
    };
    const uint32_t r = 0xFFFF0000, g = 0xFF00FF00, b = 0xFF0000FF;
    // Tracing 0 -> 2: red's two images move to the end as icon 2, and green and blue shift down to
    // 0 and 1. The current icon 0 follows red and becomes 2. Moving 1 -> 1 changes nothing.
    const Case cases[] = {
        { 0, 2, 2, { { 0, g }, { 1, b }, { 2, r }, { 2, r } } },
        { 2, 0, 1, { { 0, b }, { 1, r }, { 1, r }, { 2, g } } },
        { 1, 2, 0, { { 0, r }, { 0, r }, { 1, b }, { 2, g } } },
        { 1, 1, 0, { { 0, r }, { 0, r }, { 1, g }, { 2, b } } },
    };
    for (const auto& c : cases) {
        CIconLibrary library = ThreeIcons();
        library.SetCurrentIcon(0);
        ASSERT_TRUE(library.MoveIcon(c.from, c.to)) << c.from << "->" << c.to;
        EXPECT_EQ(Shown(library), c.shown) << c.from << "->" << c.to;
        EXPECT_EQ(library.CurrentIcon(), c.current) << c.from << "->" << c.to;
    }
    CIconLibrary library = ThreeIcons();
    // With three icons, 3 is past the last one, and -1 is never valid.
    EXPECT_FALSE(library.MoveIcon(0, 3));
    EXPECT_FALSE(library.MoveIcon(-1, 0));
}

TEST(IconLibrary, SavedAndReadBack)
{
    TempDir dir;
    const std::string path = (dir / "three.icl").string();
    CIconLibrary library = ThreeIcons();
    const SLibrarySnapshot snapshot = library.Snapshot();
    ASSERT_TRUE(CIconLibrary::WriteSnapshot(path, snapshot, {}));
    EXPECT_TRUE(library.IsModified()); // until the window hears that the file is there
    library.Saved(path, snapshot);
    EXPECT_FALSE(library.IsModified());
    EXPECT_EQ(library.Path(), path);

    CIconLibrary read;
    // Load returns the number of icons read and makes icon 0 current.
    ASSERT_EQ(read.Load(path, kWhite), 3);
    EXPECT_TRUE(read.IsIcl());
    EXPECT_FALSE(read.IsModified());
    EXPECT_EQ(read.CurrentIcon(), 0);
    EXPECT_EQ(Shown(read), Shown(library));
    // Record 1 is icon 0's second image, so its 32-pixel width survived the write and the read.
    EXPECT_EQ(read.Records()[1]->m_nWidth, 32);

    // icotool-independent check: the saved file lists three icon groups.
    if (ToolPresent(kWrestool)) {
        std::string listing;
        // Type 14 is the group icon resource type; wrestool lists one group per line.
        ASSERT_EQ(RunTool(std::string(kWrestool) + " -l --type=14 " + Quote(path), &listing), 0);
        EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 3) << listing;
    }
}

TEST(IconLibrary, ASaveTakesTheLibraryAsItWasWhenItBegan)
{
    TempDir dir;
    const std::string path = (dir / "snap.icl").string();
    CIconLibrary library = ThreeIcons();
    const SLibrarySnapshot snapshot = library.Snapshot();
    library.DeleteIcon(2); // while the file is being written
    ASSERT_TRUE(CIconLibrary::WriteSnapshot(path, snapshot, {}));
    library.Saved(path, snapshot);
    EXPECT_TRUE(library.IsModified()); // the deletion is not in the file
    CIconLibrary read;
    // The file holds the three icons of the snapshot, not the two left after the deletion.
    EXPECT_EQ(read.Load(path, kWhite), 3);
}

TEST(IconLibrary, AFailedWriteLeavesTheOldFile)
{
    TempDir dir;
    const auto path = dir / "old.icl";
    WriteBytes(path, { 'o', 'l', 'd' });
    CIconLibrary library = ThreeIcons();
    library.AddIcon(kWhite);
    IoResult result;
    // The folder "no" does not exist, so the write fails and gives a reason. The library keeps its
    // new-library path and stays modified.
    EXPECT_FALSE(CIconLibrary::WriteSnapshot((dir / "no" / "such.icl").string(), library.Snapshot(), {}, &result));
    EXPECT_FALSE(result.reason.empty());
    EXPECT_TRUE(library.IsModified());
    EXPECT_EQ(library.Path(), kNewLibraryPath);
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t> { 'o', 'l', 'd' }));

    // A file without icons opens no library.
    CIconLibrary none;
    // The three bytes hold no icon, so Load returns 0 and no library opens.
    EXPECT_EQ(none.Load(path.string(), kWhite, &result), 0);
    EXPECT_FALSE(none.IsOpen());
}
