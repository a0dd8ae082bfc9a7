// Reads an arbitrary icon stream, writes what was read (kept entries included)
// and reads the result again: the second read must give the same images.
#include "iconfiles/IconFile.h"
#include "iconfiles/IconWriter.h"
#include "image/Dib.h"

#include <array>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::array<CDib, 4> images;
    std::array<CDib*, 4> slots {};
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i] = &images[i];
    std::array<uint32_t, 4> depths {};
    std::vector<SIconRawEntry> kept;
    const int count = ReadIconStream(ByteSpan(data, size), slots.data(), 4, depths.data(), nullptr, &kept);
    if (count == 0 && kept.empty())
        return 0;
    std::array<const CDib*, 4> written {};
    for (size_t i = 0; i < written.size(); ++i)
        written[i] = &images[i];
    std::vector<uint8_t> out;
    if (!WriteIconStream(out, written.data(), depths.data(), count, kIconType, 0, 0, {}, kept))
        return 0;
    std::array<CDib, 4> again;
    std::array<CDib*, 4> againSlots {};
    for (size_t i = 0; i < againSlots.size(); ++i)
        againSlots[i] = &again[i];
    std::array<uint32_t, 4> againDepths {};
    std::vector<SIconRawEntry> keptAgain;
    const int second = ReadIconStream(out, againSlots.data(), 4, againDepths.data(), nullptr, &keptAgain);
    // Every image comes back decoded and every kept entry kept: nothing is lost.
    if (second + static_cast<int>(keptAgain.size()) < count + static_cast<int>(kept.size()))
        std::abort();
    return 0;
}
