#pragma once

// The block-sorting compressor's adaptive arithmetic coder: 26-bit low and
// range, bits written most significant first, and frequency models whose
// symbols are numbered from 1.

#include "platform/ByteOrder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

namespace blockcoder {

// The arithmetic coder works with 26 bits.
constexpr uint32_t kHalf = 1u << 25;
constexpr uint32_t kQuarter = 1u << 24;
constexpr int kCodeBits = 26;

struct FrequencyModel
{
    int count = 0;
    uint32_t increment = 0;
    uint32_t limit = 0;
    uint32_t total = 0;
    std::array<uint32_t, 257> freq {}; // symbols 1..count

    void Init(int symbols, uint32_t inc, uint32_t lim)
    {
        count = symbols;
        increment = inc;
        limit = lim;
        const uint32_t start = inc == 0 ? 1 : inc;
        std::fill(freq.begin(), freq.end(), 0);
        std::fill(freq.begin() + 1, freq.begin() + 1 + symbols, start);
        total = start * uint32_t(symbols);
    }
    uint32_t CumulativeBefore(int symbol) const
    {
        return std::accumulate(freq.begin() + 1, freq.begin() + symbol, 0u);
    }
    void Update(int symbol)
    {
        freq[size_t(symbol)] += increment;
        total += increment;
        if (total <= limit)
            return;
        total = 0;
        for (int s = 1; s <= count; ++s) {
            freq[size_t(s)] = (freq[size_t(s)] + 1) / 2;
            total += freq[size_t(s)];
        }
    }
};

class BitWriter
{
public:
    explicit BitWriter(std::vector<uint8_t>& out)
        : m_out(out)
    {
    }
    void Put(uint32_t bit) { PutRepeated(bit, 1); }
    // count copies of bit.
    void PutRepeated(uint32_t bit, uint64_t count)
    {
        const uint64_t fill = bit ? ~uint64_t(0) : 0;
        while (count > 0) {
            const int take = int(std::min<uint64_t>(count, uint64_t(56 - m_bits)));
            m_acc = m_acc << take | (fill >> (64 - take));
            m_bits += take;
            count -= uint64_t(take);
            while (m_bits >= 8) {
                m_bits -= 8;
                m_out.push_back(uint8_t(m_acc >> m_bits));
            }
        }
    }
    // The last byte is padded with zero bits.
    void Close()
    {
        if (m_bits > 0)
            PutRepeated(0, uint64_t(8 - m_bits));
    }

private:
    std::vector<uint8_t>& m_out;
    uint64_t m_acc = 0; // the low m_bits bits are not written yet
    int m_bits = 0;
};

class Encoder
{
public:
    explicit Encoder(std::vector<uint8_t>& out)
        : m_bits(out)
    {
    }

    void Code(FrequencyModel& model, int symbol)
    {
        const uint32_t cumLow = model.CumulativeBefore(symbol);
        const uint32_t f = model.freq[size_t(symbol)];
        const uint32_t r = m_range / model.total;
        m_low += r * cumLow;
        // The last symbol takes what the integer division left over.
        m_range = cumLow + f == model.total ? m_range - r * cumLow : f * r;
        model.Update(symbol);
        while (m_range <= kQuarter) {
            if (m_low + m_range <= kHalf) {
                bitPlusPending(0);
            } else if (m_low >= kHalf) {
                bitPlusPending(1);
                m_low -= kHalf;
            } else {
                ++m_pending;
                m_low -= kQuarter;
            }
            m_range <<= 1;
            m_low <<= 1;
        }
    }

    void Finish()
    {
        for (int i = kCodeBits - 1; i >= 0; --i) {
            const uint32_t bit = m_low >> i & 1;
            if (i == kCodeBits - 1)
                bitPlusPending(bit);
            else
                m_bits.Put(bit);
        }
        m_bits.Close();
    }

private:
    void bitPlusPending(uint32_t bit)
    {
        m_bits.Put(bit);
        m_bits.PutRepeated(bit ^ 1, m_pending);
        m_pending = 0;
    }

    BitWriter m_bits;
    uint32_t m_low = 0;
    uint32_t m_range = kHalf;
    uint64_t m_pending = 0;
};

class Decoder
{
public:
    explicit Decoder(ByteSpan in)
        : m_in(in)
        , m_bitsInInput(uint64_t(in.size()) * 8)
    {
    }

    // False when the first bits cannot come from our coder.
    bool Start()
    {
        m_value = take(kCodeBits);
        return m_value < m_range;
    }

    // The symbol's arithmetic keeps value below range for any input, so damaged
    // data decode to wrong symbols but never to out-of-range state.
    int Decode(FrequencyModel& model)
    {
        const uint32_t r = m_range / model.total;
        const uint32_t target = std::min(model.total - 1, m_value / r);
        int symbol = 1;
        uint32_t cumLow = 0;
        while (cumLow + model.freq[size_t(symbol)] <= target)
            cumLow += model.freq[size_t(symbol++)];
        const uint32_t f = model.freq[size_t(symbol)];
        m_value -= r * cumLow;
        m_range = cumLow + f == model.total ? m_range - r * cumLow : f * r;
        model.Update(symbol);
        int shift = 0;
        while (m_range <= kQuarter) {
            m_range <<= 1;
            ++shift;
        }
        if (shift > 0)
            m_value = m_value << shift | take(shift);
        return symbol;
    }

    // The input ended while bits were still needed.
    bool Overrun() const { return m_bitsTaken > m_bitsInInput; }

private:
    // The next count (1..26) bits; past the end of the input they read as 0.
    uint32_t take(int count)
    {
        if (m_count < count) {
            while (m_count <= 56) {
                const uint64_t byte = m_pos < m_in.size() ? m_in[m_pos] : 0;
                ++m_pos;
                m_buffer |= byte << (56 - m_count);
                m_count += 8;
            }
        }
        const auto bits = uint32_t(m_buffer >> (64 - count));
        m_buffer <<= count;
        m_count -= count;
        m_bitsTaken += uint64_t(count);
        return bits;
    }

    ByteSpan m_in;
    uint64_t m_bitsInInput;
    uint64_t m_bitsTaken = 0;
    size_t m_pos = 0;
    uint64_t m_buffer = 0; // bits not yet taken, from the top
    int m_count = 0;
    uint32_t m_value = 0;
    uint32_t m_range = kHalf;
};

} // namespace blockcoder
