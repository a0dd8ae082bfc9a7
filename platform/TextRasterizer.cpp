/*
 * Measures and draws UTF-8 text into 32-bit pixel buffers. A LOGFONT becomes a fontconfig match
 * and then an open FreeType face, and both are cached in a process-wide FontLibrary. PrepareFont
 * sets that face's size and derives pixel line metrics, and LoadGlyph loads each character with
 * synthetic bold or slant where the face lacks them. MeasureText and DrawTextIntoSurface take the
 * library lock first and keep it through every face use, because the sized face and its glyph slot
 * are shared state that the next call overwrites. TextPainter blends rendered bitmaps and
 * underline or strike bars into the surface, clipping each pixel.
 */
#include "platform/TextRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace {

// Glyphs larger than this (in pixels per em) are drawn at this size: a bitmap of a
// larger glyph would cost more memory than any mask can show.
constexpr double kMaxEmPixels = 4096;
// PrepareFont emboldens a face that is not bold itself when the requested weight is at or above
// kBoldWeight; a zero or negative weight is matched as kNormalWeight.
constexpr int kBoldWeight = 600;
constexpr int kNormalWeight = 400;
constexpr char32_t kReplacement = 0xFFFD;

// Invalid bytes become U+FFFD, one per byte, so nothing after them is lost.
std::u32string DecodeUtf8(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        char32_t cp = lead;
        // Stray continuation bytes (0x80..0xBF) and leads 0xF8..0xFF take the replacement branch;
        // ASCII keeps extra at 0 and passes the checks below unchanged.
        if (lead >= 0x80) {
            if ((lead & 0xE0) == 0xC0) {
                extra = 1;
                cp = lead & 0x1F;
            } else if ((lead & 0xF0) == 0xE0) {
                extra = 2;
                cp = lead & 0x0F;
            } else if ((lead & 0xF8) == 0xF0) {
                extra = 3;
                cp = lead & 0x07;
            } else {
                out.push_back(kReplacement);
                ++i;
                continue;
            }
        }
        // A sequence cut off by the end of the text fails here: two bytes 0xE2 0x82 at offset 0
        // need i + 2 below size 2, which is false.
        bool ok = i + extra < text.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        // On failure only the lead byte is replaced and consumed, so the next byte is decoded
        // afresh: 0xC3 followed by 'A' gives U+FFFD and then 'A'. Leads 0xF4..0xF7 can also
        // overshoot 0x10FFFF and land here.
        if (!ok || cp > 0x10FFFF) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// One face: its font file and its index within that file; the defaulted ordering lets it key
// m_faces.
struct FaceKey
{
    std::string file;
    int index = 0;
    auto operator<=>(const FaceKey&) const = default;
};

// FreeType faces stay open for the life of the process: opening a face costs far more
// than drawing a line of text. Faces are not thread-safe, so every use holds the lock.
class FontLibrary
{
public:
    static FontLibrary& Instance()
    {
        static FontLibrary library;
        return library;
    }

    std::mutex& Lock() { return m_lock; }

    // Two caches: m_matches maps (face name, weight, italic) to fontconfig's answer, and m_faces
    // maps that answer to an open face. Failures are cached as well, an empty optional or a null
    // face, so a font that cannot be matched or opened is not tried again. Both callers below hold
    // Lock() across this call.
    FT_Face Face(const LOGFONT& font)
    {
        if (!m_library)
            return nullptr;
        // Weights above 1000 clamp to 1000, so 1200 and 1000 share one cache entry.
        const int weight = font.lfWeight <= 0 ? kNormalWeight : std::min(font.lfWeight, 1000);
        const auto matchKey = std::make_tuple(font.FaceName(), weight, font.lfItalic != 0);
        auto found = m_matches.find(matchKey);
        if (found == m_matches.end())
            found = m_matches.emplace(matchKey, Match(font.FaceName(), weight, font.lfItalic != 0)).first;
        if (!found->second)
            return nullptr;
        auto face = m_faces.find(*found->second);
        if (face == m_faces.end()) {
            FT_Face opened = nullptr;
            if (FT_New_Face(m_library, found->second->file.c_str(), found->second->index, &opened) != 0)
                opened = nullptr;
            // Bitmap-only faces and faces with zero units per em are dropped, because PrepareFont
            // divides by units_per_EM and sizes outlines.
            if (opened && (!FT_IS_SCALABLE(opened) || opened->units_per_EM == 0)) {
                FT_Done_Face(opened);
                opened = nullptr;
            }
            face = m_faces.emplace(*found->second, opened).first;
        }
        return face->second;
    }

private:
    FontLibrary()
    {
        // If this fails, m_library stays null, Face returns null for every font, and measuring and
        // drawing report that no font can be opened.
        if (FT_Init_FreeType(&m_library) != 0)
            m_library = nullptr;
    }

    // Faces are closed before the library that owns them.
    ~FontLibrary()
    {
        for (auto& [key, face] : m_faces)
            if (face)
                FT_Done_Face(face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }

    // Asks fontconfig for the best scalable face for the family, weight and slant, after its
    // configured and default substitutions, and returns that face's file and index or nothing.
    static std::optional<FaceKey> Match(const std::string& family, int weight, bool italic)
    {
        if (!FcInit())
            return std::nullopt;
        FcPattern* pattern = FcPatternCreate();
        if (!pattern)
            return std::nullopt;
        const std::string name = family.empty() ? "sans-serif" : family;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        // FcWeightFromOpenType turns the 100..1000 weight scale into fontconfig's own.
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match)
            return std::nullopt;
        std::optional<FaceKey> key;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
                index = 0;
            // The file name points into match, so it is copied into the key before match is
            // destroyed.
            key = FaceKey { reinterpret_cast<const char*>(file), index };
        }
        FcPatternDestroy(match);
        return key;
    }

    std::mutex m_lock;
    FT_Library m_library = nullptr;
    std::map<std::tuple<std::string, int, bool>, std::optional<FaceKey>> m_matches;
    std::map<FaceKey, FT_Face> m_faces;
};

