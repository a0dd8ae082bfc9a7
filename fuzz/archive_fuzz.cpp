// Archives from outside: opening, the directory of every version, reading each
// member, and the compacted copy, which must read back the same members.

#include "support/archive/ArchiveFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Members claiming more are only looked up: reading them just allocates.
constexpr uint32_t kMaxFuzzMember = 1u << 22;

std::map<std::string, std::vector<uint8_t>> readAll(CArchiveFile& archive)
{
    std::map<std::string, std::vector<uint8_t>> members;
    std::vector<std::string> names;
    for (const ArchiveEntry* e = archive.GetFirstEntry(); e; e = archive.GetNextEntry())
        if (e->size <= kMaxFuzzMember)
            names.push_back(e->name);
    for (const std::string& name : names) {
        std::vector<uint8_t> bytes;
        if (archive.ReadMember(name, true, bytes))
            members[ArchiveKey(name)] = std::move(bytes);
    }
    return members;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CArchiveFile archive(ByteSpan(data, size));
    if (archive.Failed())
        return 0;
    const auto members = readAll(archive);
    std::vector<uint8_t> copy;
    if (!archive.CopyTo(copy))
        return 0;
    CArchiveFile compact(copy);
    if (compact.Failed())
        std::abort();
    // Every member that read back intact reads the same from the copy.
    const auto again = readAll(compact);
    for (const auto& [name, bytes] : members) {
        auto it = again.find(name);
        if (it == again.end() || it->second != bytes)
            std::abort();
    }
    return 0;
}
