/*
 * Implements CDib's storage and its basic pixel, fill, copy, paste and transform operations over a
 * vector of 32-bit words, one per pixel, with the stride always equal to the width. Create must
 * succeed before pixel work does anything: every method first checks HasPixels, and on an empty
 * image it does nothing or returns 0, false or nullptr. Only SetPixel and BlendPixel test the clip
 * rectangle, through Writable, and PasteTo reads its own clip rectangle to decide which pixels
 * erase. Moves hand over the vector and both stream holders and leave the source empty with an
 * unset clip rectangle. A global checkerboard, built during static initialisation, is FillTiled's
 * default tile.
 */
#include "image/Dib.h"

#include "image/Blend.h"
#include "image/ColorValue.h"
#include "platform/Stretch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int kCheckerSide = 128;
constexpr int kCheckerCell = 8;
constexpr uint32_t kCheckerLight = 0xFFFFFFFF;
constexpr uint32_t kCheckerDark = 0xFFF8F8F8;

// Each 128-pixel side holds 16 cells of 8 pixels. FillChecker leaves cell (0, 0) in kCheckerLight,
// and the board is memory-only, so StretchDraw refuses it as a source.
CDib BuildCheckerboard()
{
    CDib board;
    board.Create(kCheckerSide, kCheckerSide, true);
    board.FillChecker(kCheckerCell, kCheckerLight, kCheckerDark);
    return board;
}

// Paint with alpha 255 stores, alpha 0 erases (the colour bytes stay), and
// anything between is put over the pixel.
inline uint32_t PaintOver(uint32_t pixel, uint32_t color)
{
    const uint32_t a = color >> 24;
    if (a == 255)
        return color;
    if (a == 0)
        return pixel & 0x00FFFFFF;
    return BlendColors(pixel, color);
}

} // namespace

// Built before main (the image library's own globals are built before any
// code of the program runs), never changed afterwards.
CDib g_checkerboard = BuildCheckerboard();

// The qualified call runs CDib's own Destroy. The two stream holders are released afterwards, when
// the members are destroyed, through their Drop deleters.
CDib::~CDib()
{
    CDib::Destroy();
}

CDib::CDib(CDib&& other) noexcept
{
    MoveFrom(other);
}

CDib& CDib::operator=(CDib&& other) noexcept
{
    // Without this check, Destroy would empty the pixels before MoveFrom could read them.
    if (this != &other) {
        Destroy();
        MoveFrom(other);
    }
    return *this;
}

// The source fields are reset one by one, so the source ends as a reusable empty image rather than
// a moved-from vector in an unspecified state. Move-assigning the unique_ptrs drops any stream
// this object held, through its deleter.
void CDib::MoveFrom(CDib& other) noexcept
{
    m_pixels = std::move(other.m_pixels);
    m_hasHeader = other.m_hasHeader;
    m_memoryOnly = other.m_memoryOnly;
    m_width = other.m_width;
    m_height = other.m_height;
    m_stride = other.m_stride;
    m_clipRect = other.m_clipRect;
    m_apngStream = std::move(other.m_apngStream);
    m_webpAnimStream = std::move(other.m_webpAnimStream);
    other.m_pixels.clear();
    other.m_hasHeader = false;
    other.m_memoryOnly = false;
    other.m_width = other.m_height = other.m_stride = 0;
    other.m_clipRect = RECT { kUnsetRectLeft, 0, 0, 0 };
}

bool CDib::Create(int width, int height, bool memoryOnly)
{
    // On this path the memoryOnly argument and the current clip rectangle are both left as they
    // were; only the pixels become 0.
    if (HasPixels() && width == m_width && height == m_height) {
        Fill(0);
        return true;
    }
    Destroy();
    // The product is computed in 64 bits, so two sides that each pass the per-side limit cannot
    // overflow before the pixel limit is checked.
    if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide
        || int64_t(width) * int64_t(height) > kMaxDibPixels)
        return false;
    try {
        // For example, Create(3, 2) gives 6 words with stride 3, and pixel (2, 1) is at index 5.
        m_pixels.assign(size_t(width) * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        Destroy();
        return false;
    }
    m_hasHeader = true;
    m_memoryOnly = memoryOnly;
    m_width = width;
    m_height = height;
    m_stride = width;
    m_clipRect = RECT { 0, 0, width, height };
    return true;
}

