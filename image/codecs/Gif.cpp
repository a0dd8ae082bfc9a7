/*
 * Reads and writes GIF pictures. DecodeGif walks the blocks with a bounds-checked ByteReader,
 * keeps the latest colour table and transparent index, and decodes only the first image. Before
 * the sink allocates, the image's size is checked against the most pixels its LZW data could
 * yield. decodeImage then pulls codes through CodeReader and hands whole lines of indices to
 * LineWriter, which turns them into colour words. Writing reduces the picture to 256 palette
 * indices and writes a fixed header, one global table and a graphic control block; GifLzwEncoder
 * packs the codes into sub-blocks. The reader and writer classes and CDib::SaveGif wrap these
 * functions with file input and output.
 */
#include "image/codecs/Gif.h"

#include "image/codecs/DibPicture.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kScreenHeaderSize = 13;
constexpr size_t kDescriptorSize = 9;
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr int kMaxLzwBits = 12;
constexpr int kLzwTableSize = 1 << kMaxLzwBits;

// A bounds-checked cursor over the whole file.
class ByteReader
{
public:
    explicit ByteReader(std::span<const uint8_t> data)
        : m_data(data)
    {
    }
    // m_pos only moves after Read or Skip have checked Left, or inside Byte's bounds test, so this
    // subtraction cannot wrap.
    size_t Left() const { return m_data.size() - m_pos; }
    bool Read(size_t n, const uint8_t*& out)
    {
        if (Left() < n)
            return false;
        out = m_data.data() + m_pos;
        m_pos += n;
        return true;
    }
    // Returns -1 at the end of the data, so callers can tell it apart from every byte value
    // 0..255.
    int Byte() { return m_pos < m_data.size() ? m_data[m_pos++] : -1; }
    bool Skip(size_t n)
    {
        if (Left() < n)
            return false;
        m_pos += n;
        return true;
    }
    // Skips data sub-blocks up to and including the empty one.
    bool SkipSubBlocks()
    {
        for (;;) {
            const int count = Byte();
            // A missing count byte (-1) is a failure; a zero count ends the chain successfully.
            if (count <= 0)
                return count == 0;
            if (!Skip(size_t(count)))
                return false;
        }
    }

private:
    std::span<const uint8_t> m_data;
    size_t m_pos = 0;
};

// LZW codes packed least significant bit first across the image's sub-blocks.
class CodeReader
{
public:
    explicit CodeReader(ByteReader& bytes)
        : m_bytes(bytes)
    {
    }
    // The next code, or -1 when the data ended (the empty sub-block or the end of the file).
    int Next(int width)
    {
        // Whole bytes are added above the bits already held; with codes of at most 12 bits the
        // accumulator never holds more than 19 bits.
        while (m_bits < width) {
            const int b = NextByte();
            if (b < 0)
                return -1;
            m_acc |= uint32_t(b) << m_bits;
            m_bits += 8;
        }
        // E.g. with 3 bits held as 0b101 and width 3, the code is 5 and no bits remain.
        const int code = int(m_acc & ((1u << width) - 1));
        m_acc >>= width;
        m_bits -= width;
        return code;
    }

private:
    int NextByte()
    {
        // Code bits run on across sub-block boundaries; a zero count or the end of the file ends
        // the data.
        if (m_blockLeft == 0) {
            const int count = m_bytes.Byte();
            if (count <= 0)
                return -1;
            m_blockLeft = count;
        }
        --m_blockLeft;
        return m_bytes.Byte();
    }

    ByteReader& m_bytes;
    int m_blockLeft = 0;
    uint32_t m_acc = 0;
    int m_bits = 0;
};

