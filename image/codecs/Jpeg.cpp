#include "image/codecs/Jpeg.h"

#include "image/codecs/CodecLibraries.h"
#include "image/codecs/ColorProfile.h"
#include "image/codecs/DibPicture.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <jerror.h>

namespace {

constexpr int kIccMarker = JPEG_APP0 + 2;
constexpr size_t kIccHeaderSize = 14; // "ICC_PROFILE\0", sequence number, count
constexpr unsigned kMaxMarkerBytes = 0xFFFF;

struct ErrorManager
{
    jpeg_error_mgr base;
    jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// A file that ends early decodes to grey padding in libjpeg; we refuse it instead.
void onMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        errorExit(cinfo);
}

void silentOutput(j_common_ptr) { }

// The functions of libjpeg, once Libjpeg() has said it is loaded.
const LibjpegFunctions& jpegCalls()
{
    return Libjpeg().call;
}

void installErrors(ErrorManager& errors)
{
    jpegCalls().jpeg_std_error(&errors.base);
    errors.base.error_exit = &errorExit;
    errors.base.emit_message = &onMessage;
    errors.base.output_message = &silentOutput;
}

// Messages of libjpeg that mean a sound file of a kind this build does not read.
bool isUnsupportedVariant(int code)
{
    return code == JERR_ARITH_NOTIMPL || code == JERR_NOT_COMPILED || code == JERR_BAD_PRECISION
        || code == JERR_CCIR601_NOTIMPL;
}

bool isIccMarker(const jpeg_saved_marker_ptr m)
{
    return m->marker == kIccMarker && m->data_length >= kIccHeaderSize
        && std::memcmp(m->data, "ICC_PROFILE", 12) == 0;
}

uint8_t clampByte(int v)
{
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The luma weights of JFIF greyscale, summed in this order in double precision.
uint8_t greyOf(int r, int g, int b)
{
    return clampByte(int(g * 0.587 + r * 0.299 + b * 0.114));
}

uint8_t product(int a, int b)
{
    return uint8_t((a * b + 127) / 255);
}

// How the samples of a CMYK file become colours when no profile serves.
void cmykToColours(const uint8_t* s, uint32_t* dst, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, s += 4) {
        int c = s[0], m = s[1], y = s[2], k = s[3];
        if (!inverted)
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        dst[x]
            = 0xFF000000 | (uint32_t(product(c, k)) << 16) | (uint32_t(product(m, k)) << 8) | product(y, k);
    }
}

struct DecodeState
{
    std::vector<uint8_t> icc;
    SrgbTransform transform;
    const std::string* missingLibrary = nullptr; // why a profile the file needs cannot be used
    uint64_t blocksBeyondData = 0; // the blocks a header asks for, more than its data can code
    uint64_t entropyBytes = 0; // the coded data of the scans, markers between them left out
    bool heldWhole = false; // the file's scans are held whole (several scans)
    bool heldTooLarge = false; // refused for the size it would be held at
    int heldWidth = 0;
    int heldHeight = 0;
};

// The bytes of coded data from the first scan's data on: the markers between scans (tables,
// comments, restarts, further scan headers) are no coded data. Stops at the end of the image.
uint64_t entropyCodedBytes(std::span<const uint8_t> data, size_t from)
{
    uint64_t coded = 0;
    size_t at = from;
    while (at < data.size()) {
        if (data[at] != 0xFF) {
            ++coded;
            ++at;
            continue;
        }
        if (at + 1 >= data.size())
            break;
        const uint8_t marker = data[at + 1];
        if (marker == 0x00) { // a coded 0xFF byte
            coded += 2;
            at += 2;
        } else if (marker == 0xFF) { // fill byte
            ++at;
        } else if (marker == 0xD9) { // end of image
            break;
        } else if (marker >= 0xD0 && marker <= 0xD7) { // restart: no length
            at += 2;
        } else {
            if (at + 3 >= data.size())
                break;
            at += 2 + ((size_t(data[at + 2]) << 8) | data[at + 3]);
        }
    }
    return coded;
}

// The blocks of every component, as coded (each coded once in a file of one scan, and its DC
// value coded alone in a progressive file's first scan of it).
uint64_t codedBlocks(const jpeg_decompress_struct& cinfo)
{
    uint64_t blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c)
        blocks += uint64_t(cinfo.comp_info[c].width_in_blocks) * cinfo.comp_info[c].height_in_blocks;
    return blocks;
}