void CDib::Destroy()
{
    // Swapping with an empty vector frees the storage itself, which clear would keep as capacity.
    std::vector<uint32_t>().swap(m_pixels);
    m_hasHeader = false;
    m_memoryOnly = false;
    m_width = m_height = m_stride = 0;
    // A clip rectangle kept from the old size would let pixel writes reach
    // past a smaller image made later.
    m_clipRect = RECT { kUnsetRectLeft, 0, 0, 0 };
}

// The size queries below test HasPixels, so an image with m_hasHeader false reads as 0 by 0 even
// while its vector holds pixels.
int CDib::GetWidth() const
{
    return HasPixels() ? m_width : 0;
}

int CDib::GetHeight() const
{
    return HasPixels() ? m_height : 0;
}

int CDib::GetStride() const
{
    return HasPixels() ? m_stride : 0;
}

size_t CDib::GetImageSize() const
{
    return HasPixels() ? m_pixels.size() * sizeof(uint32_t) : 0;
}

uint32_t* CDib::GetPixels()
{
    return HasPixels() ? m_pixels.data() : nullptr;
}

const uint32_t* CDib::GetPixels() const
{
    return HasPixels() ? m_pixels.data() : nullptr;
}

int CDib::StretchDraw(CDib* target, const RECT* dst, const RECT* src) const
{
    // Only images that live on the drawing surface can be drawn, and only onto
    // such images.
    if (m_memoryOnly || !HasPixels() || !target || target->m_memoryOnly || !target->HasPixels() || !dst
        || !src)
        return 0;
    // Both buffers point at the images' own vectors, and the return value is whatever
    // StretchPixels returns.
    return StretchPixels(ConstPixelBuffer { m_pixels.data(), m_width, m_height, m_stride }, *src,
        PixelBuffer { target->m_pixels.data(), target->m_width, target->m_height, target->m_stride }, *dst);
}

int CDib::Draw(CDib* target, const RECT* dst) const
{
    // The rectangle covers the whole source. An empty source is still turned away inside
    // StretchDraw.
    const RECT whole { 0, 0, m_width, m_height };
    return StretchDraw(target, dst, &whole);
}

// The bounds test keeps a clip rectangle larger than the image from letting writes fall outside
// it. For example, with clip {0,0,10,10} on a 20 x 20 image, (10, 5) is refused.
bool CDib::Writable(int x, int y) const
{
    return HasPixels() && x >= 0 && y >= 0 && x < m_width && y < m_height
        && PtInRect(m_clipRect, POINT { x, y });
}

void CDib::SetPixel(int x, int y, uint32_t color)
{
    // The whole word is stored, alpha included, with no blending.
    if (Writable(x, y))
        m_pixels[size_t(y) * size_t(m_stride) + size_t(x)] = color;
}

void CDib::BlendPixel(int x, int y, uint32_t color)
{
    if (!Writable(x, y))
        return;
    uint32_t& pixel = m_pixels[size_t(y) * size_t(m_stride) + size_t(x)];
    pixel = PaintOver(pixel, color);
}

// Every pixel gets the new alpha whatever the clip rectangle is; the colour bytes are kept.
void CDib::SetAlpha(uint8_t alpha)
{
    if (!HasPixels())
        return;
    const uint32_t a = uint32_t(alpha) << 24;
    for (uint32_t& pixel : m_pixels)
        pixel = (pixel & 0x00FFFFFF) | a;
}

void CDib::Fill(uint32_t color)
{
    if (!HasPixels())
        return;
    const uint32_t a = color >> 24;
    // Alpha 0 or 255 stores the word as given. Fill(0x00123456) therefore sets every pixel to
    // 0x00123456, unlike PaintOver, which would keep each pixel's colour bytes.
    if (a == 0 || a == 255) {
        std::fill(m_pixels.begin(), m_pixels.end(), color);
        return;
    }
    for (uint32_t& pixel : m_pixels)
        pixel = BlendColors(pixel, color);
}

bool CDib::ClipRectToImage(int* left, int* top, int* right, int* bottom) const
{
    if (!left || !top || !right || !bottom)
        return false;
    // The inclusive right and bottom edges become exclusive by adding 1 in 64 bits, so an edge at
    // INT_MAX cannot overflow. For example, (-5, 10, 200, 60) on a 100 x 50 image becomes (0, 10,
    // 99, 49). On false the four values are left unchanged.
    const int64_t l = std::max<int64_t>(*left, 0);
    const int64_t t = std::max<int64_t>(*top, 0);
    const int64_t r = std::min<int64_t>(int64_t(*right) + 1, GetWidth());
    const int64_t b = std::min<int64_t>(int64_t(*bottom) + 1, GetHeight());
    if (r <= l || b <= t)
        return false;
    *left = int(l);
    *top = int(t);
    *right = int(r - 1);
    *bottom = int(b - 1);
    return true;
}

