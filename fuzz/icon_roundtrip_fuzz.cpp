// Reads an arbitrary icon stream as the document opens it (every entry looked at, up to 256
// images decoded, the others kept), writes what was read and reads the result again: nothing
// read may be lost, and every kept entry must come back byte for byte.
#include "iconfiles/IconFile.h"
#include "iconfiles/IconWriter.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr int kEveryEntry = 0xFFFF;
    constexpr size_t kDocumentImages = 256;
    SIconFileData read;
    if (!ReadIconEntries(ByteSpan(data, size), kEveryEntry, kDocumentImages, read) && read.kept.empty())
        return 0;
    std::vector<uint8_t> out;
    if (!WriteIconStreamData(out, read, {}))
        return 0;
    SIconFileData again;
    ReadIconEntries(out, kEveryEntry, SIZE_MAX, again);
    if (again.images.size() + again.kept.size() < read.images.size() + read.kept.size())
        std::abort();
    // A kept entry is written as it came; one of the document's size that decodes now is an
    // image again, so only those still kept are compared, in order.
    size_t k = 0;
    for (const SIconRawEntry& entry : again.kept) {
        while (k < read.kept.size() && read.kept[k].data != entry.data)
            ++k;
        if (k == read.kept.size())
            std::abort();
        ++k;
    }
    return 0;
}
