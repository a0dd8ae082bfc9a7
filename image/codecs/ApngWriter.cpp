// The animated PNG: ApngWriter, which writes the frames into one stream and the file at the
// end, and CDib's members that feed it, each frame in the first frame's layout.

#include "image/codecs/DibPicture.h"
#include "image/codecs/Png.h"
#include "image/codecs/PngParts.h"
#include "platform/AtomicFile.h"
#include "platform/ByteOrder.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <png.h>
#include <unordered_map>
#include <zlib.h>

// Builds an animated PNG in memory and writes the file only when End finishes it. Begin checks the
// size and that the target folder takes a new file. AddFrame then writes frames in order: the
// first through libpng as the header, acTL, first fcTL and image rows, and each later one as an
// fcTL chunk plus a zlib-compressed fdAT chunk built here, all appended to State::stream. All
// chunks share one sequence counter, and later frames must fit inside the first and keep its kind,
// index depth and key. CDib's members convert each CDib into the first frame's layout before
// handing it on.
void ApngDelayFraction(int delayMs, uint16_t& numerator, uint16_t& denominator)
{
    // Negative delays become 0; the 64-bit value keeps the rounding additions below from
    // overflowing near INT_MAX.
    const int64_t ms = std::max(delayMs, 0);
    // Picks the finest denominator whose numerator fits 16 bits: 1000 ms stays 1000/1000, while
    // 70000 ms becomes (70000+5)/10 = 7000/100.
    if (ms <= 0xFFFF) {
        numerator = uint16_t(ms);
        denominator = 1000;
    } else if ((ms + 5) / 10 <= 0xFFFF) {
        numerator = uint16_t((ms + 5) / 10);
        denominator = 100;
    } else {
        // Whole seconds, rounded and capped at 0xFFFF: 1000000 ms gives 1000500/1000 = 1000/1.
        numerator = uint16_t(std::min<int64_t>((ms + 500) / 1000, 0xFFFF));
        denominator = 1;
    }
}

namespace {

using png_parts::WriteStructs;

// Chunk type names for png_write_chunk, four letters plus the array's terminating zero.
constexpr png_byte kAcTL[5] = "acTL";
constexpr png_byte kFcTL[5] = "fcTL";
constexpr png_byte kFdAT[5] = "fdAT";

} // namespace

// Everything one open stream needs; it exists only between a successful Begin and the End that
// drops it.
struct ApngWriter::State
{
    std::string path;
    // The whole PNG as it grows; nothing reaches the disk until End.
    std::vector<uint8_t> stream;
    WriteStructs structs;
    // Set after the first frame is written; later frames are checked against it, and CDib reads
    // its palette and key through Layout().
    std::unique_ptr<PngImage> layout; // palette and key of the first frame
    int width = 0;
    int height = 0;
    int frameCount = 0;
    int playCount = 0;
    int dpi = 0;
    // The APNG sequence number shared by every fcTL and fdAT chunk, starting at 0 for the first
    // frame's fcTL.
    uint32_t sequence = 0;
    int framesWritten = 0;
    bool failed = false;
};

ApngWriter::ApngWriter() = default;
ApngWriter::~ApngWriter()
{
    // An unfinished stream is dropped without writing anything.
    End(false);
}

int ApngWriter::Width() const
{
    return m_state ? m_state->width : 0;
}
int ApngWriter::Height() const
{
    return m_state ? m_state->height : 0;
}
int ApngWriter::FramesWritten() const
{
    return m_state ? m_state->framesWritten : 0;
}
const PngImage* ApngWriter::Layout() const
{
    return m_state ? m_state->layout.get() : nullptr;
}

bool ApngWriter::Begin(const std::string& path, int width, int height, int frameCount, int playCount, int dpi)
{
    // Any stream already open is dropped unwritten.
    End(false);
    if (!PictureSizeAllowed(width, height))
        return false;
    auto state = std::make_unique<State>();
    // The file is written at the end; a folder we cannot write to fails now.
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A path with no folder part yields an empty parent, so the current folder is probed; the
    // probe file is removed again at once.
    const auto probe = CreateTempFile(folder.empty() ? "." : folder, ".qn-apng-");
    if (!state->structs.info || probe.empty())
        return false;
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    state->path = path;
    state->width = width;
    state->height = height;
    // frameCount only seeds the acTL chunk; End rewrites it with the frames actually written.
    state->frameCount = std::max(frameCount, 0);
    state->playCount = std::max(playCount, 0);
    state->dpi = dpi;
    // State is stored only after every check, so a failed Begin leaves the writer closed.
    m_state = std::move(state);
    return true;
}

