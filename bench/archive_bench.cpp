// The archive's coders beside the libraries they are measured against, on the
// same corpora: the block-sorting compressor beside libbz2 (900 k blocks), the
// LZ coder beside liblz4, and the archive's zlib members (level 5) beside zlib
// itself as a reference. Counters: ratio (packed / original) and peak_MB, the
// most heap one call holds at once (liblz4 works on the stack: it shows 0).
// hostileArchive times the refusal of a tiny archive that claims a huge
// directory: it must stay far below a millisecond. Hostile inputs beside it:
// opening an archive of many solid members and reading each, with the solid
// block intact and with one bit of its CRC changed (within 2x of intact); a
// stream whose first block holds far more than its member's size (under
// 20 ms); and a member of 255 MB of zeros beside bzip2 decoding the same zeros
// (within 2x, with peak_MB no more than the output and one block's work).

#include "HeapPeak.h"
#include "support/Base64.h"
#include "support/archive/ArchiveFile.h"
#include "support/archive/BlockCoder.h"
#include "support/archive/Crc32.h"
#include "support/archive/LzCoder.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <bzlib.h>
#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <lz4.h>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kCorpusSize = 1 << 20;

Bytes textCorpus()
{
    static const char* words[] = { "the", "icon", "cursor", "editor", "saves", "every", "frame", "of", "an",
        "animated", "file", "and", "keeps", "its", "colours", "palette", "transparent", "mask", "library",
        "search", "import", "picture", "language", "window", "dialog", "settings", "history", "archive" };
    std::mt19937 rng(1);
    std::geometric_distribution<int> sentence(0.08);
    Bytes out;
    while (out.size() < kCorpusSize) {
        int n = 3 + sentence(rng);
        for (int i = 0; i < n; ++i) {
            std::string w = words[rng() % std::size(words)];
            if (i == 0)
                w[0] = char(w[0] - 32);
            out.insert(out.end(), w.begin(), w.end());
            out.push_back(i + 1 == n ? '.' : ' ');
        }
        out.push_back(rng() % 5 == 0 ? '\n' : ' ');
    }
    out.resize(kCorpusSize);
    return out;
}

Bytes binaryCorpus()
{
    std::ifstream in("/proc/self/exe", std::ios::binary);
    Bytes out((std::istreambuf_iterator<char>(in)), {});
    while (out.size() < kCorpusSize)
        out.insert(out.end(), out.begin(), out.end());
    out.resize(kCorpusSize);
    return out;
}

Bytes randomCorpus(size_t period)
{
    std::mt19937 rng(2);
    Bytes unit(period);
    for (auto& b : unit)
        b = uint8_t(rng());
    Bytes out(kCorpusSize);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = unit[i % period];
    return out;
}

const Bytes& corpus(int index)
{
    static const std::vector<Bytes> all = { textCorpus(), binaryCorpus(), randomCorpus(kCorpusSize),
        Bytes(kCorpusSize, 0), randomCorpus(2), randomCorpus(8000) };
    return all[size_t(index)];
}

const char* const kCorpusNames[] = { "text", "binary", "random", "zeros", "period2", "period8000" };

struct Coder
{
    std::function<Bytes(const Bytes&)> pack;
    std::function<void(const Bytes& packed, Bytes& out)> unpack;
};

Bytes oursBlock(const Bytes& in)
{
    Bytes out;
    BlockCompress(in, out);
    return out;
}

Bytes oursLz(const Bytes& in)
{
    Bytes out;
    LzCompress(in, out);
    return out;
}

Bytes bzip2(const Bytes& in)
{
    Bytes out(in.size() + in.size() / 100 + 600);
    auto length = unsigned(out.size());
    BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &length,
        const_cast<char*>(reinterpret_cast<const char*>(in.data())), unsigned(in.size()), 9, 0, 0);
    out.resize(length);
    return out;
}

