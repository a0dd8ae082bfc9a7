#include "support/archive/BlockCoder.h"

#include "support/archive/ArithmeticCoder.h"
#include "support/archive/RotationSort.h"
#include "support/archive/RotationUnsort.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <numeric>
#include <sys/mman.h>

namespace {

using namespace blockcoder;

// Basis symbols; 3..10 stand for the move-to-front values 1, 2-3, 4-7, ... 128-255.
constexpr int kRunA = 1;
constexpr int kRunB = 2;
constexpr int kValueOne = 3;
constexpr int kEndOfBlock = 11;
constexpr int kRangeModels = 7;

// Runs of equal bytes longer than three are stored as four and a count.
constexpr int kMaxRun = 255;
constexpr int kRunPrefix = 4;
// A run adds at most five bytes, so a block stops this far below its size.
constexpr size_t kBlockSlack = 20;
constexpr uint8_t kEndMark = '*';

// Long blocks have a byte changed about every 8000 bytes, which bounds the cost
// of sorting long repetitions by comparison. Streams carry the change, so it is
// made on writing and undone on reading, whatever sort we use.
constexpr size_t kSpotStart = 8000;
constexpr int kSpotStep = 7915;
constexpr int kSpotFactor = 17;

struct BlockModels
{
    FrequencyModel basis;
    std::array<FrequencyModel, kRangeModels> ranges; // "2-3" .. "128-255"

    void Init()
    {
        basis.Init(11, 12, 1000);
        static constexpr uint32_t kIncrements[kRangeModels] = { 4, 3, 3, 3, 3, 2, 1 };
        for (int k = 0; k < kRangeModels; ++k)
            ranges[size_t(k)].Init(2 << k, kIncrements[k], 1000);
    }
};

FrequencyModel flatModel()
{
    FrequencyModel m;
    m.Init(256, 0, 256);
    return m;
}

int nextSpotState(int state)
{
    switch (state) {
    case 1:
        return 4;
    case 2:
        return 6;
    case 4:
        return 5;
    case 5:
        return 9;
    case 6:
        return 7;
    case 7:
        return 3;
    case 8:
        return 8;
    case 9:
        return 2;
    default:
        return 1;
    }
}

void spotBlock(uint8_t* block, size_t length, int delta)
{
    if (length == 0 || length - 1 <= kSpotStart)
        return;
    const size_t last = length - 1;
    size_t index = kSpotStart;
    int state = 1;
    do {
        block[index] = uint8_t(block[index] + delta);
        state = nextSpotState(state);
        index += size_t(kSpotStep + kSpotFactor * state);
    } while (index < last);
}

// Most moves are short: a plain loop beats a call.
void moveToFront(std::array<uint8_t, 256>& list, int p)
{
    const uint8_t b = list[size_t(p)];
    if (p < 16) {
        for (int k = p; k > 0; --k)
            list[size_t(k)] = list[size_t(k - 1)];
    } else {
        std::memmove(list.data() + 1, list.data(), size_t(p));
    }
    list[0] = b;
}

// ---- compression ----

void sendNumber(Encoder& coder, FrequencyModel& flat, uint32_t number)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        coder.Code(flat, int(number >> shift & 0xFF) + 1);
}

void sendZeroRun(Encoder& coder, BlockModels& models, uint32_t run)
{
    // Bijective base 2, most significant digit first.
    std::array<int, 32> digits;
    int count = 0;
    do {
        --run;
        digits[size_t(count++)] = run & 1 ? kRunA : kRunB;
        run /= 2;
    } while (run > 0);
    while (count > 0)
        coder.Code(models.basis, digits[size_t(--count)]);
}

void sendValue(Encoder& coder, BlockModels& models, int value)
{
    if (value == 1) {
        coder.Code(models.basis, kValueOne);
        return;
    }
    int k = 1;
    while (value >> (k + 1))
        ++k;
    coder.Code(models.basis, kValueOne + k);
    coder.Code(models.ranges[size_t(k - 1)], value - ((1 << k) - 1));
}

void sendBlock(Encoder& coder, FrequencyModel& flat, ByteSpan block, bool last, std::vector<int32_t>& order,
    std::vector<uint8_t>& scratch)
{
    const size_t n = block.size();
    SortRotations(block, order);
    const auto origin = uint32_t(std::find(order.begin(), order.end(), 0) - order.begin());
    sendNumber(coder, flat, last ? ~origin : origin + 1);

    BlockModels models;
    models.Init();
    // The last column first, on its own: its reads are scattered over the
    // block, and apart from the coding they overlap.
    std::vector<uint8_t>& lastColumn = scratch;
    lastColumn.resize(n);
    for (size_t row = 0; row < n; ++row)
        lastColumn[row] = block[order[row] == 0 ? n - 1 : size_t(order[row]) - 1];
    std::array<uint8_t, 256> list;
    std::iota(list.begin(), list.end(), 0);
    uint32_t zeros = 0;
    for (size_t row = 0; row < n; ++row) {
        const uint8_t b = lastColumn[row];
        if (list[0] == b) {
            ++zeros;
            continue;
        }
        const auto p = int(static_cast<const uint8_t*>(std::memchr(list.data() + 1, b, 255)) - list.data());
        moveToFront(list, p);
        if (zeros > 0)
            sendZeroRun(coder, models, zeros);
        zeros = 0;
        sendValue(coder, models, p);
    }
    if (zeros > 0)
        sendZeroRun(coder, models, zeros);
    coder.Code(models.basis, kEndOfBlock);
}

