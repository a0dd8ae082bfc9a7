// Reads an arbitrary icon or cursor stream as the program reads one: as the document opens it
// (every entry looked at, up to 256 images decoded, the others kept), as the recent menus read
// it for their picture (every image decoded), and as one image block.
#include "iconfiles/IconFile.h"
#include "image/Dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr int kEveryEntry = 0xFFFF;
    constexpr size_t kDocumentImages = 256;
    const ByteSpan bytes(data, size);
    SIconFileData opened;
    ReadIconEntries(bytes, kEveryEntry, kDocumentImages, opened);
    SIconFileData pictured;
    ReadIconStreamData(bytes, kEveryEntry, pictured);
    CDib single;
    DecodeIconImage(bytes, single);
    return 0;
}
