#include "image/codecs/WebP.h"

#include "image/codecs/DibPicture.h"
#include "platform/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <webp/decode.h>
#include <webp/encode.h>
#include <webp/mux.h>

namespace {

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

int DecodeWebP(std::span<const uint8_t> data, PictureSink& sink)
{
    WebPBitstreamFeatures features {};
    if (data.empty() || WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK)
        return 0;
    if (features.has_animation || !PictureSizeAllowed(features.width, features.height))
        return 0;
    if (!imageChunkPresent(data))
        return 0;
    uint32_t* pixels = sink.Allocate(features.width, features.height);
    if (!pixels)
        return 0;
    const size_t stride = size_t(features.width) * 4;
    if (!WebPDecodeBGRAInto(data.data(), data.size(), reinterpret_cast<uint8_t*>(pixels),
            stride * size_t(features.height), int(stride)))
        return 0;
    return features.has_alpha ? 32 : 24;
}

bool EncodeWebP(const PictureView& view, int quality, std::vector<uint8_t>& out)
{
    if (view.Empty() || view.width > WEBP_MAX_DIMENSION || view.height > WEBP_MAX_DIMENSION)
        return false;
    const auto* bgra = reinterpret_cast<const uint8_t*>(view.pixels);
    uint8_t* encoded = nullptr;
    const int stride = view.stride * 4;
    const size_t size = quality == kLosslessQuality
        ? WebPEncodeLosslessBGRA(bgra, view.width, view.height, stride, &encoded)
        : WebPEncodeBGRA(bgra, view.width, view.height, stride, float(std::clamp(quality, 0, 100)), &encoded);
    if (size == 0 || !encoded) {
        WebPFree(encoded);
        return false;
    }
    out.insert(out.end(), encoded, encoded + size);
    WebPFree(encoded);
    return true;
}

int CDib::LoadWebP(const std::string& path, bool memoryOnly)
{
    const auto data = ReadPictureFile(path);
    if (!data)
        return 0;
    DibPictureSink sink(*this, memoryOnly);
    return DecodeWebP(BytesOf(*data), sink);
}

bool CDib::SaveWebP(const std::string& path, int quality) const
{
    std::vector<uint8_t> out;
    return EncodeWebP(ViewOf(*this), quality, out) && WritePictureFile(path, out);
}

struct CDib::WebPAnimStream
{
    WebPAnimEncoder* encoder = nullptr;
    int nextFrameTime = 0;
    ~WebPAnimStream() { WebPAnimEncoderDelete(encoder); }
};

void CDib::DropWebPAnimStream(WebPAnimStream* stream)
{
    delete stream;
}

bool CDib::BeginAnimatedWebP(int width, int height, int loopCount)
{
    m_webpAnimStream.reset();
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options) || width <= 0 || height <= 0)
        return false;
    options.anim_params.loop_count = loopCount;
    options.kmax = 1; // every frame a key frame
    auto stream = std::make_unique<WebPAnimStream>();
    stream->encoder = WebPAnimEncoderNew(width, height, &options);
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
    if (WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, kPresetQuality) && WebPPictureInit(&picture)) {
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
        accepted = WebPAnimEncoderAdd(s.encoder, &picture, s.nextFrameTime, &config) != 0;
        WebPPictureFree(&picture);
    }
    s.nextFrameTime += durationMs;
    return accepted;
}

bool CDib::EndAnimatedWebP(const std::string& path)
{
    if (!m_webpAnimStream)
        return false;
    std::unique_ptr<WebPAnimStream> stream(m_webpAnimStream.release());
    if (path.empty())
        return false;
    bool written = false;
    WebPData assembled;
    WebPDataInit(&assembled);
    if (WebPAnimEncoderAdd(stream->encoder, nullptr, stream->nextFrameTime, nullptr)
        && WebPAnimEncoderAssemble(stream->encoder, &assembled))
        written = WritePictureFile(path, std::span(assembled.bytes, assembled.size));
    WebPDataClear(&assembled);
    return written;
}
