// Reads an arbitrary icon or cursor stream as the program reads one: as the document, the search
// and the recent menus read it (every entry looked at, up to 256 images decoded, the others kept),
// and as one image block.
#include "iconfiles/IconFile.h"
#include "image/Dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteSpan bytes(data, size);
    SIconFileData opened;
    ReadDocumentImages(bytes, opened);
    CDib single;
    DecodeIconImage(bytes, single);
    return 0;
}
