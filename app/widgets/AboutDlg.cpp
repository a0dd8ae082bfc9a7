/*
 * Builds the about box. CAboutDlg lays out its picture, caption and close button from
 * kAboutLayout; in OnInitDialog it colours them from the profile and hands the credit lines and
 * picture to CAboutDib. CAboutDib keeps an unchanged scaled copy of the picture. On each paint it
 * draws the credits onto a new copy at the positions and intensities CAboutScroll gives. Its timer
 * ticks the scroll, and mouse drags move it.
 */
#include "app/widgets/AboutDlg.h"

#include "platform/AppProfile.h"
#include "support/LanguageManager.h"
#include "ui/ButtonFace.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"
#include "ui/DialogUnits.h"
#include "ui/GdiPaint.h"
#include "ui/IconResources.h"
#include "ui/Translate.h"
#include "ui/UiText.h"
#include "ui/WindowLayout.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>

using namespace qn::app;

namespace {

constexpr const char* kAboutSection = "About";
constexpr int kAboutClientBottom = 262; // dialog units: 5 below the picture

using qn::ui::ControlKind;

constexpr qn::ui::SControlLayout kAboutControls[] = {
    { .id = CAboutDlg::kIdPicture, .kind = ControlKind::Custom, .rect = { 7, 23, 400, 234 } },
    { .id = qn::ui::kIdCaption, .kind = ControlKind::Caption, .rect = { 7, 7, 386, 13 }, .text = "About" },
    { .id = qn::ui::kIdCloseButton, .kind = ControlKind::Button, .rect = { 393, 7, 14, 13 },
        .icon = qn::ui::kIconCaptionClose },
};
constexpr qn::ui::SWindowLayout kAboutLayout { qn::ui::LayoutUnits::DialogUnits, { 414, 268 }, kAboutControls };

struct SProfileColors
{
    COLORREF controls, onControls, toolbar;
};

// Each colour is read from the profile, with 0 when it is absent.
SProfileColors ProfileColors()
{
    auto read = [](const char* name) { return ReadProfileColour("", name, 0); };
    return { read("Controls color"), read("On controls color"), read("Toolbar color") };
}

} // namespace

// Moves the window so its centre falls on the parent's centre in global coordinates; a window
// without a parent stays where it is.
void CenterOverOwner(QWidget& window)
{
    if (const QWidget* owner = window.parentWidget()) {
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        window.move(centre - QPoint(window.width() / 2, window.height() / 2));
    }
}

