#include "iconfiles/FirstIcon.h"

#include "iconfiles/AniFile.h"
#include "iconfiles/IconFile.h"
#include "iconfiles/IconLibraryFile.h"
#include "iconfiles/MappedFile.h"
#include "image/Dib.h"
#include "platform/FileLock.h"

namespace {

bool KeepSmallest(const SIconFileData& data, CDib& out)
{
    const CDib* best = nullptr;
    for (const SIconImage& entry : data.images) {
        const CDib& image = entry.image;
        if (image.GetWidth() > 0
            && (!best || image.GetWidth() * image.GetHeight() < best->GetWidth() * best->GetHeight()))
            best = &image;
    }
    return best && best->CopyTo(&out);
}

// A file whose every image is larger than the document takes: the smallest of them, which the
// menu draws smaller still.
bool DecodeSmallestKept(const std::vector<SIconRawEntry>& kept, CDib& out)
{
    auto area
        = [](const SIconRawEntry& e) { return (e.width ? e.width : 256) * (e.height ? e.height : 256); };
    const SIconRawEntry* best = nullptr;
    for (const SIconRawEntry& entry : kept)
        if (!best || area(entry) < area(*best))
            best = &entry;
    CDib image;
    return best && DecodeIconImage(best->data, image) != 0 && image.CopyTo(&out);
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

// The picture of the file's bytes, as the document, the animated cursor's reading or the library
// reads them.
bool ReadFirstIcon(ByteSpan bytes, CDib& image)
{
    // The entries' blocks are all the document's reading looks at of an icon or cursor file.
    if (IconEntryBytes(bytes, 0xFFFF) > kFirstIconEntryBytes)
        return false;
    SIconFileData icon;
    // The images opening the file gives: the smallest of them, whatever the entries after them hold.
    const IoResult read = ReadDocumentImages(bytes, icon);
    if (read)
        return KeepSmallest(icon, image);
    if (read.failure == IoFailure::Unsupported)
        return DecodeSmallestKept(icon.kept, image);
    SAniSteps ani;
    if (ReadAniSteps(bytes, 1, ani, false))
        return ani.steps.front().image.image.CopyTo(&image);
    return KeepSmallestOfFirstGroup(bytes, image);
}

} // namespace

bool ReadFirstIconImage(const std::string& path, CDib& image)
{
    // A file that a save of this program holds gives no picture now, rather than keep the menu
    // waiting for the save.
    const FileWaitCap noWait(std::chrono::milliseconds(0));
    // Mapped, so that only what the reading looks at is read.
    const MappedFile file(path, MappedFile::Access::Map);
    if (!file.IsOpen())
        return false;
    const ByteSpan bytes = file.Bytes();
    CDib taken;
    if (!ReadFirstIcon(bytes, taken) || !file.Result())
        return false; // cut short under the mapping: what was read past the cut is no picture of it
    return taken.CopyTo(&image);
}
