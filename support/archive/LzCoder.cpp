#include "support/archive/LzCoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>

namespace {

constexpr int kWindow = 8192;
constexpr int kMaxMatch = 256;
// Matches farther than a short token reaches cost two bytes, so they must save at least three.
constexpr int kShortReach = -255;
// Chain links live in a ring: a walk never goes back further than the window,
// so a slot is not reused while it can still be reached.
constexpr int kChainRing = 2 * kWindow;
constexpr int kNoPosition = -1;

// Collects flags into a word from the top, so that the first flag ends in bit 0,
// and writes the word with its data bytes once it holds sixteen.
class GroupWriter
{
public:
    explicit GroupWriter(std::vector<uint8_t>& out)
        : m_out(out)
    {
    }

    void Flag(int flag)
    {
        m_word = static_cast<uint16_t>(m_word >> 1 | flag << 15);
        if (++m_flags == 16)
            flush();
    }
    void Byte(uint8_t b) { m_data[m_dataLength++] = b; }

    // The last group's flags are moved down so that its first flag sits in bit 0.
    void Finish()
    {
        m_word = static_cast<uint16_t>(m_word >> (16 - m_flags));
        flush();
    }

private:
    void flush()
    {
        AppendU16(m_out, m_word);
        AppendBytes(m_out, m_data.data(), m_dataLength);
        m_word = 0;
        m_flags = 0;
        m_dataLength = 0;
    }

    std::vector<uint8_t>& m_out;
    uint16_t m_word = 0;
    int m_flags = 0;
    // At most eight three-byte tokens, plus the data of a token begun in the previous word.
    std::array<uint8_t, 40> m_data {};
    size_t m_dataLength = 0;
};

class MatchFinder
{
public:
    explicit MatchFinder(ByteSpan input)
        : m_in(input)
    {
        m_head.fill(kNoPosition);
    }

    void Record(int p)
    {
        m_link[size_t(p % kChainRing)] = m_head[m_in[size_t(p)]];
        m_head[m_in[size_t(p)]] = p;
    }

    // The longest earlier match for position p, the nearest among equals.
    void Find(int p, int& bestLength, int& bestDistance) const
    {
        const int maxLength = std::min(kMaxMatch, int(m_in.size()) - p);
        const uint8_t* at = m_in.data() + p;
        bestLength = 0;
        bestDistance = 0;
        for (int q = m_link[size_t(p % kChainRing)]; q >= 0 && q >= p - kWindow;
             q = m_link[size_t(q % kChainRing)]) {
            const uint8_t* from = m_in.data() + q;
            // Only a strictly longer match counts, so one that differs at the best length cannot.
            if (bestLength > 0 && from[bestLength] != at[bestLength])
                continue;
            int length = 1;
            while (length < maxLength && from[length] == at[length])
                ++length;
            if (length > bestLength) {
                bestLength = length;
                bestDistance = q - p;
                if (bestLength >= maxLength)
                    break;
            }
        }
    }

private:
    ByteSpan m_in;
    std::array<int, 256> m_head;
    std::array<int, kChainRing> m_link {};
};

void sendMatch(GroupWriter& group, int length, int distance)
{
    group.Flag(0);
    if (length < 6 && distance > -256) {
        group.Flag(0);
        group.Flag((length - 2) >> 1);
        group.Flag((length - 2) & 1);
        group.Byte(static_cast<uint8_t>(distance + 256));
        return;
    }
    group.Flag(1);
    group.Byte(static_cast<uint8_t>(distance & 0xFF));
    const auto high = static_cast<uint8_t>((distance >> 5) & 0xF8);
    if (length <= 9) {
        group.Byte(static_cast<uint8_t>(high | (length - 2)));
    } else {
        group.Byte(high);
        group.Byte(static_cast<uint8_t>(length - 1));
    }
}

void sendEnd(GroupWriter& group)
{
    group.Flag(0);
    group.Flag(1);
    group.Byte(0x01);
    group.Byte(0x00);
    group.Byte(0x00);
}

class FlagReader
{
public:
    explicit FlagReader(ByteSpan in)
        : m_in(in)
    {
    }

