#include "image/codecs/Tiff.h"

#include "image/codecs/CodecLibraries.h"
#include "image/codecs/ColorProfile.h"
#include "image/codecs/DibPicture.h"
#include "platform/InPlaceWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The functions of libtiff, once Libtiff() has said it is loaded.
const LibtiffFunctions& tiffCalls()
{
    return Libtiff().call;
}

// No single allocation inside libtiff may exceed what the largest picture needs.
constexpr tmsize_t kMaxTiffAllocation = tmsize_t(kMaxPicturePixels) * 4 + (tmsize_t(1) << 20);
constexpr int kCmykSamples = 4;

// How much picture the file's data can hold at most, by the largest expansion a valid stream of
// its compression reaches: a header that asks for more is a lie, refused before anything of its
// size is made. PackBits repeats one byte 128 times for two; inflate makes at most 1,032 bytes
// of a byte (a 258-byte match in two one-bit codes); an LZW code of at least 9 bits names at most
// 4,096 bytes. The fax codings spend at least one bit on a row (a blank row in two-dimensional
// coding), however wide it is. Arithmetic coding (JBIG, JPEG), run blocks (ZSTD, LZMA) and
// one-symbol codes (WebP) reach any expansion, so only the picture limits hold them.
struct DataExpansion
{
    uint64_t bytesPerByte = 0; // 0: not bounded by bytes
    uint64_t rowsPerByte = 0; // 0: not bounded by rows
    const char* rule = nullptr; // null: no bound
};

DataExpansion dataExpansion(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
        return { 1, 0, "uncompressed data hold a byte a byte" };
    case COMPRESSION_PACKBITS:
        return { 64, 0, "PackBits data make at most 64 bytes a byte" };
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return { 1032, 0, "Deflate data make at most 1,032 bytes a byte" };
    case COMPRESSION_LZW:
        return { 4096, 0, "LZW data make at most 4,096 bytes a byte" };
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        return { 0, 8, "fax data code at most a row a bit" };
    default:
        return {};
    }
}

// What libtiff reads from: bytes in memory, or an open file, of which it reads only the parts it
// asks for (the directory and the strips of the page read), however large the file is.
struct TiffSource
{
    const uint8_t* data; // null: read from fd
    int fd;
    uint64_t size;
    uint64_t position;
};