void CDib::FillRectImpl(int left, int top, int right, int bottom, uint32_t color, bool solid)
{
    if (!ClipRectToImage(&left, &top, &right, &bottom))
        return;
    const uint32_t a = color >> 24;
    // solid stores every word as given. Otherwise the rule is Fill's: alpha 0 or 255 stores, and
    // anything between blends.
    const bool store = solid || a == 0 || a == 255;
    for (int y = top; y <= bottom; ++y) {
        uint32_t* row = m_pixels.data() + size_t(y) * size_t(m_stride);
        if (store) {
            // right + 1 because the clipped rectangle still includes its right column.
            std::fill(row + left, row + right + 1, color);
        } else {
            for (int x = left; x <= right; ++x)
                row[x] = BlendColors(row[x], color);
        }
    }
}

void CDib::FillRect(int left, int top, int right, int bottom, uint32_t color)
{
    FillRectImpl(left, top, right, bottom, color, false);
}

void CDib::FillRectSolid(int left, int top, int right, int bottom, uint32_t color)
{
    FillRectImpl(left, top, right, bottom, color, true);
}

void CDib::FillChecker(int cell, uint32_t color1, uint32_t color2)
{
    if (!HasPixels() || cell < 1)
        return;
    // color1 goes through Fill, so a partly transparent color1 is blended, while the color2 cells
    // go through FillRectSolid and are stored as given.
    Fill(color1);
    // color2 falls on cells where row + column is odd. The last row and column of cells may pass
    // the image edge and are cut by FillRectSolid. For example, with cell 8 and width 20, row 0
    // paints only column 1, x 8 to 15.
    for (int row = 0; int64_t(row) * cell < m_height; ++row) {
        const int y = row * cell;
        for (int column = (row % 2 == 0) ? 1 : 0; int64_t(column) * cell < m_width; column += 2) {
            const int x = column * cell;
            FillRectSolid(x, y, x + cell - 1, y + cell - 1, color2);
        }
    }
}

void CDib::FillTiled(int offsetX, int offsetY, const CDib* tile)
{
    if (!HasPixels())
        return;
    if (!tile || !tile->HasPixels())
        tile = &g_checkerboard;
    // g_checkerboard can itself be empty, and a tile equal to this would copy the image onto
    // itself.
    if (!tile->HasPixels() || tile == this)
        return;
    const int64_t tw = tile->m_width, th = tile->m_height;
    // A non-zero offset starts the first tile off the left edge. With tw 128 and offsetX 10, x0 is
    // -118, so tile column 118 lands on x 0. With offsetX -10, x0 is -138.
    const int64_t x0 = offsetX == 0 ? 0 : offsetX % tw - tw;
    const int64_t y0 = offsetY == 0 ? 0 : offsetY % th - th;
    // The loop can run past the right and bottom edges; CopyFrom cuts every tile to the image and
    // returns early for tiles that miss it.
    for (int64_t x = x0; x < m_width - x0; x += tw)
        for (int64_t y = y0; y < m_height - y0; y += th)
            CopyFrom(tile, int(x), int(y));
}

bool CDib::CopyTo(CDib* dst) const
{
    if (!dst || !HasPixels())
        return false;
    if (dst == this)
        return true;
    // dst is recreated only when it is empty or differs in size, and then it takes this image's
    // memoryOnly flag. A matching dst keeps its own flag and clip rectangle.
    if (!(dst->HasPixels() && dst->m_width == m_width && dst->m_height == m_height)) {
        if (!dst->Create(m_width, m_height, m_memoryOnly))
            return false;
    }
    // Both images have stride equal to width, so the vectors match word for word.
    std::copy(m_pixels.begin(), m_pixels.end(), dst->m_pixels.begin());
    return true;
}

bool CDib::Assign(const CDib* src)
{
    return src && src->CopyTo(this);
}

