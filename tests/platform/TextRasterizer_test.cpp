/*
 * Tests a text rasterizer. MeasureText returns an optional extent (width, height, ascent,
 * cellHeight), and DrawTextIntoSurface renders into a 32-bit mask surface. Draw paints white text
 * on a fresh Canvas, and its ink box, taken from the low byte of each pixel, is compared with the
 * measured extent. The tests cover the LOGFONT height sign rule, anchors, line breaks, literal
 * characters, antialiasing quality, colour blending, style flags, width scaling and fallback for
 * unknown faces.
 */
#include "platform/TextRasterizer.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

LOGFONT DejaVu(int height, int weight = 400)
{
    LOGFONT f;
    f.lfHeight = height;
    f.lfWeight = weight;
    f.SetFaceName("DejaVu Sans");
    return f;
}

// Owns a row-major pixel vector and hands it out with the width as stride. Only the low byte is
// read as ink coverage.
struct Canvas
{
    Canvas(int w, int h, uint32_t fill = 0)
        : width(w)
        , height(h)
        , pixels(size_t(w) * size_t(h), fill)
    {
    }
    MaskSurface Surface() { return { pixels.data(), width, height, width }; }
    uint8_t Low(int x, int y) const { return uint8_t(pixels[size_t(y) * size_t(width) + size_t(x)]); }
    RECT InkBox() const
    {
        // Starts inverted so that a canvas with no ink returns left greater than right.
        RECT box { width, height, -1, -1 };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Low(x, y))
                    box = { std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                        std::max(box.bottom, y + 1) };
        return box;
    }
    int Ink() const
    {
        int n = 0;
        for (uint32_t p : pixels)
            n += uint8_t(p) != 0;
        return n;
    }
    int width, height;
    std::vector<uint32_t> pixels;
};

// The 200 x 120 canvas is copied to out when asked, which is why callers pass a 1 x 1 Canvas as a
// placeholder.
RECT Draw(
    const std::string& text, const LOGFONT& font, int x, int y, TextAnchor anchor, Canvas* out = nullptr)
{
    Canvas c(200, 120);
    EXPECT_TRUE(DrawTextIntoSurface(c.Surface(), x, y, text, font, 0xFFFFFF, anchor));
    if (out)
        *out = c;
    return c.InkBox();
}

TEST(TextRasterizer, HeightFollowsTheSignRule)
{
    // DejaVu Sans: 2048 units per em, Windows ascent 1901 and descent 483.
    struct Case
    {
        int height, ascent, cellHeight;
    };
    // A negative height is the em size, a positive one is the cell height, and zero means the
    // default. With the metrics above, an em of 20 gives ascent 19 and cell 24.
    const Case cases[] = {
        { -20, 19, 24 }, // em size 20
        { 24, 19, 24 }, // cell height 24
        { 0, 13, 16 }, // the default size is a 16-pixel cell
        { -160, 149, 187 },
    };
    for (const auto& k : cases) {
        const auto extent = MeasureText("H", DejaVu(k.height), TextAnchor::TopLeft);
        ASSERT_TRUE(extent) << k.height;
        EXPECT_EQ(extent->ascent, k.ascent) << k.height;
        EXPECT_EQ(extent->cellHeight, k.cellHeight) << k.height;
    }
    // Only zero is replaced by the default; other heights pass through unchanged.
    EXPECT_EQ(ResolveFontHeight(0), kDefaultFontHeight);
    EXPECT_EQ(ResolveFontHeight(-7), -7);
}