namespace {

// Builds the 26-byte fcTL body: sequence, width, height, x and y offsets of 0 (every frame sits at
// the top left), the delay fraction, dispose and blend.
std::vector<uint8_t> frameControl(uint32_t sequence, int width, int height, int delayMs)
{
    std::vector<uint8_t> fc;
    AppendU32Be(fc, sequence);
    AppendU32Be(fc, uint32_t(width));
    AppendU32Be(fc, uint32_t(height));
    AppendU32Be(fc, 0);
    AppendU32Be(fc, 0);
    uint16_t num = 0, den = 0;
    ApngDelayFraction(delayMs, num, den);
    AppendU16Be(fc, num);
    AppendU16Be(fc, den);
    fc.push_back(0); // dispose: none
    fc.push_back(0); // blend: source
    return fc;
}

bool writeFirstFrame(png_structp png, png_infop info, const PngImage* frame, int dpi, const uint8_t* actl,
    const uint8_t* fctl, size_t fctlSize, std::vector<uint8_t>* out, uint8_t* row)
{
    // libpng jumps back here on an error, so every libpng call that may fail must stay inside this
    // function.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, &png_parts::appendToVector, &png_parts::flushNothing);
    png_set_compression_level(png, 9);
    png_parts::setHeader(png, info, *frame, dpi);
    png_write_info(png, info);
    // acTL and the first fcTL go after png_write_info so they come before the first image data,
    // which png_write_row starts.
    png_write_chunk(png, kAcTL, actl, 8);
    png_write_chunk(png, kFcTL, fctl, fctlSize);
    for (int y = 0; y < frame->Height(); ++y) {
        frame->PackRow(y, row);
        png_write_row(png, row);
    }
    return true;
}

bool writeChunk(png_structp png, const png_byte* name, const uint8_t* data, size_t size)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_chunk(png, name, data, size);
    return true;
}

bool writeEnd(png_structp png)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, nullptr);
    return true;
}

// For palette frames the palettes are not compared; CDib remaps later frames onto the first
// frame's palette instead.
bool sameLayout(const PngImage& a, const PngImage& b)
{
    return a.kind == b.kind && a.indexBits == b.indexBits
        && (a.kind != PngImage::Kind::Rgb || a.key == b.key);
}

} // namespace