// Fills block with runs from input (from pos on); true when it took the end mark.
bool loadBlock(ByteSpan input, size_t& pos, std::vector<uint8_t>& block, size_t capacity)
{
    // Runs grow by a quarter at most (four bytes and a count), and the block
    // stops short of its capacity: room enough for the rest of the input.
    const size_t left = input.size() - pos;
    block.resize(std::min(capacity, left + left / 4 + 8));
    uint8_t* out = block.data();
    size_t length = 0;
    for (;;) {
        if (pos >= input.size()) {
            out[length++] = kEndMark;
            block.resize(length);
            return true;
        }
        const uint8_t c = input[pos];
        int run = 1;
        ++pos;
        while (pos < input.size() && input[pos] == c && run < kMaxRun) {
            ++pos;
            ++run;
        }
        if (run < kRunPrefix) {
            for (int k = 0; k < run; ++k)
                out[length++] = c;
        } else {
            std::memset(out + length, c, size_t(kRunPrefix));
            length += size_t(kRunPrefix);
            out[length++] = uint8_t(run - kRunPrefix);
        }
        if (length > capacity - kBlockSlack) {
            block.resize(length);
            return false;
        }
    }
}

// ---- decompression ----

IoResult damaged(const char* why)
{
    return IoResult::Fail(IoFailure::Damaged, why);
}

// The bytes a block's runs expand to.
uint64_t expandedLength(const uint8_t* block, size_t length)
{
    uint64_t total = 0;
    int previous = -1;
    int run = 0;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t b = block[i];
        ++total;
        run = b == previous ? run + 1 : 1;
        previous = b;
        if (run == kRunPrefix && i + 1 < length) {
            total += block[++i];
            run = 0;
            previous = -1;
        }
    }
    return total;
}