// Puts decoded lines into the picture's rows, in the four passes of an
// interlaced image when asked.
class LineWriter
{
public:
    // An interlaced image starts at row 0 with a step of 8, the first of its four passes.
    LineWriter(uint32_t* pixels, int width, int height, bool interlaced, const uint32_t* colours)
        : m_pixels(pixels)
        , m_width(width)
        , m_height(height)
        , m_interlaced(interlaced)
        , m_colours(colours)
        , m_step(interlaced ? 8 : 1)
    {
    }
    bool Done() const { return m_row >= m_height; }
    int64_t Written() const { return m_written; }
    // A count shorter than the width, used only for the final partial line, fills the start of the
    // current row without moving to the next.
    void Put(const uint8_t* indices, int count)
    {
        if (Done())
            return;
        uint32_t* dst = m_pixels + size_t(m_row) * size_t(m_width);
        for (int x = 0; x < count; ++x)
            dst[x] = m_colours[indices[x]];
        m_written += count;
        if (count < m_width)
            return;
        m_row += m_step;
        if (!m_interlaced)
            return;
        // The passes start at rows 0, 4, 2 and 1 with steps 8, 8, 4 and 2; the loop skips a pass
        // whose first row lies outside, e.g. for a height of 3 pass 1 (row 4) is skipped and pass
        // 2 starts at row 2.
        while (m_row >= m_height && m_pass < 3) {
            ++m_pass;
            if (m_pass > 1)
                m_step /= 2;
            m_row = m_step / 2;
        }
    }

private:
    uint32_t* m_pixels;
    int m_width;
    int m_height;
    bool m_interlaced;
    const uint32_t* m_colours;
    int m_row = 0;
    int m_step;
    int m_pass = 0;
    int64_t m_written = 0;
};

// Decodes one image's LZW data until every row is written or the data end or go
// wrong; the rows decoded by then stay, the rest keep what the sink gave them.
void decodeImage(ByteReader& bytes, LineWriter& lines, int width)
{
    const int minimumSize = bytes.Byte();
    // A minimum code size outside 2..9 decodes nothing, so the picture keeps what the sink gave
    // it.
    if (minimumSize < 2 || minimumSize > 9)
        return;
    // E.g. minimum size 8: clear code 256, end code 257, first new entry 258, and codes start 9
    // bits wide with room up to 511.
    const int clearCode = 1 << minimumSize;
    const int endCode = clearCode + 1;
    const int firstFree = clearCode + 2;
    int codeWidth = minimumSize + 1;
    int topCode = 1 << codeWidth;
    int nextFree = firstFree;

    std::vector<uint16_t> prefix(kLzwTableSize, 0);
    std::vector<uint8_t> suffix(kLzwTableSize, 0);
    // One more than the table size, so a chain through every entry plus the repeated first
    // character still fits.
    std::vector<uint8_t> stack(kLzwTableSize + 1);
    std::vector<uint8_t> line(static_cast<size_t>(width));
    int lineFill = 0;
    int previous = -1;
    int firstChar = 0;
    CodeReader codes(bytes);

    // Collects indices into whole lines before handing them to LineWriter, and drops any that
    // arrive once the picture is full.
    auto emit = [&](const uint8_t* indices, int count) {
        while (count > 0 && !lines.Done()) {
            const int n = std::min(count, width - lineFill);
            std::memcpy(line.data() + lineFill, indices, size_t(n));
            lineFill += n;
            indices += n;
            count -= n;
            if (lineFill == width) {
                lines.Put(line.data(), width);
                lineFill = 0;
            }
        }
    };

    while (!lines.Done()) {
        int code = codes.Next(codeWidth);
        if (code < 0 || code == endCode)
            break;
        if (code == clearCode) {
            codeWidth = minimumSize + 1;
            topCode = 1 << codeWidth;
            nextFree = firstFree;
            previous = -1;
            continue;
        }
        // The first code after a clear, or at the start, stands for a single root index; a code
        // beyond the table is read as 0.
        if (previous < 0) {
            if (code >= nextFree)
                code = 0;
            const uint8_t index = uint8_t(code);
            emit(&index, 1);
            previous = firstChar = code;
            continue;
        }
        int walk = code;
        int sp = 0;
        if (code >= nextFree) {
            // A code not yet in the table: the previous string plus its first
            // character (codes past that are damage, decoded the same way).
            stack[sp++] = uint8_t(firstChar);
            walk = previous;
        }
        // Walks from the code back to its root, pushing suffixes; sp bounds the walk, so a chain
        // that loops ends the decoding instead of running forever.
        while (walk >= firstFree && sp < kLzwTableSize) {
            stack[sp++] = suffix[size_t(walk)];
            walk = prefix[size_t(walk)];
        }
        if (walk >= firstFree)
            break; // a chain that never reaches a root
        stack[sp++] = uint8_t(walk);
        firstChar = walk;
        // The new entry is the previous string plus the first character of this one; at 4096
        // entries no more are added until a clear code.
        if (nextFree < topCode && nextFree < kLzwTableSize) {
            suffix[size_t(nextFree)] = uint8_t(firstChar);
            prefix[size_t(nextFree)] = uint16_t(previous);
            ++nextFree;
        }
        previous = code >= kLzwTableSize ? previous : code;
        // The width grows once the table reaches the current limit, e.g. after entry 511 is added
        // at 9 bits the codes become 10 bits wide, up to 12 bits.
        if (nextFree >= topCode && codeWidth < kMaxLzwBits) {
            topCode *= 2;
            ++codeWidth;
        }
        // The chain was pushed last character first, so it is reversed before being emitted.
        std::reverse(stack.begin(), stack.begin() + sp);
        emit(stack.data(), sp);
    }
    // A partial last line is still written, so the pixels decoded before the data ended show up.
    if (lineFill > 0)
        lines.Put(line.data(), lineFill);
}

