#pragma once

// The picture libraries (libjpeg, libtiff, libwebp and libwebpmux, Little CMS) are
// opened the first time a codec needs one, not when the program starts: nothing
// at start-up reads such a picture, and loading them costs every start. Each
// library's functions are reached through a table of pointers whose types come
// from the library's own declarations. A library that cannot be opened (or lacks a
// function) says why; its codec then refuses the picture with that reason.

#include <cstdio> // jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <lcms2.h>
#include <string>
#include <tiffio.h>
#include <webp/decode.h>
#include <webp/encode.h>
#include <webp/mux.h>

// The functions each codec calls. libjpeg's jpeg_create_* and libwebp's inline
// initialisers are macros or inline functions over the *Internal / Create* entry
// points listed here; the codecs call those with the same arguments.
#define QN_LIBJPEG_FUNCTIONS(X)                                                                              \
    X(jpeg_std_error)                                                                                        \
    X(jpeg_CreateDecompress)                                                                                 \
    X(jpeg_mem_src)                                                                                          \
    X(jpeg_save_markers)                                                                                     \
    X(jpeg_read_header)                                                                                      \
    X(jpeg_has_multiple_scans)                                                                               \
    X(jpeg_calc_output_dimensions)                                                                           \
    X(jpeg_start_decompress)                                                                                 \
    X(jpeg_read_scanlines)                                                                                   \
    X(jpeg_finish_decompress)                                                                                \
    X(jpeg_destroy_decompress)                                                                               \
    X(jpeg_CreateCompress)                                                                                   \
    X(jpeg_mem_dest)                                                                                         \
    X(jpeg_set_defaults)                                                                                     \
    X(jpeg_set_quality)                                                                                      \
    X(jpeg_start_compress)                                                                                   \
    X(jpeg_write_scanlines)                                                                                  \
    X(jpeg_finish_compress)                                                                                  \
    X(jpeg_destroy_compress)

#define QN_LIBTIFF_FUNCTIONS(X)                                                                              \
    X(TIFFOpenOptionsAlloc)                                                                                  \
    X(TIFFOpenOptionsFree)                                                                                   \
    X(TIFFOpenOptionsSetMaxSingleMemAlloc)                                                                   \
    X(TIFFOpenOptionsSetErrorHandlerExtR)                                                                    \
    X(TIFFOpenOptionsSetWarningHandlerExtR)                                                                  \
    X(TIFFClientOpenExt)                                                                                     \
    X(TIFFClose)                                                                                             \
    X(TIFFGetField)                                                                                          \
    X(TIFFGetFieldDefaulted)                                                                                 \
    X(TIFFIsTiled)                                                                                           \
    X(TIFFTileSize)                                                                                          \
    X(TIFFComputeTile)                                                                                       \
    X(TIFFReadEncodedTile)                                                                                   \
    X(TIFFStripSize)                                                                                         \
    X(TIFFReadEncodedStrip)                                                                                  \
    X(TIFFRGBAImageOK)                                                                                       \
    X(TIFFReadRGBAImageOriented)

#define QN_LIBWEBP_FUNCTIONS(X)                                                                              \
    X(WebPGetFeaturesInternal)                                                                               \
    X(WebPDecodeBGRAInto)                                                                                    \
    X(WebPInitDecoderConfigInternal)                                                                         \
    X(WebPDecode)                                                                                            \
    X(WebPEncodeBGRA)                                                                                        \
    X(WebPEncodeLosslessBGRA)                                                                                \
    X(WebPFree)                                                                                              \
    X(WebPConfigInitInternal)                                                                                \
    X(WebPPictureInitInternal)                                                                               \
    X(WebPPictureFree)

#define QN_LIBWEBPMUX_FUNCTIONS(X)                                                                           \
    X(WebPAnimEncoderOptionsInitInternal)                                                                    \
    X(WebPAnimEncoderNewInternal)                                                                            \
    X(WebPAnimEncoderAdd)                                                                                    \
    X(WebPAnimEncoderAssemble)                                                                               \
    X(WebPAnimEncoderDelete)

#define QN_LCMS2_FUNCTIONS(X)                                                                                \
    X(cmsOpenProfileFromMem)                                                                                 \
    X(cmsCreate_sRGBProfile)                                                                                 \
    X(cmsCloseProfile)                                                                                       \
    X(cmsGetColorSpace)                                                                                      \
    X(cmsCreateTransform)                                                                                    \
    X(cmsDoTransform)                                                                                        \
    X(cmsDeleteTransform)

#define QN_DECLARE_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;

struct LibjpegFunctions
{
    QN_LIBJPEG_FUNCTIONS(QN_DECLARE_LIBRARY_FUNCTION)
};
struct LibtiffFunctions
{
    QN_LIBTIFF_FUNCTIONS(QN_DECLARE_LIBRARY_FUNCTION)
};
struct LibwebpFunctions
{
    QN_LIBWEBP_FUNCTIONS(QN_DECLARE_LIBRARY_FUNCTION)
};
struct LibwebpmuxFunctions
{
    QN_LIBWEBPMUX_FUNCTIONS(QN_DECLARE_LIBRARY_FUNCTION)
};
struct Lcms2Functions
{
    QN_LCMS2_FUNCTIONS(QN_DECLARE_LIBRARY_FUNCTION)
};

#undef QN_DECLARE_LIBRARY_FUNCTION

// One opened library: its functions, every one set, or the reason it could not be
// opened ("the JPEG library (libjpeg.so.62) could not be loaded: ...").
template <typename Functions> struct CodecLibrary
{
    Functions call {};
    std::string failure;

    bool Loaded() const { return failure.empty(); }
};

// Each opens its library on the first call (once, from any thread) and gives the
// same library on every later one.
const CodecLibrary<LibjpegFunctions>& Libjpeg();
const CodecLibrary<LibtiffFunctions>& Libtiff();
const CodecLibrary<LibwebpFunctions>& Libwebp();
const CodecLibrary<LibwebpmuxFunctions>& Libwebpmux();
const CodecLibrary<Lcms2Functions>& Lcms2();

enum class CodecLibraryId { Libjpeg, Libtiff, Libwebp, Libwebpmux, Lcms2 };

// For tests: the file a library is opened from, in place of its soname. Only
// before that library's first use.
void SetCodecLibraryFileForTests(CodecLibraryId library, std::string fileName);
