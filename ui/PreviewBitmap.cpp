#include "ui/PreviewBitmap.h"

#include "image/Dib.h"
#include "ui/DibImage.h"

#include <QPainter>

CPreviewBitmap::CPreviewBitmap(QWidget* parent)
    : CButtonST(parent)
{
}

void CPreviewBitmap::paintEvent(QPaintEvent* event)
{
    if (!m_pImage || m_pImage->GetWidth() < 1) {
        CButtonST::paintEvent(event);
        return;
    }
    QPainter dc(this);
    const COLORREF c = m_backgroundColor;
    dc.fillRect(rect(), QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    const QImage image = qn::ui::DibImage(*m_pImage);
    dc.drawImage(QPoint((width() - image.width()) / 2, (height() - image.height()) / 2), image);
}
