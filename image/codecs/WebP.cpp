#include "image/codecs/WebP.h"

#include "image/codecs/CodecLibraries.h"
#include "image/codecs/DibPicture.h"
#include "platform/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The functions of libwebp and libwebpmux, once Libwebp() / Libwebpmux() have said
// they are loaded.
const LibwebpFunctions& webpCalls()
{
    return Libwebp().call;
}
const LibwebpmuxFunctions& webpmuxCalls()
{
    return Libwebpmux().call;
}

// The reason animations cannot be written: either library missing.
const std::string* animationLibraryFailure()
{
    if (!Libwebp().Loaded())
        return &Libwebp().failure;
    if (!Libwebpmux().Loaded())
        return &Libwebpmux().failure;
    return nullptr;
}

constexpr int kLosslessQuality = 100;
constexpr float kPresetQuality = 75.0f;

// libwebp tells a picture's size from its header alone, so a file cut short
// (or one with a canvas header and no image) would have its whole picture
// allocated before the decoder found the data missing. The image chunk, and
// every chunk before it, must lie inside the data.
bool imageChunkPresent(ByteSpan data)
{
    constexpr uint64_t kRiffHeaderBytes = 12; // "RIFF", size, "WEBP"
    constexpr uint64_t kChunkHeaderBytes = 8;
    if (data.size() < kRiffHeaderBytes || std::memcmp(data.data(), "RIFF", 4) != 0)
        return true; // a bare bitstream: nothing but the decoder can judge it
    uint64_t position = kRiffHeaderBytes;
    uint32_t length = 0;
    while (ReadU32At(data, position + 4, length)) {
        if (!RangeInside(position + kChunkHeaderBytes, length, data.size()))
            return false;
        const uint8_t* id = data.data() + position;
        if (std::memcmp(id, "VP8 ", 4) == 0 || std::memcmp(id, "VP8L", 4) == 0)
            return true;
        position += kChunkHeaderBytes + length + (length & 1);
    }
    return false;
}

} // namespace