// What libjpeg allocates for a file of several scans: every component's coefficients, whole,
// each block of 64 two-byte values, rounded up to whole units of the component's sampling.
uint64_t coefficientBytes(const jpeg_decompress_struct& cinfo)
{
    uint64_t bytes = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& k = cinfo.comp_info[c];
        const uint64_t h = uint64_t(std::max(k.h_samp_factor, 1)), v = uint64_t(std::max(k.v_samp_factor, 1));
        bytes += (uint64_t(k.width_in_blocks) + h - 1) / h * h
            * ((uint64_t(k.height_in_blocks) + v - 1) / v * v) * sizeof(JBLOCK);
    }
    return bytes;
}

// libjpeg's own allocations beside the coefficients (tables, row buffers): a few megabytes at most.
constexpr long kLibjpegWorkingBytes = 64L << 20;

void chooseTransform(j_decompress_ptr cinfo, DecodeState* state, bool cmyk)
{
    std::vector<std::span<const uint8_t>> pieces;
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next)
        if (isIccMarker(m))
            pieces.emplace_back(m->data, m->data_length);
    if (auto icc = JoinIccPieces(pieces))
        state->icc = std::move(*icc);
    const bool inverted = cmyk && cinfo->saw_Adobe_marker;
    if ((cmyk || g_defaultIccProfile) && !state->icc.empty() && !Lcms2().Loaded()) {
        state->missingLibrary = &Lcms2().failure;
        return;
    }
    if (cmyk) {
        state->transform = SrgbTransform::FromIcc(state->icc, 4, inverted);
        if (!state->transform && g_defaultIccProfile)
            state->transform = SrgbTransform::FromDefaultProfile(4, true);
    } else if (g_defaultIccProfile) {
        // Colour files are colour-managed only while a default profile is set.
        state->transform = SrgbTransform::FromIcc(state->icc, 3, false);
    }
}

