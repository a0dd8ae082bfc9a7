#include "iconfiles/RiffChunks.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kKnown[] = { "icon", "LIST", "rate" };

// A chunk as bytes: its id, its length (that of data unless given) and its data.
std::vector<uint8_t> ChunkBytes(const char* id, const std::string& data, int64_t claimed = -1)
{
    std::vector<uint8_t> out;
    AppendBytes(out, id, 4);
    AppendU32(out, static_cast<uint32_t>(claimed < 0 ? data.size() : uint64_t(claimed)));
    AppendBytes(out, data.data(), data.size());
    return out;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Seen
{
    std::string id;
    uint64_t data, length, claimed;
    bool operator==(const Seen&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Seen& s)
    {
        return out << "{" << s.id << " at " << s.data << ", " << s.length << " of " << s.claimed << "}";
    }
};

std::vector<Seen> WalkAll(const std::vector<uint8_t>& bytes)
{
    std::vector<Seen> seen;
    for (const riff::Chunk& c : riff::Walk({ bytes.data(), bytes.size() }, 0, bytes.size(), kKnown))
        seen.push_back({ std::string(c.id, 4), c.data, c.length, c.claimed });
    return seen;
}

} // namespace

// After a chunk of odd length the next one starts at the pad byte's end, or right after the
// data where a writer left the pad out; the bytes there tell which.
TEST(RiffChunks, WalkStepsOverOddChunksWithOrWithoutTheirPad)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<Seen> expected;
    };
    const std::vector<uint8_t> odd = ChunkBytes("icon", "abc");
    const Case cases[] = {
        { "even, no pad", Join({ ChunkBytes("icon", "ab"), ChunkBytes("rate", "1234") }),
            { { "icon", 8, 2, 2 }, { "rate", 18, 4, 4 } } },
        { "odd, zero pad", Join({ odd, { 0 }, ChunkBytes("rate", "1234") }),
            { { "icon", 8, 3, 3 }, { "rate", 20, 4, 4 } } },
        { "odd, no pad before a known chunk", Join({ odd, ChunkBytes("rate", "1234") }),
            { { "icon", 8, 3, 3 }, { "rate", 19, 4, 4 } } },
        // "rate" at the data's end and "ateA" (65 = 'A') one byte on: both printable, one known.
        { "odd, no pad, printable one byte on", Join({ odd, ChunkBytes("rate", std::string(65, 'r')) }),
            { { "icon", 8, 3, 3 }, { "rate", 19, 65, 65 } } },
        { "odd, printable pad before a known chunk", Join({ odd, { 'x' }, ChunkBytes("rate", "1234") }),
            { { "icon", 8, 3, 3 }, { "rate", 20, 4, 4 } } },
        { "odd, last in its parent", odd, { { "icon", 8, 3, 3 } } },
        { "bytes short of a header at the end", Join({ ChunkBytes("icon", "ab"), { 'L', 'I', 'S' } }),
            { { "icon", 8, 2, 2 } } },
        { "a chunk claiming more than its parent holds ends the walk",
            Join({ ChunkBytes("icon", "ab", 100), ChunkBytes("rate", "1234") }), { { "icon", 8, 14, 100 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WalkAll(c.bytes), c.expected);
    }
}

// The parent's end bounds the walk wherever it falls, whatever the bytes after it hold.
TEST(RiffChunks, WalkStaysInsideItsParent)
{
    const auto bytes = Join({ ChunkBytes("icon", "ab"), ChunkBytes("rate", "1234") });
    const ByteSpan span(bytes.data(), bytes.size());
    // The second chunk's header (at 10) would end past 17: it is not read.
    EXPECT_EQ(riff::Walk(span, 0, 17, kKnown).size(), 1u);
    // Its header is inside 19, one byte of its data too: it is cut there and ends the walk.
    const auto cut = riff::Walk(span, 0, 19, kKnown);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[1].data, 18u);
    EXPECT_EQ(cut[1].length, 1u);
    EXPECT_EQ(cut[1].claimed, 4u);
    // A walk that begins inside a list reads its chunks only.
    const auto inner = riff::Walk(span, 10, bytes.size(), kKnown);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(std::string(inner[0].id, 4), "rate");
}

TEST(RiffChunks, FindsChunksAndListsByFormType)
{
    const auto bytes = Join({ ChunkBytes("LIST", "INFOab"), ChunkBytes("rate", "1234"),
        ChunkBytes("LIST", "framxy"), ChunkBytes("LIST", "fr") });
    const ByteSpan span(bytes.data(), bytes.size());
    const auto chunks = riff::Walk(span, 0, bytes.size(), kKnown);
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(riff::Find(chunks, "rate"), &chunks[1]);
    EXPECT_EQ(riff::Find(chunks, "anih"), nullptr);
    EXPECT_EQ(riff::FindList(span, chunks, "fram"), &chunks[2]);
    EXPECT_EQ(riff::FindList(span, chunks, "INFO"), &chunks[0]);
    // A list too short to hold a form type names none.
    EXPECT_EQ(riff::FindList(span, chunks, "fr\0\0"), nullptr);
}

// A chunk written with its length filled in afterwards and padded reads back as one chunk, and
// the next one follows it.
TEST(RiffChunks, WrittenChunksWalkBack)
{
    std::vector<uint8_t> out;
    for (const std::string data : { "abc", "wxyz" }) {
        const size_t at = out.size();
        riff::AppendId(out, "icon");
        AppendU32(out, 0);
        AppendBytes(out, data.data(), data.size());
        riff::PatchLength(out, at);
        riff::PadToEven(out);
    }
    ASSERT_EQ(out.size(), 8u + 4 + 8 + 4);
    EXPECT_EQ(out[11], 0);
    EXPECT_EQ(WalkAll(out), (std::vector<Seen> { { "icon", 8, 3, 3 }, { "icon", 20, 4, 4 } }));
}
