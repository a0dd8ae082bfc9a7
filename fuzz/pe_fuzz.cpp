// Walks every resource of an arbitrary executable image.
#include "iconfiles/PEResourceFile.h"

namespace {

// The index must find what a scan of the directory finds.
void CheckSame(const CPEResourceEntry* indexed, const CPEResourceEntry* scanned)
{
    if (!indexed != !scanned || (indexed && indexed->GetIndex() != scanned->GetIndex()))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A scan per lookup costs entries x entries: only the first few are compared.
    constexpr int kScannedLookups = 16;
    CPEResourceFile file(ByteSpan(data, size));
    volatile uint32_t sink = 0;
    for (uint32_t type :
        { kResourceCursor, kResourceBitmap, kResourceIcon, kResourceGroupCursor, kResourceGroupIcon }) {
        auto dir = file.FindType(type);
        if (!dir)
            continue;
        const CPEResourceIndex index(*dir);
        int scanned = 0;
        for (auto e = dir->GetNextEntry(nullptr); e; e = dir->GetNextEntry(std::move(e))) {
            // The ends of a resource's bytes show whether all of them lie in the
            // file; reading each would cost entries x bytes when entries share data.
            if (const uint8_t* bytes = e->GetData(); bytes && e->GetSize() > 0)
                sink = sink + bytes[0] + bytes[e->GetSize() - 1];
            const uint32_t id = e->GetNameOrId() & 0xFFFF;
            const auto found = index.FindEntry(id);
            if (scanned++ < kScannedLookups)
                CheckSame(found.get(), dir->FindEntry(id).get());
        }
    }
    for (uint32_t type : { kResourceGroupIcon, kResourceGroupCursor })
        for (const auto& g : ReadResourceGroups(file, type))
            if (const size_t count = g.members.Count())
                sink = sink + g.members.Id(0) + g.members.Id(count - 1);
    return 0;
}
