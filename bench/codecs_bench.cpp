// Speed of the resampler and the picture codecs. Run in Release: scripts/bench codecs_bench.
// bench/pillow_resize.py times Pillow's resize with the same filters for comparison.

#include "BenchPhoto.h"
#include "image/Dib.h"
#include "image/TwoPassScale.h"
#include "image/codecs/Gif.h"
#include "image/codecs/Jpeg.h"
#include "image/codecs/Png.h"
#include "image/codecs/WebP.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <gif_lib.h>
#include <iterator>
#include <png.h>
#include <random>

namespace {

// A function-local static builds the photo on first use and shares it across the resample and
// JPEG/WebP benchmarks.
CDib& photo()
{
    static CDib dib = MakeBenchPhoto(true);
    return dib;
}

void resample(benchmark::State& state, int filter)
{
    // range(0) is the target side, 32 or 256 as registered below.
    const int side = int(state.range(0));
    CDib& src = photo();
    CDib dst;
    // The destination is made once, so each pass times only resampling into the existing buffer.
    dst.Create(side, side, true);
    for (auto _ : state) {
        src.ResampleTo(&dst, 0.0, -1, -1, -1, -1, false, filter);
        benchmark::DoNotOptimize(dst.GetPixels());
    }
}

void BM_ResampleLanczos3(benchmark::State& state)
{
    resample(state, kResampleLanczos3);
}
void BM_ResampleBilinear(benchmark::State& state)
{
    resample(state, kResampleBilinear);
}
BENCHMARK(BM_ResampleLanczos3)->Arg(32)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleBilinear)->Arg(32)->Arg(256)->Unit(benchmark::kMillisecond);

std::vector<uint32_t>& icon256()
{
    // The picture is built once: an opaque disc of radius 110 around (128,128) with transparent
    // corners. Pixel (128,128) is 0xFF808000, while (0,0) has 128² + 128² = 32768 ≥ 12100 and so
    // gets alpha 0.
    static std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> p(256 * 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const int dx = x - 128, dy = y - 128;
                const uint32_t a = dx * dx + dy * dy < 110 * 110 ? 255u : 0u;
                p[size_t(y) * 256 + size_t(x)]
                    = (a << 24) | (uint32_t(x) << 16) | (uint32_t(y) << 8) | uint32_t((x ^ y) & 0xFF);
            }
        return p;
    }();
    return pixels;
}

std::vector<uint8_t> encodedIcon()
{
    std::vector<uint8_t> out;
    // The icon is encoded afresh on each call. The decode benchmarks call this once, before their
    // loops.
    EncodePng(MakeRgbaPngImage({ icon256().data(), 256, 256, 256 }), 0, 9, out);
    return out;
}

