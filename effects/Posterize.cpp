/*
 * Reduces the image's colours, with the count clamped to the effect's range.
 */
#include "effects/Posterize.h"

#include <algorithm>

void PosterizeImage(CDib& image, int colours)
{
    image.ReduceColors(std::clamp(colours, kPosterizeMin, kPosterizeMax));
}
