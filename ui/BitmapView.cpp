/*
 * Implements two widgets. The first is a picture view that decodes images from resources, memory
 * or files and paints them over a solid background through a memory DC. The second is a label that
 * draws either its icon or its text, embossed or panelled, on a colour taken from the main window.
 * Each load path clears the picture before it decodes, stores the decoded size in m_cx and m_cy,
 * and asks for a repaint; only LoadFromMemory warns the user when decoding fails. The label keeps
 * its horizontal alignment in QLabel's alignment and its other style bits in m_style, and
 * TextFlags and ShownText merge both at paint time.
 */
#include "ui/BitmapView.h"

#include "platform/AtomicFile.h"
#include "platform/SizeLimits.h"
#include "ui/ButtonFace.h"
#include "ui/GdiPaint.h"
#include "ui/IconResources.h"
#include "ui/MainWindowPort.h"
#include "ui/MemDCEx.h"
#include "ui/Ports.h"
#include "ui/SysColors.h"

#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <limits>

using namespace qn::ui;

namespace {

// Icon side in pixels used when an icon lists no available sizes.
constexpr int kIconDefaultSize = 32;
constexpr const char* kBitmapResource = "BITMAP";

void ReportLoadError()
{
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Error"), QStringLiteral("Image load error"), QMessageBox::Ok);
    GetModalRunner().RunModal(box);
}

} // namespace

CBitmapView::CBitmapView(QWidget* parent)
    : QWidget(parent)
    , m_backgroundColor(GetSysColor(SysColor::ButtonFace))
{
    // The paint event covers every pixel with the background and then the picture, so Qt need not
    // clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Stores the picture and the size used for centring without repainting; cx and cy need not match
// the image.
void CBitmapView::SetBitmap(const QImage& bitmap, int cx, int cy)
{
    m_bitmap = bitmap;
    m_cx = cx;
    m_cy = cy;
}

bool CBitmapView::LoadFromResource(unsigned id, const char* type)
{
    // A null type is passed as an empty string; a missing resource returns false before anything
    // is cleared, so the old picture stays.
    const std::optional<QByteArray> bytes = FindPictureResource(type ? type : "", id);
    if (!bytes)
        return false;
    return LoadFromMemory(bytes->constData(), static_cast<int>(bytes->size()));
}

bool CBitmapView::LoadFromMemory(const void* data, int size)
{
    // Cleared before decoding, so a failed decode leaves the view empty rather than showing the
    // previous picture.
    m_bitmap = QImage();
    m_cx = m_cy = 0;
    QImage decoded;
    // Null data, a zero or negative size and undecodable bytes all take the same path: a warning,
    // a repaint of the now empty view, and false.
    if (!data || size <= 0 || !decoded.loadFromData(static_cast<const uchar*>(data), size)) {
        ReportLoadError();
        update();
        return false;
    }
    m_bitmap = decoded;
    m_cx = decoded.width();
    m_cy = decoded.height();
    update();
    return true;
}

bool CBitmapView::LoadFromFile(const QString& path)
{
    std::string bytes;
    // A failed read, capped at kMaxPictureFileBytes, or a file longer than an int can count
    // returns false silently, before the view is cleared.
    if (!ReadWholeFile(QFile::encodeName(path).toStdString(), bytes, kMaxPictureFileBytes)
        || bytes.size() > size_t(std::numeric_limits<int>::max()))
        return false;
    return LoadFromMemory(bytes.data(), static_cast<int>(bytes.size()));
}

bool CBitmapView::LoadBitmap(unsigned id)
{
    // Clears the view and decodes like LoadFromMemory, but any failure only leaves the view empty
    // and returns false.
    m_bitmap = QImage();
    m_cx = m_cy = 0;
    const std::optional<QByteArray> bytes = FindPictureResource(kBitmapResource, id);
    QImage decoded;
    if (bytes && decoded.loadFromData(*bytes)) {
        m_bitmap = decoded;
        m_cx = decoded.width();
        m_cy = decoded.height();
    }
    update();
    return !m_bitmap.isNull();
}

void CBitmapView::DrawBitmap(QPainter& dc, int left, int top, int right, int bottom) const
{
    if (m_bitmap.isNull())
        return;
    // Without centring the picture is stretched over the whole target rectangle.
    QRect target(left, top, right - left, bottom - top);
    // Centred, the picture keeps its m_cx by m_cy size; e.g. a 100-wide area and a 40-wide picture
    // put it at left + 30.
    if (m_centered)
        target = QRect(left + (right - m_cx - left) / 2, top + (bottom - m_cy - top) / 2, m_cx, m_cy);
    // Colour-on-colour stretching: every target pixel takes its nearest source pixel.
    dc.save();
    dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
    dc.drawImage(target, m_bitmap);
    // Restoring undoes the render hint on the caller's painter.
    dc.restore();
}

void CBitmapView::paintEvent(QPaintEvent*)
{
    QPainter target(this);
    RECT client { 0, 0, width(), height() };
    CMemDCEx dc(&target, &client);
    FillSolidRect(dc, client, m_backgroundColor);
    DrawBitmap(dc, 0, 0, width(), height());
}

CTranspStatic::CTranspStatic(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QIcon CTranspStatic::SetIcon(unsigned iconId)
{
    // The icon is drawn only while the label's text is empty.
    m_icon = LoadIconResource(iconId);
    update();
    return m_icon;
}

COLORREF CTranspStatic::BackgroundColor()
{
    // Without a main window the default SInterfaceColors supplies top and bottom.
    SInterfaceColors colours = g_pMainDlg ? g_pMainDlg->InterfaceColors() : SInterfaceColors {};
    // Shifts 0, 8 and 16 select red, green and blue; e.g. channels 0x40 and 0x80 give 0x60.
    auto mean = [&](int shift) {
        return (static_cast<int>((colours.top >> shift) & 0xFF)
                   + static_cast<int>((colours.bottom >> shift) & 0xFF))
            / 2;
    };
    return Rgb(mean(0), mean(8), mean(16));
}

void CTranspStatic::SetStaticStyle(unsigned style)
{
    // The vertical alignment already set is kept; SS_CENTER wins when both horizontal bits are
    // given.
    m_style = style & ~(SS_CENTER | SS_RIGHT);
    const Qt::Alignment horizontal
        = (style & SS_CENTER) ? Qt::AlignHCenter : ((style & SS_RIGHT) ? Qt::AlignRight : Qt::AlignLeft);
    setAlignment(horizontal | (alignment() & Qt::AlignVertical_Mask));
    update();
}

unsigned CTranspStatic::StaticStyle() const
{
    // Reads the alignment back, so setAlignment calls made outside SetStaticStyle are reported as
    // styles too.
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignHCenter)
        return m_style | SS_CENTER;
    if (horizontal & Qt::AlignRight)
        return m_style | SS_RIGHT;
    return m_style;
}

int CTranspStatic::TextFlags() const
{
    const unsigned style = StaticStyle();
    int flags
        = (style & SS_CENTER) ? Qt::AlignHCenter : ((style & SS_RIGHT) ? Qt::AlignRight : Qt::AlignLeft);
    // SS_CENTERIMAGE takes precedence over SS_PATHELLIPSIS; the text word-wraps only when neither
    // is set.
    if (m_style & SS_CENTERIMAGE)
        flags |= Qt::TextSingleLine | Qt::AlignVCenter;
    else if (m_style & SS_PATHELLIPSIS)
        flags |= Qt::TextSingleLine | Qt::AlignTop;
    else
        flags |= Qt::TextWordWrap | Qt::AlignTop;
    return flags;
}

QString CTranspStatic::ShownText() const
{
    if (!(m_style & SS_PATHELLIPSIS))
        return text();
    // Elided to the widget's width in its own font.
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, width());
}

