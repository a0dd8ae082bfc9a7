/*
 * Tests how a document opens an icon from the host's library, asks about unsaved changes first,
 * and hands its images back as library records. Each test builds a DocumentFixture and fills
 * f.host.libraryImages, either with AddLibraryImage or by loading a real library file. It then
 * calls OpenLibraryIcon and checks the document's images, the host's messages, answers and update
 * counts, and what LibraryIconRecords returns. Those records follow the icon's own order and
 * include the images larger than the editor takes, which go back unchanged unless edited. Files
 * written to temporary folders check saving as .ico and .icl, and icoutils read them back when
 * present.
 */
#include "FakeDocumentHost.h"
#include "app/CommandIds.h"
#include "iconfiles/IconBytes.h"
#include "iconfiles/LibrarySession.h"
#include "iconfiles/ToolRunner.h"
#include "iconfiles/UserLibrary.h"
#include "image/PaintOptions.h"
#include "testutil/TempDir.h"

#include <gtest/gtest.h>

using namespace qn::test;
using namespace qn::app;

namespace {

// The window colour passed to every LibraryIconRecords and LoadLibraryFile call in these tests.
constexpr COLORREF kWindowColor = 0xFFFFFF;

// Appends to the host's library one image of the icon numbered icon, side by side pixels at bits
// per pixel, with every pixel set to colour. Repeated calls with the same icon give that icon
// several images, in call order.
void AddLibraryImage(FakeDocumentHost& host, int icon, int side, int bits, uint32_t colour)
{
    auto r = std::make_unique<CIconInfo>();
    r->m_nIndex = icon;
    r->m_nWidth = r->m_nHeight = side;
    r->m_nBitCount = bits;
    // Rows are packed with no padding, so m_pPixels[k] is pixel k in row order. For example, index
    // 47 of a 48-pixel image is the last pixel of its first row.
    r->m_pPixels = std::make_unique<uint32_t[]>(static_cast<size_t>(side * side));
    std::fill_n(r->m_pPixels.get(), side * side, colour);
    host.libraryImages.push_back(std::move(r));
}

// A 16-pixel icon file in dir.
std::string IconFile(const TempDir& dir)
{
    const auto path = dir / "x.ico";
    WriteBytes(path, MakeIconFile({ { 16, 16, 0xFF102030 } }));
    return path.string();
}

uint32_t Pixel(const CDib& image, int x, int y)
{
    // Indexes the uint32 pixel array, so the stride counts pixels, not bytes. With a stride of 16,
    // (3, 3) is element 3 * 16 + 3 = 51.
    return image.GetPixels()[static_cast<size_t>(y) * static_cast<size_t>(image.GetStride()) + static_cast<size_t>(x)];
}

} // namespace

// Icon 1 holds a 16-pixel 4-bit image, a 48-pixel image and a 32-pixel 8-bit image. The document
// gets only the 16- and 32-pixel ones, in that order and at their own depths.
TEST(LibraryDocument, TheDocumentTakesTheIconsImagesUpTo32Pixels)
{
    DocumentFixture f;
    AddLibraryImage(f.host, 0, 16, 16, 0xFF000000);
    AddLibraryImage(f.host, 1, 16, 4, 0xFF112233);
    AddLibraryImage(f.host, 1, 48, 32, 0xFF445566);
    AddLibraryImage(f.host, 1, 32, 8, 0xFF778899);
    // Cleared so that the check below shows opening a library icon leaves the document unmodified,
    // with no save question asked.
    f.doc.m_bModified = false;
    ASSERT_TRUE(f.doc.OpenLibraryIcon(1));
    ASSERT_EQ(f.doc.GetImageCount(), 2);
    EXPECT_EQ(f.doc.GetImage(0)->GetWidth(), 16);
    EXPECT_EQ(f.doc.GetImageDepth(0), 4u);
    EXPECT_EQ(Pixel(*f.doc.GetImage(0), 3, 3), 0xFF112233u);
    EXPECT_EQ(f.doc.GetImage(1)->GetWidth(), 32);
    EXPECT_EQ(f.doc.GetImageDepth(1), 8u);
    EXPECT_EQ(f.doc.m_nLibraryIconId, 1);
    EXPECT_EQ(f.doc.m_nDocumentType, kDocumentIcon);
    EXPECT_FALSE(f.doc.m_bModified);
    // The first image's own depth (16) is none the editor has: it edits it at 32.
    ASSERT_TRUE(f.doc.OpenLibraryIcon(0));
    EXPECT_EQ(f.doc.GetImageDepth(0), 32u);
    // Only images larger than the editor takes: one empty image to draw and store back.
    AddLibraryImage(f.host, 2, 48, 32, 0xFF445566);
    ASSERT_TRUE(f.doc.OpenLibraryIcon(2));
    ASSERT_EQ(f.doc.GetImageCount(), 1);
    EXPECT_EQ(f.doc.GetImage(0)->GetWidth(), kNewImageSide);
    EXPECT_FALSE(f.doc.OpenLibraryIcon(3)); // no such icon
}