// The most pixels the image data ahead can stand for. After k codes at most k
// table entries have been written, so the k-th code makes at most k + 2 pixels
// (the entries of one chain, a root, and the first character repeated by a code
// not yet in the table), and never more than the table holds. A picture larger
// than that is refused before it is allocated, however many bytes follow the data.
uint64_t mostLzwPixels(ByteReader data) // a copy: the caller's position stays
{
    const int minimumSize = data.Byte();
    if (minimumSize < 2 || minimumSize > 9)
        return 0;
    uint64_t dataBytes = 0;
    // Sums the sub-block bytes actually present; a count that runs past the end of the file is cut
    // to what is left.
    for (int count = data.Byte(); count > 0; count = data.Byte()) {
        const size_t present = std::min(size_t(count), data.Left());
        dataBytes += present;
        data.Skip(present);
    }
    // Every code takes at least minimumSize + 1 bits, so this bounds the number of codes; e.g. 100
    // data bytes at minimum size 8 give at most 88 codes.
    const uint64_t codes = dataBytes * 8 / uint64_t(minimumSize + 1);
    const uint64_t longest = kLzwTableSize + 1;
    // From this many codes on, the cap of longest pixels per code is the smaller bound, so the
    // quadratic sum is not needed.
    if (codes >= 2 * longest)
        return codes * longest;
    // The sum of k + 2 for k = 1..codes is codes*(codes+5)/2; e.g. 88 codes allow at most 88*93/2
    // = 4092 pixels.
    return std::min(codes * (codes + 5) / 2, codes * longest);
}

uint32_t colourFromRgb(const uint8_t* rgb)
{
    return 0xFF000000 | (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
}

// Mask that the colour lookup applies to each index byte: 1 bit for tables of up to 2 colours, 4
// bits up to 16, 8 bits otherwise; e.g. with 16 colours index 20 reads entry 4.
int indexMaskFor(int colourCount)
{
    if (colourCount <= 2)
        return 1;
    if (colourCount <= 16)
        return 15;
    return 255;
}

} // namespace