    bool Start() { return readWord(); }
    bool Flag(int& flag)
    {
        flag = m_word & 1;
        m_word >>= 1;
        if (--m_left == 0)
            return readWord();
        return true;
    }
    bool Byte(uint8_t& b)
    {
        if (m_pos >= m_in.size())
            return false;
        b = m_in[m_pos++];
        return true;
    }

private:
    bool readWord()
    {
        if (!RangeInside(m_pos, 2, m_in.size()))
            return false;
        m_word = LoadU16(m_in.data() + m_pos);
        m_pos += 2;
        m_left = 16;
        return true;
    }

    ByteSpan m_in;
    size_t m_pos = 0;
    uint16_t m_word = 0;
    int m_left = 0;
};

IoResult truncated()
{
    return IoResult::Fail(IoFailure::Damaged, "The compressed data end before their end mark.");
}

} // namespace

IoResult LzCompress(ByteSpan input, std::vector<uint8_t>& out)
{
    if (input.size() > size_t(INT32_MAX) - kMaxMatch)
        return IoResult::Fail(IoFailure::TooLarge, "The data are too large to compress.");
    try {
        GroupWriter group(out);
        const int n = int(input.size());
        if (n > 0) {
            auto finder = std::make_unique<MatchFinder>(input);
            finder->Record(0);
            group.Flag(1);
            group.Byte(input[0]);
            for (int p = 1; p < n; ++p) {
                finder->Record(p);
                int length = 0;
                int distance = 0;
                finder->Find(p, length, distance);
                if (length < (distance < kShortReach ? 3 : 2)) {
                    group.Flag(1);
                    group.Byte(input[size_t(p)]);
                    continue;
                }
                for (int k = 1; k < length; ++k)
                    finder->Record(p + k);
                p += length - 1;
                sendMatch(group, length, distance);
            }
        }
        sendEnd(group);
        group.Finish();
    } catch (const std::bad_alloc&) {
        return IoResult::Fail(IoFailure::TooLarge, "Not enough memory to compress the data.");
    }
    return IoResult::Success();
}

IoResult LzDecompress(ByteSpan input, size_t limit, std::vector<uint8_t>& out)
{
    const size_t base = out.size();
    limit = std::min(limit, SIZE_MAX - base);
    FlagReader in(input);
    if (!in.Start())
        return truncated();
    // Room is made in steps as the bytes come, never past the limit.
    size_t w = base;
    auto room = [&](size_t length) {
        if (length > limit - (w - base))
            return false;
        if (w + length > out.size())
            out.resize(std::min(base + limit, std::max({ w + length, 2 * out.size(), size_t(1) << 16 })));
        return true;
    };
    auto tooMuch = [&] {
        out.resize(w);
        return IoResult::Fail(IoFailure::Damaged, "The compressed data hold more than their size.");
    };
    for (;;) {
        int flag = 0;
        if (!in.Flag(flag))
            break;
        if (flag == 1) {
            uint8_t b = 0;
            if (!in.Byte(b))
                break;
            if (!room(1))
                return tooMuch();
            out[w++] = b;
            continue;
        }
        if (!in.Flag(flag))
            break;
        int length = 0;
        int distance = 0;
        if (flag == 1) {
            uint8_t b1 = 0, b2 = 0;
            if (!in.Byte(b1) || !in.Byte(b2))
                break;
            distance = b1 + 256 * (b2 >> 3) - kWindow;
            if (b2 & 7) {
                length = (b2 & 7) + 2;
            } else {
                uint8_t c = 0;
                if (!in.Byte(c))
                    break;
                if (c == 0) {
                    out.resize(w);
                    return IoResult::Success();
                }
                if (c == 1)
                    continue;
                length = c + 1;
            }
        } else {
            int a = 0, b = 0;
            uint8_t d = 0;
            if (!in.Flag(a) || !in.Flag(b) || !in.Byte(d))
                break;
            length = 2 * a + b + 2;
            distance = d - 256;
        }
        if (size_t(-distance) > w - base) {
            out.resize(w);
            return IoResult::Fail(
                IoFailure::Damaged, "The compressed data refer to bytes before their start.");
        }
        if (!room(size_t(length)))
            return tooMuch();
        // Byte by byte: the source may overlap what is being written.
        uint8_t* o = out.data();
        for (int k = 0; k < length; ++k, ++w)
            o[w] = o[w - size_t(-distance)];
    }
    out.resize(w);
    return truncated();
}

uint64_t LzMaxOutput(uint64_t packedSize)
{
    // The densest token, a long match of 256 bytes, takes two flags and three bytes.
    return (packedSize * 8 / 26 + 1) * kMaxMatch;
}