TEST(LibraryDocument, UnsavedChangesAreAskedAboutFirst)
{
    struct Case
    {
        const char* what;
        int answer;
        bool updateWorks;
        bool opened;
        int updates;
    };
    // Each row gives the answer to the Yes/No/Cancel question, whether the host's library update
    // succeeds, whether the icon then opens, and how many updates are tried. A failed store counts
    // one update but keeps the document.
    const Case cases[] = {
        { "cancel", IDCANCEL, true, false, 0 },
        { "yes, stored", IDYES, true, true, 1 },
        { "yes, but the library could not store it", IDYES, false, false, 1 },
        { "no", IDNO, true, true, 0 },
    };
    for (const auto& c : cases) {
        DocumentFixture f;
        AddLibraryImage(f.host, 0, 16, 32, 0xFF112233);
        // The fixture's document starts with one 32-pixel image; drawing on it and marking it
        // modified makes opening ask first.
        f.doc.GetImage(0)->SetPixel(0, 0, 0xFF010203);
        f.doc.SetModified(true);
        f.host.answers = { c.answer };
        f.host.libraryUpdateWorks = c.updateWorks;
        EXPECT_EQ(f.doc.OpenLibraryIcon(0), c.opened) << c.what;
        ASSERT_EQ(f.host.messages.size(), 1u) << c.what;
        EXPECT_EQ(f.host.messages[0].buttons, kButtonsYesNoCancel) << c.what;
        // rfind with position 0 returning 0 means the text starts with this sentence.
        EXPECT_EQ(f.host.messages[0].text.rfind("Icon have been modified. Update library?", 0), 0u) << c.what;
        EXPECT_EQ(f.host.libraryUpdates, c.updates) << c.what;
        // Opened means the modified flag is cleared and the image is the library's 16-pixel one;
        // otherwise the 32-pixel drawing stays, still modified.
        EXPECT_EQ(f.doc.m_bModified, !c.opened) << c.what;
        EXPECT_EQ(f.doc.GetImage(0)->GetWidth(), c.opened ? 16 : 32) << c.what;
    }
}

// Alpha level 85 and a white matte decide how image 0, set to 24 bits below, loses its alpha in
// the records.
TEST(LibraryDocument, TheDocumentAsLibraryImages)
{
    DocumentFixture f;
    f.doc.SetAlphaLevel(85);
    f.doc.SetMatteColor(0xFFFFFF);
    f.doc.m_nLibraryIconId = 3;
    CPaintDib& image = *f.doc.GetImage(0);
    image.Fill(0xFF0000FF);
    // Alpha 0x50 is 80, under the level of 85, so the record holds 0 for this pixel.
    image.SetPixel(0, 0, 0x50FF0000); // below the alpha level
    // Alpha 0x80 black over white gives 255 * 127 / 255 = 127 per channel, which is the 0xFF7F7F7F
    // checked below.
    image.SetPixel(1, 0, 0x80000000); // half-transparent black over white
    ASSERT_TRUE(f.doc.AddImage(16, 16, 32, nullptr, false));
    f.doc.GetImage(1)->Fill(0x80102030); // a 32-bit image keeps its alpha
    // The depth is set after drawing; the records report 24 and drop the alpha of this image only.
    f.doc.SetImageDepth(0, 24);

    const auto records = f.doc.LibraryIconRecords(kWindowColor);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->m_nIndex, 3);
    EXPECT_EQ(records[0]->m_nBitCount, 24);
    EXPECT_EQ(records[0]->m_nWidth, 32);
    EXPECT_EQ(records[0]->m_pPixels[0], 0u);
    EXPECT_EQ(records[0]->m_pPixels[1], 0xFF7F7F7Fu);
    EXPECT_EQ(records[0]->m_pPixels[2], 0xFF0000FFu);
    EXPECT_EQ(records[1]->m_nBitCount, 32);
    EXPECT_EQ(records[1]->m_pPixels[5], 0x80102030u);

    // The canvas's transparent-display colour is a way of showing, not part of the icon:
    // half-transparent pixels go over the matte, as the icon writer puts them.
    g_transpColor = 0x00563412;
    // 0x00563412 is a COLORREF with red in the low byte; the document reports it as opaque
    // 0xFF123456.
    EXPECT_EQ(f.doc.GetTransparentColor(), 0xFF123456u);
    EXPECT_EQ(f.doc.LibraryIconRecords(kWindowColor)[0]->m_pPixels[1], 0xFF7F7F7Fu);
    ResetPaintingOptions();
}

