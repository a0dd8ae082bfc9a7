/*
 * Tests the CRC-32, the LZ coder, the rotation sort with its inverse, and the block-sorting
 * compressor. Both compressors round-trip one shared list of corpora. Both decoders are held to a
 * capacity: damaged, truncated or oversized input must fail without adding more than the capacity
 * to the output or disturbing the bytes it already held. The block coder's output is also pinned
 * by size and CRC, so a change in the bytes it writes is caught even when decoding still works.
 */
#include "support/archive/BlockCoder.h"
#include "support/archive/Crc32.h"
#include "support/archive/LzCoder.h"
#include "support/archive/RotationSort.h"
#include "support/archive/RotationUnsort.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// A fixed seed gives the same bytes on every run, which the pinned sizes and CRCs depend on.
Bytes randomBytes(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out)
        b = uint8_t(rng());
    return out;
}

// Words chosen from a fixed seed are joined and cut to exactly n bytes, so the last word may be
// partial.
Bytes textBytes(size_t n)
{
    static const char* words[] = { "the ", "icon ", "cursor ", "editor ", "saves ", "every ", "frame ", "of ",
        "an ", "animated ", "file\n", "and ", "keeps ", "its ", "colours. " };
    std::mt19937 rng(7);
    Bytes out;
    while (out.size() < n) {
        const std::string w = words[rng() % std::size(words)];
        out.insert(out.end(), w.begin(), w.end());
    }
    out.resize(n);
    return out;
}

Bytes periodic(size_t n, size_t period)
{
    Bytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(i % period * 37 + 1);
    return out;
}

struct Corpus
{
    const char* name;
    Bytes data;
};