Bytes lz4(const Bytes& in)
{
    Bytes out(size_t(LZ4_compressBound(int(in.size()))));
    const int length = LZ4_compress_default(reinterpret_cast<const char*>(in.data()),
        reinterpret_cast<char*>(out.data()), int(in.size()), int(out.size()));
    out.resize(size_t(length));
    return out;
}

Bytes zlib5(const Bytes& in)
{
    uLongf length = compressBound(uLong(in.size()));
    Bytes out(length);
    compress2(out.data(), &length, in.data(), uLong(in.size()), 5);
    out.resize(length);
    return out;
}

const Coder kCoders[] = {
    { oursBlock,
        [](const Bytes& p, Bytes& out) {
            out.clear();
            BlockDecompress(p, kCorpusSize, out);
        } },
    { bzip2,
        [](const Bytes& p, Bytes& out) {
            auto length = unsigned(out.size());
            BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(out.data()), &length,
                const_cast<char*>(reinterpret_cast<const char*>(p.data())), unsigned(p.size()), 0, 0);
        } },
    { oursLz,
        [](const Bytes& p, Bytes& out) {
            out.clear();
            LzDecompress(p, kCorpusSize, out);
        } },
    { lz4,
        [](const Bytes& p, Bytes& out) {
            LZ4_decompress_safe(reinterpret_cast<const char*>(p.data()), reinterpret_cast<char*>(out.data()),
                int(p.size()), int(out.size()));
        } },
    { zlib5,
        [](const Bytes& p, Bytes& out) {
            uLongf length = uLongf(out.size());
            uncompress(out.data(), &length, p.data(), uLong(p.size()));
        } },
};
const char* const kCoderNames[] = { "block", "bzip2", "lz", "lz4", "zlib5" };

void compressBench(benchmark::State& state)
{
    const Coder& coder = kCoders[state.range(0)];
    const Bytes& in = corpus(int(state.range(1)));
    size_t packed = 0;
    for (auto _ : state) {
        Bytes out = coder.pack(in);
        packed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * in.size()));
    state.counters["ratio"] = double(packed) / double(in.size());
    state.counters["peak_MB"] = peakMegabytes([&] { benchmark::DoNotOptimize(coder.pack(in).data()); });
    state.SetLabel(std::string(kCoderNames[state.range(0)]) + "/" + kCorpusNames[state.range(1)]);
}

void decompressBench(benchmark::State& state)
{
    const Coder& coder = kCoders[state.range(0)];
    const Bytes& in = corpus(int(state.range(1)));
    const Bytes packed = coder.pack(in);
    Bytes out(in.size());
    for (auto _ : state) {
        coder.unpack(packed, out);
        benchmark::DoNotOptimize(out.data());
    }
    if (out != in)
        state.SkipWithError("decoded bytes differ");
    state.SetBytesProcessed(int64_t(state.iterations() * in.size()));
    state.counters["ratio"] = double(packed.size()) / double(in.size());
    state.counters["peak_MB"] = peakMegabytes([&] {
        Bytes scratch(in.size());
        coder.unpack(packed, scratch);
    });
    state.SetLabel(std::string(kCoderNames[state.range(0)]) + "/" + kCorpusNames[state.range(1)]);
}

void allCases(benchmark::internal::Benchmark* b)
{
    for (int coder = 0; coder < int(std::size(kCoders)); ++coder)
        for (int c = 0; c < int(std::size(kCorpusNames)); ++c)
            b->Args({ coder, c });
    b->Unit(benchmark::kMillisecond)->MinTime(0.2);
}

