// Reads an arbitrary animated cursor as the program reads one: as the document opens it (every
// step, the first 256 decoded and the others kept), and as the icon search and the recent menus
// read it (its first frame).
#include "iconfiles/AniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kDocumentImages = 256;
    const ByteSpan bytes(data, size);
    SAniSteps steps;
    ReadAniSteps(bytes, kDocumentImages, steps);
    SAniFileData first;
    ReadAniStreamData(bytes, 1, first);
    return 0;
}