tmsize_t readProc(thandle_t h, void* buffer, tmsize_t count)
{
    auto* f = static_cast<TiffSource*>(h);
    if (count < 0)
        return -1;
    const uint64_t n = std::min<uint64_t>(uint64_t(count), f->size - std::min(f->position, f->size));
    if (n > 0 && f->data) {
        std::memcpy(buffer, f->data + f->position, size_t(n));
    } else if (n > 0) {
        uint64_t got = 0;
        while (got < n) {
            const ssize_t r = ::pread(
                f->fd, static_cast<uint8_t*>(buffer) + got, size_t(n - got), off_t(f->position + got));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return -1;
            got += uint64_t(r);
        }
    }
    f->position += n;
    return tmsize_t(n);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t seekProc(thandle_t h, toff_t offset, int whence)
{
    auto* f = static_cast<TiffSource*>(h);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = f->position;
    else if (whence == SEEK_END)
        base = f->size;
    f->position = base + offset;
    return f->position;
}

int closeProc(thandle_t)
{
    return 0;
}
toff_t sizeProc(thandle_t h)
{
    return static_cast<TiffSource*>(h)->size;
}

int mapProc(thandle_t h, void** base, toff_t* size)
{
    auto* f = static_cast<TiffSource*>(h);
    if (!f->data)
        return 0;
    *base = const_cast<uint8_t*>(f->data);
    *size = f->size;
    return 1;
}

void unmapProc(thandle_t, void*, toff_t) { }

// Byte order ("II" or "MM") and the version: 42 for TIFF, 43 for BigTIFF.
bool isTiffHeader(std::span<const uint8_t> data)
{
    if (data.size() < 8)
        return false;
    if (data[0] == 'I' && data[1] == 'I')
        return LoadU16(data.data() + 2) == 42 || LoadU16(data.data() + 2) == 43;
    if (data[0] == 'M' && data[1] == 'M')
        return LoadU16Be(data.data() + 2) == 42 || LoadU16Be(data.data() + 2) == 43;
    return false;
}

int silentHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// Errors are not shown; one says whether libtiff refused an allocation above the limit, so that
// the refusal can name it.
int errorHandler(TIFF*, void* allocationRefused, const char*, const char* format, va_list arguments)
{
    char message[512];
    std::vsnprintf(message, sizeof message, format, arguments);
    if (std::strstr(message, "byte limit defined in open options"))
        *static_cast<bool*>(allocationRefused) = true;
    return 1;
}

struct TiffCloser
{
    void operator()(TIFF* t) const { tiffCalls().TIFFClose(t); }
};
struct OptionsFree
{
    void operator()(TIFFOpenOptions* o) const { tiffCalls().TIFFOpenOptionsFree(o); }
};

// Copies the rows of a strip or tile into the CMYK raster: the first four of the
// pixelSamples interleaved samples of each pixel, or one separate plane.
void placeBlock(const uint8_t* block, size_t blockStride, int x0, int y0, int columns, int rows, int plane,
    bool separate, int pixelSamples, int width, uint8_t* raster)
{
    for (int r = 0; r < rows; ++r) {
        const uint8_t* src = block + size_t(r) * blockStride;
        uint8_t* dst = raster + (size_t(y0 + r) * size_t(width) + size_t(x0)) * kCmykSamples;
        if (separate) {
            for (int x = 0; x < columns; ++x)
                dst[size_t(x) * kCmykSamples + size_t(plane)] = src[x];
        } else if (pixelSamples == kCmykSamples) {
            std::memcpy(dst, src, size_t(columns) * kCmykSamples);
        } else {
            for (int x = 0; x < columns; ++x)
                std::memcpy(
                    dst + size_t(x) * kCmykSamples, src + size_t(x) * size_t(pixelSamples), kCmykSamples);
        }
    }
}

// Turns the raster, stored in the file's own orientation, top row first, the way
// libtiff's RGBA reading does for every other picture: the four orientations that
// swap rows and columns are taken as their unswapped kin, so both paths give one
// picture of the same size.
void orientRaster(uint16_t orientation, int width, int height, uint8_t* raster)
{
    bool flipRows = false, flipColumns = false;
    switch (orientation) {
    case ORIENTATION_TOPRIGHT:
    case ORIENTATION_RIGHTTOP:
        flipColumns = true;
        break;
    case ORIENTATION_BOTRIGHT:
    case ORIENTATION_RIGHTBOT:
        flipRows = flipColumns = true;
        break;
    case ORIENTATION_BOTLEFT:
    case ORIENTATION_LEFTBOT:
        flipRows = true;
        break;
    default:
        break;
    }
    const size_t rowBytes = size_t(width) * kCmykSamples;
    if (flipRows)
        for (int y = 0; y < height / 2; ++y)
            std::swap_ranges(raster + size_t(y) * rowBytes, raster + size_t(y + 1) * rowBytes,
                raster + size_t(height - 1 - y) * rowBytes);
    if (flipColumns)
        for (int y = 0; y < height; ++y) {
            uint8_t* row = raster + size_t(y) * rowBytes;
            for (int x = 0; x < width / 2; ++x)
                std::swap_ranges(row + size_t(x) * kCmykSamples, row + size_t(x + 1) * kCmykSamples,
                    row + size_t(width - 1 - x) * kCmykSamples);
        }
}

// The first four 8-bit samples of every pixel, unconverted, from strips or tiles,
// interleaved or in separate planes, in the file's own row order.
bool readRawCmyk(
    TIFF* tif, int width, int height, int pixelSamples, bool separate, std::vector<uint8_t>& raster)
{
    raster.assign(size_t(width) * size_t(height) * kCmykSamples, 0);
    const int planes = separate ? kCmykSamples : 1;
    const int samples = separate ? 1 : pixelSamples;
    if (tiffCalls().TIFFIsTiled(tif)) {
        uint32_t tw = 0, th = 0;
        tiffCalls().TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
        tiffCalls().TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
        const tmsize_t tileSize = tiffCalls().TIFFTileSize(tif);
        if (tw == 0 || th == 0 || uint64_t(tileSize) < uint64_t(tw) * th * uint64_t(samples))
            return false;
        std::vector<uint8_t> tile(static_cast<size_t>(tileSize));
        for (int plane = 0; plane < planes; ++plane)
            for (uint32_t y = 0; y < uint32_t(height); y += th)
                for (uint32_t x = 0; x < uint32_t(width); x += tw) {
                    const ttile_t index = tiffCalls().TIFFComputeTile(tif, x, y, 0, uint16_t(plane));
                    if (tiffCalls().TIFFReadEncodedTile(tif, index, tile.data(), tileSize) < 0)
                        return false;
                    placeBlock(tile.data(), size_t(tw) * size_t(samples), int(x), int(y),
                        int(std::min(tw, uint32_t(width) - x)), int(std::min(th, uint32_t(height) - y)),
                        plane, separate, pixelSamples, width, raster.data());
                }
        return true;
    }
    uint32_t rowsPerStrip = 0;
    tiffCalls().TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, uint32_t(height));
    const tmsize_t stripSize = tiffCalls().TIFFStripSize(tif);
    const uint64_t rowBytes = uint64_t(width) * uint64_t(samples);
    if (stripSize <= 0)
        return false;
    std::vector<uint8_t> strip(static_cast<size_t>(stripSize));
    const uint32_t stripsPerPlane = (uint32_t(height) + rowsPerStrip - 1) / rowsPerStrip;
    for (int plane = 0; plane < planes; ++plane)
        for (uint32_t s = 0; s < stripsPerPlane; ++s) {
            const uint32_t y = s * rowsPerStrip;
            const uint32_t rows = std::min(rowsPerStrip, uint32_t(height) - y);
            const tmsize_t got = tiffCalls().TIFFReadEncodedStrip(
                tif, uint32_t(plane) * stripsPerPlane + s, strip.data(), stripSize);
            if (got < 0 || uint64_t(got) < rowBytes * rows)
                return false;
            placeBlock(strip.data(), size_t(rowBytes), 0, int(y), width, int(rows), plane, separate,
                pixelSamples, width, raster.data());
        }
    return true;
}

