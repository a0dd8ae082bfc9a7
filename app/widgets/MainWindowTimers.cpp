// The main window's timers: the animated-cursor preview steps through the frames by their
// rates, the screen capture copies the screen around the pointer into the selection or the
// image, and the clipboard watch keeps the paste buttons in step with what the clipboard holds.

#include "app/QuindelDlg.h"
#include "app/widgets/MainWindowMenuPort.h"
#include "ui/PreviewBitmap.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "canvas/ImagePaintArea.h"
#include "support/LanguageManager.h"
#include "support/TextFormat.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace qn::app;

namespace {

// A millisecond tick that only moves forward; it wraps like the preview's arithmetic expects.
uint32_t TickCount()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

void CQuindelDlgWidget::StartTimers()
{
    auto make = [this](int id, int ms) {
        auto* timer = new QTimer(this);
        timer->setInterval(ms);
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
        return timer;
    };
    if (m_clipboardTimer)
        return;
    m_aniTimer = make(kTimerAniPreview, kAniPreviewMs);
    m_captureTimer = make(kTimerScreenCapture, kScreenCaptureMs);
    m_clipboardTimer = make(kTimerClipboardWatch, kClipboardWatchMs);
    m_clipboardTimer->start();
}

QTimer* CQuindelDlgWidget::Timer(int id) const
{
    switch (id) {
    case kTimerAniPreview:
        return m_aniTimer;
    case kTimerScreenCapture:
        return m_captureTimer;
    case kTimerClipboardWatch:
        return m_clipboardTimer;
    default:
        return nullptr;
    }
}

bool CQuindelDlgWidget::TimerRunning(int id) const
{
    const QTimer* timer = Timer(id);
    return timer && timer->isActive();
}

void CQuindelDlgWidget::OnTimer(int id)
{
    switch (id) {
    case kTimerAniPreview:
        OnAniPreviewTimer();
        break;
    case kTimerScreenCapture:
        OnScreenCaptureTimer();
        break;
    case kTimerClipboardWatch:
        OnClipboardTimer();
        break;
    default:
        CToolDlg::OnTimer(id);
        return;
    }
    RefreshFromState();
}

void CQuindelDlgWidget::ToggleAniPreview()
{
    if (m_aniPreview.Running()) {
        StopAniPreview();
        return;
    }
    if (!m_aniTimer)
        return;
    // The first frame shows once its time has passed, as the preview moves on to the next.
    m_aniPreview.Start(TickCount());
    m_aniTimer->start();
}

void CQuindelDlgWidget::StopAniPreview()
{
    m_aniPreview.Stop();
    if (m_aniTimer)
        m_aniTimer->stop();
    auto* preview = static_cast<CPreviewBitmap*>(Button(kIdAniPreview));
    preview->m_pImage = nullptr;
    preview->update();
}

void CQuindelDlgWidget::OnAniPreviewTimer()
{
    CQuindelDlg& doc = Document();
    std::vector<uint32_t> rates(size_t(std::max(0, doc.GetImageCount())));
    for (size_t i = 0; i < rates.size(); ++i)
        rates[i] = doc.GetRate(int(i));
    const int frame = m_aniPreview.Tick(TickCount(), rates);
    if (frame == -2) {
        StopAniPreview();
        return;
    }
    if (frame < 0)
        return;
    auto* preview = static_cast<CPreviewBitmap*>(Button(kIdAniPreview));
    preview->m_pImage = doc.GetImage(frame);
    preview->repaint();
}

void CQuindelDlgWidget::SwitchScreenCapture()
{
    if (m_bCapturing) {
        m_captureTimer->stop();
        m_bCapturing = false;
        RefreshFromState();
        return;
    }
    if (!m_captureTimer)
        return;
    CImagePaintArea* canvas = m_menuPort->Canvas();
    m_captureUndoTaken.clear();
    if (canvas) {
        canvas->SaveUndoState();
        m_captureUndoTaken.insert(canvas->GetHistory());
        // A selection is filled, not the image: the screen goes into its layer.
        canvas->FloatSelectionOverItself();
    }
    m_captureTimer->start();
    m_bCapturing = true;
    RefreshFromState();
}

void CQuindelDlgWidget::OnScreenCaptureTimer()
{
    if (!m_bCapturing)
        return;
    CImagePaintArea* canvas = m_menuPort->Canvas();
    // The floating layer while the select tool holds a selection, else the current image.
    CDib* target = Document().GetCurrentImage();
    RECT targetArea {};
    if (canvas && !canvas->GetTargetArea(&target, &targetArea))
        return;
    const int w = target->GetWidth(), h = target->GetHeight();
    const QPoint pointer = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen || w < 1 || h < 1)
        return;
    const QRect area = screen->geometry();
    const POINT origin = CaptureOrigin(
        { pointer.x() - area.left(), pointer.y() - area.top() }, w, h, area.width(), area.height());
    QImage shot = screen->grabWindow(0, origin.x, origin.y, w, h).toImage();
    // Some displays (Wayland, no display at all) do not let a program read the screen.
    if (shot.isNull()) {
        SwitchScreenCapture();
        return;
    }
    if (shot.size() != QSize(w, h))
        shot = shot.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    shot = shot.convertToFormat(QImage::Format_RGB32);
    if (canvas) {
        // Every image the capture writes into can be undone to what it held before the
        // capture first reached it; the history goes with its image when images move.
        if (m_captureUndoTaken.insert(canvas->GetHistory()).second)
            canvas->SaveUndoState();
        canvas->SaveLockedChannels(false);
    }
    StoreCapture(*target, reinterpret_cast<const uint32_t*>(shot.constBits()), int(shot.bytesPerLine() / 4));
    if (canvas) {
        canvas->RestoreLockedChannels(false);
        canvas->CompositeFloatingLayer();
    }
    Document().SetModified(true);
    for (int id : { kIdCanvas, kIdImageStrip })
        if (QWidget* control = qn::ui::FindControl(this, id))
            control->update();
}

void CQuindelDlgWidget::TellSilence(const char* key, const char* english, int seconds, bool onStandardError)
{
    if (onStandardError)
        std::fprintf(stderr, "%s\n", FormatText(english, { seconds }).c_str());
    // Told after the tick or the drop, so that what asked is not kept waiting for the message.
    QTimer::singleShot(0, this, [this, key, english, seconds] {
        ShowMessage(FormatText(g_languageManager.GetText(kMessageSection, key, english), { seconds }),
            kIconWarning, kButtonsOk);
    });
}

void CQuindelDlgWidget::OnClipboardTimer()
{
    // The paste buttons follow with the refresh after the tick.
    m_clipboardHasPicture = m_menuPort->ClipboardHasPicture();
    // A holder of the clipboard that does not answer is told of once, after the tick.
    const int silent = m_menuPort->ClipboardSilentSeconds();
    if (silent > 0 && !m_clipboardSilenceTold)
        TellSilence("clipboard_silent",
            "The program that holds the clipboard did not answer for %d seconds: nothing is pasted from it, "
            "and it is not asked again until the clipboard changes.",
            silent, false);
    m_clipboardSilenceTold = silent > 0;
    // Likewise the holder of the selected text that a middle click in a text field pastes.
    const int selectionSilent = m_menuPort->SelectionSilentSeconds();
    if (selectionSilent > 0 && !m_selectionSilenceTold)
        TellSilence("selection_silent",
            "The program that holds the selected text did not answer for %d seconds: nothing is pasted from "
            "it by a middle click, and it is not asked again until other text is selected.",
            selectionSilent, true);
    m_selectionSilenceTold = selectionSilent > 0;
}
