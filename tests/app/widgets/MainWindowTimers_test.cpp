#include "MainWindowFixture.h"
#include "app/CommandIds.h"
#include "app/QuindelDlg.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "app/widgets/ToolButtons.h"
#include "canvas/widgets/ImagePaintAreaWidget.h"
#include "iconfiles/IconWriter.h"
#include "testutil/TempDir.h"
#include "ui/ButtonST.h"
#include "ui/PreviewBitmap.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn::app;

namespace {

class MainWindowTimers : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_window = OpenWindow();
        m_preview = static_cast<CPreviewBitmap*>(m_window->Button(kIdAniPreview));
    }

    CQuindelDlg& Doc() { return m_window->Document(); }

    // An animated cursor of frames with these rates.
    void MakeAnimation(std::initializer_list<int> rates)
    {
        Doc().SetDocumentType(kCmdTypeAniCursor);
        while (Doc().GetImageCount() < int(rates.size()))
            Doc().AddImage(32, 32, 32, nullptr, false);
        int i = 0;
        for (int rate : rates) {
            Doc().SelectImage(i++);
            Doc().SetRate(rate);
        }
    }

    std::unique_ptr<CQuindelDlgWidget> m_window;
    CPreviewBitmap* m_preview = nullptr;
};

// The clipboard watch runs for the window's life; the preview and the capture only while
// switched on.
TEST_F(MainWindowTimers, OnlyTheClipboardWatchRunsFromTheStart)
{
    EXPECT_TRUE(m_window->TimerRunning(kTimerClipboardWatch));
    EXPECT_FALSE(m_window->TimerRunning(kTimerAniPreview));
    EXPECT_FALSE(m_window->TimerRunning(kTimerScreenCapture));
}

// The preview button starts and stops the preview; frames show once their time has passed;
// a document change stops it.
TEST_F(MainWindowTimers, PreviewStepsThroughTheFramesUntilStopped)
{
    MakeAnimation({ 1, 36000, 36000 }); // 16 ms, then ten minutes a frame
    m_window->OnCommand(kIdAniPreview);
    EXPECT_TRUE(m_window->AniPreviewRunning());
    EXPECT_TRUE(m_window->TimerRunning(kTimerAniPreview));
    EXPECT_EQ(m_preview->m_pImage, nullptr) << "nothing shows before the first frame's time";
    QTest::qWait(30);
    m_window->OnTimer(kTimerAniPreview);
    EXPECT_EQ(m_preview->m_pImage, Doc().GetImage(1)) << "the preview moved on from frame 0";

    m_window->OnCommand(kIdAniPreview);
    EXPECT_FALSE(m_window->AniPreviewRunning());
    EXPECT_FALSE(m_window->TimerRunning(kTimerAniPreview));
    EXPECT_EQ(m_preview->m_pImage, nullptr);

    m_window->ToggleAniPreview();
    Doc().SetDocumentType(kCmdTypeCursor);
    EXPECT_FALSE(m_window->AniPreviewRunning());
    EXPECT_FALSE(m_window->TimerRunning(kTimerAniPreview));
}

// New icon while the preview shows a later frame: the preview stops with the old images,
// and a tick that still comes finds nothing to show.
TEST_F(MainWindowTimers, NewIconStopsThePreviewPastItsFirstFrame)
{
    MakeAnimation({ 1, 1, 60 });
    Doc().m_bModified = false;
    m_window->ToggleAniPreview();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        m_window->OnTimer(kTimerAniPreview);
        return m_preview->m_pImage == Doc().GetImage(2);
    }, 60000));
    m_window->OnCommand(kIdNewIconButton);
    ASSERT_EQ(Doc().GetImageCount(), 1);
    EXPECT_FALSE(m_window->AniPreviewRunning());
    EXPECT_FALSE(m_window->TimerRunning(kTimerAniPreview));
    EXPECT_EQ(m_preview->m_pImage, nullptr);
    QTest::qWait(5);
    m_window->OnTimer(kTimerAniPreview);
    EXPECT_EQ(m_preview->m_pImage, nullptr);
}

// With no frame that has a rate, the first tick after the first frame stops the preview.
TEST_F(MainWindowTimers, PreviewWithoutRatesStopsItself)
{
    MakeAnimation({ 0, 0 });
    m_window->ToggleAniPreview();
    QTest::qWait(5);
    m_window->OnTimer(kTimerAniPreview);
    EXPECT_FALSE(m_window->AniPreviewRunning());
    EXPECT_FALSE(m_window->TimerRunning(kTimerAniPreview));
}

// The capture copies the screen around the pointer into the current image, opaque; it
// switches off with the same command.
TEST_F(MainWindowTimers, ScreenCaptureFillsTheImageOpaqueWhileOn)
{
    Doc().GetCurrentImage()->Fill(0);
    m_window->OnCommand(kIdScreenCaptureButton);
    EXPECT_TRUE(m_window->IsCapturing());
    EXPECT_TRUE(m_window->TimerRunning(kTimerScreenCapture));
    EXPECT_TRUE(m_window->Button(kIdScreenCaptureButton)->GetCheck()) << "the button shows it runs";
    m_window->OnTimer(kTimerScreenCapture);
    ASSERT_TRUE(m_window->IsCapturing()) << "the offscreen display can be read";
    {
        const CPaintDib& image = *Doc().GetCurrentImage();
        for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i)
            ASSERT_EQ(image.GetPixels()[i] >> 24, 0xFFu) << i;
        m_window->SwitchScreenCapture();
    }
    EXPECT_FALSE(m_window->IsCapturing());
    EXPECT_FALSE(m_window->TimerRunning(kTimerScreenCapture));
    EXPECT_FALSE(m_window->Button(kIdScreenCaptureButton)->GetCheck());
}

