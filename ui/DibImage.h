#pragma once

#include "image/Dib.h"

#include <QImage>

// A CDib seen by Qt: an ARGB32 image (the same blue, green, red, alpha bytes, straight alpha)
// over the image's own pixels, without copying. The view is valid only while the image keeps
// its pixels; an image without pixels gives a null QImage.
namespace qn::ui {

QImage DibImage(CDib& dib);
QImage DibImage(const CDib& dib); // read-only: writing to it detaches a copy

} // namespace qn::ui
