#include "image/Dib.h"

// Text is drawn by the text rasteriser.
void CDib::DrawText(int, int, const std::string&, const LOGFONT*, uint32_t) { }