TEST(LibraryDocument, AfterTheLibraryClosesSavingAsksForAName)
{
    TempDir dir;
    DocumentFixture f;
    const std::string ico = IconFile(dir);
    const auto before = ReadBytes(ico);
    ASSERT_TRUE(f.doc.LoadFile(ico, false));
    // With a library open, opening its icon leaves the document untitled, as checked below.
    f.host.libraryOpen = true;
    AddLibraryImage(f.host, 0, 32, 32, 0xFF445566);
    ASSERT_TRUE(f.doc.OpenLibraryIcon(0));
    EXPECT_TRUE(f.doc.m_bUntitled);
    // The library closes and earlier messages are dropped, so the checks that follow see only what
    // the save does.
    f.host.libraryOpen = false;
    f.host.messages.clear();
    // The library's icon is no file of its own: Save asks for a name and leaves x.ico alone.
    f.doc.DoSave(kCmdSaveObject);
    EXPECT_TRUE(f.host.messages.empty());
    ASSERT_EQ(f.host.requests.size(), 1u);
    EXPECT_EQ(f.host.requests[0].fileName, "new.ico");
    EXPECT_EQ(ReadBytes(ico), before);
}

TEST(LibraryDocument, AFileOpenedWhileALibraryIsOpenGoesInOnlyAfterANamedQuestion)
{
    TempDir dir;
    DocumentFixture f;
    f.host.libraryOpen = true;
    // The name the store question quotes after kStoreIconAnswerText, on its own line.
    f.host.currentIconName = "'tools.icl', ID: 3";
    ASSERT_TRUE(f.doc.LoadFile(IconFile(dir), false));
    EXPECT_EQ(f.host.documentReplacements, 1);
    EXPECT_FALSE(f.doc.m_bModified) << "the document is the file, as it stands on disk";
    AddLibraryImage(f.host, 0, 32, 32, 0xFF445566);
    f.host.messages.clear();
    // No means open without storing, so libraryUpdates stays 0.
    f.host.answers = { IDNO };
    ASSERT_TRUE(f.doc.OpenLibraryIcon(0));
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_NE(f.host.messages[0].text.find(std::string(kStoreIconAnswerText) + "\n'tools.icl', ID: 3"),
        std::string::npos)
        << f.host.messages[0].text;
    EXPECT_EQ(f.host.libraryUpdates, 0);
}

