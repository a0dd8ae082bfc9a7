#include "MainWindowFixture.h"
#include "app/CommandIds.h"
#include "app/QuindelDlg.h"
#include "app/widgets/PreviewBitmap.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "app/widgets/ToolButtons.h"
#include "ui/ButtonST.h"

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
    MakeAnimation({ 1, 60, 60 }); // 16 ms, then almost a second a frame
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

} // namespace
