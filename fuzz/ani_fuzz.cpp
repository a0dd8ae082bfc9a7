// Reads an arbitrary animated cursor.
#include "iconfiles/AniFile.h"
#include "image/Dib.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::array<CDib, 8> images;
    std::array<CDib*, 8> slots {};
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i] = &images[i];
    std::array<uint32_t, 8> depths {};
    std::array<uint32_t, 10> rates {};
    int16_t hx = 0, hy = 0;
    std::string title, artist;
    ReadAniStream(ByteSpan(data, size), slots.data(), static_cast<int>(slots.size()), depths.data(),
        rates.data(), static_cast<int>(sizeof(uint32_t) * rates.size()), &hx, &hy, &title, &artist);
    return 0;
}
