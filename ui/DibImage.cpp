/*
 * Wraps a CDib's pixel buffer in a QImage without copying, one overload writable and one
 * read-only, after refusing an image with no size or no pixels.
 */
#include "ui/DibImage.h"

namespace qn::ui {

QImage DibImage(CDib& dib)
{
    if (dib.GetWidth() <= 0 || dib.GetHeight() <= 0 || !dib.GetPixels())
        return QImage();
    // QImage wants bytes per line, so the stride is taken as a count of 4-byte pixels.
    return QImage(reinterpret_cast<uchar*>(dib.GetPixels()), dib.GetWidth(), dib.GetHeight(),
        static_cast<qsizetype>(dib.GetStride()) * 4, QImage::Format_ARGB32);
}

QImage DibImage(const CDib& dib)
{
    if (dib.GetWidth() <= 0 || dib.GetHeight() <= 0 || !dib.GetPixels())
        return QImage();
    return QImage(reinterpret_cast<const uchar*>(dib.GetPixels()), dib.GetWidth(), dib.GetHeight(),
        static_cast<qsizetype>(dib.GetStride()) * 4, QImage::Format_ARGB32);
}

} // namespace qn::ui
