#include "iconfiles/FirstIcon.h"

#include "iconfiles/AniFile.h"
#include "iconfiles/IconFile.h"
#include "iconfiles/IconLibraryFile.h"
#include "iconfiles/MappedFile.h"
#include "image/Dib.h"
#include "platform/FileLock.h"

#include <algorithm>
#include <vector>

namespace {

// Smaller files are read at once; larger ones are mapped, so that only what is looked at is read.
constexpr uint64_t kSmallFileBytes = uint64_t(1) << 20;

// The smallest image an icon or cursor file's directory lists, by the size its own block gives
// (the directory's may be wrong): only the blocks' headers are looked at, and only the image taken
// is decoded. Blocks that do not decode give way to the next smallest, a few times.
bool DecodeSmallestOfDirectory(ByteSpan bytes, CDib& out)
{
    uint16_t type = 0;
    std::vector<SIconDirEntry> entries;
    if (!ParseIconDirectory(bytes, 0xFFFF, type, entries))
        return false;
    struct Candidate
    {
        ByteSpan block;
        int64_t area;
    };
    std::vector<Candidate> candidates;
    for (const SIconDirEntry& entry : entries) {
        if (entry.bytesInRes == 0 || entry.bytesInRes > kFirstIconBlockBytes
            || !RangeInside(entry.imageOffset, entry.bytesInRes, bytes.size()))
            continue;
        const ByteSpan block = bytes.subspan(entry.imageOffset, entry.bytesInRes);
        int64_t width = 0, height = 0;
        if (IconBlockSize(block, width, height) && width > 0 && height > 0)
            candidates.push_back({ block, width * height });
    }
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.area < b.area; });
    if (candidates.size() > size_t(kFirstIconDecodes))
        candidates.resize(size_t(kFirstIconDecodes));
    for (const Candidate& candidate : candidates) {
        CDib image;
        if (DecodeIconImage(candidate.block, image) != 0 && image.GetWidth() > 0)
            return image.CopyTo(&out);
    }
    return false;
}

// An executable or a library: the first group's smallest image, drawn from its record. Only
// that group is decoded: the others cost nothing, and whatever they hold cannot refuse it.
bool KeepSmallestOfFirstGroup(ByteSpan bytes, CDib& out)
{
    IconRecords records;
    if (LoadLibraryIconBytes(bytes, 0, records, 0xFFFFFF) == 0)
        return false;
    const CIconInfo* best = nullptr;
    for (const auto& owned : records) {
        const CIconInfo* record = owned.get();
        if (record->m_pPixels
            && (!best || record->m_nWidth * record->m_nHeight < best->m_nWidth * best->m_nHeight))
            best = record;
    }
    if (!best || !out.Create(best->m_nWidth, best->m_nHeight, true))
        return false;
    IconInfoToDib(&out, best);
    // A record shows clear pixels on the window colour; here they stay clear.
    uint32_t* pixels = out.GetPixels();
    for (size_t p = 0; p < size_t(best->m_nWidth) * size_t(best->m_nHeight); ++p)
        if ((pixels[p] >> 24) == 0)
            pixels[p] = 0;
    return true;
}

} // namespace

bool ReadFirstIconImage(const std::string& path, CDib& image)
{
    // A file that a save of this program holds gives no picture now, rather than keep the menu
    // waiting for the save.
    const FileWaitCap noWait(std::chrono::milliseconds(0));
    const MappedFile file(path, MappedFile::Access::ReadSmall, kSmallFileBytes);
    if (!file.IsOpen())
        return false;
    const ByteSpan bytes = file.Bytes();
    CDib taken;
    bool found = DecodeSmallestOfDirectory(bytes, taken);
    if (!found) {
        SAniSteps ani;
        found = ReadAniSteps(bytes, 1, ani, false) && ani.steps.front().image.image.CopyTo(&taken);
    }
    if (!found)
        found = KeepSmallestOfFirstGroup(bytes, taken);
    // Cut short under the mapping: what was read of it past the cut is no picture of it.
    return found && file.Result() && taken.CopyTo(&image);
}