int DecodeGif(std::span<const uint8_t> data, PictureSink& sink, IoResult* result)
{
    const auto damaged = [result](const char* why) { return Report(result, IoFailure::Damaged, why); };
    constexpr const char* kCutShort = "the GIF file is cut short";
    ByteReader bytes(data);
    const uint8_t* header = nullptr;
    if (data.size() < 4 || std::memcmp(data.data(), "GIF8", 4) != 0)
        return Report(result, IoFailure::NotThisFormat, "not a GIF file");
    if (!bytes.Read(kScreenHeaderSize, header))
        return damaged(kCutShort);
    std::array<uint32_t, 256> table; // a file without a colour table gets black
    table.fill(0xFF000000);
    // The low 3 bits give the table size as a power of two: 7 means 2 << 7 = 256 entries.
    int colourCount = 2 << (header[10] & 7);
    if (header[10] & 0x80) {
        const uint8_t* rgb = nullptr;
        if (!bytes.Read(size_t(colourCount) * 3, rgb))
            return damaged(kCutShort);
        for (int i = 0; i < colourCount; ++i)
            table[size_t(i)] = colourFromRgb(rgb + i * 3);
    }
    int transparent = -1;
    for (;;) {
        const int introducer = bytes.Byte();
        if (introducer == kExtensionIntroducer) {
            const int label = bytes.Byte();
            if (label < 0)
                return damaged(kCutShort);
            if (label == kGraphicControlLabel) {
                const uint8_t* gce = nullptr;
                if (bytes.Byte() != 4 || !bytes.Read(4, gce))
                    return damaged("the GIF file's graphic control block is damaged");
                // Only the last graphic control block before the image counts; bit 0 says whether
                // byte 3 names a transparent index.
                transparent = (gce[0] & 1) ? gce[3] : -1;
            }
            if (!bytes.SkipSubBlocks())
                return damaged(kCutShort);
            continue;
        }
        // The first image ends reading through its return below, so later images and blocks are
        // never looked at.
        if (introducer != kImageSeparator)
            return damaged("the GIF file holds no image"); // the trailer, or anything else, before any image
        const uint8_t* descriptor = nullptr;
        if (!bytes.Read(kDescriptorSize, descriptor))
            return damaged(kCutShort);
        const int width = LoadU16(descriptor + 4);
        const int height = LoadU16(descriptor + 6);
        const uint8_t flags = descriptor[8];
        if (flags & 0x80) {
            colourCount = 2 << (flags & 7);
            const uint8_t* rgb = nullptr;
            if (!bytes.Read(size_t(colourCount) * 3, rgb))
                return damaged(kCutShort);
            for (int i = 0; i < colourCount; ++i)
                table[size_t(i)] = colourFromRgb(rgb + i * 3);
        }
        if (width == 0 || height == 0)
            return damaged("the GIF image has no pixels");
        if (!PictureSizeAllowed(width, height))
            return Report(result, IoFailure::TooLarge, PictureTooLarge("the GIF picture"));
        // Checked before allocation on a copy of the reader, so the position stays at the image's
        // code size byte for decodeImage.
        if (uint64_t(width) * uint64_t(height) > mostLzwPixels(bytes))
            return damaged(kCutShort);
        const int mask = indexMaskFor(colourCount);
        std::array<uint32_t, 256> colours {};
        // Colours are built for every byte value, so LineWriter can index them without a bounds
        // check; the transparent index keeps its RGB but loses its alpha.
        for (int i = 0; i < 256; ++i) {
            const int index = i & mask;
            colours[size_t(i)]
                = index == transparent ? table[size_t(index)] & 0x00FFFFFF : table[size_t(index)];
        }
        if (!PictureHeldAllowed(sink, width, height, true))
            return Report(
                result, IoFailure::TooLarge, PictureHeldTooLarge("the GIF picture", width, height, ""));
        uint32_t* pixels = sink.Allocate(width, height);
        if (!pixels)
            return Report(result, IoFailure::TooLarge, "the GIF picture is too large to be made");
        // Image data that are cut or damaged still give the rows decoded before
        // the damage; the rest of the picture stays transparent black.
        LineWriter lines(pixels, width, height, (flags & 0x40) != 0, colours.data());
        decodeImage(bytes, lines, width);
        if (lines.Written() == 0)
            return damaged("the GIF file's image data are damaged");
        // A partly decoded picture still counts as success, with the shortfall noted in the
        // reason.
        if (lines.Written() < int64_t(width) * height && result) {
            *result = IoResult::Success();
            result->reason
                = "its image data are cut short or damaged: the rest of the picture is transparent";
        }
        // 8 is the depth reported for every decoded GIF.
        return 8;
    }
}