TEST(TextRasterizer, AnchorsPlaceTheCell)
{
    const LOGFONT font = DejaVu(-20);
    const auto extent = *MeasureText("Hx", font, TextAnchor::TopLeft);

    // Top-left: 'H' stands on the baseline and starts just right of x.
    const RECT topLeft = Draw("Hx", font, 30, 10, TextAnchor::TopLeft);
    // The ink of 'H' ends on the baseline, which lies ascent pixels below the top-left y.
    EXPECT_EQ(topLeft.bottom, 10 + extent.ascent);
    EXPECT_GT(topLeft.top, 10);
    EXPECT_GE(topLeft.left, 30);
    EXPECT_LE(topLeft.left, 33);
    EXPECT_LE(topLeft.right, 30 + extent.width);

    // Bottom-right: the same ink, moved so that the cell ends at (x, y).
    const RECT bottomRight = Draw("Hx", font, 150, 90, TextAnchor::BottomRight);
    // BottomRight moves the same ink left by the width and up by the cell height.
    EXPECT_EQ(bottomRight.left - topLeft.left, 150 - extent.width - 30);
    EXPECT_EQ(bottomRight.top - topLeft.top, 90 - extent.cellHeight - 10);
    EXPECT_EQ(bottomRight.right - bottomRight.left, topLeft.right - topLeft.left);
}

TEST(TextRasterizer, LineBreaksOnlyInTheTopLeftLayout)
{
    const LOGFONT font = DejaVu(-12);
    struct Case
    {
        const char* text;
        TextAnchor anchor;
        int lines;
    };
    // CR LF counts as one break, while a lone CR or LF each start a line, so "a\r\rb" has three
    // lines and a trailing LF adds an empty line. BottomRight lays out a single line.
    const Case cases[] = {
        { "ab", TextAnchor::TopLeft, 1 },
        { "a\r\nb", TextAnchor::TopLeft, 2 },
        { "a\nb\rc", TextAnchor::TopLeft, 3 },
        { "a\r\rb", TextAnchor::TopLeft, 3 },
        { "a\n", TextAnchor::TopLeft, 2 },
        { "a\r\nb\nc", TextAnchor::BottomRight, 1 },
    };
    for (const auto& k : cases) {
        const auto extent = MeasureText(k.text, font, k.anchor);
        ASSERT_TRUE(extent);
        EXPECT_EQ(extent->height, k.lines * extent->cellHeight) << k.text;
    }
    // On one line CR and LF take no room.
    EXPECT_EQ(MeasureText("ab", font, TextAnchor::BottomRight)->width,
        MeasureText("a\r\nb", font, TextAnchor::BottomRight)->width);
    const RECT twoLines = Draw("H\nH", font, 10, 10, TextAnchor::TopLeft);
    const RECT oneLine = Draw("H", font, 10, 10, TextAnchor::TopLeft);
    EXPECT_EQ(twoLines.bottom - oneLine.bottom, MeasureText("H", font, TextAnchor::TopLeft)->cellHeight);
}

TEST(TextRasterizer, TextIsLiteral)
{
    const LOGFONT font = DejaVu(-16);
    auto width = [&](const char* s) { return MeasureText(s, font, TextAnchor::TopLeft)->width; };
    // Tab measures like a space, '&' is drawn rather than taken as a prefix, and a control
    // character takes no room.
    EXPECT_EQ(width("a\tb"), width("a b"));
    EXPECT_GT(width("&a"), width("a"));
    EXPECT_EQ(width("a\x01"), width("a"));
    // A broken UTF-8 sequence takes a replacement character's room and loses nothing after it.
    EXPECT_EQ(width("a\xC3"
                    "b"),
        width("a\xEF\xBF\xBD"
              "b"));
}

TEST(TextRasterizer, QualitySelectsGreyOrFullCoverage)
{
    for (uint8_t quality : { uint8_t(0), ANTIALIASED_QUALITY, NONANTIALIASED_QUALITY }) {
        LOGFONT font = DejaVu(-18);
        font.lfQuality = quality;
        Canvas c(1, 1);
        Draw("Qo&", font, 5, 5, TextAnchor::TopLeft, &c);
        std::set<uint8_t> levels;
        for (uint32_t p : c.pixels)
            levels.insert(uint8_t(p));
        // Non-antialiased text has only off and full pixels; quality 0 and antialiased give many
        // grey levels.
        if (quality == NONANTIALIASED_QUALITY)
            EXPECT_EQ(levels, (std::set<uint8_t> { 0, 255 }));
        else
            EXPECT_GT(levels.size(), 10u) << int(quality);
    }
}