void CTranspStatic::paintEvent(QPaintEvent*)
{
    QPainter target(this);
    QString content = ShownText();
    // An empty panel still paints its panel: only an icon takes the place of the text.
    if (content.isEmpty() && !m_icon.isNull()) {
        // Drawn at the top-left at the icon's first listed size, or 32 by 32, with no background
        // painted.
        QList<QSize> sizes = m_icon.availableSizes();
        QSize size = sizes.isEmpty() ? QSize(kIconDefaultSize, kIconDefaultSize) : sizes.first();
        target.drawPixmap(0, 0, m_icon.pixmap(size));
        return;
    }
    COLORREF g = BackgroundColor();
    int flags = TextFlags();
    // The panel is filled, framed with colours 32 darker and 48 lighter than the background, and
    // given black text.
    if (m_style & SS_PANEL) {
        RECT client { 0, 0, width(), height() };
        CMemDCEx dc(&target, &client);
        FillSolidRect(dc, client, g);
        Draw3dRect(dc, client, OffsetColor(g, -32), OffsetColor(g, 48));
        dc.setFont(font());
        dc.setPen(Qt::black);
        dc.drawText(rect(), flags, content);
        return;
    }
    // Without SS_PANEL no background is filled: a light copy one pixel down-right under a dark
    // copy gives the embossed look.
    target.setFont(font());
    target.setPen(ToQColor(OffsetColor(g, 64)));
    target.drawText(rect().translated(1, 1), flags, content);
    target.setPen(ToQColor(OffsetColor(g, -160)));
    target.drawText(rect(), flags, content);
}