std::vector<Corpus> corpora()
{
    // Forty runs of 250, 257 and so on up to 523 bytes, their values cycling through 0, 1 and 2.
    Bytes longRuns;
    for (int i = 0; i < 40; ++i)
        longRuns.insert(longRuns.end(), size_t(250 + i * 7), uint8_t(i % 3));
    return {
        { "empty", {} },
        { "one byte", { 0x2A } },
        { "end mark bytes", bytesOf("***") },
        { "four end marks", bytesOf("****") },
        { "run of 300", Bytes(300, 'x') },
        { "long runs", longRuns },
        { "zeros over two blocks", Bytes(2'000'000, 0) },
        { "period 2", periodic(300'000, 2) },
        { "period 8000", periodic(100'000, 8000) },
        { "random", randomBytes(100'000, 1) },
        { "text over two blocks", textBytes(1'000'000) },
        { "just past a spot", randomBytes(8002, 3) },
    };
}

TEST(Crc32, GivesTheStandardCheckValues)
{
    // 0xCBF43926 is the well-known check value of the common reflected CRC-32 for "123456789".
    EXPECT_EQ(Crc32(bytesOf("123456789")), 0xCBF43926u);
    EXPECT_EQ(Crc32(bytesOf("abc")), 0x352441C2u);
    EXPECT_EQ(Crc32({}), 0u);
    CCrc32 running;
    // After Reset, bytes fed one at a time and then as a block must reach the same value as the
    // one-shot call.
    running.Reset();
    for (char c : std::string("12345"))
        running.Update(uint8_t(c));
    running.UpdateBlock(reinterpret_cast<const uint8_t*>("6789"), 4);
    EXPECT_EQ(running.Value(), 0xCBF43926u);
}

// ---- LZ coder ----

Bytes lzCompressed(const Bytes& in)
{
    Bytes out;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void; a failed call still returns whatever out holds.
    EXPECT_TRUE(LzCompress(in, out).ok());
    return out;
}

// Flag words are 16-bit little-endian and read from the low bit: 0x0002 gives 0, 1 for the end
// token 0x01 0x00 0x00, and 0x0015 gives 1 for 'a', then 0, 1 for the match 0xFF 0xFF, then 0, 1
// for the end token.
TEST(LzCoder, WritesTheDocumentedTokens)
{
    // Empty: one group, the end token's flags 0, 1 and its bytes.
    EXPECT_EQ(lzCompressed({}), (Bytes { 0x02, 0x00, 0x01, 0x00, 0x00 }));
    // Ten equal bytes: a plain byte, then distance -1 length 9 in the long form, then the end.
    EXPECT_EQ(lzCompressed(Bytes(10, 'a')), (Bytes { 0x15, 0x00, 'a', 0xFF, 0xFF, 0x01, 0x00, 0x00 }));
}

TEST(LzCoder, TwoBytesFarBackStayPlainButNearerOnesMatch)
{
    // The pair 0, 1 comes back gap + 2 bytes after its first copy: 256 back for a gap of 254 and
    // 255 back for 253, so a short match reaches 255 back but not 256.
    auto withGap = [](size_t gap) {
        Bytes in { 0, 1 };
        for (size_t i = 0; i < gap; ++i)
            in.push_back(uint8_t(2 + i));
        in.push_back(0);
        in.push_back(1);
        return in;
    };
    // 256 back: 258 plain bytes and the end token behind 17 flag words.
    const Bytes far = withGap(254);
    // 258 plain-byte flags and 2 for the end token make 260, which take 17 words of 16 flags each.
    EXPECT_EQ(lzCompressed(far).size(), 258u + 3u + 17u * 2u);
    // 255 back: the last two bytes are one short match (four flags, one byte).
    const Bytes near = withGap(253);
    // 255 + 4 + 2 make 261 flags, still 17 words.
    EXPECT_EQ(lzCompressed(near).size(), 255u + 1u + 3u + 17u * 2u);
}

TEST(LzCoder, RoundTripsEveryCorpus)
{
    for (const Corpus& c : corpora()) {
        const Bytes packed = lzCompressed(c.data);
        Bytes out;
        ASSERT_TRUE(LzDecompress(packed, c.data.size(), out).ok()) << c.name;
        EXPECT_TRUE(out == c.data) << c.name;
    }
}

TEST(LzCoder, DecoderRefusesDamagedStreams)
{
    const Bytes data = textBytes(5000);
    const Bytes packed = lzCompressed(data);
    // Every truncation fails: the end mark is missing.
    for (size_t cut = 0; cut < packed.size(); cut += 7) {
        Bytes out;
        EXPECT_FALSE(LzDecompress(ByteSpan(packed).first(cut), data.size(), out).ok()) << cut;
    }
    // A match before any output: flags 0, 0 (short), length 2, distance -1; the
    // bytes already in out are no part of the stream.
    Bytes out { 'x', 'y' };
    // The capacity of 16 is ample, so the failure comes from the distance reaching before the
    // first byte produced.
    EXPECT_EQ(LzDecompress(Bytes { 0x00, 0x00, 0xFF }, 16, out).failure, IoFailure::Damaged);
}

using Decoder = IoResult (*)(ByteSpan, size_t, std::vector<uint8_t>&);

// Decoding with too small a limit fails, keeps what out held and adds at most the limit.
void expectStaysInside(Decoder decode, const Bytes& packed, std::initializer_list<size_t> limits)
{
    for (size_t limit : limits) {
        // The sum of 6 checks afterwards that the three bytes out held before the call were kept.
        Bytes out { 1, 2, 3 };
        EXPECT_EQ(decode(packed, limit, out).failure, IoFailure::Damaged) << "limit " << limit;
        ASSERT_GE(out.size(), 3u);
        // Some output may be written before the limit is hit, but never more than limit bytes past
        // the first three.
        EXPECT_LE(out.size(), 3 + limit) << "limit " << limit;
        EXPECT_EQ(out[0] + out[1] + out[2], 6) << "limit " << limit;
    }
}

TEST(LzCoder, DecoderStaysInsideTheCapacityGiven)
{
    // 1000 bytes of 'z' need a capacity of 1000, so 999 is the largest limit that must fail.
    expectStaysInside(LzDecompress, lzCompressed(Bytes(1000, 'z')), { 0, 1, 9, 999 });
}

// ---- block-sorting compressor ----

TEST(RotationSort, OrdersEveryRotationAndUnsortsBack)
{
    Bytes nearlyPeriodic = periodic(3000, 3);
    nearlyPeriodic[1500] ^= 1; // too repetitive for comparisons: sorted as suffixes
    Bytes longNearlyPeriodic = periodic(200'000, 5);
    longNearlyPeriodic[77'777] ^= 1;
    const std::pair<const char*, Bytes> cases[] = {
        { "banana", bytesOf("banana") },
        { "two", bytesOf("ba") },
        { "equal", Bytes(50, 'x') },
        { "period 2", periodic(1000, 2) },
        { "nearly periodic", nearlyPeriodic },
        { "random", randomBytes(4000, 5) },
        { "text", textBytes(6000) },
        // Long blocks are unsorted along several rows at once; a periodic one
        // has its rows in several cycles.
        { "long text", textBytes(300'000) },
        { "long periodic", periodic(120'000, 3) },
        { "long nearly periodic", longNearlyPeriodic },
    };
    for (const auto& [name, block] : cases) {
        const size_t n = block.size();
        std::vector<int32_t> order;
        SortRotations(block, order);
        ASSERT_EQ(order.size(), n) << name;
        std::vector<bool> seen(n);
        for (int32_t start : order) {
            // order must be a permutation of 0 to n - 1: each start in range and none seen twice.
            ASSERT_TRUE(start >= 0 && size_t(start) < n && !seen[size_t(start)]) << name;
            seen[size_t(start)] = true;
        }
        auto rotation = [&](int32_t start) {
            Bytes r(block.begin() + start, block.end());
            r.insert(r.end(), block.begin(), block.begin() + start);
            return r;
        };
        // Each comparison copies two whole rotations, so the row order is checked only on blocks
        // of up to 6000 bytes.
        if (n <= 6000) {
            for (size_t row = 1; row < n; ++row)
                ASSERT_LE(rotation(order[row - 1]), rotation(order[row])) << name << " row " << row;
        }
        Bytes lastColumn(n);
        for (size_t row = 0; row < n; ++row)
            lastColumn[row] = block[(size_t(order[row]) + n - 1) % n];
        // origin is the row whose rotation starts at 0, the unrotated block, which is row 3 for
        // "banana"; it and the last column are what UnsortRotations is given, with links passed
        // empty.
        const auto origin = size_t(std::find(order.begin(), order.end(), 0) - order.begin());
        std::vector<uint32_t> links;
        Bytes unsorted;
        UnsortRotations(lastColumn, origin, links, unsorted);
        EXPECT_TRUE(unsorted == block) << name;
    }
}

Bytes blockCompressed(const Bytes& in)
{
    Bytes out;
    EXPECT_TRUE(BlockCompress(in, out).ok());
    return out;
}

TEST(BlockCoder, RoundTripsEveryCorpus)
{
    for (const Corpus& c : corpora()) {
        const Bytes packed = blockCompressed(c.data);
        ASSERT_GE(packed.size(), 4u);
        // The compressor writes the signature ResJ in the first four bytes; the decoder also
        // accepts the other signatures tried further down.
        EXPECT_EQ(std::string(packed.begin(), packed.begin() + 4), "ResJ") << c.name;
        Bytes out;
        ASSERT_TRUE(BlockDecompress(packed, c.data.size(), out).ok()) << c.name;
        EXPECT_TRUE(out == c.data) << c.name;
    }
}

// The compressed bytes of each corpus, pinned: the coder may get faster, but
// what it writes stays the same.
TEST(BlockCoder, WritesTheSameBytesAsEver)
{
    std::vector<Corpus> all = corpora();
    all.push_back({ "short period 3", periodic(3000, 3) });
    all.push_back({ "short period 2", periodic(997, 2) });
    all.push_back({ "short equal rotations", periodic(350, 7) });
    Bytes binaryLike = randomBytes(60'000, 9);
    for (size_t i = 0; i < 400'000; i += 60'000 + i % 977)
        binaryLike.insert(binaryLike.end(), binaryLike.begin() + ptrdiff_t(i % 50'000),
            binaryLike.begin() + ptrdiff_t(i % 50'000 + 60'000));
    all.push_back({ "repeated stretches", binaryLike });
    // With the end mark behind them these blocks repeat a short pattern whole.
    for (const auto& [name, unit, copies] : { std::tuple { "repeats up to its end mark", "xyz*", 400 },
             std::tuple { "repeats up to its end mark, longer", "0123456*", 1000 } }) {
        std::string text;
        for (int i = 0; i < copies; ++i)
            text += unit;
        // Dropping the last '*' leaves the text one byte short of a whole number of units: 1599
        // bytes for "xyz*" repeated 400 times.
        text.pop_back();
        all.push_back({ name, bytesOf(text) });
    }
    const std::map<std::string, std::pair<size_t, uint32_t>> pinned = {
        { "empty", { 13, 0x92BF139E } },
        { "one byte", { 14, 0xEA250D2A } },
        { "end mark bytes", { 14, 0x5205043B } },
        { "four end marks", { 15, 0x0514D74B } },
        { "run of 300", { 19, 0x33CC9779 } },
        { "long runs", { 98, 0x3A8DB90B } },
        { "zeros over two blocks", { 44, 0xB4EA4012 } },
        { "period 2", { 63, 0xF9F428A6 } },
        { "period 8000", { 664, 0x966294AE } },
        { "random", { 101356, 0xCD8567F2 } },
        { "text over two blocks", { 95780, 0x12006E67 } },
        { "just past a spot", { 8145, 0xF701CE8A } },
        { "short period 3", { 24, 0x712B4253 } },
        { "short period 2", { 20, 0xACEFE787 } },
        { "short equal rotations", { 31, 0x08D82F7B } },
        { "repeated stretches", { 86436, 0x5BD35A3E } },
        { "repeats up to its end mark", { 24, 0x82BA8B8E } },
        { "repeats up to its end mark, longer", { 36, 0x0E5AB68F } },
    };
    for (const Corpus& c : all) {
        const Bytes packed = blockCompressed(c.data);
        // A corpus with no pinned entry fails here, before at() below would throw.
        ASSERT_EQ(pinned.count(c.name), 1u) << c.name;
        EXPECT_EQ(packed.size(), pinned.at(c.name).first) << c.name;
        EXPECT_EQ(Crc32(packed), pinned.at(c.name).second) << c.name;
    }
}

TEST(BlockCoder, RepetitiveInputsShrink)
{
    // Loose bounds, far above the pinned sizes of 44, 63 and 95780 bytes for the same inputs.
    EXPECT_LT(blockCompressed(Bytes(2'000'000, 0)).size(), 200u);
    EXPECT_LT(blockCompressed(periodic(300'000, 2)).size(), 2000u);
    EXPECT_LT(blockCompressed(textBytes(1'000'000)).size(), 1'000'000u / 4);
}

TEST(BlockCoder, ReadsEverySignatureLevel)
{
    const Bytes data = textBytes(20'000);
    Bytes packed = blockCompressed(data);
    // Only the first four bytes change; each of these four signatures decodes the same body.
    for (const char* signature : { "BZ05", "BZ01", "ResB", "ResJ" }) {
        std::copy(signature, signature + 4, packed.begin());
        Bytes out;
        ASSERT_TRUE(BlockDecompress(packed, data.size(), out).ok()) << signature;
        EXPECT_TRUE(out == data) << signature;
    }
    // "Res" overwrites three bytes only, so after "BZ00" the stream starts with "Res0"; out must
    // come back as it was, ten bytes of 0x55.
    for (const char* signature : { "BZh9", "ResK", "ResA", "BZ00", "Res" }) {
        std::copy(signature, signature + std::strlen(signature), packed.begin());
        Bytes out(10, 0x55);
        EXPECT_EQ(BlockDecompress(packed, data.size(), out).failure, IoFailure::NotThisFormat) << signature;
        EXPECT_EQ(out, Bytes(10, 0x55)) << signature;
    }
}

TEST(BlockCoder, DecoderStaysInsideTheCapacityGiven)
{
    expectStaysInside(BlockDecompress, blockCompressed(textBytes(50'000)), { 0, 1, 49'999 });
}

TEST(BlockCoder, DamagedStreamsFailOrStayInBounds)
{
    const Bytes data = textBytes(30'000);
    const Bytes packed = blockCompressed(data);
    // Cuts start at 4, which keeps the signature whole, and step by 97.
    for (size_t cut = 4; cut < packed.size(); cut += 97) {
        Bytes out;
        EXPECT_FALSE(BlockDecompress(ByteSpan(packed).first(cut), data.size(), out).ok()) << cut;
    }
    std::mt19937 rng(11);
    for (int trial = 0; trial < 200; ++trial) {
        Bytes bad = packed;
        // One bit is flipped past the signature. The stream may still decode, but out never grows
        // past the capacity, and any failure is reported as Damaged.
        bad[4 + rng() % (bad.size() - 4)] ^= uint8_t(1 << (rng() % 8));
        Bytes out;
        const IoResult r = BlockDecompress(bad, data.size(), out);
        EXPECT_LE(out.size(), data.size());
        if (!r.ok()) {
            EXPECT_EQ(r.failure, IoFailure::Damaged);
        }
    }
}

} // namespace