bool ApngWriter::AddFrame(const PngImage& frame, int delayMs)
{
    if (!m_state || m_state->failed)
        return false;
    State& s = *m_state;
    // An empty frame counts as a failure and closes the stream.
    bool ok = frame.Width() > 0 && frame.Height() > 0;
    std::vector<uint8_t> row(frame.RowBytes() + 16);
    try {
        // The first frame sets the canvas, so it must match Begin's size exactly.
        if (ok && s.framesWritten == 0) {
            ok = frame.Width() == s.width && frame.Height() == s.height;
            uint8_t actl[8];
            StoreU32Be(actl, uint32_t(s.frameCount));
            StoreU32Be(actl + 4, uint32_t(s.playCount));
            const auto fctl = frameControl(s.sequence, frame.Width(), frame.Height(), delayMs);
            ok = ok
                && writeFirstFrame(s.structs.png, s.structs.info, &frame, s.dpi, actl, fctl.data(),
                    fctl.size(), &s.stream, row.data());
            if (ok)
                s.layout = std::make_unique<PngImage>(frame);
        } else if (ok) {
            // Later frames may be smaller, but since frameControl places them at 0,0 they only
            // cover the top left.
            ok = frame.Width() <= s.width && frame.Height() <= s.height && sameLayout(frame, *s.layout);
            if (ok) {
                const auto fctl = frameControl(s.sequence, frame.Width(), frame.Height(), delayMs);
                ok = writeChunk(s.structs.png, kFcTL, fctl.data(), fctl.size());
            }
            if (ok) {
                // The fdAT data is a zlib stream of scanlines, each led by a filter byte, as for
                // IDAT: 10 rows of 30 bytes make 310 bytes.
                std::vector<uint8_t> raw;
                const size_t rowBytes = frame.RowBytes();
                raw.resize(size_t(frame.Height()) * (rowBytes + 1));
                for (int y = 0; y < frame.Height(); ++y) {
                    uint8_t* dst = raw.data() + size_t(y) * (rowBytes + 1);
                    dst[0] = 0; // filter: none
                    frame.PackRow(y, row.data());
                    std::memcpy(dst + 1, row.data(), rowBytes);
                }
                // compressBound gives the worst case; compress2 sets packed to the real size and
                // the vector is trimmed to it.
                uLongf packed = compressBound(uLong(raw.size()));
                std::vector<uint8_t> fdat(4 + packed);
                // fdAT takes the number after its fcTL; with the increments here and below, frame
                // one uses 0, frame two 1 and 2, frame three 3 and 4.
                StoreU32Be(fdat.data(), s.sequence + 1);
                ok = compress2(fdat.data() + 4, &packed, raw.data(), uLong(raw.size()), 9) == Z_OK;
                if (ok) {
                    fdat.resize(4 + packed);
                    ok = writeChunk(s.structs.png, kFdAT, fdat.data(), fdat.size());
                    ++s.sequence;
                }
            }
        }
    } catch (...) {
        // Allocation failures in the vectors or the layout copy end the stream like any other
        // failure.
        ok = false;
    }
    if (!ok) {
        // Any failure drops the whole stream unwritten, so later AddFrame calls return false until
        // Begin is called again.
        End(false);
        return false;
    }
    ++s.sequence;
    ++s.framesWritten;
    return true;
}

bool ApngWriter::End(bool finish, IoResult* result)
{
    if (!m_state)
        return true;
    // State is moved out first, so the writer is closed whatever happens below.
    std::unique_ptr<State> state = std::move(m_state);
    // Abandoning returns true; finishing with no frame written returns false and writes nothing.
    if (!finish || state->framesWritten == 0)
        return !finish;
    if (!writeEnd(state->structs.png))
        return Report(result, IoFailure::CannotWrite, "the animated PNG could not be finished") != 0;
    // The control chunk names the frames actually written, whatever Begin was told.
    auto& bytes = state->stream;
    // Walks the chunks past the 8-byte signature, each being length, type, data and CRC, 12 +
    // length bytes.
    for (size_t pos = 8; pos + 12 <= bytes.size();) {
        const uint32_t length = LoadU32Be(&bytes[pos]);
        if (std::memcmp(&bytes[pos + 4], "acTL", 4) == 0 && length == 8 && pos + 20 <= bytes.size()) {
            // The frame count is the first data word at pos + 8; the CRC over the type and 8 data
            // bytes (12 bytes from pos + 4) is rebuilt at pos + 16.
            StoreU32Be(&bytes[pos + 8], uint32_t(state->framesWritten));
            StoreU32Be(&bytes[pos + 16], uint32_t(crc32(crc32(0, nullptr, 0), &bytes[pos + 4], 12)));
            break;
        }
        pos += 12 + size_t(length);
    }
    return FinishPictureWrite(true, "", state->path, bytes, result);
}

// CDib's open stream: the writer plus the depth handed to layoutFor for the first frame.
struct CDib::ApngStream
{
    ApngWriter writer;
    int bitDepth = 32;
    std::vector<uint32_t> palette; // the first frame's, for palette streams
};

void CDib::DropApngStream(ApngStream* stream)
{
    delete stream;
}

int CDib::BeginApng(
    const std::string& path, int width, int height, int frameCount, int playCount, int bitDepth, int dpi)
{
    // Drops any open stream unwritten, since its writer's destructor abandons it.
    m_apngStream.reset();
    // A zero width or height takes this picture's own.
    if (width == 0)
        width = GetWidth();
    if (height == 0)
        height = GetHeight();
    auto stream = std::make_unique<ApngStream>();
    // Depths below 4 are raised to 4.
    stream->bitDepth = bitDepth < 4 ? 4 : bitDepth;
    if (!stream->writer.Begin(path, width, height, frameCount, playCount, dpi))
        return 0;
    m_apngStream.reset(stream.release());
    return 1;
}