// libtiff hands back colour multiplied by alpha, whether the file stores it so (associated
// alpha) or straight (it multiplies unassociated alpha itself); colour words hold it straight,
// so swapping red and blue alone would darken every half-transparent pixel.
void rasterToColours(uint32_t* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i]; // red in the low byte
        const uint32_t a = p >> 24;
        uint32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
        if (a == 0) {
            r = g = b = 0;
        } else if (a < 255) {
            r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
            g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
            b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
        }
        pixels[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

} // namespace

namespace {

// The first page of the TIFF that source holds, whose header has been found sound.
int decodeTiff(TiffSource& source, PictureSink& sink, IoResult* result)
{
    bool allocationRefused = false;
    const auto damaged = [result, &allocationRefused] {
        if (allocationRefused) {
            static_assert(kMaxTiffAllocation == 1074790400);
            return Report(result, IoFailure::TooLarge,
                "the TIFF file asks for more memory at once than a TIFF is given (1,074,790,400 bytes: "
                "1 GB plus 1 MB)");
        }
        return Report(result, IoFailure::Damaged, "the TIFF file is damaged or cut short");
    };
    const auto tooLarge
        = [result] { return Report(result, IoFailure::TooLarge, PictureTooLarge("the TIFF picture")); };
    if (!Libtiff().Loaded())
        return Report(result, IoFailure::Unsupported, Libtiff().failure);
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(tiffCalls().TIFFOpenOptionsAlloc());
    if (!options)
        return tooLarge();
    tiffCalls().TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxTiffAllocation);
    tiffCalls().TIFFOpenOptionsSetErrorHandlerExtR(options.get(), &errorHandler, &allocationRefused);
    tiffCalls().TIFFOpenOptionsSetWarningHandlerExtR(options.get(), &silentHandler, nullptr);
    std::unique_ptr<TIFF, TiffCloser> tif(tiffCalls().TIFFClientOpenExt("picture", "rm", &source, &readProc,
        &writeProc, &seekProc, &closeProc, &sizeProc, &mapProc, &unmapProc, options.get()));
    if (!tif)
        return damaged();
    uint32_t width = 0, height = 0;
    uint16_t photometric = 0, bits = 0, samples = 0, planar = 0, orientation = 0, compression = 0;
    tiffCalls().TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    tiffCalls().TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    tiffCalls().TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    tiffCalls().TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    tiffCalls().TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    tiffCalls().TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    tiffCalls().TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    tiffCalls().TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    if (width == 0 || height == 0)
        return damaged();
    if (!PictureSizeAllowed(width, height))
        return tooLarge();
    // Rows are padded to whole bytes, as the codecs make them.
    const uint64_t decodedBytes = uint64_t(height)
        * ((uint64_t(width) * std::max<uint16_t>(samples, 1) * std::max<uint16_t>(bits, 1) + 7) / 8);
    const DataExpansion expansion = dataExpansion(compression);
    const uint64_t fileBytes = source.size;
    if ((expansion.bytesPerByte != 0 && decodedBytes > fileBytes * expansion.bytesPerByte)
        || (expansion.rowsPerByte != 0 && height > fileBytes * expansion.rowsPerByte))
        return Report(result, IoFailure::Damaged,
            "the TIFF file is damaged: its " + GroupedDigits(fileBytes) + " bytes cannot hold a picture of "
                + std::to_string(width) + " x " + std::to_string(height) + " pixels (" + expansion.rule
                + ")");
    if (!PictureHeldAllowed(sink, int(width), int(height), true))
        return Report(result, IoFailure::TooLarge,
            PictureHeldTooLarge("the TIFF picture", int(width), int(height), ""));