// Filling fresh memory costs a page fault every 4 KB, which on some machines
// costs more than decoding highly repetitive data: the unfilled part of a
// large output asks for huge pages instead.
void adviseHugePages(std::vector<uint8_t>& out)
{
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    if (out.capacity() - out.size() < 4 * kHugePage)
        return;
    const auto start = reinterpret_cast<uintptr_t>(out.data());
    const uintptr_t first = (start + out.size() + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t last = (start + out.capacity()) & ~(kHugePage - 1);
    if (first < last)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// Makes room in out for `more` bytes. Room grows by doubling until out would
// hold an eighth of its limit; then it takes the whole limit at once, so that a
// long output is not copied (and held twice) near its end, while a size that
// only the stream claims is never allocated before an eighth of it was decoded.
void growOutput(std::vector<uint8_t>& out, size_t more, size_t outLimit)
{
    const size_t needed = out.size() + more;
    if (needed <= out.capacity())
        return;
    const size_t room = needed >= outLimit / 8 ? outLimit : std::max(needed, 2 * out.capacity());
    out.reserve(std::min(room, outLimit));
    adviseHugePages(out);
}

// Appends the expanded runs of a block to out; false when out would outgrow outLimit.
bool expandBlock(const uint8_t* block, size_t length, size_t outLimit, std::vector<uint8_t>& out)
{
    const uint64_t total = expandedLength(block, length);
    if (total > outLimit - out.size())
        return false;
    size_t w = out.size();
    growOutput(out, size_t(total), outLimit);
    out.resize(w + size_t(total));
    uint8_t* o = out.data();
    int previous = -1;
    int run = 0;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t b = block[i];
        o[w++] = b;
        run = b == previous ? run + 1 : 1;
        previous = b;
        if (run == kRunPrefix && i + 1 < length) {
            const size_t more = block[++i];
            std::memset(o + w, b, more);
            w += more;
            run = 0;
            previous = -1;
        }
    }
    return true;
}

enum class Received { Block, Damaged, TooLong };

// Reads one block's symbols (at most capacity) into lastColumn.
Received receiveBlock(Decoder& coder, std::vector<uint8_t>& lastColumn, size_t capacity)
{
    BlockModels models;
    models.Init();
    std::array<uint8_t, 256> list;
    std::iota(list.begin(), list.end(), 0);
    lastColumn.clear();
    uint64_t run = 0;
    for (;;) {
        const int symbol = coder.Decode(models.basis);
        if (coder.Overrun())
            return Received::Damaged;
        if (symbol == kRunA || symbol == kRunB) {
            run = 2 * run + (symbol == kRunA ? 2 : 1);
            if (run > capacity - lastColumn.size())
                return Received::TooLong;
            continue;
        }
        if (run > 0) {
            lastColumn.insert(lastColumn.end(), size_t(run), list[0]);
            run = 0;
        }
        if (symbol == kEndOfBlock)
            return Received::Block;
        int value = 1;
        if (symbol > kValueOne) {
            const int k = symbol - kValueOne;
            value = (1 << k) - 1 + coder.Decode(models.ranges[size_t(k - 1)]);
            if (coder.Overrun())
                return Received::Damaged;
        }
        if (lastColumn.size() >= capacity)
            return Received::TooLong;
        const uint8_t b = list[size_t(value)];
        moveToFront(list, value);
        lastColumn.push_back(b);
    }
}

// The level of a stream from its signature, or 0.
int streamLevel(ByteSpan input)
{
    if (input.size() < 4)
        return 0;
    if (input[0] == 'R' && input[1] == 'e' && input[2] == 's' && input[3] >= 'B' && input[3] <= 'J')
        return input[3] - 'A';
    if (input[0] == 'B' && input[1] == 'Z' && input[2] == '0' && input[3] >= '1' && input[3] <= '9')
        return input[3] - '0';
    return 0;
}

// outLimit bounds the size of out.
IoResult decompress(ByteSpan input, size_t outLimit, std::vector<uint8_t>& out)
{
    const int level = streamLevel(input);
    if (level == 0)
        return IoResult::Fail(IoFailure::NotThisFormat, "The data are not block-compressed.");
    const size_t levelCapacity = size_t(level) * kBlockUnit;
    Decoder coder(input.subspan(4));
    if (!coder.Start())
        return damaged("The compressed data are damaged.");
    FrequencyModel flat = flatModel();
    std::vector<uint8_t> lastColumn;
    std::vector<uint8_t> block;
    std::vector<uint32_t> links;
    for (;;) {
        // Each symbol of a block gives a byte but for run counts (at most one in
        // five) and the end mark, so what is left of the limit bounds the block
        // too, before any work is spent on it.
        const size_t left = outLimit - out.size();
        const size_t capacity = std::min(levelCapacity, left + left / 4 + 2);
        // Room for a whole block at once, which costs nothing until it is used.
        lastColumn.reserve(capacity);
        uint32_t number = 0;
        for (int i = 0; i < 4; ++i)
            number = number << 8 | uint32_t(coder.Decode(flat) - 1);
        if (coder.Overrun())
            return damaged("The compressed data end too early.");
        const bool last = int32_t(number) < 0;
        const uint32_t origin = last ? ~number : number - 1;
        const Received received = receiveBlock(coder, lastColumn, capacity);
        if (received == Received::TooLong && capacity < levelCapacity)
            return damaged("The compressed data hold more than their size.");
        if (received != Received::Block)
            return damaged("The compressed data are damaged.");
        if (origin >= lastColumn.size())
            return damaged("A compressed block starts outside itself.");
        UnsortRotations(lastColumn, origin, links, block);
        spotBlock(block.data(), block.size(), -1);
        size_t length = block.size();
        if (last) {
            if (block.back() != kEndMark)
                return damaged("The compressed data lack their end mark.");
            --length;
        }
        if (!expandBlock(block.data(), length, outLimit, out))
            return damaged("The compressed data hold more than their size.");
        if (last)
            return IoResult::Success();
    }
}

} // namespace

IoResult BlockCompress(ByteSpan input, std::vector<uint8_t>& out)
{
    try {
        const size_t capacity = size_t(kBlockLevel) * kBlockUnit;
        const uint8_t signature[4] = { 'R', 'e', 's', uint8_t('A' + kBlockLevel) };
        AppendBytes(out, signature, sizeof signature);
        Encoder coder(out);
        FrequencyModel flat = flatModel();
        std::vector<uint8_t> block;
        std::vector<int32_t> order;
        std::vector<uint8_t> lastColumn;
        size_t pos = 0;
        bool last = false;
        while (!last) {
            last = loadBlock(input, pos, block, capacity);
            spotBlock(block.data(), block.size(), +1);
            sendBlock(coder, flat, block, last, order, lastColumn);
        }
        coder.Finish();
    } catch (const std::bad_alloc&) {
        return IoResult::Fail(IoFailure::TooLarge, "Not enough memory to compress the data.");
    }
    return IoResult::Success();
}

IoResult BlockDecompress(ByteSpan input, size_t limit, std::vector<uint8_t>& out)
{
    const size_t before = out.size();
    limit = before + std::min(limit, SIZE_MAX - before);
    try {
        return decompress(input, limit, out);
    } catch (const std::bad_alloc&) {
        return IoResult::Fail(IoFailure::TooLarge, "Not enough memory to decompress the data.");
    }
}

uint64_t BlockMaxOutput(uint64_t packedSize)
{
    // Every block spends at least 31 bits on its header, and its bytes expand
    // at most 255 / 5 times (four bytes and a count stand for 255).
    const uint64_t blocks = packedSize * 8 / 31 + 1;
    return blocks * (uint64_t(kBlockLevel) * kBlockUnit) / 5 * 255;
}