// The capture writes into whichever image is current: the document counts as changed with
// every write, each image it reaches can be undone to what it held before the capture, and
// opening a file ends it instead of writing the screen into the file's images.
TEST_F(MainWindowTimers, ScreenCaptureKeepsOneUndoStepPerImageAndEndsWithAnOpen)
{
    Doc().AddImage(16, 16, 32, nullptr, false);
    Doc().GetImage(0)->Fill(0xFF112233);
    Doc().GetImage(1)->Fill(0xFF445566);
    Doc().SelectImage(0);
    const int steps0 = Doc().GetHistory(0)->nCount, steps1 = Doc().GetHistory(1)->nCount;
    m_window->SwitchScreenCapture();
    Doc().m_bModified = false; // saved while the capture runs
    m_window->OnTimer(kTimerScreenCapture);
    ASSERT_TRUE(m_window->IsCapturing()) << "the offscreen display can be read";
    EXPECT_TRUE(Doc().m_bModified);
    Doc().SelectImage(1);
    Doc().m_bModified = false;
    m_window->OnTimer(kTimerScreenCapture);
    EXPECT_TRUE(Doc().m_bModified);
    m_window->OnTimer(kTimerScreenCapture);
    Doc().SelectImage(0);
    m_window->OnTimer(kTimerScreenCapture);
    EXPECT_EQ(Doc().GetHistory(0)->nCount, steps0 + 1);
    EXPECT_EQ(Doc().GetHistory(1)->nCount, steps1 + 1);

    qn::test::TempDir folder;
    SIconFileData file;
    file.type = kIconType;
    SIconImage& entry = file.images.emplace_back();
    entry.image.Create(16, 16, true);
    entry.image.Fill(0xFF00FF00);
    entry.bitCount = 32;
    const std::string path = (folder.path() / "a.ico").string();
    ASSERT_TRUE(WriteIconFileData(path, file, {}));
    ASSERT_TRUE(Doc().LoadFile(path, false));
    EXPECT_FALSE(m_window->IsCapturing());
    EXPECT_FALSE(m_window->TimerRunning(kTimerScreenCapture));
    EXPECT_FALSE(m_window->Button(kIdScreenCaptureButton)->GetCheck());
    m_window->OnTimer(kTimerScreenCapture);
    EXPECT_EQ(Doc().GetCurrentImage()->GetPixels()[0], 0xFF00FF00u);
    EXPECT_FALSE(Doc().m_bModified);
}

// With a selection the capture fills the selection and leaves the rest of the image alone; a
// selection kept by another tool is lifted for it. Undo brings back what the selection held.
TEST_F(MainWindowTimers, ScreenCaptureWithASelectionFillsOnlyTheSelection)
{
    CPaintDib& image = *Doc().GetCurrentImage();
    image.Fill(0);
    CImagePaintArea& area = m_window->Canvas()->Area();
    auto client = [&area](int x, int y) {
        const POINT origin = area.ImageOrigin();
        const int scale = int(area.GetScale());
        return POINT { origin.x + x * scale + scale / 2, origin.y + y * scale + scale / 2 };
    };
    area.SetTool(TOOL_SELECT);
    area.OnLButtonDown(kMouseLeft, client(4, 4));
    area.OnMouseMove(kMouseLeft, client(11, 9));
    area.OnLButtonUp(0, client(11, 9));
    area.SetTool(TOOL_PEN);
    ASSERT_EQ(area.GetSelection(), (RECT { 4, 4, 12, 10 }));

    m_window->OnCommand(kIdScreenCaptureButton);
    m_window->OnTimer(kTimerScreenCapture);
    ASSERT_TRUE(m_window->IsCapturing()) << "the offscreen display can be read";
    m_window->SwitchScreenCapture();
    EXPECT_EQ(area.GetTool(), TOOL_SELECT);
    EXPECT_TRUE(m_window->Button(kIdToolSelect)->GetCheck());
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const bool inside = x >= 4 && x < 12 && y >= 4 && y < 10;
            ASSERT_EQ(image.GetPixel(x, y) >> 24, inside ? 0xFFu : 0u) << x << "," << y;
        }
    m_window->OnCommand(kIdUndoButton);
    area.CompositeFloatingLayer();
    EXPECT_EQ(image.GetPixel(4, 4) >> 24, 0u);
    EXPECT_EQ(image.GetPixel(11, 9) >> 24, 0u);
}

// Undo takes each image back to what it held before the capture reached it.
TEST_F(MainWindowTimers, ScreenCaptureUndoesToTheImageBeforeIt)
{
    Doc().AddImage(16, 16, 32, nullptr, false);
    Doc().GetImage(1)->Fill(0x00445566);
    Doc().SelectImage(0);
    m_window->SwitchScreenCapture();
    Doc().SelectImage(1);
    m_window->OnTimer(kTimerScreenCapture);
    m_window->OnTimer(kTimerScreenCapture);
    ASSERT_EQ(Doc().GetCurrentImage()->GetPixels()[0] >> 24, 0xFFu);
    m_window->SwitchScreenCapture();
    m_window->OnCommand(qn::app::kIdUndoButton);
    EXPECT_EQ(Doc().GetCurrentImage()->GetPixels()[0], 0x00445566u);
}

} // namespace