void CDib::CopyFrom(const CDib* src, int x, int y)
{
    if (!src || !HasPixels() || !src->HasPixels())
        return;
    // The source's top-left lands at (x, y), and a negative position skips source columns or rows.
    // For example, x = -3 with a source 10 wide on a 5-wide image gives sx 3, dx 0 and 5 columns.
    const int64_t sx = std::max<int64_t>(0, -int64_t(x)), sy = std::max<int64_t>(0, -int64_t(y));
    const int64_t dx = std::max<int64_t>(0, x), dy = std::max<int64_t>(0, y);
    const int64_t columns = std::min<int64_t>(src->m_width - sx, m_width - dx);
    const int64_t rows = std::min<int64_t>(src->m_height - sy, m_height - dy);
    if (columns <= 0 || rows <= 0)
        return;
    // memmove allows src to be this image, where rows may overlap. Words are replaced, alpha
    // included, with no regard for either clip rectangle.
    for (int64_t j = 0; j < rows; ++j)
        std::memmove(m_pixels.data() + (dy + j) * m_stride + dx,
            src->m_pixels.data() + (sy + j) * src->m_stride + sx, size_t(columns) * sizeof(uint32_t));
}

void CDib::PasteTo(CDib* dst, int x, int y) const
{
    if (!HasPixels() || !dst || !dst->HasPixels())
        return;
    // Source columns and rows that land on dst; the destination's clip rectangle plays no part.
    const int64_t firstColumn = std::max<int64_t>(0, -int64_t(x));
    // endColumn is exclusive. For example, width 10 at x = -3 on a dst 5 wide gives columns 3 to
    // 7, which land on dst 0 to 4.
    const int64_t endColumn = std::min<int64_t>(m_width, int64_t(dst->m_width) - x);
    const int64_t firstRow = std::max<int64_t>(0, -int64_t(y));
    const int64_t endRow = std::min<int64_t>(m_height, int64_t(dst->m_height) - y);
    if (firstColumn >= endColumn || firstRow >= endRow)
        return;
    // Pixels outside this image's clip rectangle arrive as transparent black, which erases.
    const int64_t clipLeft = std::clamp<int64_t>(m_clipRect.left, firstColumn, endColumn);
    const int64_t clipRight = std::clamp<int64_t>(m_clipRect.right, clipLeft, endColumn);
    for (int64_t j = firstRow; j < endRow; ++j) {
        const uint32_t* source = m_pixels.data() + j * m_stride;
        uint32_t* target = dst->m_pixels.data() + (y + j) * dst->m_stride;
        const bool rowInside = j >= m_clipRect.top && j < m_clipRect.bottom;
        // A row outside the clip rectangle's vertical range sets left and right to endColumn, so
        // the first loop erases its whole span.
        const int64_t left = rowInside ? clipLeft : endColumn, right = rowInside ? clipRight : endColumn;
        for (int64_t i = firstColumn; i < left; ++i)
            target[x + i] &= 0x00FFFFFF;
        for (int64_t i = left; i < right; ++i)
            target[x + i] = PaintOver(target[x + i], source[i]);
        for (int64_t i = right; i < endColumn; ++i)
            target[x + i] &= 0x00FFFFFF;
    }
}

void CDib::MirrorHorizontal()
{
    if (!HasPixels())
        return;
    for (int y = 0; y < m_height; ++y) {
        // Only the first m_width words of a row are reversed.
        auto row = m_pixels.begin() + ptrdiff_t(y) * m_stride;
        std::reverse(row, row + m_width);
    }
}

void CDib::FlipVertical()
{
    if (!HasPixels())
        return;
    // Row y swaps with row m_height - 1 - y for the top half only, so the middle row of an odd
    // height stays where it is.
    for (int y = 0; y < m_height / 2; ++y)
        std::swap_ranges(m_pixels.begin() + ptrdiff_t(y) * m_stride,
            m_pixels.begin() + ptrdiff_t(y) * m_stride + m_width,
            m_pixels.begin() + ptrdiff_t(m_height - 1 - y) * m_stride);
}

void CDib::Rotate(int mode)
{
    if (!HasPixels())
        return;
    const int w = m_width, h = m_height, s = m_stride;
    // The old pixels are copied first because Create either replaces the vector or, for a square
    // image, clears it.
    const std::vector<uint32_t> old = m_pixels;
    if (mode == 0 || mode == 1) {
        // A non-square image is recreated as not memory-only with a whole-image clip rectangle,
        // while a square one keeps both. If Create fails, the image is left empty.
        if (!Create(h, w, false))
            return;
        for (int j = 0; j < w; ++j) {
            for (int i = 0; i < h; ++i) {
                // For a clockwise turn (mode 0), new pixel (i, j) takes old (j, h - 1 - i). With w
                // 3 and h 2, new (0, 0) is old (0, 1): the bottom-left moves to the top-left.
                const uint32_t pixel = mode == 0 ? old[size_t(h - 1 - i) * s + size_t(j)]
                                                 : old[size_t(i) * s + size_t(w - 1 - j)];
                m_pixels[size_t(j) * m_stride + size_t(i)] = pixel;
            }
        }
        return;
    }
    // The half turn keeps the size and reads each pixel from the copy at (w - 1 - i, h - 1 - j).
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            m_pixels[size_t(j) * m_stride + size_t(i)] = old[size_t(h - 1 - j) * s + size_t(w - 1 - i)];
}