TEST(LibraryDocument, TheIconsImagesTheEditorDoesNotTakeGoBackWithIt)
{
    DocumentFixture f;
    AddLibraryImage(f.host, 0, 48, 32, 0xFF445566);
    AddLibraryImage(f.host, 0, 16, 32, 0xFF112233);
    AddLibraryImage(f.host, 0, 64, 32, 0x00E7E7E7); // nothing visible, as the add command makes it
    ASSERT_TRUE(f.doc.OpenLibraryIcon(0));
    // Only the 16-pixel image is editable; the 48 and the fully clear 64 stay outside the
    // document.
    ASSERT_EQ(f.doc.GetImageCount(), 1);
    // Asked twice, so that making records neither uses up nor reorders the images kept outside the
    // document.
    for (int stored = 0; stored < 2; ++stored) {
        const auto records = f.doc.LibraryIconRecords(kWindowColor);
        ASSERT_EQ(records.size(), 2u) << stored;
        // In their order in the icon.
        EXPECT_EQ(records[0]->m_nWidth, 48);
        EXPECT_EQ(records[0]->m_nBitCount, 32);
        EXPECT_EQ(records[0]->m_nIndex, 0);
        // Index 47 is the last pixel of the 48-pixel image's first row, still its library colour.
        EXPECT_EQ(records[0]->m_pPixels[47], 0xFF445566u);
        EXPECT_EQ(records[1]->m_nWidth, 16);
    }
    // A file that replaces the document takes none of them along.
    TempDir dir;
    // The file's one 16-pixel image replaces the document, so the records shrink to that image.
    ASSERT_TRUE(f.doc.LoadFile(IconFile(dir), false));
    EXPECT_EQ(f.doc.LibraryIconRecords(kWindowColor).size(), 1u);
}

namespace {

// The sides an icon file's directory lists, in order (256 for 0).
std::vector<int> DirectorySides(const std::vector<uint8_t>& file)
{
    std::vector<int> sides;
    // The 16-bit count sits at byte 4, and 16-byte entries start at byte 6, each beginning with
    // its width. For example, entry 2's width is at byte 6 + 32 = 38.
    for (size_t i = 0; i < LoadU16(&file[4]); ++i)
        sides.push_back(file[6 + 16 * i] ? file[6 + 16 * i] : 256);
    return sides;
}

// The widths of the records, in their order.
std::vector<int> RecordSides(const std::vector<std::unique_ptr<CIconInfo>>& records)
{
    std::vector<int> sides;
    for (const auto& r : records)
        sides.push_back(r->m_nWidth);
    return sides;
}

} // namespace

TEST(LibraryDocument, AnImageTheUserDidNotChangeGoesBackAsItCame)
{
    struct Case
    {
        int depth;
        uint32_t colour; // none of the fixed 16 colours
    };
    for (const Case c : { Case { 4, 0xFF979996 }, Case { 8, 0xFF979996 }, Case { 1, 0xFFFFFFFF } }) {
        SCOPED_TRACE(c.depth);
        DocumentFixture f;
        AddLibraryImage(f.host, 0, 16, c.depth, c.colour);
        // Makes the two images' second pixels differ, so each record can be matched to its image.
        f.host.libraryImages.back()->m_pPixels[1] = 0xFF000000;
        AddLibraryImage(f.host, 0, 32, c.depth, c.colour);
        ASSERT_TRUE(f.doc.OpenLibraryIcon(0));
        // Untouched, both records hold exactly the input pixels and depth; nothing is reduced to a
        // palette.
        auto records = f.doc.LibraryIconRecords(kWindowColor);
        ASSERT_EQ(records.size(), 2u);
        for (const auto& r : records) {
            EXPECT_EQ(r->m_nBitCount, c.depth);
            EXPECT_EQ(r->m_pPixels[1], r->m_nWidth == 16 ? 0xFF000000u : c.colour);
            EXPECT_EQ(r->m_pPixels[5], c.colour);
        }

        // Drawn on, the image is reduced to its depth; the other still is as it came.
        f.doc.GetImage(0)->SetPixel(0, 0, 0xFF8040C0);
        records = f.doc.LibraryIconRecords(kWindowColor);
        ASSERT_EQ(records.size(), 2u);
        if (c.depth == 4) {
            EXPECT_NE(records[0]->m_pPixels[5], c.colour) << "the fixed 16 colours hold no such grey";
        }
        if (c.depth == 1) {
            EXPECT_EQ(records[0]->m_pPixels[0], 0xFFFFFFFFu);
        }
        EXPECT_EQ(records[1]->m_pPixels[5], c.colour);
        // Put back as it was, it is untouched again; given another depth it is changed.
        f.doc.GetImage(0)->SetPixel(0, 0, c.colour);
        EXPECT_EQ(f.doc.LibraryIconRecords(kWindowColor)[0]->m_pPixels[5], c.colour);
        // Image 1, the 32-pixel one, is set to 4 bits: unchanged if it came at 4, reduced if it
        // came at 8.
        f.doc.SetImageDepth(1, 4);
        const uint32_t atFour = f.doc.LibraryIconRecords(kWindowColor)[1]->m_pPixels[5];
        if (c.depth == 4) {
            EXPECT_EQ(atFour, c.colour) << "the depth it came at";
        }
        if (c.depth == 8) {
            EXPECT_NE(atFour, c.colour) << "reduced to the fixed 16 colours";
        }
    }
}