// 234 bytes whose directory says its entry list unpacks to 50331855 bytes.
void hostileArchive(benchmark::State& state)
{
    const std::vector<uint8_t> bytes
        = *Base64Decode("UmVzSn////pXjzoPD31rge2sfKr/"
                        "aYwx19UbGBF7aB6HbUnuvltoyVQQYugAc3RvcmVkKwBsev74CQEAAHheq8rJTKqCYgAheAUUUmVz"
                        "Sn////xjAAAAAAAAAABtq/4uoABpeDUwzwAAAwYAAABSZXNKf///"
                        "w2RW94vBxZPV+c8VpoyYu7gy7LOfcWAsqOgFeRnDzc3WBFm5yROG"
                        "w9tZMVR10xfpj5Ec1Td2nU0XFFYrIFVh4o4ri+UAAAAAAAAAJMzIwabLowRjxuXRFp6ijkXyj+"
                        "Elt9JvgABzUkJWYgAAAHj///8HAwAA");
    for (auto _ : state) {
        CArchiveFile archive(bytes);
        if (!archive.Failed())
            state.SkipWithError("the archive was not refused");
    }
}

// Ends an archive made by hand whose data is all of `data`: its directory, then the trailer.
void appendDirectoryAndTrailer(Bytes& data, const ArchiveDirectory& directory)
{
    const size_t dataLength = data.size();
    AppendArchiveDirectory(data, directory);
    const auto back = int32_t(data.size() - dataLength + kArchiveTrailerSize);
    AppendArchiveTrailer(data, { uint32_t(dataLength), -back, kArchiveWriteFlags });
}

// An archive of `count` solid members (a line of text each) and nothing else,
// made by hand so that the solid block's CRC can be wrong.
Bytes solidArchive(int count, bool damagedCrc)
{
    ArchiveDirectory directory;
    std::string block;
    for (int i = 0; i < count; ++i) {
        const std::string text
            = "[Section " + std::to_string(i) + "]\nkey=value " + std::to_string(i * 7) + "\n";
        ArchiveEntry e;
        e.name = "member" + std::to_string(i) + ".ini";
        e.offset = uint32_t(block.size());
        e.size = uint32_t(text.size());
        e.crc = Crc32(ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        e.flags = kEntrySolid;
        directory[ArchiveKey(e.name)] = e;
        block += text;
    }
    const ByteSpan blockBytes(reinterpret_cast<const uint8_t*>(block.data()), block.size());
    Bytes out;
    BlockCompress(blockBytes, out);
    ArchiveEntry e;
    e.name = CArchiveFile::kSolidName;
    e.packedSize = uint32_t(out.size());
    e.size = uint32_t(block.size());
    e.crc = Crc32(blockBytes) ^ (damagedCrc ? 1u : 0u);
    e.flags = kEntryCompressed | kEntryBlockSorted;
    directory[ArchiveKey(e.name)] = e;
    appendDirectoryAndTrailer(out, directory);
    return out;
}

// Opens the archive and reads every member; range(0) members, range(1) 1 when the block's CRC is wrong.
void solidMembers(benchmark::State& state)
{
    const bool damaged = state.range(1) != 0;
    const Bytes bytes = solidArchive(int(state.range(0)), damaged);
    std::vector<std::string> names;
    {
        CArchiveFile archive(bytes);
        for (const ArchiveEntry* e = archive.GetFirstEntry(); e; e = archive.GetNextEntry())
            if (e->flags & kEntrySolid)
                names.push_back(e->name);
    }
    size_t read = 0;
    for (auto _ : state) {
        CArchiveFile archive(bytes);
        Bytes member;
        read = 0;
        for (const std::string& name : names)
            read += archive.ReadMember(name, true, member) ? 1 : 0;
    }
    if (read != (damaged ? 0 : names.size()))
        state.SkipWithError("the members did not read as expected");
    state.counters["archive_KB"] = double(bytes.size()) / 1024.0;
    state.SetLabel(damaged ? "damaged CRC" : "intact");
}

// A megabyte of two alternating bytes packs its 900 k first block into a few
// bytes; its member claims 3,008 bytes, so the decoder must give up early.
void oversizedBlock(benchmark::State& state)
{
    static const Bytes packed = oursBlock(randomCorpus(2));
    for (auto _ : state) {
        Bytes out;
        if (BlockDecompress(packed, 3008, out).ok())
            state.SkipWithError("the stream was not refused");
    }
    state.counters["stream_KB"] = double(packed.size()) / 1024.0;
}

constexpr size_t kZerosSize = size_t(255) << 20;

// The archive member of 255 MB of zeros read with its check into new memory,
// as the program reads it (range 0), beside bzip2 decoding the same zeros into
// a buffer of their size made once (range 1), which spares it the page faults.
void zerosMember(benchmark::State& state)
{
    const bool ours = state.range(0) == 0;
    const Bytes zeros(kZerosSize, 0);
    Bytes packed;
    if (ours) {
        BlockCompress(zeros, packed);
        ArchiveDirectory directory;
        ArchiveEntry e;
        e.name = "zeros";
        e.packedSize = uint32_t(packed.size());
        e.size = uint32_t(zeros.size());
        e.crc = Crc32(zeros);
        e.flags = kEntryCompressed | kEntryBlockSorted;
        directory[ArchiveKey(e.name)] = e;
        appendDirectoryAndTrailer(packed, directory);
    } else {
        packed = bzip2(zeros);
    }
    Bytes out(ours ? 0 : kZerosSize);
    auto decode = [&] {
        if (ours) {
            CArchiveFile archive(packed);
            Bytes member;
            return archive.ReadMember("zeros", true, member) && member.size() == kZerosSize;
        }
        auto length = unsigned(out.size());
        return BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(out.data()), &length,
                   const_cast<char*>(reinterpret_cast<const char*>(packed.data())), unsigned(packed.size()),
                   0, 0)
            == BZ_OK
            && length == kZerosSize;
    };
    for (auto _ : state)
        if (!decode())
            state.SkipWithError("the zeros did not decode");
    state.counters["packed_B"] = double(packed.size());
    // bzip2's output buffer is counted too.
    state.counters["peak_MB"] = peakMegabytes([&] { decode(); }) + double(out.size()) / double(1 << 20);
    state.SetLabel(ours ? "archive member" : "bzip2");
}

} // namespace