void GifLzwEncoder::PutByte(uint8_t b)
{
    // Bytes gather in a packet, which is written out as a sub-block each time it reaches
    // kPacketSize.
    m_packet[size_t(m_packetCount++)] = b;
    if (m_packetCount == kPacketSize)
        FlushPacket();
}

void GifLzwEncoder::FlushPacket()
{
    if (m_packetCount == 0)
        return;
    // Each sub-block is its byte count followed by that many bytes.
    m_out.push_back(uint8_t(m_packetCount));
    m_out.insert(m_out.end(), m_packet.begin(), m_packet.begin() + m_packetCount);
    m_packetCount = 0;
}

void GifLzwEncoder::ClearTable()
{
    m_hash.fill(-1);
}

void GifLzwEncoder::Output(int code)
{
    // Only the pending bits are kept, so high bits left over from earlier shifts cannot mix into
    // the new code.
    m_accumulator &= (1u << m_accumulatorBits) - 1;
    m_accumulator |= uint32_t(code) << m_accumulatorBits;
    m_accumulatorBits += m_bits;
    while (m_accumulatorBits >= 8) {
        PutByte(uint8_t(m_accumulator));
        m_accumulator >>= 8;
        m_accumulatorBits -= 8;
    }
    // After writing, the width grows when the next free code no longer fits, or returns to the
    // initial width after a clear.
    if (m_nextFree > m_maxCode || m_clearFlag) {
        if (m_clearFlag) {
            m_bits = m_initialBits;
            m_maxCode = (1 << m_bits) - 1;
            m_clearFlag = false;
        } else {
            ++m_bits;
            // At the largest width the limit becomes kCodeLimit rather than all bits set.
            m_maxCode = m_bits == kMaxBits ? kCodeLimit : (1 << m_bits) - 1;
        }
    }
    // The end code flushes the last partial byte and the open packet, so the data end on a byte
    // and packet boundary.
    if (code == m_endCode) {
        while (m_accumulatorBits > 0) {
            PutByte(uint8_t(m_accumulator));
            m_accumulator >>= 8;
            m_accumulatorBits -= 8;
        }
        m_accumulatorBits = 0;
        FlushPacket();
    }
}

void GifLzwEncoder::Compress(int initialBits, const uint8_t* indices, size_t count)
{
    // Every coding state is reset here; initialBits is the first code width, e.g. 9 gives clear
    // code 256, end code 257 and first free code 258.
    m_initialBits = initialBits;
    m_bits = initialBits;
    m_maxCode = (1 << m_bits) - 1;
    m_clearCode = 1 << (initialBits - 1);
    m_endCode = m_clearCode + 1;
    m_nextFree = m_clearCode + 2;
    m_clearFlag = false;
    m_accumulator = 0;
    m_accumulatorBits = 0;
    m_packetCount = 0;
    // An empty input writes nothing at all, not even a clear or end code.
    if (count == 0)
        return;
    constexpr int kHashShift = 4; // doublings of the table size up to 65536
    int ent = indices[0];
    ClearTable();
    Output(m_clearCode);
    for (size_t n = 1; n < count; ++n) {
        const int c = indices[n];
        // The key packs the next index above the current string's code, so each pair of string and
        // character has its own key.
        const int32_t key = (int32_t(c) << kMaxBits) + ent;
        // The first probe mixes both parts; on a collision probing steps backwards by kHashSize -
        // i, wrapping at 0, until the key turns up or the loop ends.
        int i = (c << kHashShift) ^ ent;
        bool found = false;
        if (m_hash[size_t(i)] == key) {
            found = true;
        } else if (m_hash[size_t(i)] >= 0) {
            const int step = i == 0 ? 1 : kHashSize - i;
            do {
                i -= step;
                if (i < 0)
                    i += kHashSize;
                if (m_hash[size_t(i)] == key) {
                    found = true;
                    break;
                }
            } while (m_hash[size_t(i)] > 0);
        }
        // A known pair extends the current string; no code is written yet.
        if (found) {
            ent = m_codes[size_t(i)];
            continue;
        }
        // Otherwise the current string's code goes out and the new index starts the next string.
        Output(ent);
        ent = c;
        if (m_nextFree < kCodeLimit) {
            m_codes[size_t(i)] = uint16_t(m_nextFree++);
            m_hash[size_t(i)] = key;
        } else {
            ClearTable();
            m_nextFree = m_clearCode + 2;
            m_clearFlag = true;
            Output(m_clearCode);
        }
    }
    // The last string still pending is written before the end code.
    Output(ent);
    Output(m_endCode);
}