CAboutDib::CAboutDib(QWidget* parent)
    : CBitmapView(parent)
{
    setCursor(Qt::SizeVerCursor);
    m_timer.setInterval(kAboutTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

void CAboutDib::Setup(std::span<const char* const> lines, const QImage& picture)
{
    m_lines = lines;
    // One pixel is kept clear on each side for the border paintEvent draws; a size below 1 is
    // raised to 1 so the scaled size is never empty.
    const QSize inner(std::max(1, width() - 2), std::max(1, height() - 2));
    // The aspect ratio is dropped so the picture fills the area, and ARGB32 lets the credits be
    // drawn with alpha.
    m_clean = picture.scaled(inner, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_ARGB32);
    m_scroll.Setup(m_clean.height());
    m_font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // kAboutTextLeft and the scroll's line tops are divided by four before they become pixel sizes
    // and positions, here and in paintEvent.
    m_font.setPixelSize(kAboutTextLeft / 4);
    m_frame = m_clean;
    SetBitmap(m_frame, m_frame.width(), m_frame.height());
    // Setup starts the timer itself, so callers do not have to.
    StartAnimation(true);
}

void CAboutDib::StartAnimation(bool on)
{
    if (on)
        m_timer.start();
    else
        m_timer.stop();
}

void CAboutDib::OnTimer()
{
    m_scroll.Tick();
    update();
}

void CAboutDib::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    const QRect client = rect();
    const RECT whole { 0, 0, client.width(), client.height() };
    qn::ui::FillSolidRect(dc, whole, m_backgroundColor);
    qn::ui::Draw3dRect(dc, whole, qn::ui::OffsetColor(m_backgroundColor, -48), qn::ui::OffsetColor(m_backgroundColor, 48));
    if (m_clean.isNull())
        return;

    // Starting from a new copy of the clean picture on every paint keeps the credits of earlier
    // paints from piling up.
    m_frame = m_clean.copy();
    m_scroll.Clamp();
    {
        QPainter text(&m_frame);
        text.setRenderHint(QPainter::TextAntialiasing);
        text.setFont(m_font);
        // The text keeps to the left part of the picture, clear of its leftmost columns.
        const int textWidth = m_clean.width() * 150 / 185;
        // With a 600-pixel-wide picture the text area ends at 600 * 150 / 185 = 486.
        text.setClipRect(kAboutTextFirstColumn, 0, textWidth - kAboutTextFirstColumn, m_clean.height());
        for (size_t i = 0; i < m_lines.size(); ++i) {
            const int top = m_scroll.LineTop(int(i));
            const int intensity = m_scroll.LineIntensity(top);
            // A negative intensity marks a line that is not drawn; any other value becomes the
            // pen's alpha.
            if (intensity < 0)
                continue;
            text.setPen(QColor(0x1E, 0x1E, 0x1E, intensity));
            text.drawText(QRectF(kAboutTextLeft / 4.0, top / 4.0, 1000, 1000), Qt::AlignLeft | Qt::AlignTop,
                QString::fromUtf8(m_lines[i]));
        }
    }
    // WrapAfter runs after drawing, so this frame shows the positions from before the wrap.
    m_scroll.WrapAfter(int(m_lines.size()));
    // Drawn one pixel in from each edge, inside the border, matching the size Setup scaled to.
    dc.drawImage(client.adjusted(1, 1, -1, -1), m_frame);
}

void CAboutDib::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_scroll.Press(event->position().toPoint().y());
}

void CAboutDib::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_scroll.Dragging())
        return;
    m_scroll.Move(event->position().toPoint().y());
    // repaint rather than update, so a drag shows at once instead of waiting for the event loop.
    repaint();
}

void CAboutDib::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_scroll.Release();
}

CAboutDlg::CAboutDlg(QWidget* parent)
    : CToolDlg(parent, Qt::Dialog)
{
    m_bSnap = false;
    m_nSnapPosition = 0;
    setModal(true);
    resize(kAboutLayout.PixelSize(this));
    // kAboutControls has one Custom entry, the picture; this lambda creates it and keeps the
    // pointer in m_picture.
    qn::ui::CreateLayoutControls(this, kAboutLayout, [this](const qn::ui::SControlLayout&) {
        m_picture = new CAboutDib(this);
        return m_picture;
    });
    m_close = qn::ui::LayoutControl<CButtonST>(this, qn::ui::kIdCloseButton);
}

bool CAboutDlg::OnInitDialog()
{
    CToolDlg::OnInitDialog();
    qn::ui::TranslateDialog(g_languageManager, kAboutSection, this);
    qn::ui::TranslateTooltips(g_languageManager, kAboutSection, this);
    setWindowTitle(qn::ui::ToQt(g_languageManager.LookupTextById(kAboutSection, 0, "About")));
    const SProfileColors colours = ProfileColors();
    m_picture->m_backgroundColor = colours.toolbar;
    // Setup runs after the constructor has sized the dialog, because it scales the picture to the
    // widget's current size.
    m_picture->Setup(CreditLines(), AboutPicture());
    m_close->SetFaceColor(colours.controls, false);
    m_close->SetHotFaceColor(colours.onControls, false);
    // The height is cut to 262 dialog units; the width stays as kAboutLayout set it.
    resize(width(), qn::ui::CDialogUnits::Of(this).ToPixelsY(kAboutClientBottom));
    CenterOverOwner(*this);
    return true;
}

void CAboutDlg::OnCommand(int id)
{
    if (id == qn::ui::kIdCloseButton) {
        // The close button ends the box with 1, as Esc does.
        done(1);
        return;
    }
    CToolDlg::OnCommand(id);
}