TEST(TextRasterizer, BlendsColourBytesAndKeepsTheTopByte)
{
    Canvas c(60, 40, 0x80102030);
    ASSERT_TRUE(DrawTextIntoSurface(c.Surface(), 2, 2, "W", DejaVu(-24), 0xAA405060, TextAnchor::TopLeft));
    bool full = false, changed = false;
    for (uint32_t p : c.pixels) {
        // The canvas's top byte of 0x80 survives even though the colour's top byte is AA.
        ASSERT_EQ(p >> 24, 0x80u);
        changed |= p != 0x80102030;
        // Fully covered pixels take the colour's low three bytes.
        full |= p == 0x80405060;
    }
    EXPECT_TRUE(changed);
    EXPECT_TRUE(full);
}

TEST(TextRasterizer, StyleFlagsChangeTheInk)
{
    const LOGFONT regular = DejaVu(-20);
    Canvas plainCanvas(1, 1);
    const RECT plain = Draw("Hi", regular, 10, 10, TextAnchor::TopLeft, &plainCanvas);

    LOGFONT bold = regular;
    bold.lfWeight = 700;
    Canvas boldCanvas(1, 1);
    Draw("Hi", bold, 10, 10, TextAnchor::TopLeft, &boldCanvas);
    // Bold is compared by the count of lit pixels, not by the box.
    EXPECT_GT(boldCanvas.Ink(), plainCanvas.Ink());

    LOGFONT italic = regular;
    italic.lfItalic = 1;
    const RECT slanted = Draw("Hi", italic, 10, 10, TextAnchor::TopLeft);
    EXPECT_GT(slanted.right, plain.right);

    const int ascent = MeasureText("Hi", regular, TextAnchor::TopLeft)->ascent;
    const int width = MeasureText("Hi", regular, TextAnchor::TopLeft)->width;
    LOGFONT underline = regular;
    underline.lfUnderline = 1;
    const RECT underlined = Draw("Hi", underline, 10, 10, TextAnchor::TopLeft);
    // The underline falls below the baseline and spans exactly the advance, starting at x.
    EXPECT_GT(underlined.bottom, 10 + ascent);
    EXPECT_EQ(underlined.left, 10);
    EXPECT_EQ(underlined.right, 10 + width);

    LOGFONT strike = regular;
    strike.lfStrikeOut = 1;
    Canvas struck(1, 1);
    const RECT struckBox = Draw("Hi", strike, 10, 10, TextAnchor::TopLeft, &struck);
    // Strike-out adds no ink below the glyphs' own bottom.
    EXPECT_EQ(struckBox.bottom, plain.bottom);
    // A row between the top of 'H' and the baseline is lit along the whole advance.
    bool solidRow = false;
    for (int y = plain.top; y < 10 + ascent; ++y) {
        int lit = 0;
        for (int x = 10; x < 10 + width; ++x)
            lit += struck.Low(x, y) == 255;
        solidRow |= lit == width;
    }
    EXPECT_TRUE(solidRow);
}

TEST(TextRasterizer, WidthScalesCharactersAndUnknownFacesFallBack)
{
    LOGFONT narrow = DejaVu(-20);
    narrow.lfWidth = 5;
    LOGFONT wide = narrow;
    wide.lfWidth = 20;
    // A width four times larger must more than double the measured width.
    EXPECT_GT(MeasureText("abc", wide, TextAnchor::TopLeft)->width,
        2 * MeasureText("abc", narrow, TextAnchor::TopLeft)->width);

    LOGFONT unknown = DejaVu(-20);
    unknown.SetFaceName("No Such Face Anywhere");
    const RECT ink = Draw("Hi", unknown, 10, 10, TextAnchor::TopLeft);
    // An unknown face still draws some ink.
    EXPECT_LT(ink.left, ink.right);
}

} // namespace
