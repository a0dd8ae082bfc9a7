#include "app/Globals.h"
#include "app/QuindelDlg.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "canvas/widgets/ImagePaintAreaWidget.h"
#include "platform/AppProfile.h"
#include "testutil/TempDir.h"
#include "testutil/TempSettings.h"
#include "ui/ControlId.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn::app;

namespace {

class MainWindowCanvasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitProgramGlobals();
        std::filesystem::permissions(m_runtime.path(), std::filesystem::perms::owner_all);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(m_runtime.path().string()));
    }

    std::unique_ptr<CQuindelDlgWidget> Open()
    {
        auto window
            = std::make_unique<CQuindelDlgWidget>(std::vector<std::string> { "quindel-nemi" }, "/home/user");
        window->show();
        return window;
    }

    // The largest whole zoom at which the image fits the canvas's client area.
    static double IntegerFit(CImagePaintArea& area)
    {
        const CPaintDib* image = area.GetImage();
        return std::min(
            (area.ClientWidth() - 1) / image->GetWidth(), (area.ClientHeight() - 1) / image->GetHeight());
    }

    qn::test::TempSettings m_settings;
    qn::test::TempDir m_runtime;
};

TEST_F(MainWindowCanvasTest, CanvasShowsTheCurrentImageFittedAndRefitsWhenTheWindowGrows)
{
    auto w = Open();
    CImagePaintAreaWidget* canvas = w->Canvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(qn::ui::FindControl(w.get(), kIdCanvas), canvas);
    CImagePaintArea& area = canvas->Area();
    EXPECT_EQ(area.GetImage(), w->Document().GetCurrentImage());
    EXPECT_EQ(area.GetHistory(), w->Document().GetHistory(0));
    EXPECT_EQ(area.GetZoomLevel(), kZoomIntegerFit);
    // The view is the widget laid out, not a view of no size whose fit falls back to 1.
    EXPECT_GT(area.GetScale(), 1.0);
    EXPECT_EQ(area.GetScale(), IntegerFit(area));

    const double before = area.GetScale();
    w->resize(w->width() + 320, w->height() + 320);
    EXPECT_GT(area.GetScale(), before);
    EXPECT_EQ(area.GetScale(), IntegerFit(area));
}

TEST_F(MainWindowCanvasTest, SelectedAndReplacedImagesGoToTheCanvas)
{
    auto w = Open();
    CImagePaintArea& area = w->Canvas()->Area();
    CQuindelDlg& doc = w->Document();
    ASSERT_TRUE(doc.AddImage(16, 16, 32, nullptr, true));
    EXPECT_EQ(area.GetImage(), doc.GetImage(1));
    EXPECT_EQ(area.GetHistory(), doc.GetHistory(1));
    EXPECT_EQ(area.GetScale(), IntegerFit(area));
    doc.SelectImage(0);
    EXPECT_EQ(area.GetImage(), doc.GetImage(0));
    doc.NewDocument(kDocumentIcon);
    EXPECT_EQ(area.GetImage(), doc.GetCurrentImage());
}

TEST_F(MainWindowCanvasTest, StrokeOnTheCanvasMarksTheDocumentModified)
{
    auto w = Open();
    ASSERT_FALSE(w->Document().m_bModified);
    CImagePaintArea& area = w->Canvas()->Area();
    const POINT origin = area.ImageOrigin();
    const POINT inside { origin.x + 3, origin.y + 3 };
    area.OnLButtonDown(kMouseLeft, inside);
    area.OnLButtonUp(0, inside);
    EXPECT_TRUE(w->Document().m_bModified);
    EXPECT_EQ(w->Document().GetCurrentImage()->GetPixel(0, 0) >> 24, 0xFFu);
}

TEST_F(MainWindowCanvasTest, StoredToolColoursAndZoomComeBackAndGoBackOnClose)
{
    WriteProfileInt("", "Last tool", 18); // the fill tool
    WriteProfileInt("", "Zoom", 3);
    WriteProfileInt("", "Pen size", 5);
    WriteProfileInt("", "Last color", int(0xFF102030));
    WriteProfileInt("", "Transparency 2", 55);
    {
        auto w = Open();
        CImagePaintArea& area = w->Canvas()->Area();
        EXPECT_EQ(area.GetTool(), TOOL_FILL);
        EXPECT_EQ(area.GetZoomLevel(), 2);
        EXPECT_EQ(area.GetScale(), 2.0);
        EXPECT_EQ(area.GetPenSize(), 5);
        EXPECT_EQ(area.GetFirstColor(), 0xFF102030u);
        EXPECT_EQ(area.GetSecondAlpha(), 200);
        area.SetTool(TOOL_LINE);
        area.SetZoom(4);
        EXPECT_TRUE(w->OnExit());
    }
    EXPECT_EQ(GetProfileInt("", "Last tool", 0), 11);
    EXPECT_EQ(GetProfileInt("", "Zoom", 0), 5);
    EXPECT_EQ(GetProfileInt("", "Pen size", 0), 5);
    EXPECT_EQ(GetProfileInt("", "Transparency 2", 0), 55);
}

} // namespace
