#include "support/archive/MemberCodec.h"

#include "support/archive/ArchiveDirectory.h"
#include "support/archive/ArchiveFile.h"
#include "support/archive/BlockCoder.h"
#include "support/archive/LzCoder.h"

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

IoResult inflateMember(ByteSpan packed, std::vector<uint8_t>& bytes)
{
    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        return IoResult::Fail(IoFailure::TooLarge, "Not enough memory to decompress the member.");
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = uInt(packed.size());
    z.next_out = bytes.data();
    z.avail_out = uInt(bytes.size());
    const int result = inflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    inflateEnd(&z);
    // Anything but the stream's end with every byte in place is damage: too
    // short, too long (the buffer filled first) or broken.
    if (result != Z_STREAM_END || produced != bytes.size())
        return IoResult::Fail(IoFailure::Damaged, "The member's compressed data are damaged.");
    return IoResult::Success();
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
    if (packed.size() > UINT_MAX)
        return IoResult::Fail(IoFailure::TooLarge, "The member is too large.");
    bytes.assign(size, 0);
    if (!(flags & kEntryCompressed)) {
        if (packed.size() < size)
            return IoResult::Fail(IoFailure::Damaged, "The member is shorter than it says.");
        std::copy(packed.begin(), packed.begin() + size, bytes.begin());
        return IoResult::Success();
    }
    if (!(flags & (kEntryBlockSorted | kEntryZlib)) || (flags & kEntryBlockSorted)) {
        size_t written = 0;
        IoResult r = flags & kEntryBlockSorted ? BlockDecompress(packed, bytes, written)
                                               : LzDecompress(packed, bytes, written);
        if (r.ok() && written != size)
            return IoResult::Fail(IoFailure::Damaged, "The member is shorter than it says.");
        if (r.failure == IoFailure::NotThisFormat)
            r.failure = IoFailure::Damaged;
        return r;
    }
    return inflateMember(packed, bytes);
}
