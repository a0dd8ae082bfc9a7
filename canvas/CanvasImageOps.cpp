// The canvas's image operations: which image they change (the floating layer,
// the selected area or the whole image), their undo steps, and what they do to
// the selection. The pixel work is the image library's.

#include "canvas/ImagePaintArea.h"
#include "image/ImageOps.h"
#include "image/PaintOptions.h"

#include <algorithm>

namespace {

// Quarter and half turns of CDib::Rotate.
constexpr int kTurnClockwise = 0;
constexpr int kTurnCounterClockwise = 1;
constexpr int kTurnHalf = 2;

// Smooth free rotation works at half the anti-aliasing level's enlargement.
constexpr int kSmoothRotationDivisor = 2;

} // namespace

CPaintDib* CImagePaintArea::LiftSelection()
{
    if (!HasSelection())
        return m_image;
    if (m_tool != TOOL_SELECT) {
        // Not through SetTool: that would take a second undo step and forget
        // which tool came before.
        m_tool = TOOL_SELECT;
        FloatSelection();
    }
    return &m_floatingLayer;
}

void CImagePaintArea::LiftForFreeRotation()
{
    if (!HasSelection()) {
        m_selection = ImageRect();
        ClipToSelection();
        m_tool = TOOL_SELECT;
        FloatSelection();
        return;
    }
    LiftSelection();
}

void CImagePaintArea::FlipHorizontal()
{
    FlipTarget(true);
}

void CImagePaintArea::FlipVertical()
{
    FlipTarget(false);
}

void CImagePaintArea::FlipTarget(bool horizontal)
{
    if (!m_image)
        return;
    SaveUndoState();
    CPaintDib* target = LiftSelection();
    if (horizontal)
        target->MirrorHorizontal();
    else
        target->FlipVertical();
    MarkImageChanged();
    m_host->Invalidate();
}

void CImagePaintArea::Rotate(double degrees, bool smooth, int /*unused*/)
{
    if (!m_image)
        return;
    SaveUndoState();
    TurnTarget(degrees, smooth);
}

void CImagePaintArea::TurnTarget(double degrees, bool smooth)
{
    if (!m_image)
        return;
    const int oldWidth = m_image->GetWidth(), oldHeight = m_image->GetHeight();
    const bool quarter = degrees == 90.0 || degrees == 270.0 || degrees == -90.0;
    if (degrees == 0.0) {
        LiftForFreeRotation();
    } else if (quarter || degrees == 180.0) {
        CPaintDib* target = LiftSelection();
        target->Rotate(degrees == 90.0 ? kTurnClockwise : quarter ? kTurnCounterClockwise : kTurnHalf);
        if (target == &m_floatingLayer && quarter) {
            RECT& s = m_selection;
            const int width = s.right - s.left;
            s.right = s.left + (s.bottom - s.top);
            s.bottom = s.top + width;
            ClipToSelection();
        }
    } else {
        LiftForFreeRotation();
        CPaintDib turned;
        const bool done = smooth ? RotateFreeSmooth(m_floatingLayer, degrees,
                              ClampedAntiAliasingLevel() / kSmoothRotationDivisor, &turned)
                                 : RotateFree(m_floatingLayer, degrees, &turned);
        if (done) {
            m_floatingLayer = std::move(turned);
            // The turned layer stays centred where the selection was.
            RECT& s = m_selection;
            const int width = m_floatingLayer.GetWidth(), height = m_floatingLayer.GetHeight();
            s.left = (s.left - width + s.right) / 2;
            s.top = (s.top - height + s.bottom) / 2;
            s.right = s.left + width;
            s.bottom = s.top + height;
            ClipToSelection();
        }
    }
    MarkImageChanged();
    // A turned non-square image needs its view laid out again.
    if (m_image->GetWidth() != oldWidth || m_image->GetHeight() != oldHeight)
        SetZoom(ZOOM_REFRESH);
    m_host->Invalidate();
}

template <typename Change> void CImagePaintArea::ChangeTargetArea(Change change)
{
    if (!m_image)
        return;
    SaveUndoState();
    CDib* target = nullptr;
    RECT area {};
    if (!GetTargetArea(&target, &area))
        return;
    change(target, area);
    MarkImageChanged();
    m_host->Invalidate();
}

void CImagePaintArea::InvertColors()
{
    // The selection is not lifted: with another tool the area changes in place.
    ChangeTargetArea([](CDib* target, const RECT& area) { InvertRect(target, area); });
}

void CImagePaintArea::FillImage(uint32_t argb)
{
    if (!m_image)
        return;
    m_vertexCount = 0;
    SaveUndoState();
    RemoveSelection();
    m_image->Fill(argb);
    MarkImageChanged();
    m_host->Invalidate();
}

void CImagePaintArea::ApplyFilter(int strength, bool keepAlpha, const double* kernel, int size)
{
    if (!m_image)
        return;
    const RECT& s = m_selection;
    if (HasSelection() && m_tool != TOOL_SELECT) {
        if (kernel)
            m_image->ConvolveRect(
                s.left, s.top, s.right - 1, s.bottom - 1, kernel, size, strength, keepAlpha);
        else
            m_image->BlurRect(s.left, s.top, s.right - 1, s.bottom - 1, strength, keepAlpha);
    } else {
        CPaintDib* target = HasSelection() ? &m_floatingLayer : m_image;
        if (kernel)
            target->Convolve(kernel, size, strength, keepAlpha);
        else
            target->Blur(strength, keepAlpha);
    }
    MarkImageChanged();
    m_host->Invalidate();
}

void CImagePaintArea::DrawShadow(int blur, int dx, int dy, uint32_t argb, bool inner)
{
    if (!m_image)
        return;
    CPaintDib* target = m_floatingLayer.GetPixels() ? &m_floatingLayer : m_image;
    DropShadow(target, blur, dx, dy, argb, inner);
    MarkImageChanged();
    m_host->Invalidate();
}

void CImagePaintArea::SmartBlur(int strength, int threshold)
{
    ChangeTargetArea([strength, threshold](CDib* target, const RECT& area) {
        SmartBlurRect(target, area, strength, threshold);
    });
}
