#include "canvas/ClipboardPort.h"
#include "canvas/ImagePaintArea.h"
#include "image/ColorValue.h"
#include "image/codecs/DibPicture.h"
#include "image/codecs/Gif.h"
#include "image/codecs/Jpeg.h"
#include "image/codecs/PackedDib.h"
#include "image/codecs/PictureReduce.h"
#include "image/codecs/Png.h"
#include "image/codecs/Tiff.h"
#include "image/codecs/WebP.h"

#include <array>

namespace {

// PNG on the clipboard: quick to make, the picture is small.
constexpr int kClipboardPngCompression = 6;

using Decoder = int (*)(ByteSpan, PictureSink&, IoResult*);

int DecodeOurDib(ByteSpan data, PictureSink& sink, IoResult* result)
{
    return DecodePackedDib(data, sink, result);
}

struct Format
{
    const char* mime;
    Decoder decode;
};

// Lossless forms first; every picture goes through the readers a file of its kind goes through,
// and their limits.
constexpr std::array<Format, 7> kReadOrder { {
    { kClipboardDibMime, &DecodeOurDib },
    { kClipboardPngMime, &DecodePng },
    { kClipboardBmpMime, &DecodeBmpFileAnyLayout },
    { "image/webp", &DecodeWebP },
    { "image/tiff", &DecodeTiff },
    { "image/gif", &DecodeGif },
    { "image/jpeg", &DecodeJpeg },
} };

// The questions of one look at the clipboard share one wait for its holder.
class ReadOfClipboard
{
public:
    explicit ReadOfClipboard(const ClipboardPort& port)
        : m_port(port)
    {
        m_port.BeginRead();
    }
    ~ReadOfClipboard() { m_port.EndRead(); }
    ReadOfClipboard(const ReadOfClipboard&) = delete;
    ReadOfClipboard& operator=(const ReadOfClipboard&) = delete;

private:
    const ClipboardPort& m_port;
};

IoResult HolderSilent(int seconds)
{
    return IoResult::Fail(IoFailure::CannotRead,
        "the program that holds the clipboard did not answer for " + std::to_string(seconds)
            + (seconds == 1 ? " second" : " seconds"));
}

// Refuses a picture larger than the caller takes before its pixels are
// decoded, and remembers its size for the message.
class CappedPictureSink : public PictureSink
{
public:
    CappedPictureSink(CDib& target, int maxSide)
        : m_inner(target, false)
        , m_maxSide(maxSide)
    {
    }
    uint32_t* Allocate(int width, int height) override
    {
        if (width > m_maxSide || height > m_maxSide) {
            m_refused = { width, height };
            return nullptr;
        }
        return m_inner.Allocate(width, height);
    }
    SIZE Refused() const { return m_refused; }

private:
    DibPictureSink m_inner;
    int m_maxSide;
    SIZE m_refused {};
};

IoResult TooLargeToPaste(int width, int height, int maxSide)
{
    // Larger pictures are for the import window, which scales them down;
    // until it exists they stay out of the document.
    const std::string side = std::to_string(maxSide);
    return IoResult::Fail(IoFailure::TooLarge,
        "the picture is " + std::to_string(width) + " x " + std::to_string(height)
            + " pixels; images are at most " + side + " x " + side);
}

} // namespace

bool ClipboardHasPicture(const ClipboardPort& port)
{
    const ReadOfClipboard read(port);
    for (const Format& format : kReadOrder)
        if (port.HasFormat(format.mime))
            return true;
    return false;
}

