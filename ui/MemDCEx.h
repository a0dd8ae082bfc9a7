#pragma once

#include "platform/WinTypes.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

// A flicker-free drawing context for one paint: everything is drawn into an off-screen image of
// the painted rectangle, in the target's coordinates, and copied to the target in one block when
// the object goes out of scope.
class CMemDCEx : public QPainter
{
public:
    // rect null = the target's clip box. copyTarget: the off-screen picture starts as what the
    // target shows, so a paint that draws nothing changes nothing (on a widget, whose pixels
    // cannot be read back, it starts transparent over what the parent already painted).
    explicit CMemDCEx(QPainter* target, const RECT* rect = nullptr, bool copyTarget = false);
    ~CMemDCEx();
    CMemDCEx(const CMemDCEx&) = delete;
    CMemDCEx& operator=(const CMemDCEx&) = delete;

    const RECT& Rect() const { return m_rect; }
    // False when the target is a printed page: drawing is recorded and replayed onto it as it
    // stands, without a bitmap.
    bool IsOffScreen() const { return m_offScreen; }

private:
    QPainter* m_target;
    RECT m_rect {};
    bool m_offScreen = true;
    bool m_blendOver = false;
    QImage m_bitmap;
    QPicture m_picture;
};