int DecodeWebP(std::span<const uint8_t> data, PictureSink& sink, IoResult* result)
{
    constexpr const char* kDamaged = "the WebP file is damaged or cut short";
    // A file is a RIFF container of form "WEBP"; a bare bitstream is left to the decoder.
    const bool riffWebP = data.size() >= 12 && std::memcmp(data.data(), "RIFF", 4) == 0
        && std::memcmp(data.data() + 8, "WEBP", 4) == 0;
    if (!Libwebp().Loaded())
        return Report(result, IoFailure::Unsupported, Libwebp().failure);
    WebPBitstreamFeatures features {};
    const VP8StatusCode status = data.empty()
        ? VP8_STATUS_NOT_ENOUGH_DATA
        : webpCalls().WebPGetFeaturesInternal(data.data(), data.size(), &features, WEBP_DECODER_ABI_VERSION);
    if (status == VP8_STATUS_UNSUPPORTED_FEATURE)
        return Report(result, IoFailure::Unsupported, "this kind of WebP picture is not read");
    if (status != VP8_STATUS_OK)
        return riffWebP ? Report(result, IoFailure::Damaged, kDamaged)
                        : Report(result, IoFailure::NotThisFormat, "not a WebP file");
    if (features.has_animation)
        return Report(result, IoFailure::Unsupported, "animated WebP pictures are not read");
    if (!PictureSizeAllowed(features.width, features.height))
        return Report(result, IoFailure::TooLarge, PictureTooLarge("the WebP picture"));
    if (!imageChunkPresent(data))
        return Report(result, IoFailure::Damaged, kDamaged);
    const int bits = features.has_alpha ? 32 : 24;
    // libwebp holds a lossless picture whole (its colour words), and a lossy one's alpha plane,
    // however small it is asked for: past the limit such a picture is refused before libwebp
    // allocates anything. A lossy picture without alpha is decoded a few rows at a time.
    constexpr int kLossy = 1;
    const bool heldWhole = features.format != kLossy || features.has_alpha;
    if (!PictureHeldAllowed(sink, features.width, features.height, heldWhole))
        return Report(result, IoFailure::TooLarge,
            PictureHeldTooLarge("the WebP picture", features.width, features.height,
                heldWhole ? (features.format != kLossy
                        ? " of lossless data, which are held whole however small it is read"
                        : " with an alpha plane, which is held whole however small it is read")
                          : ""));
    // A sink that keeps the picture smaller gets it from libwebp's own scaling, which decodes
    // a few rows at a time.
    const int reduction = sink.Reduction(features.width, features.height);
    if (reduction > 1) {
        const int width = (features.width + reduction - 1) / reduction;
        const int height = (features.height + reduction - 1) / reduction;
        if (!sink.BeginRows(width, height))
            return Report(result, IoFailure::TooLarge, "the WebP picture is too large to be made");
        WebPDecoderConfig config;
        if (!webpCalls().WebPInitDecoderConfigInternal(&config, WEBP_DECODER_ABI_VERSION))
            return Report(result, IoFailure::Unsupported, "this kind of WebP picture is not read");
        config.options.use_scaling = 1;
        config.options.scaled_width = width;
        config.options.scaled_height = height;
        config.output.colorspace = MODE_BGRA;
        config.output.is_external_memory = 1;
        // libwebp writes the whole scaled picture: straight into the sink when its rows lie one
        // after another there, else through a buffer.
        std::vector<uint32_t> scaled;
        uint32_t* first = sink.Row(0);
        const bool direct = sink.Row(height - 1) == first + size_t(height - 1) * size_t(width);
        if (!direct)
            scaled.assign(size_t(width) * size_t(height), 0);
        uint32_t* pixels = direct ? first : scaled.data();
        config.output.u.RGBA.rgba = reinterpret_cast<uint8_t*>(pixels);
        config.output.u.RGBA.stride = width * 4;
        config.output.u.RGBA.size = size_t(width) * 4 * size_t(height);
        if (webpCalls().WebPDecode(data.data(), data.size(), &config) != VP8_STATUS_OK)
            return Report(result, IoFailure::Damaged, kDamaged);
        for (int y = 0; y < height; ++y) {
            if (!direct)
                std::copy_n(scaled.data() + size_t(y) * size_t(width), width, sink.Row(y));
            sink.RowDone(y);
        }
        return bits;
    }
    uint32_t* pixels = sink.Allocate(features.width, features.height);
    if (!pixels)
        return Report(result, IoFailure::TooLarge, "the WebP picture is too large to be made");
    const size_t stride = size_t(features.width) * 4;
    if (!webpCalls().WebPDecodeBGRAInto(data.data(), data.size(), reinterpret_cast<uint8_t*>(pixels),
            stride * size_t(features.height), int(stride)))
        return Report(result, IoFailure::Damaged, kDamaged);
    return bits;
}

bool EncodeWebP(const PictureView& view, int quality, std::vector<uint8_t>& out)
{
    if (view.Empty() || view.width > WEBP_MAX_DIMENSION || view.height > WEBP_MAX_DIMENSION
        || !Libwebp().Loaded())
        return false;
    const auto* bgra = reinterpret_cast<const uint8_t*>(view.pixels);
    uint8_t* encoded = nullptr;
    const int stride = view.stride * 4;
    const size_t size = quality == kLosslessQuality
        ? webpCalls().WebPEncodeLosslessBGRA(bgra, view.width, view.height, stride, &encoded)
        : webpCalls().WebPEncodeBGRA(
            bgra, view.width, view.height, stride, float(std::clamp(quality, 0, 100)), &encoded);
    if (size == 0 || !encoded) {
        webpCalls().WebPFree(encoded);
        return false;
    }
    out.insert(out.end(), encoded, encoded + size);
    webpCalls().WebPFree(encoded);
    return true;
}

int CDib::LoadWebP(const std::string& path, bool memoryOnly, IoResult* result)
{
    return LoadPictureFile(*this, path, memoryOnly, &DecodeWebP, result);
}