TEST(LibraryDocument, ImagesTheEditorDoesNotTakeKeepTheirPlaceThroughLibraryAndFile)
{
    TempDir dir;
    DocumentFixture f;
    AddLibraryImage(f.host, 0, 256, 32, 0xFF010101);
    AddLibraryImage(f.host, 0, 32, 32, 0xFF020202);
    AddLibraryImage(f.host, 0, 48, 32, 0xFF030303);
    AddLibraryImage(f.host, 0, 48, 8, 0xFF040404);
    AddLibraryImage(f.host, 0, 16, 32, 0xFF050505);
    // The order that the records, the saved file's directory and a reloaded document must all
    // keep.
    const std::vector<int> order { 256, 32, 48, 48, 16 };
    ASSERT_TRUE(f.doc.OpenLibraryIcon(0));
    ASSERT_EQ(f.doc.GetImageCount(), 2);
    const auto records = f.doc.LibraryIconRecords(kWindowColor);
    EXPECT_EQ(RecordSides(records), order);
    ASSERT_EQ(records.size(), order.size());
    // Index 100 lies inside every image here, even the 16-pixel one of 256 pixels.
    EXPECT_EQ(records[0]->m_pPixels[100], 0xFF010101u);
    EXPECT_EQ(records[3]->m_nBitCount, 8);
    EXPECT_EQ(records[3]->m_pPixels[100], 0xFF040404u);

    // Saved as an icon file, they go along in their places.
    const auto ico = dir / "saved.ico";
    // WriteDocument writes to the path set here; the 256-pixel image's directory width of 0 is
    // read back as 256.
    f.doc.m_filePath.SetPath(ico.string());
    ASSERT_TRUE(f.doc.WriteDocument(false, false));
    EXPECT_EQ(DirectorySides(ReadBytes(ico)), order);

    // A file that becomes a library icon takes its large images along, in their places.
    DocumentFixture g;
    ASSERT_TRUE(g.doc.LoadFile(ico.string(), false));
    EXPECT_EQ(RecordSides(g.doc.LibraryIconRecords(kWindowColor)), order);
}

TEST(LibraryDocument, OpeningAFileTellsHowManyImagesItKeepsInWordsThatFitTheCount)
{
    struct Case
    {
        std::vector<TestImage> images;
        const char* told;
    };
    // One kept image gives the words "one image", two give "2 images".
    const Case cases[] = {
        { { { 16, 16 }, { 48, 48 } }, "'x.ico' holds one image larger than 32 pixels" },
        { { { 16, 16 }, { 48, 48 }, { 64, 64 } }, "'x.ico' holds 2 images larger than 32 pixels" },
    };
    for (const Case& c : cases) {
        TempDir dir;
        DocumentFixture f;
        WriteBytes(dir / "x.ico", MakeIconFile(c.images));
        ASSERT_TRUE(f.doc.LoadFile((dir / "x.ico").string(), false));
        ASSERT_EQ(f.host.messages.size(), 1u) << c.told;
        // rfind at position 0 checks that the message starts with the expected words.
        EXPECT_EQ(f.host.messages[0].text.rfind(c.told, 0), 0u) << f.host.messages[0].text;
    }
}

namespace {


// The number of images in each group, in group order.
std::vector<size_t> ImageCounts(const std::vector<std::vector<std::filesystem::path>>& groups)
{
    std::vector<size_t> counts;
    for (const auto& g : groups)
        counts.push_back(g.size());
    return counts;
}

} // namespace

