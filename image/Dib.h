#pragma once

// The one image type of the program: 32-bit pixels, one colour word each
// (bytes blue, green, red, alpha in memory), straight alpha, rows top-down,
// pixel (x, y) at index stride * y + x. A pixel is visible when its alpha is
// not 0. Images are held by value; pixel data moves between images through
// the copy operations, never by copying the object.

#include "platform/IoResult.h"
#include "platform/LogFont.h"
#include "platform/SizeLimits.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// A rectangle whose left edge is this value is "not set"; a new image's clip
// rectangle starts so and contains no point.
constexpr int kUnsetRectLeft = -9999;

// Create accepts at most kMaxDibSide x kMaxDibSide and kMaxDibPixels pixels.

class CDib
{
public:
    CDib() = default;
    virtual ~CDib();
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;
    CDib(CDib&& other) noexcept;
    CDib& operator=(CDib&& other) noexcept;

    // Lifecycle. memoryOnly images never meet the drawing surface: they draw
    // no text and cannot be drawn onto another image (Draw returns 0). The
    // same size again only clears the image to transparent black.
    virtual bool Create(int width, int height, bool memoryOnly);
    virtual void Destroy();

    // Queries; 0 while the image has no pixels.
    int GetWidth() const;
    int GetHeight() const;
    int GetStride() const;
    size_t GetImageSize() const; // bytes of the pixel array
    bool IsMemoryOnly() const { return m_memoryOnly; }
    uint32_t* GetPixels();
    const uint32_t* GetPixels() const;

    // Drawing onto another image: nearest-neighbour, whole words (alpha
    // included). Rectangles are half-open. Both images must live on the
    // drawing surface: 0 (nothing drawn) when either is memory-only, else the
    // number of rows drawn.
    int StretchDraw(CDib* target, const RECT* dst, const RECT* src) const;
    int Draw(CDib* target, const RECT* dst) const;

    // Pixel writes honour the clip rectangle and the image bounds.
    void SetPixel(int x, int y, uint32_t color);
    void BlendPixel(int x, int y, uint32_t color);
    void SetAlpha(uint8_t alpha);

    // Fills. Fill rectangles include their right column and bottom row and are
    // cut to the image, not to the clip rectangle.
    void Fill(uint32_t color);
    virtual void FillRect(int left, int top, int right, int bottom, uint32_t color);
    void FillRectSolid(int left, int top, int right, int bottom, uint32_t color);
    bool ClipRectToImage(int* left, int* top, int* right, int* bottom) const;
    void FillChecker(int cell, uint32_t color1, uint32_t color2);
    void FillTiled(int offsetX, int offsetY, const CDib* tile = nullptr);

    // Copies.
    bool CopyTo(CDib* dst) const;
    bool Assign(const CDib* src);
    void CopyFrom(const CDib* src, int x, int y);
    void PasteTo(CDib* dst, int x, int y) const;

    // Text: x above 0xFFFFFF right-aligns at x - 0xFFFFFF and bottom-aligns at y.
    virtual void DrawText(int x, int y, const std::string& text, const LOGFONT* font, uint32_t color);

    // Transforms.
    void MirrorHorizontal();
    void FlipVertical();
    void Rotate(int mode); // 0 clockwise, 1 counter-clockwise, other: half turn
    void PackRows();
    void UnpackRows();
    void AdjustColors(double hueShift, double lightnessShift, double saturationShift, double contrast);

    // Compositing (none of these looks at the clip rectangle).
    void AlphaBlend(const CDib* src);
    void AlphaBlendOpacity(const CDib* src, int opacity);
    bool AlphaBlendMasked(const CDib* src, const CDib* mask);
    void AlphaBlendAt(const CDib* src, int x, int y, int opacity);
    void AlphaBlendRect(const CDib* src, int x, int y, int srcLeft, int srcTop, int srcRight, int srcBottom);
    void AlphaBlendRectOpacity(
        const CDib* src, int x, int y, int srcLeft, int srcTop, int srcRight, int srcBottom, int opacity);
    void CompositeOverColor(uint32_t background, uint8_t alphaThreshold, bool clearBelow);

    // Colour reduction. indices take one byte per pixel, rows of width bytes.
    // The palette must hold the colours found (at most nColors) plus one for
    // the transparent index; a buffer too small, nColors outside 0..256 or a
    // caller's palette that does not fit byte indices is refused (false).
    bool ConvertToIndexed(int nColors, std::span<uint8_t> indices, std::span<RGBQUAD> palette,
        bool computePalette, bool transparentIndex, bool dither) const;
    void ReduceColors(int nColors, std::span<RGBQUAD> paletteOut = {});

