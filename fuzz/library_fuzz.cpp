// Reads an arbitrary file as an icon library: as a 32/64-bit executable, then as a 16-bit one.
#include "iconfiles/IconLibraryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IconRecords records;
    LoadLibraryBytes(ByteSpan(data, size), records, 0xFFFFFF);
    return 0;
}
