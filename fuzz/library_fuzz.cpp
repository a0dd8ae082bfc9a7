// Reads an arbitrary file as an icon library (as a 32/64-bit executable, then as a 16-bit one),
// and its first icon alone, as the recent menus read it for their picture.
#include "iconfiles/IconLibraryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IconRecords records;
    LoadLibraryBytes(ByteSpan(data, size), records, 0xFFFFFF);
    IconRecords first;
    LoadLibraryIconBytes(ByteSpan(data, size), 0, first, 0xFFFFFF);
    return 0;
}