// Heap bytes in use (HeapPeak.h) are counted by wrapping the C allocator: libbz2, zlib
// and operator new all allocate through it.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);

void* malloc(size_t size)
{
    void* p = __libc_malloc(size);
    if (p)
        noteHeap(int64_t(malloc_usable_size(p)));
    return p;
}

void* calloc(size_t count, size_t size)
{
    void* p = __libc_calloc(count, size);
    if (p)
        noteHeap(int64_t(malloc_usable_size(p)));
    return p;
}

void* realloc(void* old, size_t size)
{
    const int64_t before = old ? int64_t(malloc_usable_size(old)) : 0;
    void* p = __libc_realloc(old, size);
    if (p)
        noteHeap(int64_t(malloc_usable_size(p)) - before);
    else if (size == 0)
        noteHeap(-before);
    return p;
}

void* aligned_alloc(size_t alignment, size_t size)
{
    void* p = __libc_memalign(alignment, size);
    if (p)
        noteHeap(int64_t(malloc_usable_size(p)));
    return p;
}

void* memalign(size_t alignment, size_t size)
{
    return aligned_alloc(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    void* p = aligned_alloc(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

void free(void* p)
{
    if (p)
        noteHeap(-int64_t(malloc_usable_size(p)));
    __libc_free(p);
}
}

BENCHMARK(compressBench)->Apply(allCases);
BENCHMARK(decompressBench)->Apply(allCases);
BENCHMARK(hostileArchive)->Unit(benchmark::kMicrosecond);
BENCHMARK(solidMembers)->ArgsProduct({ { 200, 1000 }, { 0, 1 } })->Unit(benchmark::kMillisecond);
BENCHMARK(oversizedBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(zerosMember)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