    // What the info line shows: the file's bits per pixel, a sample wider than 8 bits counted as
    // the 8 it is read to (as a PNG's 16-bit samples are).
    const int depth = std::max(1, int(std::max<uint16_t>(samples, 1)) * std::min<int>(bits, 8));

    uint32_t iccSize = 0;
    void* iccData = nullptr;
    tiffCalls().TIFFGetField(tif.get(), TIFFTAG_ICCPROFILE, &iccSize, &iccData);
    const std::span<const uint8_t> icc(static_cast<const uint8_t*>(iccData), iccData ? iccSize : 0);

    // 8-bit CMYK is read raw, its first four samples per pixel (an alpha or spot
    // colour after them is left out, as the converted picture is opaque); a profile
    // that cannot serve leaves the conversion to libtiff.
    if (photometric == PHOTOMETRIC_SEPARATED && bits == 8 && samples >= kCmykSamples
        && (!icc.empty() || g_defaultIccProfile)) {
        if (!icc.empty() && !Lcms2().Loaded())
            return Report(result, IoFailure::Unsupported, Lcms2().failure);
        SrgbTransform transform = SrgbTransform::FromIcc(icc, kCmykSamples, false);
        if (!transform)
            transform = SrgbTransform::FromDefaultProfile(kCmykSamples, false);
        if (transform) {
            // The sink says first whether it takes the picture: a refused one costs no raster.
            uint32_t* pixels = sink.Allocate(int(width), int(height));
            if (!pixels)
                return tooLarge();
            std::vector<uint8_t> raster;
            if (!readRawCmyk(
                    tif.get(), int(width), int(height), samples, planar == PLANARCONFIG_SEPARATE, raster))
                return damaged();
            orientRaster(orientation, int(width), int(height), raster.data());
            for (uint32_t y = 0; y < height; ++y)
                transform.Apply(
                    raster.data() + size_t(y) * width * kCmykSamples, pixels + size_t(y) * width, width);
            return depth;
        }
    }

    char message[1024] = {};
    if (!tiffCalls().TIFFRGBAImageOK(tif.get(), message))
        return Report(result, IoFailure::Unsupported, "this kind of TIFF picture is not read");
    uint32_t* pixels = sink.Allocate(int(width), int(height));
    if (!pixels)
        return tooLarge();
    if (!tiffCalls().TIFFReadRGBAImageOriented(tif.get(), width, height, pixels, ORIENTATION_TOPLEFT, 0))
        return damaged();
    rasterToColours(pixels, size_t(width) * height);
    return depth;
}

struct FileCloser
{
    int fd;
    ~FileCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

int DecodeTiff(std::span<const uint8_t> data, PictureSink& sink, IoResult* result)
{
    if (!isTiffHeader(data))
        return Report(result, IoFailure::NotThisFormat, "not a TIFF file");
    TiffSource source { data.data(), -1, data.size(), 0 };
    return decodeTiff(source, sink, result);
}

int DecodeTiffFile(const std::string& path, PictureSink& sink, IoResult* result)
{
    int fd = -1;
    struct stat st
    {
    };
    bool guarded = false;
    if (IoResult opened = OpenWholeFile(EFileReader::WholeFile, path, fd, st, guarded); !opened) {
        if (result)
            *result = std::move(opened);
        return 0;
    }
    const FileCloser closer { fd };
    TiffSource source { nullptr, fd, uint64_t(st.st_size), 0 };
    uint8_t header[8] = {};
    if (readProc(&source, header, sizeof header) != tmsize_t(sizeof header) || !isTiffHeader(header))
        return Report(result, IoFailure::NotThisFormat, "not a TIFF file");
    source.position = 0;
    const int read = decodeTiff(source, sink, result);
    if (read != 0 && !guarded) {
        if (IoResult same = CheckReadWhole(fd, st, path); !same) {
            if (result)
                *result = std::move(same);
            return 0;
        }
    }
    return read;
}

int CDib::LoadTiff(const std::string& path, bool memoryOnly, IoResult* result)
{
    DibPictureSink sink(*this, memoryOnly);
    const int read = DecodeTiffFile(path, sink, result);
    if (read == 0)
        Destroy();
    return read;
}
