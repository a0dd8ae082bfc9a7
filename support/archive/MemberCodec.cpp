#include "support/archive/MemberCodec.h"

#include "support/archive/ArchiveDirectory.h"
#include "support/archive/ArchiveFile.h"
#include "support/archive/BlockCoder.h"
#include "support/archive/LzCoder.h"

#include <algorithm>
#include <climits>
#include <zlib.h>

namespace {

constexpr int kZlibLevel = 5;

IoResult deflateMember(ByteSpan data, std::vector<uint8_t>& packed)
{
    uLongf length = compressBound(uLong(data.size()));
    const size_t start = packed.size();
    packed.resize(start + length);
    if (compress2(packed.data() + start, &length, data.data(), uLong(data.size()), kZlibLevel) != Z_OK)
        return IoResult::Fail(IoFailure::TooLarge, "Not enough memory to compress the member.");
    packed.resize(start + length);
    return IoResult::Success();
}

// Deflate stands 1032 bytes for one at most.
constexpr uint64_t kZlibMaxExpansion = 1032;

IoResult inflateMember(ByteSpan packed, size_t size, std::vector<uint8_t>& bytes)
{
    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        return IoResult::Fail(IoFailure::TooLarge, "Not enough memory to decompress the member.");
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = uInt(packed.size());
    // The buffer grows with what comes out, never past the size. A stream that holds more
    // than the size gives its first size bytes (the entry's CRC still checks them): the rest
    // is inflated into a scratch block and dropped, so that the stream's end is still checked.
    uint8_t extra[4096];
    int result = Z_OK;
    while (result == Z_OK) {
        const size_t have = size_t(z.total_out);
        if (have >= size) {
            z.next_out = extra;
            z.avail_out = uInt(sizeof extra);
        } else {
            if (have == bytes.size())
                bytes.resize(std::min(size, std::max(2 * have, size_t(1) << 16)));
            z.next_out = bytes.data() + have;
            z.avail_out = uInt(bytes.size() - have);
        }
        result = inflate(&z, Z_NO_FLUSH);
    }
    const uLong produced = z.total_out;
    inflateEnd(&z);
    // Anything but the stream's end with every byte in place is damage: too
    // short or broken.
    if (result != Z_STREAM_END || produced < size)
        return IoResult::Fail(IoFailure::Damaged, "The member's compressed data are damaged.");
    bytes.resize(size);
    return IoResult::Success();
}

// The most bytes these packed bytes can stand for, by the member's flags.
uint64_t maxOutput(uint64_t packedSize, uint32_t flags)
{
    if (!(flags & kEntryCompressed))
        return packedSize;
    if (flags & kEntryBlockSorted)
        return BlockMaxOutput(packedSize);
    if (flags & kEntryZlib)
        return packedSize * kZlibMaxExpansion + 64;
    return LzMaxOutput(packedSize);
}

} // namespace

IoResult PackMember(ByteSpan data, unsigned options, uint32_t& flags, std::vector<uint8_t>& packed)
{
    flags = 0;
    if (options & kAddMark)
        flags |= kEntryMarked;
    if (!(options & kAddCompress)) {
        AppendBytes(packed, data.data(), data.size());
        return IoResult::Success();
    }
    flags |= kEntryCompressed;
    if (options & kAddBlockSort) {
        flags |= kEntryBlockSorted;
        return BlockCompress(data, packed);
    }
    if (options & kAddZlib) {
        flags |= kEntryZlib;
        return deflateMember(data, packed);
    }
    return LzCompress(data, packed);
}

IoResult UnpackMember(ByteSpan packed, uint32_t flags, uint32_t size, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (packed.size() > UINT_MAX)
        return IoResult::Fail(IoFailure::TooLarge, "The member is too large.");
    if (size > maxOutput(packed.size(), flags))
        return IoResult::Fail(IoFailure::Damaged, "The member is shorter than it says.");
    if (!(flags & kEntryCompressed)) {
        bytes.assign(packed.begin(), packed.begin() + size);
        return IoResult::Success();
    }
    if (!(flags & kEntryBlockSorted) && (flags & kEntryZlib))
        return inflateMember(packed, size, bytes);
    IoResult r = flags & kEntryBlockSorted ? BlockDecompress(packed, size, bytes)
                                           : LzDecompress(packed, size, bytes);
    if (r.ok() && bytes.size() != size)
        return IoResult::Fail(IoFailure::Damaged, "The member is shorter than it says.");
    if (r.failure == IoFailure::NotThisFormat)
        r.failure = IoFailure::Damaged;
    return r;
}
