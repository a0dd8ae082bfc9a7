#pragma once

// The JPEG quality and greyscale choice made before an image is saved as JPEG,
// kept between runs, and what a save with it keeps of the image.

#include "image/PaintDib.h"

constexpr const char* kJpegSection = "Set JPEG dialog";
constexpr int kJpegQualityMin = 10;
constexpr int kJpegQualityMax = 100;

struct SJpegChoice
{
    int quality = 90;
    bool grayscale = false;
};

// The stored choice, the quality brought into kJpegQualityMin..kJpegQualityMax.
SJpegChoice ReadJpegChoice();
void WriteJpegChoice(const SJpegChoice& choice);

// The image written by our JPEG writer with the choice and read back: opaque,
// with pixels outside the clip rectangle black. False, out untouched, when
// the image cannot be written or read back.
bool JpegRoundTrip(const CDib& image, const SJpegChoice& choice, CPaintDib& out);