bool CDib::SaveWebP(const std::string& path, int quality, IoResult* result) const
{
    if (!Libwebp().Loaded())
        return Report(result, IoFailure::CannotWrite, Libwebp().failure) != 0;
    std::vector<uint8_t> out;
    const bool encoded = EncodeWebP(ViewOf(*this), quality, out);
    return FinishPictureWrite(encoded, "the picture could not be made into a WebP file", path, out, result);
}

struct CDib::WebPAnimStream
{
    WebPAnimEncoder* encoder = nullptr;
    int nextFrameTime = 0;
    ~WebPAnimStream()
    {
        if (encoder)
            webpmuxCalls().WebPAnimEncoderDelete(encoder);
    }
};

void CDib::DropWebPAnimStream(WebPAnimStream* stream)
{
    delete stream;
}

bool CDib::BeginAnimatedWebP(int width, int height, int loopCount)
{
    m_webpAnimStream.reset();
    WebPAnimEncoderOptions options;
    if (animationLibraryFailure() || width <= 0 || height <= 0
        || !webpmuxCalls().WebPAnimEncoderOptionsInitInternal(&options, WEBP_MUX_ABI_VERSION))
        return false;
    options.anim_params.loop_count = loopCount;
    options.kmax = 1; // every frame a key frame
    auto stream = std::make_unique<WebPAnimStream>();
    stream->encoder
        = webpmuxCalls().WebPAnimEncoderNewInternal(width, height, &options, WEBP_MUX_ABI_VERSION);
    if (!stream->encoder)
        return false;
    m_webpAnimStream.reset(stream.release());
    return true;
}

bool CDib::AddAnimatedWebPFrame(const CDib* frame, int quality, int durationMs)
{
    if (!frame || frame->GetWidth() <= 0 || !m_webpAnimStream)
        return false;
    WebPAnimStream& s = *m_webpAnimStream;
    bool accepted = false;
    WebPConfig config;
    WebPPicture picture;
    if (webpCalls().WebPConfigInitInternal(
            &config, WEBP_PRESET_DEFAULT, kPresetQuality, WEBP_ENCODER_ABI_VERSION)
        && webpCalls().WebPPictureInitInternal(&picture, WEBP_ENCODER_ABI_VERSION)) {
        config.lossless = quality == kLosslessQuality;
        config.quality = float(std::clamp(quality, 0, 100));
        // The encoder reads the frame through the picture; a copy keeps the frame const.
        std::vector<uint32_t> argb(
            frame->GetPixels(), frame->GetPixels() + size_t(frame->GetStride()) * size_t(frame->GetHeight()));
        picture.use_argb = 1;
        picture.width = frame->GetWidth();
        picture.height = frame->GetHeight();
        picture.argb = argb.data();
        picture.argb_stride = frame->GetStride();
        accepted = webpmuxCalls().WebPAnimEncoderAdd(s.encoder, &picture, s.nextFrameTime, &config) != 0;
        webpCalls().WebPPictureFree(&picture);
    }
    s.nextFrameTime += durationMs;
    return accepted;
}

bool CDib::EndAnimatedWebP(const std::string& path, IoResult* result)
{
    if (const std::string* failure = animationLibraryFailure())
        return Report(result, IoFailure::CannotWrite, *failure) != 0;
    if (!m_webpAnimStream)
        return Report(result, IoFailure::CannotWrite, "no animation was begun") != 0;
    std::unique_ptr<WebPAnimStream> stream(m_webpAnimStream.release());
    if (path.empty())
        return Report(result, IoFailure::CannotWrite, "no file name was given") != 0;
    WebPData assembled;
    WebPDataInit(&assembled);
    const bool encoded
        = webpmuxCalls().WebPAnimEncoderAdd(stream->encoder, nullptr, stream->nextFrameTime, nullptr)
        && webpmuxCalls().WebPAnimEncoderAssemble(stream->encoder, &assembled);
    const bool written = FinishPictureWrite(encoded, "the animation could not be made into a WebP file", path,
        std::span(assembled.bytes, assembled.size), result);
    webpCalls().WebPFree(const_cast<uint8_t*>(assembled.bytes));
    return written;
}
