#pragma once

// Posterize: the image reduced to a palette of a few colours computed from
// its own pixels; each pixel keeps its alpha. The count is not stored.

#include "image/Dib.h"

constexpr const char* kPosterizeSection = "Effect posterize dialog";
constexpr int kPosterizeMin = 2;
constexpr int kPosterizeMax = 64;
constexpr int kPosterizeStart = 16;

// colours is brought into kPosterizeMin..kPosterizeMax.
void PosterizeImage(CDib& image, int colours);