// A face set to the size a LOGFONT asks for, with its line metrics in pixels.
struct SizedFont
{
    FT_Face face = nullptr;
    // Set when synthetic bold or slant must stand in for a face that has no bold or italic style;
    // mono selects one-bit rendering.
    bool embolden = false;
    bool oblique = false;
    bool mono = false;
    int ascent = 0;
    int descent = 0;
    int underlineTop = 0; // relative to the baseline, downward positive
    int underlineThickness = 1;
    // Relative to the baseline with downward positive, so usually negative, above the baseline.
    int strikeTop = 0;
    int strikeThickness = 1;
};

// The size set on the shared face lasts only until the next PrepareFont, so glyphs must be loaded
// while the same lock is held.
std::optional<SizedFont> PrepareFont(const LOGFONT& font)
{
    FT_Face face = FontLibrary::Instance().Face(font);
    if (!face)
        return std::nullopt;
    SizedFont sized;
    sized.face = face;
    sized.embolden = font.lfWeight >= kBoldWeight && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    sized.oblique = font.lfItalic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    sized.mono = font.lfQuality == NONANTIALIASED_QUALITY;

    const double unitsPerEm = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The cell is the font's Windows ascent and descent, as GDI measures it.
    double ascentUnits = os2 ? os2->usWinAscent : 0;
    double descentUnits = os2 ? os2->usWinDescent : 0;
    // Fallbacks in order: the OS/2 Windows metrics, then the face's ascender and descender, then
    // an 80/20 split of the em.
    if (ascentUnits + descentUnits <= 0) {
        ascentUnits = face->ascender;
        descentUnits = -face->descender;
    }
    if (ascentUnits + descentUnits <= 0) {
        ascentUnits = unitsPerEm * 0.8;
        descentUnits = unitsPerEm * 0.2;
    }

    // Negative heights ask for the em size, positive ones for the cell height.
    const long long height = ResolveFontHeight(font.lfHeight);
    // Example: lfHeight -12 gives an em of 12; lfHeight 20 with ascent 1800 and descent 200 in a
    // 2048-unit em gives 20 * 2048 / 2000 = 20.48 pixels. Height 0 resolves to 16, a cell height.
    double em = height < 0 ? double(-height) : double(height) * unitsPerEm / (ascentUnits + descentUnits);
    em = std::clamp(em, 1.0, kMaxEmPixels);
    double emWidth = em;
    // A nonzero width asks for an average character width: width 10 with xAvgCharWidth 1000 of
    // 2048 units gives a horizontal em of 20.48 pixels. Half an em stands in for a missing
    // average.
    if (font.lfWidth != 0) {
        const double average = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : unitsPerEm / 2;
        emWidth = std::clamp(std::abs(double(font.lfWidth)) * unitsPerEm / average, 1.0, kMaxEmPixels);
    }
    // Sizes go in as 26.6 fixed point at 72 dpi, so one point is one pixel.
    if (FT_Set_Char_Size(
            face, FT_F26Dot6(std::lround(emWidth * 64)), FT_F26Dot6(std::lround(em * 64)), 72, 72)
        != 0)
        return std::nullopt;

    const double scale = em / unitsPerEm;
    sized.ascent = int(std::lround(ascentUnits * scale));
    sized.descent = int(std::lround(descentUnits * scale));
    // For a requested cell height the descent absorbs the rounding, so ascent plus descent equals
    // the request exactly: height 20 with ascent 18 gives descent 2.
    if (height > 0)
        sized.descent = int(std::clamp<long long>(height, 0, 1 << 20)) - sized.ascent;
    sized.descent = std::max(sized.descent, 0);

    // FreeType's underline_position is negative below the baseline, hence the sign flip. Without
    // font values, the underline is em/14 thick and centred em/10 below the baseline.
    const double underlineThickness
        = face->underline_thickness > 0 ? face->underline_thickness : unitsPerEm / 14;
    sized.underlineThickness = std::max(1, int(std::lround(underlineThickness * scale)));
    const double underlineCentre
        = face->underline_position != 0 ? -face->underline_position : unitsPerEm / 10;
    // Top edge is the centre minus half the thickness.
    sized.underlineTop = int(std::lround(underlineCentre * scale - sized.underlineThickness / 2.0));
    // Strike thickness falls back to the underline thickness, and its position to a quarter em
    // above the baseline.
    const double strikeSize = os2 && os2->yStrikeoutSize > 0 ? os2->yStrikeoutSize : underlineThickness;
    const double strikePosition
        = os2 && os2->yStrikeoutPosition > 0 ? os2->yStrikeoutPosition : unitsPerEm / 4;
    sized.strikeThickness = std::max(1, int(std::lround(strikeSize * scale)));
    // Negated because the OS/2 strikeout position is measured upward from the baseline.
    sized.strikeTop = -int(std::lround(strikePosition * scale));
    return sized;
}