// A long jump out of libjpeg leaves failure Damaged unless the library said it
// met a variant it was built without; every other refusal sets its kind.
int decodeWithLibjpeg(jpeg_decompress_struct* cinfo, ErrorManager* errors, std::span<const uint8_t> data,
    PictureSink* sink, DecodeState* state, IoFailure* failure)
{
    *failure = IoFailure::Damaged;
    if (setjmp(errors->jump)) {
        if (isUnsupportedVariant(errors->base.msg_code))
            *failure = IoFailure::Unsupported;
        return 0;
    }
    const LibjpegFunctions& lib = jpegCalls();
    lib.jpeg_CreateDecompress(cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    lib.jpeg_mem_src(cinfo, data.data(), static_cast<unsigned long>(data.size()));
    lib.jpeg_save_markers(cinfo, kIccMarker, kMaxMarkerBytes);
    if (lib.jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK)
        return 0;
    const uint64_t width = cinfo->image_width;
    const uint64_t height = cinfo->image_height;
    if (!PictureSizeAllowed(int64_t(width), int64_t(height))) {
        if (width > 0 && height > 0)
            *failure = IoFailure::TooLarge;
        return 0;
    }
    // Huffman-coded data spend at least one bit on every block of every component: a code is a
    // bit at least, and a progressive file's first scan of a component codes each block's DC
    // value alone. Arithmetic coding spends less than a bit on a block of a flat picture: only
    // the picture limits hold it.
    const uint64_t blocks = codedBlocks(*cinfo);
    state->entropyBytes = entropyCodedBytes(data, data.size() - cinfo->src->bytes_in_buffer);
    if (!cinfo->arith_code && blocks > state->entropyBytes * 8) {
        state->blocksBeyondData = blocks;
        return 0;
    }
    // A file of several scans (progressive ones, and those that code a component at a time) has
    // its coefficients held whole by libjpeg, however small the picture is decoded: past the
    // limit it is refused before they are allocated, and libjpeg may allocate no more than they
    // take.
    state->heldWhole = lib.jpeg_has_multiple_scans(cinfo);
    if (!PictureHeldAllowed(*sink, int(width), int(height), state->heldWhole)) {
        state->heldTooLarge = true;
        state->heldWidth = int(width);
        state->heldHeight = int(height);
        *failure = IoFailure::TooLarge;
        return 0;
    }
    if (state->heldWhole)
        cinfo->mem->max_memory_to_use = long(coefficientBytes(*cinfo)) + kLibjpegWorkingBytes;
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    chooseTransform(cinfo, state, cmyk);
    if (state->missingLibrary) {
        *failure = IoFailure::Unsupported;
        return 0;
    }
    const bool throughRows = cmyk || bool(state->transform);
    cinfo->out_color_space = cmyk ? JCS_CMYK : (throughRows ? JCS_RGB : JCS_EXT_BGRA);
    // A sink that keeps the picture smaller lets libjpeg decode it at 1/2, 1/4 or 1/8 of its
    // size, which costs a fraction of the full decode.
    const int reduction = sink->Reduction(int(width), int(height));
    if (reduction > 1) {
        cinfo->scale_num = 1;
        cinfo->scale_denom = reduction <= 2 ? 2 : reduction <= 4 ? 4 : 8;
    }
    lib.jpeg_calc_output_dimensions(cinfo);
    const int w = int(cinfo->output_width);
    const int h = int(cinfo->output_height);
    if (!PictureHeldAllowed(*sink, w, h, false)) {
        state->heldTooLarge = true;
        state->heldWidth = w;
        state->heldHeight = h;
        *failure = IoFailure::TooLarge;
        return 0;
    }
    lib.jpeg_start_decompress(cinfo);
    if (!sink->BeginRows(w, h)) {
        *failure = IoFailure::TooLarge;
        return 0;
    }
    if (!throughRows) {
        while (cinfo->output_scanline < cinfo->output_height) {
            const int y = int(cinfo->output_scanline);
            JSAMPROW row = reinterpret_cast<JSAMPROW>(sink->Row(y));
            lib.jpeg_read_scanlines(cinfo, &row, 1);
            sink->RowDone(y);
        }
    } else {
        JSAMPARRAY line = (*cinfo->mem->alloc_sarray)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, JDIMENSION(w * cinfo->output_components), 1);
        while (cinfo->output_scanline < cinfo->output_height) {
            const int y = int(cinfo->output_scanline);
            uint32_t* dst = sink->Row(y);
            lib.jpeg_read_scanlines(cinfo, line, 1);
            if (state->transform)
                state->transform.Apply(line[0], dst, size_t(w));
            else
                cmykToColours(line[0], dst, w, cinfo->saw_Adobe_marker);
            sink->RowDone(y);
        }
    }
    lib.jpeg_finish_decompress(cinfo);
    *failure = IoFailure::None;
    return 24;
}

