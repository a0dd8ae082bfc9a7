#include "support/archive/RotationUnsort.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

// One word per row: the row of the rotation that starts one byte earlier (low
// 20 bits), a mark on the rows where a walk begins, and the row's last byte on
// top. Following the rows from the origin gives the block backwards.
constexpr uint32_t kRowMask = (1u << 20) - 1;
constexpr uint32_t kStartMark = 1u << 23;
constexpr int kByteShift = 24;

// Following the rows is a chain of dependent reads that miss the cache once a
// block outgrows it. Several walks from different rows run side by side so that
// their reads overlap; each stops where another one began, and the pieces are
// then laid end to end from the origin.
constexpr size_t kLanes = 16;
constexpr size_t kPiecesPerLane = 16;
constexpr size_t kMinLaneBlock = 1 << 16;

void linkRows(const std::vector<uint8_t>& lastColumn, std::vector<uint32_t>& links)
{
    std::array<uint32_t, 256> next {};
    for (uint8_t b : lastColumn)
        ++next[b];
    uint32_t sum = 0;
    for (uint32_t& start : next) {
        const uint32_t count = start;
        start = sum;
        sum += count;
    }
    const size_t n = lastColumn.size();
    links.resize(n);
    // Runs of one byte are common: their rows follow each other, counted apart
    // from the table.
    for (size_t i = 0; i < n;) {
        const uint8_t b = lastColumn[i];
        const uint32_t top = uint32_t(b) << kByteShift;
        uint32_t row = next[b];
        do
            links[i++] = row++ | top;
        while (i < n && lastColumn[i] == b);
        next[b] = row;
    }
}

void walkFrom(const std::vector<uint32_t>& links, size_t origin, std::vector<uint8_t>& block)
{
    uint32_t row = uint32_t(origin);
    for (size_t j = block.size(); j-- > 0;) {
        const uint32_t v = links[row];
        block[j] = uint8_t(v >> kByteShift);
        row = v & kRowMask;
    }
}

struct Piece
{
    uint32_t start = 0;
    uint32_t end = 0; // the row where the next piece begins
    uint32_t lane = 0;
    size_t offset = 0; // into the lane's bytes, which run backwards through the block
    size_t length = 0;
};

// The bytes one lane walked, written through a bare pointer: the walk's
// loop is short, and each step is one load and one store.
struct LaneBytes
{
    std::unique_ptr<uint8_t[]> data;
    size_t capacity = 0;

    // Doubles the room; at is where writing stood, returned where it stands now.
    uint8_t* Grow(uint8_t* at)
    {
        const size_t used = size_t(at - data.get());
        auto bigger = std::make_unique_for_overwrite<uint8_t[]>(2 * capacity);
        std::memcpy(bigger.get(), data.get(), used);
        data = std::move(bigger);
        capacity *= 2;
        return data.get() + used;
    }
};

struct Lane
{
    uint32_t word = 0; // the links word of the row the lane stands on
    uint32_t bytes = 0; // which LaneBytes it writes
    uint8_t* out = nullptr;
    uint8_t* end = nullptr;
    size_t piece = 0;
};

// False when the pieces do not make up the block: its rows then form several
// cycles (a block that repeats a shorter pattern), and one walk is needed.
bool walkInLanes(std::vector<uint32_t>& links, size_t origin, std::vector<uint8_t>& block)
{
    const size_t n = block.size();
    std::vector<Piece> pieces;
    pieces.push_back({ uint32_t(origin) });
    constexpr size_t kPieces = kLanes * kPiecesPerLane;
    for (size_t k = 1; k < kPieces; ++k)
        if (const size_t row = k * n / kPieces; row != origin)
            pieces.push_back({ uint32_t(row) });
    uint32_t* const rows = links.data();
    for (const Piece& p : pieces)
        rows[p.start] |= kStartMark;

    std::array<LaneBytes, kLanes> bytes;
    for (LaneBytes& b : bytes) {
        b.capacity = n / kLanes + n / (4 * kLanes) + 64;
        b.data = std::make_unique_for_overwrite<uint8_t[]>(b.capacity);
    }
    std::array<Lane, kLanes> lanes;
    size_t nextPiece = 0;
    auto begin = [&](Lane& lane) {
        if (nextPiece == pieces.size())
            return false;
        Piece& p = pieces[nextPiece];
        p.lane = lane.bytes;
        p.offset = size_t(lane.out - bytes[lane.bytes].data.get());
        lane.piece = nextPiece++;
        lane.word = rows[p.start];
        return true;
    };
    // The busy lanes stand at the front.
    size_t busy = 0;
    for (size_t k = 0; k < kLanes; ++k) {
        Lane& lane = lanes[busy];
        lane.bytes = uint32_t(k);
        lane.out = bytes[k].data.get();
        lane.end = lane.out + bytes[k].capacity;
        if (begin(lane))
            ++busy;
    }
    while (busy > 0) {
        for (size_t k = 0; k < busy; ++k) {
            Lane& lane = lanes[k];
            *lane.out++ = uint8_t(lane.word >> kByteShift);
            const uint32_t row = lane.word & kRowMask;
            lane.word = rows[row];
            if (!(lane.word & kStartMark) && lane.out != lane.end)
                continue;
            if (lane.out == lane.end) {
                LaneBytes& b = bytes[lane.bytes];
                lane.out = b.Grow(lane.out);
                lane.end = b.data.get() + b.capacity;
            }
            if (!(lane.word & kStartMark))
                continue;
            Piece& p = pieces[lane.piece];
            p.end = row;
            p.length = size_t(lane.out - bytes[lane.bytes].data.get()) - p.offset;
            // A lane out of pieces gives its place to the last busy one.
            if (!begin(lane))
                lane = lanes[--busy];
        }
    }

    std::vector<uint32_t> byStart(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i)
        byStart[i] = uint32_t(i);
    std::sort(byStart.begin(), byStart.end(),
        [&](uint32_t a, uint32_t b) { return pieces[a].start < pieces[b].start; });
    size_t pos = n;
    const Piece* p = &pieces[0];
    for (size_t laid = 0; laid < pieces.size(); ++laid) {
        if (p->length > pos)
            return false;
        const uint8_t* from = bytes[p->lane].data.get() + p->offset;
        std::reverse_copy(from, from + ptrdiff_t(p->length), block.begin() + ptrdiff_t(pos - p->length));
        pos -= p->length;
        if (p->end == origin)
            return pos == 0;
        const auto it = std::lower_bound(byStart.begin(), byStart.end(), p->end,
            [&](uint32_t i, uint32_t row) { return pieces[i].start < row; });
        p = &pieces[*it];
    }
    return false;
}

} // namespace

void UnsortRotations(std::vector<uint8_t>& lastColumn, size_t origin, std::vector<uint32_t>& links,
    std::vector<uint8_t>& block)
{
    linkRows(lastColumn, links);
    // The links hold the column's bytes: its room takes the block.
    block.swap(lastColumn);
    if (block.size() >= kMinLaneBlock && walkInLanes(links, origin, block))
        return;
    walkFrom(links, origin, block);
}