// Loads (and optionally renders) the glyph of one character; null when the character
// draws nothing and takes no room.
FT_GlyphSlot LoadGlyph(const SizedFont& font, char32_t ch, bool render)
{
    // A tab draws as a space. Other C0 controls and DEL, which include CR and LF left in an
    // unsplit line, are skipped with no advance.
    if (ch == U'\t')
        ch = U' ';
    else if (ch < 0x20 || ch == 0x7F)
        return nullptr;
    // A character missing from the face gets index 0, which loads the face's missing-glyph shape
    // instead of skipping it.
    const FT_UInt index = FT_Get_Char_Index(font.face, FT_ULong(ch));
    // Embedded bitmaps are refused, so every glyph is an outline that the synthetic slant and bold
    // can transform.
    const FT_Int32 flags = FT_LOAD_NO_BITMAP | (font.mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Glyph(font.face, index, flags) != 0)
        return nullptr;
    FT_GlyphSlot slot = font.face->glyph;
    if (font.oblique)
        FT_GlyphSlot_Oblique(slot);
    if (font.embolden)
        FT_GlyphSlot_Embolden(slot);
    if (render && FT_Render_Glyph(slot, font.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
        return nullptr;
    return slot;
}

// A 26.6 advance rounded to whole pixels, where +32 is half a pixel: 632 (9.875 px) becomes 9.
int AdvancePixels(FT_GlyphSlot slot)
{
    return int((slot->advance.x + 32) >> 6);
}

// Sums the same whole-pixel advances the drawing pen moves by, without rendering, so a BottomRight
// line ends exactly at x.
int LineAdvance(const SizedFont& font, std::u32string_view line)
{
    int width = 0;
    for (char32_t ch : line)
        if (FT_GlyphSlot slot = LoadGlyph(font, ch, false))
            width += AdvancePixels(slot);
    return width;
}

// BottomRight keeps the whole text as one line. Otherwise CR LF, CR and LF each end a line, and a
// trailing break yields an empty last line: "a", CR LF, "b", LF gives "a", "b" and "". Empty text
// gives one empty line.
std::vector<std::u32string_view> SplitLines(std::u32string_view text, TextAnchor anchor)
{
    std::vector<std::u32string_view> lines;
    if (anchor == TextAnchor::BottomRight) {
        lines.push_back(text);
        return lines;
    }
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != U'\r' && text[i] != U'\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n')
            ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

class TextPainter
{
public:
    TextPainter(const MaskSurface& surface, uint32_t color)
        : m_surface(surface)
        , m_color(color & 0xFFFFFF)
    {
    }

    // Each low byte moves toward the colour by coverage/255 with rounding: d 0, c 255, coverage
    // 128 gives (32640 + 127) / 255 = 128.
    void Blend(long long x, long long y, unsigned coverage)
    {
        if (coverage == 0 || x < 0 || y < 0 || x >= m_surface.width || y >= m_surface.height)
            return;
        // The stride is counted in pixels, not bytes.
        uint32_t& pixel = m_surface.pixels[size_t(y) * size_t(m_surface.stride) + size_t(x)];
        if (coverage >= 255) {
            pixel = (pixel & 0xFF000000u) | m_color;
            return;
        }
        uint32_t result = pixel & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const unsigned d = (pixel >> shift) & 0xFF;
            const unsigned c = (m_color >> shift) & 0xFF;
            result |= ((d * (255 - coverage) + c * coverage + 127) / 255) << shift;
        }
        pixel = result;
    }

    // A negative pitch means rows are stored bottom-up, so row r reads stored row rows-1-r. Mono
    // bits are read most significant first; any other pixel mode gives zero coverage and draws
    // nothing.
    void Glyph(const FT_Bitmap& bitmap, long long left, long long top)
    {
        const int pitch = std::abs(bitmap.pitch);
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const unsigned stored = bitmap.pitch >= 0 ? row : bitmap.rows - 1 - row;
            const unsigned char* bits = bitmap.buffer + size_t(stored) * size_t(pitch);
            const long long y = top + row;
            if (y < 0 || y >= m_surface.height)
                continue;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                unsigned coverage = 0;
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    coverage = (bits[col >> 3] >> (7 - (col & 7))) & 1 ? 255 : 0;
                else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                    coverage = bits[col];
                Blend(left + col, y, coverage);
            }
        }
    }

    // Clipped to the surface before the loops; a zero or negative width or height draws nothing.
    void Bar(long long left, long long top, long long width, long long height)
    {
        for (long long y = std::max(top, 0LL); y < std::min<long long>(top + height, m_surface.height); ++y)
            for (long long x = std::max(left, 0LL); x < std::min<long long>(left + width, m_surface.width);
                 ++x)
                Blend(x, y, 255);
    }