TEST(LibraryDocument, AStoredIconGivesBackEveryImageTheUserLeftAsItsOwnBlock)
{
    TempDir dir;
    const auto images = UserLibraryImages();
    const auto library = dir / "user.icl";
    ASSERT_TRUE(WriteUserLibrary(library.string(), images));
    DocumentFixture f;
    // LoadLibraryFile returns the number of icons, 2, and fills the host's library with their
    // images.
    ASSERT_EQ(LoadLibraryFile(library.string(), f.host.libraryImages, kWindowColor), 2);
    ASSERT_TRUE(f.doc.OpenLibraryIcon(0));
    ASSERT_EQ(f.doc.GetImageCount(), 2); // 16 px at 1 bit, 32 px at 4 bits
    ASSERT_EQ(f.doc.GetImageDepth(0), 1u);

    // Untouched: every image goes back as its block, the fully clear 64 px one included.
    auto records = f.doc.LibraryIconRecords(kWindowColor);
    ASSERT_EQ(records.size(), 5u);
    for (size_t j = 0; j < records.size(); ++j) {
        ASSERT_TRUE(records[j]->m_blockData) << j;
        EXPECT_EQ(*records[j]->m_blockData, images[j].block) << j;
    }

    // One image edited: only it is encoded again.
    f.doc.GetImage(1)->SetPixel(5, 5, 0xFFFF0000);
    // Marks the document modified too, as an edit in the editor would.
    f.doc.m_bModified = true;
    records = f.doc.LibraryIconRecords(kWindowColor);
    ASSERT_EQ(records.size(), 5u);
    // Only the edited 32-pixel image loses its block and is encoded again, still at 4 bits.
    EXPECT_FALSE(records[1]->m_blockData);
    EXPECT_EQ(records[1]->m_nBitCount, 4);
    for (size_t j : { 0u, 2u, 3u, 4u })
        EXPECT_EQ(*records[j]->m_blockData, images[j].block) << j;

    // Stored into the library, which is saved: the blocks left alone are there as they came.
    IconRecords stored = std::move(records);
    // Icon 0's records followed by copies of icon 1's images make a two-icon library for
    // SaveIclFile.
    for (const auto& r : f.host.libraryImages)
        if (r->m_nIndex == 1)
            stored.push_back(CopyIconInfo(*r));
    std::vector<const CIconInfo*> view;
    for (const auto& r : stored)
        view.push_back(r.get());
    const auto saved = dir / "stored.icl";
    // The 2 is the number of icons that the records' indexes spread over.
    ASSERT_TRUE(SaveIclFile(saved.string(), 2, view, {}));
    IconRecords read;
    ASSERT_EQ(LoadLibraryFile(saved.string(), read, kWindowColor), 2);
    ASSERT_EQ(read.size(), images.size());
    for (size_t j = 0; j < read.size(); ++j)
        if (j != 1) {
            EXPECT_EQ(*read[j]->m_blockData, images[j].block) << j;
        }

    // The icon saved as an icon file, its images larger than the editor takes among them.
    const auto ico = dir / "icon.ico";
    f.doc.m_filePath.SetPath(ico.string());
    ASSERT_TRUE(f.doc.WriteDocument(false, false));

    // The rest needs wrestool and icotool, and is skipped when either is missing.
    if (!ToolPresent(kWrestool) || !ToolPresent(kIcotool))
        GTEST_SKIP() << "icoutils missing";
    std::string said;
    const auto groups = ExtractIconGroups(saved, dir / "library", &said);
    // Icon 0's five images and icon 1's three.
    EXPECT_EQ(ImageCounts(groups), (std::vector<size_t> { 5, 3 })) << said;
    ASSERT_FALSE(groups.empty());
    ASSERT_EQ(groups[0].size(), 5u);
    // The 1-bit image in its own colours; the edited pixel in the 4-bit one.
    EXPECT_EQ(PngFilePixel(groups[0][0].string(), 5, 5), 0xFFC02030u);
    EXPECT_EQ(PngFilePixel(groups[0][0].string(), 2, 5), 0xFF3040D0u);
    EXPECT_EQ(PngFilePixel(groups[0][1].string(), 5, 5), 0xFFFF0000u);
    // Shifting by 24 keeps the alpha, which is 0 everywhere in the clear 64-pixel image.
    EXPECT_EQ(PngFilePixel(groups[0][3].string(), 10, 10) >> 24, 0u) << "the clear 64 px image";
    const auto icoImages = IcotoolExtract(ico, dir / "icon", &said);
    EXPECT_EQ(icoImages.size(), 5u) << said;
}