void BM_PngEncode(benchmark::State& state)
{
    const PngImage image = MakeRgbaPngImage({ icon256().data(), 256, 256, 256 });
    for (auto _ : state) {
        std::vector<uint8_t> out;
        EncodePng(image, 0, 9, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_PngDecode(benchmark::State& state)
{
    const auto png = encodedIcon();
    for (auto _ : state) {
        // A new sink each pass means every decode starts from an empty buffer.
        BufferPictureSink sink;
        benchmark::DoNotOptimize(DecodePng(png, sink));
    }
}

// The same work with libpng alone: memory callbacks, BGRA rows straight in and out.
struct Reader
{
    const uint8_t* data;
    // pos counts the bytes already handed to libpng.
    size_t size, pos;
};

void bareRead(png_structp png, png_bytep out, png_size_t n)
{
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // Comparing the remaining bytes with n avoids computing pos + n. png_error does not return: it
    // longjmps to the setjmp in the caller.
    if (r->size - r->pos < n)
        png_error(png, "short");
    std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
}

void bareWrite(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// The output goes straight into a vector, so there is nothing to flush.
void bareFlush(png_structp) { }

void BM_BareLibpngEncode(benchmark::State& state)
{
    const auto& pixels = icon256();
    for (auto _ : state) {
        std::vector<uint8_t> out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // If libpng fails, it longjmps back here with a nonzero value and skips the rest.
        // png_destroy_write_struct below runs on both paths.
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_set_write_fn(png, &out, bareWrite, bareFlush);
            png_set_compression_level(png, 9);
            png_set_IHDR(png, info, 256, 256, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            // The pixels are 0xAARRGGBB words, which a little-endian machine stores as B, G, R, A
            // bytes. png_set_bgr swaps them into the RGBA order the header declares.
            png_set_bgr(png);
            for (int y = 0; y < 256; ++y)
                png_write_row(png, reinterpret_cast<png_const_bytep>(pixels.data() + size_t(y) * 256));
            png_write_end(png, nullptr);
        }
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_BareLibpngDecode(benchmark::State& state)
{
    const auto png = encodedIcon();
    // The row buffer is allocated once and overwritten on every pass.
    std::vector<uint32_t> pixels(256 * 256);
    for (auto _ : state) {
        // The reader restarts at byte 0 each pass, because bareRead advances pos.
        Reader r { png.data(), png.size(), 0 };
        png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(p);
        if (setjmp(png_jmpbuf(p)) == 0) {
            png_set_read_fn(p, &r, bareRead);
            png_read_info(p, info);
            png_set_bgr(p);
            // The update call applies the BGR transform before any row is read.
            png_read_update_info(p, info);
            for (int y = 0; y < 256; ++y)
                png_read_row(p, reinterpret_cast<png_bytep>(pixels.data() + size_t(y) * 256), nullptr);
            png_read_end(p, nullptr);
        }
        png_destroy_read_struct(&p, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// A 143-byte file whose text chunk claims 553 MB: it must be refused at once,
// not after libpng has made room for the chunk.
void BM_PngDecodeLyingChunk(benchmark::State& state)
{
    std::ifstream in(QN_TEST_DATA_DIR "/crashers/png/text-chunk-past-end.png", std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), {});
    // A missing file reads as an empty vector, so the size check also covers the file not being
    // found.
    if (png.size() != 143)
        state.SkipWithError("tests/data/crashers/png/text-chunk-past-end.png is missing");
    for (auto _ : state) {
        BufferPictureSink sink;
        benchmark::DoNotOptimize(DecodePng(png, sink));
    }
}

BENCHMARK(BM_PngEncode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLibpngEncode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLibpngDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PngDecodeLyingChunk)->Unit(benchmark::kMicrosecond);

std::vector<uint8_t>& indices1024()
{
    // Values come from 16 x 16 blocks, using the XOR of block coordinates plus 0–3 of noise. For
    // example, x=40, y=20 gives 2 ^ 1 = 3, then 3 to 6. The largest is 63 + 3 = 66, so no value
    // wraps.
    static std::vector<uint8_t> indices = [] {
        std::vector<uint8_t> v(1024 * 1024);
        std::mt19937 random(3);
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x)
                v[size_t(y) * 1024 + size_t(x)] = uint8_t(((x / 16) ^ (y / 16)) + (random() % 4));
        return v;
    }();
    return indices;
}

std::vector<uint32_t> gifPalette()
{
    std::vector<uint32_t> palette(256);
    // The product can carry into the top byte: i=255 gives 0x010201FB. ORing with 0xFF000000
    // absorbs that carry, giving 0xFF0201FB.
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = 0xFF000000 | (i * 0x010305);
    return palette;
}

void BM_GifEncode(benchmark::State& state)
{
    const auto palette = gifPalette();
    for (auto _ : state) {
        std::vector<uint8_t> out;
        EncodeGif(indices1024().data(), 1024, 1024, palette, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_GifDecode(benchmark::State& state)
{
    std::vector<uint8_t> gif;
    EncodeGif(indices1024().data(), 1024, 1024, gifPalette(), gif);
    for (auto _ : state) {
        BufferPictureSink sink;
        benchmark::DoNotOptimize(DecodeGif(gif, sink));
    }
}

// The same picture through giflib, in memory, for comparison.
void BM_GiflibEncode(benchmark::State& state)
{
    const auto palette = gifPalette();
    std::vector<GifColorType> colors(256);
    // Each entry takes the red, green and blue bytes of the palette word; the GifByteType cast
    // keeps only the low byte.
    for (size_t i = 0; i < 256; ++i)
        colors[i] = { GifByteType(palette[i] >> 16), GifByteType(palette[i] >> 8), GifByteType(palette[i]) };
    // A captureless lambda converts to the plain function pointer giflib takes. UserData is the
    // &out passed to EGifOpen.
    auto write = [](GifFileType* gif, const GifByteType* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
        out->insert(out->end(), data, data + size);
        return size;
    };
    for (auto _ : state) {
        std::vector<uint8_t> out;
        int error = 0;
        GifFileType* gif = EGifOpen(&out, write, &error);
        ColorMapObject* map = GifMakeMapObject(256, colors.data());
        EGifSetGifVersion(gif, true);
        EGifPutScreenDesc(gif, 1024, 1024, 8, 0, map);
        EGifPutImageDesc(gif, 0, 0, 1024, 1024, false, nullptr);
        // Rows go in one at a time from the same index buffer that EncodeGif reads.
        for (int y = 0; y < 1024; ++y)
            EGifPutLine(gif, indices1024().data() + size_t(y) * 1024, 1024);
        EGifCloseFile(gif, &error);
        GifFreeMapObject(map);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_GiflibDecode(benchmark::State& state)
{
    std::vector<uint8_t> gif;
    // Both decoders read the bytes made by EncodeGif, so they decode an identical file.
    EncodeGif(indices1024().data(), 1024, 1024, gifPalette(), gif);
    struct Reader
    {
        const std::vector<uint8_t>* data;
        size_t at;
    };
    auto read = [](GifFileType* file, GifByteType* buffer, int size) {
        auto* r = static_cast<Reader*>(file->UserData);
        // Clamping to the bytes left means a read past the end returns fewer bytes instead of
        // copying beyond the vector.
        const size_t n = std::min(size_t(size), r->data->size() - r->at);
        std::memcpy(buffer, r->data->data() + r->at, n);
        r->at += n;
        return int(n);
    };
    for (auto _ : state) {
        Reader reader { &gif, 0 };
        int error = 0;
        GifFileType* file = DGifOpen(&reader, read, &error);
        // DGifSlurp reads the whole file into giflib's own structures on every pass. DGifCloseFile
        // then frees them.
        benchmark::DoNotOptimize(DGifSlurp(file));
        DGifCloseFile(file, &error);
    }
}

BENCHMARK(BM_GifEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibDecode)->Unit(benchmark::kMillisecond);

// JPEG and WebP reading of a 1024x768 part of the photo, through our readers
// (libjpeg and libwebp are called through the pointers the codecs load).
PictureView photoPart()
{
    const CDib& dib = photo();
    // The view uses the photo's own stride, so each of its 768 rows starts at the matching row of
    // the full photo.
    return { dib.GetPixels(), 1024, 768, dib.GetStride() };
}

// This is shared by the JPEG and WebP benchmarks. A fresh sink per pass keeps passes independent,
// and nullptr is passed for the IoResult.
void decode(benchmark::State& state, const std::vector<uint8_t>& file,
    int (*decoder)(std::span<const uint8_t>, PictureSink&, IoResult*))
{
    for (auto _ : state) {
        BufferPictureSink sink;
        benchmark::DoNotOptimize(decoder(file, sink, nullptr));
    }
}

void BM_JpegDecode(benchmark::State& state)
{
    std::vector<uint8_t> jpeg;
    // The photo part is encoded once, outside timing, so only decoding is measured.
    EncodeJpeg(photoPart(), nullptr, true, 90, 0, jpeg);
    decode(state, jpeg, &DecodeJpeg);
}

void BM_WebPDecode(benchmark::State& state)
{
    std::vector<uint8_t> webp;
    EncodeWebP(photoPart(), 90, webp);
    decode(state, webp, &DecodeWebP);
}

BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebPDecode)->Unit(benchmark::kMillisecond);

} // namespace
