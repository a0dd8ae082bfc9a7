// Reads an arbitrary icon or cursor stream, and decodes it as one image block.
#include "iconfiles/IconFile.h"
#include "image/Dib.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteSpan bytes(data, size);
    std::array<CDib, 8> images;
    std::array<CDib*, 8> slots {};
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i] = &images[i];
    std::array<uint32_t, 8> depths {};
    int32_t hotspot[2] = {};
    std::vector<SIconRawEntry> kept;
    ReadIconStream(bytes, slots.data(), static_cast<int>(slots.size()), depths.data(), hotspot, &kept);
    CDib single;
    DecodeIconImage(bytes, single);
    return 0;
}