namespace {

// Entry 0 is left out of the search because AddApngFrame gives it to transparent pixels. Distance
// is squared RGB difference, and ties keep the lower index; with fewer than two entries the loop
// does not run and 1 is returned.
uint32_t nearestEntry(const std::vector<uint32_t>& palette, uint32_t colour)
{
    int best = 1;
    int bestDistance = INT32_MAX;
    for (size_t i = 1; i < palette.size(); ++i) {
        const int dr = int((palette[i] >> 16) & 0xFF) - int((colour >> 16) & 0xFF);
        const int dg = int((palette[i] >> 8) & 0xFF) - int((colour >> 8) & 0xFF);
        const int db = int(palette[i] & 0xFF) - int(colour & 0xFF);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return uint32_t(best);
}

} // namespace

int CDib::AddApngFrame(const CDib* frame, int delayMs)
{
    if (!m_apngStream)
        return 0;
    ApngStream& s = *m_apngStream;
    // A null or empty frame fails and drops the stream.
    bool ok = frame && frame->GetWidth() > 0 && frame->GetHeight() > 0;
    const PngImage* layout = s.writer.Layout();
    PngImage image;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> adjusted;
    if (ok && !layout) {
        // The first frame chooses the kind and index depth that every later frame must follow.
        ok = png_parts::layoutFor(*frame, s.bitDepth, image, indices);
    } else if (ok && layout->kind == PngImage::Kind::Palette) {
        // One PLTE serves every frame: later frames take the first frame's colours.
        const auto& palette = layout->palette;
        const size_t count = size_t(frame->GetWidth()) * size_t(frame->GetHeight());
        indices.resize(count);
        // Each distinct colour is searched in the palette once.
        std::unordered_map<uint32_t, uint8_t> cache;
        const uint32_t* px = frame->GetPixels();
        for (size_t i = 0; i < count; ++i) {
            // Pixels with zero alpha take index 0.
            if ((px[i] >> 24) == 0) {
                indices[i] = 0;
                continue;
            }
            const uint32_t rgb = px[i] & 0xFFFFFF;
            auto it = cache.find(rgb);
            if (it == cache.end())
                it = cache.emplace(rgb, uint8_t(nearestEntry(palette, rgb))).first;
            indices[i] = it->second;
        }
        image = MakePalettePngImage(
            indices.data(), frame->GetWidth(), frame->GetHeight(), palette, layout->indexBits);
        // The first frame's depth is set so that sameLayout in the writer accepts the frame.
        image.indexBits = layout->indexBits;
    } else if (ok && layout->kind == PngImage::Kind::Rgb) {
        // The key is the first frame's; a visible pixel of a later frame that has
        // the key's colour moves one step in blue so that it stays visible.
        const PictureView view = ViewOf(*frame);
        adjusted.resize(size_t(view.width) * size_t(view.height));
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x) {
                uint32_t c = view.Row(y)[x];
                // A visible pixel 0xFF00FF00 against key 0x00FF00 becomes 0xFF00FF01, which can no
                // longer equal the key.
                if ((c >> 24) != 0 && (c & 0xFFFFFF) == layout->key)
                    c ^= 1;
                adjusted[size_t(y) * size_t(view.width) + size_t(x)] = c;
            }
        image = MakeRgbaPngImage({ adjusted.data(), view.width, view.height, view.width });
        // Kind and key are forced to the first frame's so sameLayout passes.
        image.kind = PngImage::Kind::Rgb;
        image.key = layout->key;
    } else if (ok) {
        // Every other kind passes through as RGBA.
        image = MakeRgbaPngImage(ViewOf(*frame));
    }
    // Any failure drops the stream, as the writer already has.
    if (!ok || !s.writer.AddFrame(image, delayMs)) {
        m_apngStream.reset();
        return 0;
    }
    return 1;
}

int CDib::EndApng(bool finish, IoResult* result)
{
    // With no stream open there is nothing to finish, which counts as success.
    if (!m_apngStream)
        return 1;
    // Released first, so the stream is closed whatever End returns.
    std::unique_ptr<ApngStream> stream(m_apngStream.release());
    return stream->writer.End(finish, result) ? 1 : 0;
}
