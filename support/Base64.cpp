/*
 * Encodes bytes to Base64 and decodes it back with a compile-time reverse table that maps each
 * alphabet character to its 6-bit value and every other byte to -1. Each three bytes pack into a
 * 24-bit group of four characters, and decoding unpacks each four characters the same way.
 */
#include "support/Base64.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeDecodeTable()
{
    std::array<int8_t, 256> table {};
    for (auto& v : table)
        v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = int8_t(i);
    return table;
}

// Built at compile time: no first-use race between threads.
constexpr std::array<int8_t, 256> kDecode = makeDecodeTable();

} // namespace

std::string Base64Encode(std::string_view data)
{
    return Base64EncodeBuffer(reinterpret_cast<const uint8_t*>(data.data()), int(data.size()));
}

std::string Base64EncodeBuffer(const uint8_t* data, int size)
{
    // Null data or a non-positive size gives an empty string.
    if (!data || size <= 0)
        return std::string();
    std::string out;
    // Each started 3-byte group takes 4 characters: 4 bytes give 8.
    out.reserve(size_t(size + 2) / 3 * 4);
    for (int i = 0; i < size; i += 3) {
        uint32_t group = uint32_t(data[i]) << 16;
        if (i + 1 < size)
            group |= uint32_t(data[i + 1]) << 8;
        if (i + 2 < size)
            group |= data[i + 2];
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        // A short final group writes '=' for each missing byte: one leftover byte gives two
        // padding signs, two give one.
        out += i + 1 < size ? kAlphabet[(group >> 6) & 63] : '=';
        out += i + 2 < size ? kAlphabet[group & 63] : '=';
    }
    return out;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            char c = text[i + k];
            int v;
            // '=' is taken only in the last group, at position 3, or at position 2 when position 3
            // is '=' too; an alphabet character after a '=' is refused.
            if (c == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
                v = 0;
                ++pad;
            } else {
                v = kDecode[static_cast<unsigned char>(c)];
                if (v < 0 || pad)
                    return std::nullopt;
            }
            group = (group << 6) | uint32_t(v);
        }
        // Each padding sign drops one trailing byte: no padding gives 3 bytes, one gives 2, two
        // give 1. Empty text decodes to no bytes.
        out.push_back(uint8_t(group >> 16));
        if (pad < 2)
            out.push_back(uint8_t(group >> 8));
        if (pad < 1)
            out.push_back(uint8_t(group));
    }
    return out;
}