// Rows are always stored at stride == width, so there is nothing to move.
void CDib::PackRows() { }

void CDib::UnpackRows() { }

void CDib::AdjustColors(double hueShift, double lightnessShift, double saturationShift, double contrast)
{
    if (!HasPixels())
        return;
    constexpr int kBins = 11;
    double k = 0, mean = 0;
    if (contrast != 0) {
        // Raising contrast is amplified threefold. For example, contrast 0.5 gives k = 2.5, while
        // contrast -0.5 gives k = 0.5.
        k = contrast + 1;
        if (k > 1)
            k = (k - 1) * 3 + 1;
        int64_t bins[kBins] = {};
        int64_t visible = 0;
        for (uint32_t pixel : m_pixels) {
            // Fully transparent pixels (alpha byte 0) are left out of the histogram and are never
            // changed.
            if (pixel < 0x01000000)
                continue;
            CColorValue value(SwapRedBlue(pixel));
            // The bin is the lightness times ten, truncated and clamped to 0..10, so a pixel with
            // lightness 0.55 goes to bin 5.
            int bin = std::clamp(int(value.GetLightness() * 10), 0, kBins - 1);
            ++bins[bin];
            ++visible;
        }
        double sum = 0;
        for (int bin = 0; bin < kBins; ++bin)
            sum += bin / 10.0 * double(bins[bin]);
        // The mean is the average bin value scaled to 0..255. For example, if every visible pixel
        // is in bin 5, the mean is 127.5.
        mean = visible ? sum / double(visible) * 255 : 0;
    }

    // Runs of identical pixels reuse the previous result instead of converting each one again.
    bool havePrevious = false;
    uint32_t previousIn = 0, previousOut = 0;
    for (uint32_t& pixel : m_pixels) {
        if (pixel < 0x01000000)
            continue;
        if (havePrevious && pixel == previousIn) {
            pixel = previousOut;
            continue;
        }
        const uint32_t in = pixel;
        // The value is built from red, green and blue in their own places, so
        // that hue turns the way the colour controls show it; alpha rides along
        // as the fourth byte.
        CColorValue value(SwapRedBlue(pixel) | (pixel & 0xFF000000));
        value.SetHue(value.GetHue() + hueShift);
        if (saturationShift > 0)
            value.SetSaturation(value.GetSaturation() + saturationShift);
        value.SetLightness(value.GetLightness() + lightnessShift);
        const uint32_t ref = value.GetColorRef();
        uint32_t color = SwapRedBlue(ref) | (ref & 0xFF000000);

        if (saturationShift < 0) {
            const int red = int((color >> 16) & 0xFF), green = int((color >> 8) & 0xFF),
                      blue = int(color & 0xFF);
            // The weights sum to 100, so a pure red of 255 gives grey 7650 / 100 = 76.
            const uint32_t grey = uint32_t((green * 59 + red * 30 + blue * 11) / 100);
            const uint32_t greyWord = (grey << 16) | (grey << 8) | grey;
            // The colour is mixed toward its own grey with weight 1 + saturationShift, and its
            // alpha is kept.
            color = MixColors(color, greyWord, 1 + saturationShift, 0) | (color & 0xFF000000);
        }
        if (contrast != 0) {
            uint32_t result = color & 0xFF000000;
            // Shifts 0, 8 and 16 cover blue, green and red, while the alpha from result's first
            // line stays. For example, c 200, mean 127.5 and k 2.5 give 309.25, which is clamped
            // to 255.
            for (int shift = 0; shift <= 16; shift += 8) {
                const double c = double((color >> shift) & 0xFF);
                const double v = std::clamp((c - mean) * k + mean + 0.5, 0.0, 255.0);
                result |= uint32_t(v) << shift;
            }
            color = result;
        }
        pixel = color;
        havePrevious = true;
        previousIn = in;
        previousOut = color;
    }
}
