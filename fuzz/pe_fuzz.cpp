// Walks every resource of an arbitrary executable image.
#include "iconfiles/PEResourceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPEResourceFile file(ByteSpan(data, size));
    volatile uint32_t sink = 0;
    for (uint32_t type :
        { kResourceCursor, kResourceBitmap, kResourceIcon, kResourceGroupCursor, kResourceGroupIcon }) {
        auto dir = file.FindType(type);
        if (!dir)
            continue;
        for (auto e = dir->GetNextEntry(nullptr); e; e = dir->GetNextEntry(std::move(e))) {
            if (const uint8_t* bytes = e->GetData())
                for (uint32_t i = 0; i < e->GetSize(); i += 64)
                    sink = sink + bytes[i];
            dir->FindEntry(e->GetNameOrId() & 0xFFFF);
        }
    }
    for (const auto& g : ReadResourceGroups(file, kResourceGroupIcon))
        sink = sink + static_cast<uint32_t>(g.memberIds.size());
    for (const auto& g : ReadResourceGroups(file, kResourceGroupCursor))
        sink = sink + static_cast<uint32_t>(g.memberIds.size());
    return 0;
}
