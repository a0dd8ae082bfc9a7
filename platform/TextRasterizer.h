#pragma once

// Text drawn into 32-bit pixel buffers from a LOGFONT description: the face is
// matched by fontconfig (an empty face name asks for the default sans-serif face,
// a missing weight or slant is synthesised), glyphs come from FreeType.
//
// Text is drawn literally: '&' is an ordinary character, a tab is drawn as one space,
// other control characters (and CR and LF on a single line) are skipped. Glyphs sit
// on whole pixels and advance by whole pixels, without kerning. The font's quality
// NONANTIALIASED_QUALITY draws with full coverage only, any other quality with grey levels.

#include "platform/LogFont.h"
#include "platform/MaskRasterizer.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <thread>

enum class TextAnchor {
    // Lines start at x, the first line's cell top is y, every line break (CR LF, CR or LF)
    // starts a new line one cell height lower; lines are never wrapped.
    TopLeft,
    // One line whose advance ends at x and whose cell bottom is y.
    BottomRight,
};

// The cell height in pixels of a font that asks for height 0.
constexpr int kDefaultFontHeight = 16;

// The LOGFONT height with 0 resolved to the default size, so that scaling a font's height
// scales a default-sized font too.
inline int ResolveFontHeight(int lfHeight)
{
    return lfHeight == 0 ? kDefaultFontHeight : lfHeight;
}

struct TextExtent
{
    int width = 0; // the longest line's advance
    int height = 0; // number of lines times the cell height
    int ascent = 0; // baseline below the cell top
    int cellHeight = 0; // ascent plus descent
};

// The size of the laid-out text; empty when no font can be opened.
std::optional<TextExtent> MeasureText(std::string_view utf8, const LOGFONT& font, TextAnchor anchor);

// Draws the text with its anchor at (x, y), clipped to the surface. Each covered pixel's
// three low bytes move toward the colour's three low bytes in proportion to the glyph
// coverage; the top byte of every pixel is left as it was. False when no font can be opened.
bool DrawTextIntoSurface(const MaskSurface& surface, int x, int y, std::string_view utf8, const LOGFONT& font,
    uint32_t color, TextAnchor anchor);

// Reads the font configuration and its caches on a thread of its own while the program does
// other start-up work (connecting to the display): the first text measured, by the windows or
// here, finds them loaded. Wait() (or the end of the object) joins the thread.
class FontConfigurationWarmUp
{
public:
    FontConfigurationWarmUp();
    ~FontConfigurationWarmUp();
    FontConfigurationWarmUp(const FontConfigurationWarmUp&) = delete;
    FontConfigurationWarmUp& operator=(const FontConfigurationWarmUp&) = delete;

    void Wait();

private:
    std::thread m_thread;
};