bool readHeaderWithLibjpeg(jpeg_decompress_struct* cinfo, ErrorManager* errors, std::span<const uint8_t> data,
    int* width, int* height)
{
    if (setjmp(errors->jump))
        return false;
    const LibjpegFunctions& lib = jpegCalls();
    lib.jpeg_CreateDecompress(cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    lib.jpeg_mem_src(cinfo, data.data(), static_cast<unsigned long>(data.size()));
    if (lib.jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    *width = int(cinfo->image_width);
    *height = int(cinfo->image_height);
    return true;
}

bool encodeWithLibjpeg(jpeg_compress_struct* cinfo, ErrorManager* errors, const PictureView* view,
    const RECT* clip, bool colour, int quality, int dpi, unsigned char** buffer, unsigned long* size,
    uint8_t* line)
{
    if (setjmp(errors->jump))
        return false;
    const LibjpegFunctions& lib = jpegCalls();
    lib.jpeg_CreateCompress(cinfo, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    lib.jpeg_mem_dest(cinfo, buffer, size);
    cinfo->image_width = JDIMENSION(view->width);
    cinfo->image_height = JDIMENSION(view->height);
    cinfo->input_components = colour ? 3 : 1;
    cinfo->in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    lib.jpeg_set_defaults(cinfo);
    lib.jpeg_set_quality(cinfo, quality, TRUE);
    if (dpi != 0) {
        cinfo->density_unit = 1;
        cinfo->X_density = UINT16(std::min(std::max(dpi, 1), 0xFFFF));
        cinfo->Y_density = cinfo->X_density;
    }
    lib.jpeg_start_compress(cinfo, TRUE);
    for (int y = 0; y < view->height; ++y) {
        const uint32_t* src = view->Row(y);
        for (int x = 0; x < view->width; ++x) {
            const bool inside
                = !clip || (x >= clip->left && x < clip->right && y >= clip->top && y < clip->bottom);
            const uint32_t c = inside ? src[x] : 0;
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            if (colour) {
                line[x * 3] = uint8_t(r);
                line[x * 3 + 1] = uint8_t(g);
                line[x * 3 + 2] = uint8_t(b);
            } else {
                line[x] = greyOf(r, g, b);
            }
        }
        JSAMPROW row = line;
        lib.jpeg_write_scanlines(cinfo, &row, 1);
    }
    lib.jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

std::optional<std::vector<uint8_t>> JoinIccPieces(const std::vector<std::span<const uint8_t>>& payloads)
{
    if (payloads.empty())
        return std::nullopt;
    int count = 0;
    std::vector<std::span<const uint8_t>> bySequence;
    for (const auto& p : payloads) {
        if (p.size() < kIccHeaderSize || std::memcmp(p.data(), "ICC_PROFILE", 12) != 0)
            return std::nullopt;
        const int sequence = p[12];
        const int markers = p[13];
        if (count == 0) {
            count = markers;
            bySequence.assign(size_t(count), {});
        }
        if (markers != count || sequence < 1 || sequence > count || bySequence[size_t(sequence - 1)].data())
            return std::nullopt;
        bySequence[size_t(sequence - 1)] = p.subspan(kIccHeaderSize);
    }
    std::vector<uint8_t> profile;
    for (const auto& piece : bySequence) {
        if (!piece.data())
            return std::nullopt;
        profile.insert(profile.end(), piece.begin(), piece.end());
    }
    if (profile.empty())
        return std::nullopt;
    return profile;
}

int DecodeJpeg(std::span<const uint8_t> data, PictureSink& sink, IoResult* result)
{
    // Every JPEG stream starts with its start-of-image marker.
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return Report(result, IoFailure::NotThisFormat, "not a JPEG file");
    if (!Libjpeg().Loaded())
        return Report(result, IoFailure::Unsupported, Libjpeg().failure);
    jpeg_decompress_struct cinfo {};
    ErrorManager errors {};
    installErrors(errors);
    cinfo.err = &errors.base;
    DecodeState state;
    IoFailure failure = IoFailure::None;
    const int bits = decodeWithLibjpeg(&cinfo, &errors, data, &sink, &state, &failure);
    jpegCalls().jpeg_destroy_decompress(&cinfo);
    if (bits != 0)
        return bits;
    if (state.missingLibrary)
        return Report(result, IoFailure::Unsupported, *state.missingLibrary);
    if (state.blocksBeyondData != 0)
        return Report(result, IoFailure::Damaged,
            "the JPEG file is damaged: its " + std::to_string(state.entropyBytes)
                + " bytes of coded data cannot code the " + std::to_string(state.blocksBeyondData)
                + " blocks of its picture (Huffman coding spends at least a bit on a block)");
    if (state.heldTooLarge)
        return Report(result, IoFailure::TooLarge,
            PictureHeldTooLarge("the JPEG picture", state.heldWidth, state.heldHeight,
                state.heldWhole ? " in several scans, which are held whole however small it is read" : ""));
    switch (failure) {
    case IoFailure::TooLarge:
        return Report(result, failure, PictureTooLarge("the JPEG picture"));
    case IoFailure::Unsupported:
        return Report(result, failure, "this kind of JPEG picture is not read");
    default:
        return Report(result, IoFailure::Damaged, "the JPEG file is damaged or cut short");
    }
}

bool ReadJpegSize(std::span<const uint8_t> data, int* width, int* height, IoResult* result)
{
    *width = 0;
    *height = 0;
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return Report(result, IoFailure::NotThisFormat, "not a JPEG file") != 0;
    if (!Libjpeg().Loaded())
        return Report(result, IoFailure::Unsupported, Libjpeg().failure) != 0;
    jpeg_decompress_struct cinfo {};
    ErrorManager errors {};
    installErrors(errors);
    cinfo.err = &errors.base;
    int w = 0;
    int h = 0;
    const bool read = readHeaderWithLibjpeg(&cinfo, &errors, data, &w, &h);
    jpegCalls().jpeg_destroy_decompress(&cinfo);
    if (!read)
        return Report(result, IoFailure::Damaged, "the JPEG file is damaged or cut short") != 0;
    *width = w;
    *height = h;
    return true;
}

bool ReadJpegSize(const std::string& path, int* width, int* height, IoResult* result)
{
    *width = 0;
    *height = 0;
    const auto data = ReadPictureFile(path, result);
    return data && ReadJpegSize(BytesOf(*data), width, height, result);
}

bool RgbToGray(uint8_t* rgb, int width, int height)
{
    if (!rgb || width < 0 || height < 0)
        return false;
    const size_t pixels = size_t(width) * size_t(height);
    for (size_t i = 0; i < pixels; ++i, rgb += 3)
        rgb[0] = rgb[1] = rgb[2] = greyOf(rgb[0], rgb[1], rgb[2]);
    return true;
}

bool EncodeJpeg(
    const PictureView& view, const RECT* clip, bool colour, int quality, int dpi, std::vector<uint8_t>& out)
{
    if (view.Empty() || view.width > JPEG_MAX_DIMENSION || view.height > JPEG_MAX_DIMENSION
        || !Libjpeg().Loaded())
        return false;
    jpeg_compress_struct cinfo {};
    ErrorManager errors {};
    installErrors(errors);
    cinfo.err = &errors.base;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> line(size_t(view.width) * 3);
    const bool ok = encodeWithLibjpeg(
        &cinfo, &errors, &view, clip, colour, std::clamp(quality, 0, 100), dpi, &buffer, &size, line.data());
    jpegCalls().jpeg_destroy_compress(&cinfo);
    if (ok && buffer)
        out.insert(out.end(), buffer, buffer + size);
    std::free(buffer);
    return ok && size > 0;
}

bool CDib::SaveJpeg(const std::string& path, bool colour, int quality, int dpi, IoResult* result) const
{
    if (!Libjpeg().Loaded())
        return Report(result, IoFailure::CannotWrite, Libjpeg().failure) != 0;
    std::vector<uint8_t> out;
    const bool encoded = EncodeJpeg(ViewOf(*this), &m_clipRect, colour, quality, dpi, out);
    return FinishPictureWrite(encoded, "the picture could not be made into a JPEG file", path, out, result);
}
