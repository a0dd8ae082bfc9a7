#pragma once

// GIF reading and writing with our own LZW coder: the first image of a file is
// read; a picture is written as one 8-bit image with a 256-entry palette whose
// entry 0 is the transparent colour.

#include "image/codecs/PictureIo.h"
#include "platform/IoResult.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CDib;

// 8 when the first image of the data was read, 0 (with the reason in result)
// otherwise. Image data that are cut or damaged give the rows decoded so far, the
// rest transparent black, and a success whose reason says so; data that cannot
// stand for the picture's size are refused.
int DecodeGif(std::span<const uint8_t> data, PictureSink& sink, IoResult* result = nullptr);

// A complete GIF89a stream for width x height indices (rows top-down) and up to
// 256 palette colours, index 0 transparent. False for an empty picture or a side
// above 65535.
bool EncodeGif(const uint8_t* indices, int width, int height, const std::vector<uint32_t>& palette,
    std::vector<uint8_t>& out);

// Reads the first image of a GIF into a CDib.
class CGifReader
{
public:
    CGifReader(CDib* target, bool memoryOnly)
        : m_target(target)
        , m_memoryOnly(memoryOnly)
    {
    }
    bool LoadFile(const std::string& path, IoResult* result = nullptr);
    bool Read(std::span<const uint8_t> data, IoResult* result = nullptr);

private:
    CDib* m_target;
    bool m_memoryOnly;
};

// Writes a CDib as a GIF, reduced to 256 colours with a transparent slot.
class CGifWriter
{
public:
    explicit CGifWriter(const CDib* target)
        : m_target(target)
    {
    }
    bool SaveFile(const std::string& path, bool dither, IoResult* result = nullptr);
    bool Write(std::vector<uint8_t>& out, bool dither);

private:
    const CDib* m_target;
};

// The LZW coder of the writer. Each object keeps its own tables, so any number
// of GIFs can be written at once.
class GifLzwEncoder
{
public:
    explicit GifLzwEncoder(std::vector<uint8_t>& out)
        : m_out(out)
    {
    }
    // Codes for count indices starting with initialBits-bit codes, packed in
    // sub-blocks of at most 254 bytes (the terminating empty block is the caller's).
    void Compress(int initialBits, const uint8_t* indices, size_t count);

private:
    static constexpr int kHashSize = 5003;
    static constexpr int kMaxBits = 12;
    static constexpr int kCodeLimit = 1 << kMaxBits;
    static constexpr int kPacketSize = 254;

    void Output(int code);
    void ClearTable();
    void PutByte(uint8_t b);
    void FlushPacket();

    std::vector<uint8_t>& m_out;
    std::array<int32_t, kHashSize> m_hash {};
    std::array<uint16_t, kHashSize> m_codes {};
    int m_bits = 0;
    int m_maxCode = 0;
    int m_nextFree = 0;
    bool m_clearFlag = false;
    int m_initialBits = 0;
    int m_clearCode = 0;
    int m_endCode = 0;
    uint32_t m_accumulator = 0;
    int m_accumulatorBits = 0;
    std::array<uint8_t, kPacketSize> m_packet {};
    int m_packetCount = 0;
};
