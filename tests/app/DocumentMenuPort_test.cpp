#include "app/FakeDocumentHost.h"
#include "app/IconsView.h"
#include "app/WindowlessPort.h"
#include "app/commands/DocumentMenuPort.h"
#include "app/commands/MenuRouter.h"
#include "app/commands/WindowCommands.h"
#include "canvas/FakeCanvasHost.h"
#include "canvas/FakeClipboard.h"
#include "canvas/ImagePaintArea.h"
#include "image/codecs/Png.h"

#include <gtest/gtest.h>

using namespace qn::app;
using qn::test::DocumentFixture;
using qn::test::WindowlessPort;

namespace {

struct PortFixture : DocumentFixture
{
    PortFixture()
    {
        for (int i = 1; i < 5; ++i)
            doc.AddImage(32, 32, 32, nullptr, false);
        for (int i = 0; i < 5; ++i)
            doc.GetImage(i)->Fill(0xFF000000u | unsigned(i));
        strip.SetMetrics(60, 600, 13, 12);
        strip.AttachScrollBar();
        port.SetStrip(&strip);
    }
    POINT Cell(int i) const { return { 30, 1 + i * strip.CellHeight(0) + 20 }; }
    CIconsView strip { doc };
    WindowlessPort port { doc };
};

// The port with a canvas and a clipboard, the canvas showing the current image when asked.
struct CanvasPortFixture : PortFixture
{
    CanvasPortFixture()
    {
        doc.SetCanvas(&canvas);
        port.SetClipboard(&clipboard);
        canvas.SetViewSize(33, 33);
    }
    void ShowCurrentImage() { canvas.SetImage(doc.GetCurrentImage(), doc.GetHistory(doc.GetCurrentIndex())); }
    qn::test::FakeCanvasHost canvasHost;
    CImagePaintArea canvas { &canvasHost };
    qn::test::FakeClipboard clipboard;
};

// A PNG of a blank picture of the given size, as another program would put it on the clipboard.
std::vector<uint8_t> BlankPng(int width, int height)
{
    CPaintDib picture;
    picture.Create(width, height, false);
    std::vector<uint8_t> png;
    EncodePng(MakeRgbaPngImage({ picture.GetPixels(), width, height, picture.GetStride() }), 0, 6, png);
    return png;
}

// Images 1 to 3 selected from image 0, then image 2 made current another way: deleting
// the selection removes 1, 2 and 3, each once, and keeps 0 and 4.
TEST(DocumentMenuPort, DeletingTheSelectionTakesTheCurrentImageOnce)
{
    PortFixture f;
    f.doc.SelectImage(0);
    f.strip.OnLButtonDown(kMkShift, f.Cell(3));
    f.doc.SelectImage(2);
    f.host.answers.push_back(IDYES);
    EXPECT_TRUE(RouteMenuCommand(f.port, 32953));
    ASSERT_EQ(f.doc.GetImageCount(), 2);
    EXPECT_EQ(f.doc.GetImage(0)->GetPixels()[0], 0xFF000000u);
    EXPECT_EQ(f.doc.GetImage(1)->GetPixels()[0], 0xFF000004u);
    EXPECT_TRUE(f.strip.ExtraSelection().empty());
}

TEST(DocumentMenuPort, FamilyItemsAddFromTheCurrentImageAndCropKeepsTheRectangle)
{
    PortFixture f;
    f.doc.SelectImage(3);
    f.strip.OnLButtonDown(kMkShift, f.Cell(4));
    EXPECT_TRUE(RouteMenuCommand(f.port, 33007)); // 16 x 16 from the current image
    ASSERT_EQ(f.doc.GetImageCount(), 6);
    EXPECT_EQ(f.doc.GetCurrentIndex(), 5);
    EXPECT_EQ(f.doc.GetImage(5)->GetWidth(), 16);
    EXPECT_EQ(f.doc.GetImage(5)->GetPixels()[0], 0xFF000003u);
    EXPECT_TRUE(f.strip.ExtraSelection().empty()) << "adding forgets the strip's indices";

    f.port.CropToSelection({ 2, 4, 10, 8 });
    EXPECT_EQ(f.doc.GetImage(5)->GetWidth(), 8);
    EXPECT_EQ(f.doc.GetImage(5)->GetHeight(), 4);
}

TEST(DocumentMenuPort, WithoutACanvasCanvasCommandsDoNothing)
{
    PortFixture f;
    EXPECT_EQ(f.port.CanvasSelection().left, -9999);
    EXPECT_TRUE(RouteMenuCommand(f.port, 33021));
    EXPECT_EQ(f.doc.GetImage(0)->GetWidth(), 32);
    EXPECT_TRUE(RouteMenuCommand(f.port, 32907));
    EXPECT_EQ(f.port.CurrentTool(), 0);
}

// The flips, turns, inversion and fills of the menus change the canvas's image, and
// undo gives a turned image its size back.
TEST(DocumentMenuPort, EffectsAndFillsReachTheCanvas)
{
    PortFixture f;
    ASSERT_TRUE(f.doc.AddImage(16, 24, 32, nullptr, true));
    const int index = f.doc.GetCurrentIndex();
    CPaintDib* image = f.doc.GetCurrentImage();
    image->Fill(0xFF102030);
    image->GetPixels()[0] = 0xFFFF0000;
    qn::test::FakeCanvasHost host;
    CImagePaintArea canvas(&host);
    canvas.SetViewSize(40, 40);
    canvas.SetImage(image, f.doc.GetHistory(index));
    f.doc.SetCanvas(&canvas);

    EXPECT_TRUE(RouteMenuCommand(f.port, 32896));
    ASSERT_EQ(image->GetWidth(), 24);
    EXPECT_EQ(image->GetPixels()[23], 0xFFFF0000u); // top-left went to the top-right corner
    EXPECT_TRUE(RouteMenuCommand(f.port, 33024));
    EXPECT_EQ(image->GetPixels()[0], 0xFFEFDFCFu);
    EXPECT_TRUE(RouteMenuCommand(f.port, 32879)); // undo
    EXPECT_TRUE(RouteMenuCommand(f.port, 32879));
    ASSERT_EQ(image->GetWidth(), 16);
    EXPECT_EQ(image->GetPixels()[0], 0xFFFF0000u);

    EXPECT_TRUE(RouteMenuCommand(f.port, 32986));
    EXPECT_EQ(image->GetPixels()[5], 0xFF000000u); // the first brush colour
    canvas.SetBackgroundColor(0x00302010); // a COLORREF: red 0x10, blue 0x30
    EXPECT_TRUE(RouteMenuCommand(f.port, 32922));
    EXPECT_EQ(image->GetPixels()[5], 0x00102030u) << "transparent, keeping the background's colour";
}

TEST(DocumentMenuPort, ClipboardCommandsReachTheCanvas)
{
    CanvasPortFixture f;
    CImagePaintArea& canvas = f.canvas;
    qn::test::FakeClipboard& clipboard = f.clipboard;
    f.doc.SelectImage(2);
    f.ShowCurrentImage();
    canvas.SetBackgroundColor(0x00FFFFFF);

    // Ctrl+A lifts the whole image; Ctrl+C offers it; Paste as new image makes image 5 of it.
    EXPECT_TRUE(RouteWindowCommand(f.port, 112));
    EXPECT_EQ(canvas.GetSelection(), (RECT { 0, 0, 32, 32 }));
    EXPECT_TRUE(RouteWindowCommand(f.port, 1039));
    ASSERT_TRUE(clipboard.HasFormat(kClipboardDibMime));
    EXPECT_TRUE(RouteMenuCommand(f.port, 33020));
    ASSERT_EQ(f.doc.GetImageCount(), 6);
    EXPECT_EQ(f.doc.GetCurrentIndex(), 5);
    EXPECT_EQ(canvas.GetImage(), f.doc.GetCurrentImage());
    canvas.CompositeFloatingLayer();
    EXPECT_EQ(f.doc.GetImage(5)->GetPixels()[0], 0xFF000002u);

    // Del erases the lifted pixels; without a selection it clears the image.
    EXPECT_TRUE(RouteWindowCommand(f.port, 32814));
    EXPECT_EQ(f.doc.GetImage(5)->GetPixels()[0], 0u);
    canvas.SetFirstColor(0xFF00FF00);
    EXPECT_TRUE(RouteMenuCommand(f.port, 32986));
    EXPECT_EQ(f.doc.GetImage(5)->GetPixels()[0], 0xFF00FF00u);
    EXPECT_TRUE(RouteMenuCommand(f.port, 32934)); // cut: copied, then cleared to transparent
    EXPECT_EQ(f.doc.GetImage(5)->GetPixels()[0], 0x00FFFFFFu);
    CPaintDib copied;
    ASSERT_TRUE(ReadClipboardPicture(clipboard, &copied, nullptr));
    EXPECT_EQ(copied.GetPixels()[0], 0xFF00FF00u);

    // A picture larger than 32 x 32 adds no image and says why.
    clipboard.formats = { { kClipboardPngMime, BlankPng(40, 20) } };
    EXPECT_TRUE(RouteMenuCommand(f.port, 33020));
    EXPECT_TRUE(RouteWindowCommand(f.port, 1042));
    EXPECT_EQ(f.doc.GetImageCount(), 6);
    ASSERT_EQ(f.host.messages.size(), 2u);
    EXPECT_NE(f.host.messages[0].text.find("40 x 20"), std::string::npos) << f.host.messages[0].text;
    EXPECT_FALSE(canvas.HasSelection());

    // Nothing on the clipboard: nothing happens, and nothing is said.
    clipboard.formats.clear();
    EXPECT_TRUE(RouteWindowCommand(f.port, 1042));
    EXPECT_EQ(f.host.messages.size(), 2u);
}

// No menu item or key raises the format-set commands; routed, each appends its set from the
// current 32 x 32 image, the 8-bit set before the 32-bit one for both.
TEST(DocumentMenuPort, FormatSetCommandsAppendTheirSets)
{
    struct Case
    {
        int command;
        std::vector<std::pair<int, unsigned>> added; // side and depth, in slot order
    };
    const Case cases[] = {
        { 33061, { { 32, 8 }, { 24, 8 }, { 16, 8 } } },
        { 33058, { { 24, 32 }, { 16, 32 } } },
        { 33062, { { 32, 8 }, { 24, 8 }, { 16, 8 }, { 24, 32 }, { 16, 32 } } },
    };
    for (const Case& c : cases) {
        PortFixture f;
        EXPECT_TRUE(RouteWindowCommand(f.port, c.command));
        std::vector<std::pair<int, unsigned>> added;
        for (int i = 5; i < f.doc.GetImageCount(); ++i)
            added.emplace_back(f.doc.GetImage(i)->GetWidth(), f.doc.GetImageDepth(i));
        EXPECT_EQ(added, c.added) << c.command;
        EXPECT_EQ(f.doc.GetCurrentIndex(), 0) << "the source stays current";
    }
}

// With an import window, a picture too large to paste goes there, and its result lands as
// the window says: appended, into the selection, or in place of the document once the user
// agreed to lose the changes.
TEST(DocumentMenuPort, LargePicturesArriveThroughTheImportWindow)
{
    CanvasPortFixture f;
    CImagePaintArea& canvas = f.canvas;
    f.ShowCurrentImage();
    f.clipboard.formats = { { kClipboardPngMime, BlankPng(40, 20) } };
    f.host.importResult.Create(24, 16, false);
    f.host.importResult.Fill(0xFF123456);

    struct Case
    {
        int command; // Paste (button) or Paste as new image (menu)
        int answer;
        int action;
        std::deque<int> saveAnswers;
        int images; // afterwards
        bool floating;
    };
    const Case cases[] = {
        { 1042, IDCANCEL, 0, {}, 5, false },
        { 1042, IDOK, 0, {}, 6, false },
        { 33020, IDOK, 0, {}, 7, false },
        { 1042, IDOK, 1, {}, 7, true },
        { 1042, IDOK, 2, { IDCANCEL }, 7, false },
        { 1042, IDOK, 2, { IDNO }, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command * 100 + c.answer * 10 + c.action);
        f.doc.m_bModified = true;
        canvas.RemoveSelection();
        f.host.importAnswer = c.answer;
        f.host.importAction = c.action;
        f.host.answers = c.saveAnswers;
        const size_t asked = f.host.messages.size();
        if (c.command == 1042)
            EXPECT_TRUE(RouteWindowCommand(f.port, c.command));
        else
            EXPECT_TRUE(RouteMenuCommand(f.port, c.command));
        ASSERT_FALSE(f.host.imports.empty());
        EXPECT_EQ(f.host.imports.back().pictureWidth, 40);
        EXPECT_EQ(f.doc.GetImageCount(), c.images);
        EXPECT_EQ(canvas.HasSelection(), c.floating);
        EXPECT_EQ(f.host.messages.size(), asked + c.saveAnswers.size()) << "only replacing asks";
        if (c.answer == IDOK && !c.floating && c.saveAnswers.empty()) {
            EXPECT_EQ(f.doc.GetCurrentImage()->GetWidth(), 24);
            EXPECT_EQ(f.doc.GetCurrentImage()->GetPixels()[0], 0xFF123456u);
        }
    }
}

// An import window that shows no picture hands nothing over with OK: the document stays as it
// was, unchanged and with no undo step.
TEST(DocumentMenuPort, AnImportThatHandsNothingOverChangesNothing)
{
    CanvasPortFixture f;
    CImagePaintArea& canvas = f.canvas;
    f.ShowCurrentImage();
    f.clipboard.formats = { { kClipboardPngMime, BlankPng(40, 20) } };
    f.host.importResult.Destroy();
    f.host.importAnswer = IDOK;
    f.doc.m_bModified = false;
    const int images = f.doc.GetImageCount();
    for (int action : { 0, 1, 2 }) {
        SCOPED_TRACE(action);
        f.host.importAction = action;
        EXPECT_TRUE(RouteWindowCommand(f.port, 1042));
        ASSERT_FALSE(f.host.imports.empty());
        EXPECT_EQ(f.doc.GetImageCount(), images);
        EXPECT_FALSE(canvas.HasSelection());
        EXPECT_FALSE(f.doc.GetHistory(0)->CanUndo());
        EXPECT_FALSE(f.doc.m_bModified);
    }
}

} // namespace
