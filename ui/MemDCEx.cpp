/*
 * Buffers one paint. PDF and printer targets get their drawing recorded; any other target gets an
 * ARGB image of the given rectangle or clip box, which starts as the target's pixels, transparent
 * or black. The object is itself the QPainter the handler draws with, shifted so the handler keeps
 * the target's coordinates. The destructor ends painting and puts the recording or the image onto
 * the target in one call.
 */
#include "ui/MemDCEx.h"

#include "ui/GdiPaint.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPixmap>

namespace {

// True for a PDF engine or a printer device; a painter with no engine counts as not printed and so
// gets a bitmap.
bool IsPrintedPage(const QPainter& target)
{
    const QPaintEngine* engine = target.paintEngine();
    if (!engine)
        return false;
    return engine->type() == QPaintEngine::Pdf
        || (target.device() && target.device()->devType() == QInternal::Printer);
}

RECT ClipBox(const QPainter& target)
{
    QPaintDevice* device = target.device();
    // The whole device, narrowed to the clip bounds rounded outward to whole pixels; a painter
    // with no device gives an empty box, which the constructor handles as the scratch-pixel case.
    QRect area = device ? QRect(0, 0, device->width(), device->height()) : QRect();
    if (target.hasClipping())
        area = area.intersected(target.clipBoundingRect().toAlignedRect());
    return qn::ui::ToRect(area);
}

} // namespace

CMemDCEx::CMemDCEx(QPainter* target, const RECT* rect, bool copyTarget)
    : m_target(target)
{
    m_offScreen = !IsPrintedPage(*target);
    // m_rect stays empty here, and the destructor replays the recording instead of an image.
    if (!m_offScreen) {
        begin(&m_picture);
        return;
    }
    m_rect = rect ? *rect : ClipBox(*target);
    int width = m_rect.right - m_rect.left;
    int height = m_rect.bottom - m_rect.top;
    if (width <= 0 || height <= 0) {
        // Nothing is shown, but the handler may still draw: give it a scratch pixel.
        m_bitmap = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        begin(&m_bitmap);
        return;
    }
    QRect area(m_rect.left, m_rect.top, width, height);
    QPaintDevice* device = target->device();
    // Image and pixmap targets can be read back, so the buffer starts as their current pixels in
    // that area.
    if (copyTarget && device && device->devType() == QInternal::Image) {
        m_bitmap
            = static_cast<QImage*>(device)->copy(area).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } else if (copyTarget && device && device->devType() == QInternal::Pixmap) {
        m_bitmap = static_cast<QPixmap*>(device)->copy(area).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
    } else {
        // Widgets on a high-density screen get a bitmap of their device pixels, so nothing is
        // drawn blurred.
        qreal ratio = device ? device->devicePixelRatioF() : 1.0;
        m_bitmap = QImage(qRound(width * ratio), qRound(height * ratio), QImage::Format_ARGB32_Premultiplied);
        m_bitmap.setDevicePixelRatio(ratio);
        if (copyTarget) {
            // Starting transparent and later blending source-over lets the target's own pixels
            // show wherever the handler paints nothing.
            m_bitmap.fill(Qt::transparent);
            m_blendOver = true;
        } else {
            // A new bitmap holds black until the handler paints its background.
            m_bitmap.fill(Qt::black);
        }
    }
    begin(&m_bitmap);
    // With m_rect.left at 10, a point drawn at x 15 lands on image column 5.
    translate(-m_rect.left, -m_rect.top);
}

CMemDCEx::~CMemDCEx()
{
    end();
    if (!m_offScreen) {
        m_target->drawPicture(0, 0, m_picture);
        return;
    }
    // The scratch-pixel case: nothing is copied back.
    if (m_rect.IsEmpty())
        return;
    m_target->save();
    // Source mode replaces the target's pixels, black background included; source-over blends the
    // transparent-start buffer. save and restore keep the caller's composition mode.
    m_target->setCompositionMode(
        m_blendOver ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Source);
    m_target->drawImage(m_rect.left, m_rect.top, m_bitmap);
    m_target->restore();
}