private:
    MaskSurface m_surface;
    uint32_t m_color;
};

} // namespace

// The font is prepared even for empty text, so a missing font is still reported; empty text
// measures one cell high and 0 wide.
std::optional<TextExtent> MeasureText(std::string_view utf8, const LOGFONT& font, TextAnchor anchor)
{
    std::lock_guard lock(FontLibrary::Instance().Lock());
    const auto sized = PrepareFont(font);
    if (!sized)
        return std::nullopt;
    const std::u32string text = DecodeUtf8(utf8);
    const auto lines = SplitLines(text, anchor);
    TextExtent extent;
    extent.ascent = sized->ascent;
    extent.cellHeight = sized->ascent + sized->descent;
    extent.height = int(lines.size()) * extent.cellHeight;
    for (auto line : lines)
        extent.width = std::max(extent.width, LineAdvance(*sized, line));
    return extent;
}

bool DrawTextIntoSurface(const MaskSurface& surface, int x, int y, std::string_view utf8, const LOGFONT& font,
    uint32_t color, TextAnchor anchor)
{
    std::lock_guard lock(FontLibrary::Instance().Lock());
    const auto sized = PrepareFont(font);
    if (!sized)
        return false;
    // With no pixel buffer nothing is drawn, but a usable font still counts as success.
    if (!surface.pixels)
        return true;
    const std::u32string text = DecodeUtf8(utf8);
    const auto lines = SplitLines(text, anchor);
    const long long cellHeight = sized->ascent + sized->descent;
    TextPainter painter(surface, color);
    // BottomRight puts its single cell's bottom at y; TopLeft puts the first cell's top there.
    long long cellTop = anchor == TextAnchor::BottomRight ? (long long)y - cellHeight : (long long)y;
    for (auto line : lines) {
        // BottomRight starts the pen one line advance left of x: x 100 with advance 37 starts at
        // 63.
        const long long lineLeft
            = anchor == TextAnchor::BottomRight ? (long long)x - LineAdvance(*sized, line) : x;
        const long long baseline = cellTop + sized->ascent;
        long long pen = lineLeft;
        for (char32_t ch : line) {
            FT_GlyphSlot slot = LoadGlyph(*sized, ch, true);
            if (!slot)
                continue;
            // bitmap_top is the height from the baseline to the bitmap's top row, hence baseline
            // minus it.
            painter.Glyph(slot->bitmap, pen + slot->bitmap_left, baseline - slot->bitmap_top);
            pen += AdvancePixels(slot);
        }
        // Underline and strike span the pen's whole travel, spaces included.
        if (font.lfUnderline)
            painter.Bar(lineLeft, baseline + sized->underlineTop, pen - lineLeft, sized->underlineThickness);
        if (font.lfStrikeOut)
            painter.Bar(lineLeft, baseline + sized->strikeTop, pen - lineLeft, sized->strikeThickness);
        cellTop += cellHeight;
    }
    return true;
}

// fontconfig's loading starts on its own thread as soon as the object is built.
FontConfigurationWarmUp::FontConfigurationWarmUp()
    : m_thread([] { FcInit(); })
{
}

// Joined here because destroying a joinable std::thread ends the program.
FontConfigurationWarmUp::~FontConfigurationWarmUp()
{
    Wait();
}

void FontConfigurationWarmUp::Wait()
{
    // joinable is false after the first join, so further calls do nothing.
    if (m_thread.joinable())
        m_thread.join();
}