    // Picture files (image/codecs/). Readers give 0 on failure and otherwise a
    // value describing the source; writers give false on failure and replace a
    // file only once all of it was written. Either puts the reason of a failure
    // into result when one is given.
    int Load(const std::string& path, bool memoryOnly, IoResult* result = nullptr);
    int LoadBmp(const std::string& path, bool memoryOnly, IoResult* result = nullptr);
    int LoadBmpFromMemory(const uint8_t* data, size_t size, bool memoryOnly, IoResult* result = nullptr);
    bool SaveBmp(const std::string& path, int bitsPerPixel, bool dither, IoResult* result = nullptr) const;
    size_t WriteBmp4(std::vector<uint8_t>& out, bool dither) const;
    size_t WriteBmp8(std::vector<uint8_t>& out, bool dither) const;
    size_t WriteBmp24(std::vector<uint8_t>& out) const;
    size_t WriteBmp32(std::vector<uint8_t>& out) const;
    int LoadPng(const std::string& path, uint64_t offset, bool memoryOnly, IoResult* result = nullptr);
    int LoadPngFromMemory(const uint8_t* data, size_t size, bool memoryOnly, IoResult* result = nullptr);
    bool SavePng(const std::string& path, int bitDepth, int dpi, IoResult* result = nullptr) const;
    size_t SavePngToMemory(uint8_t* buffer, size_t capacity, int bitDepth, int dpi) const;
    int BeginApng(
        const std::string& path, int width, int height, int frameCount, int playCount, int bitDepth, int dpi);
    int AddApngFrame(const CDib* frame, int delayMs);
    int EndApng(bool finish, IoResult* result = nullptr);
    bool SaveGif(const std::string& path, bool dither, IoResult* result = nullptr) const;
    bool SaveJpeg(
        const std::string& path, bool colour, int quality, int dpi, IoResult* result = nullptr) const;
    int LoadTiff(const std::string& path, bool memoryOnly, IoResult* result = nullptr);
    int LoadWebP(const std::string& path, bool memoryOnly, IoResult* result = nullptr);
    bool SaveWebP(const std::string& path, int quality, IoResult* result = nullptr) const;
    bool BeginAnimatedWebP(int width, int height, int loopCount);
    bool AddAnimatedWebPFrame(const CDib* frame, int quality, int durationMs);
    bool EndAnimatedWebP(const std::string& path, IoResult* result = nullptr);
    static bool SetDefaultIccProfile(const void* data, size_t size);
    static void FreeDefaultIccProfile();

    // Resampling (image/TwoPassScale.cpp). Rectangles are half-open; all four
    // destination coordinates -1 mean the whole of dst.
    void ResampleRectTo(CDib* dst, int srcLeft, int srcTop, int srcRight, int srcBottom, double filterWidth,
        int dstLeft, int dstTop, int dstRight, int dstBottom, bool alphaOnly, int filter) const;
    void ResampleTo(CDib* dst, double filterWidth, int dstLeft, int dstTop, int dstRight, int dstBottom,
        bool alphaOnly, int filter) const;

    // The half-open rectangle of pixels that SetPixel and BlendPixel may
    // change; users of the image set it directly.
    RECT m_clipRect { kUnsetRectLeft, 0, 0, 0 };

protected:
    bool HasPixels() const { return m_hasHeader && !m_pixels.empty(); }
    bool Writable(int x, int y) const;
    void FillRectImpl(int left, int top, int right, int bottom, uint32_t color, bool solid);
    void MoveFrom(CDib& other) noexcept;

    std::vector<uint32_t> m_pixels;
    // False for a pixel snapshot: it holds pixels but answers every query as
    // an empty image.
    bool m_hasHeader = false;
    bool m_memoryOnly = false;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;

    // Output streams opened through this image; dropping one abandons it
    // without touching the target file.
    struct ApngStream;
    struct WebPAnimStream;
    static void DropApngStream(ApngStream* stream);
    static void DropWebPAnimStream(WebPAnimStream* stream);
    std::unique_ptr<ApngStream, void (*)(ApngStream*)> m_apngStream { nullptr, &DropApngStream };
    std::unique_ptr<WebPAnimStream, void (*)(WebPAnimStream*)> m_webpAnimStream { nullptr,
        &DropWebPAnimStream };
};

// 128 x 128 memory-only checkerboard of 8-pixel squares (top-left white,
// neighbours 0xFFF8F8F8): the default tile of FillTiled and the background on
// which transparent pixels are shown.
extern CDib g_checkerboard;