bool EncodeGif(const uint8_t* indices, int width, int height, const std::vector<uint32_t>& palette,
    std::vector<uint8_t>& out)
{
    constexpr int kMaxSide = 0xFFFF;
    if (!indices || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    static const uint8_t kSignature[] = { 'G', 'I', 'F', '8', '9', 'a' };
    out.insert(out.end(), std::begin(kSignature), std::end(kSignature));
    AppendU16(out, uint16_t(width));
    AppendU16(out, uint16_t(height));
    out.push_back(0xE7); // global table of 256 entries, colour resolution 6
    out.push_back(0); // background index
    out.push_back(0); // aspect ratio
    // The table always has 256 entries; slots past the palette are written black.
    for (size_t i = 0; i < 256; ++i) {
        const uint32_t c = i < palette.size() ? palette[i] : 0;
        out.push_back(uint8_t(c >> 16));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c));
    }
    // The flag byte 1 marks index 0 as transparent, the slot ReduceToPalette clears when asked for
    // a transparent slot.
    static const uint8_t kGraphicControl[] = { kExtensionIntroducer, kGraphicControlLabel, 4, 1, 0, 0, 0, 0 };
    out.insert(out.end(), std::begin(kGraphicControl), std::end(kGraphicControl));
    out.push_back(kImageSeparator);
    AppendU16(out, 0);
    AppendU16(out, 0);
    AppendU16(out, uint16_t(width));
    AppendU16(out, uint16_t(height));
    out.push_back(0); // no local table, not interlaced
    out.push_back(8); // minimum code size
    GifLzwEncoder encoder(out);
    // Codes start 9 bits wide, one above the minimum code size 8 written just before.
    encoder.Compress(9, indices, size_t(width) * size_t(height));
    // The empty sub-block ends the image data, ahead of the trailer.
    out.push_back(0);
    out.push_back(kTrailer);
    return true;
}

bool CGifReader::Read(std::span<const uint8_t> data, IoResult* result)
{
    if (!m_target)
        return false;
    DibPictureSink sink(*m_target, m_memoryOnly);
    return DecodeGif(data, sink, result) != 0;
}

bool CGifReader::LoadFile(const std::string& path, IoResult* result)
{
    const auto data = ReadPictureFile(path, result);
    return data && Read(BytesOf(*data), result);
}

bool CGifWriter::Write(std::vector<uint8_t>& out, bool dither)
{
    // Sides beyond 65535 do not fit the 16-bit fields, so they are refused before the reduction to
    // a palette.
    if (!m_target || m_target->GetWidth() > 0xFFFF || m_target->GetHeight() > 0xFFFF)
        return false;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> palette;
    // 256 colours with a transparent slot, so entry 0 is the transparent one that the graphic
    // control block names.
    if (!ReduceToPalette(*m_target, 256, true, true, dither, indices, palette))
        return false;
    return EncodeGif(indices.data(), m_target->GetWidth(), m_target->GetHeight(), palette, out);
}

bool CGifWriter::SaveFile(const std::string& path, bool dither, IoResult* result)
{
    std::vector<uint8_t> out;
    const bool encoded = Write(out, dither);
    return FinishPictureWrite(encoded, "the picture could not be made into a GIF file", path, out, result);
}

bool CDib::SaveGif(const std::string& path, bool dither, IoResult* result) const
{
    return CGifWriter(this).SaveFile(path, dither, result);
}