bool ReadClipboardPicture(
    const ClipboardPort& port, CDib* picture, IoResult* result, int maxSide, int64_t reduceAbovePixels)
{
    const ReadOfClipboard read(port);
    IoResult first;
    for (const Format& format : kReadOrder) {
        if (!port.HasFormat(format.mime))
            continue;
        const std::vector<uint8_t> bytes = port.Data(format.mime);
        if (port.SilentSeconds() > 0) {
            first = HolderSilent(port.SilentSeconds());
            break;
        }
        CappedPictureSink capped(*picture, maxSide);
        ReducingPictureSink reducing(capped, reduceAbovePixels > 0 ? reduceAbovePixels : kMaxDibPixels);
        PictureSink& sink = reduceAbovePixels > 0 ? static_cast<PictureSink&>(reducing) : capped;
        IoResult why;
        if (format.decode(ByteSpan(bytes.data(), bytes.size()), sink, &why) != 0) {
            picture->m_clipRect = RECT { 0, 0, picture->GetWidth(), picture->GetHeight() };
            return true;
        }
        if (reducing.Refused())
            why = reducing.Refusal("the import window");
        else if (capped.Refused().cx > 0)
            why = TooLargeToPaste(capped.Refused().cx, capped.Refused().cy, maxSide);
        // A picture refused for its size is not read again in another form.
        if (first.ok() || why.failure == IoFailure::TooLarge)
            first = why;
        if (why.failure == IoFailure::TooLarge)
            break;
    }
    if (first.ok())
        first = port.SilentSeconds() > 0
            ? HolderSilent(port.SilentSeconds())
            : IoResult::Fail(IoFailure::NotThisFormat, "the clipboard holds no picture");
    if (result)
        *result = first;
    return false;
}

bool WriteClipboardPicture(ClipboardPort& port, const CDib& picture, uint32_t backgroundRgb)
{
    const PictureView view = ViewOf(picture);
    if (view.Empty())
        return false;
    std::vector<uint32_t> words(size_t(view.width) * size_t(view.height));
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
            const uint32_t pixel = view.Row(y)[x];
            words[size_t(y) * size_t(view.width) + size_t(x)]
                = (pixel >> 24) ? pixel : (backgroundRgb & 0x00FFFFFF);
        }
    std::vector<ClipboardItem> items;
    items.push_back(
        { kClipboardDibMime, EncodePackedDib32({ words.data(), view.width, view.height, view.width }) });
    std::vector<uint8_t> png;
    if (EncodePng(MakeRgbaPngImage(view), 0, kClipboardPngCompression, png))
        items.push_back({ kClipboardPngMime, std::move(png) });
    return port.SetContents(items, picture);
}

bool CImagePaintArea::CopyToClipboard(ClipboardPort& port)
{
    if (!m_image)
        return false;
    const uint32_t background = SwapRedBlue(m_paint.background);
    if (HasSelection() && m_tool == TOOL_SELECT)
        return WriteClipboardPicture(port, m_floatingLayer, background);
    if (!HasSelection())
        return WriteClipboardPicture(port, *m_image, background);
    // A selection kept by another tool: its area, copied out of the image;
    // whatever of it lies outside the image is transparent.
    const RECT s = NormalisedSelection(m_selection);
    CPaintDib area;
    if (!area.Create(s.Width(), s.Height(), false))
        return false;
    area.CopyFrom(m_image, -s.left, -s.top);
    return WriteClipboardPicture(port, area, background);
}

bool CImagePaintArea::PasteFromClipboard(const ClipboardPort& port, IoResult* result)
{
    if (!m_image)
        return false;
    CPaintDib picture;
    if (!ReadClipboardPicture(port, &picture, result, kMaxPasteSide))
        return false;
    SaveUndoState();
    PasteFloating(picture);
    return true;
}

void CImagePaintArea::PasteFloating(const CDib& picture)
{
    if (!m_image || picture.GetWidth() < 1)
        return;
    // A layer afloat is dropped where it lies, and the picture floats over
    // the image at its top-left corner.
    CompositeFloatingLayer();
    m_vertexCount = 0;
    if (m_tool != TOOL_SELECT) {
        m_previousTool = m_tool;
        m_tool = TOOL_SELECT;
    }
    m_image->m_clipRect = ImageRect();
    m_image->CopyTo(&m_baseImage);
    picture.CopyTo(&m_floatingLayer);
    m_selection = RECT { 0, 0, picture.GetWidth(), picture.GetHeight() };
    ClipToSelection();
    CompositeFloatingLayer();
    MarkImageChanged();
    m_host->Invalidate();
}
