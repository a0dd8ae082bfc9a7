// The document and the open icon library: one icon of the library taken in as
// the document, and the document given back as that icon's images.

#include "app/QuindelDlg.h"
#include "iconfiles/IconEncoders.h"
#include "iconfiles/IconInfo.h"
#include "iconfiles/IconLibraryFile.h"
#include "iconfiles/LibrarySession.h"
#include "platform/SizeLimits.h"
#include "support/LanguageManager.h"

#include <algorithm>
#include <optional>

using namespace qn::app;

namespace {

constexpr int kReduceTo256 = 256;

bool IsDocumentDepth(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// Below 32 bits the library keeps a pixel either transparent or opaque.
void MakeTwoLevelAlpha(CDib& image, int alphaLevel, uint32_t background)
{
    uint32_t* pixels = image.GetPixels();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            uint32_t& p = pixels[static_cast<size_t>(y) * static_cast<size_t>(image.GetStride())
                + static_cast<size_t>(x)];
            const uint32_t a = p >> 24;
            if (a < static_cast<uint32_t>(alphaLevel)) {
                p = 0;
                continue;
            }
            if (a == 255)
                continue;
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t c = p >> shift & 0xFF, b = background >> shift & 0xFF;
                out |= ((b * (255 - a) + c * a) / 255) << shift;
            }
            p = out;
        }
}

bool TakenByEditor(const CIconInfo& item)
{
    return item.m_pPixels && item.m_nWidth >= 1 && item.m_nHeight >= 1 && item.m_nWidth <= kMaxReadIconSide
        && item.m_nHeight <= kMaxReadIconSide;
}

// An image the add command made, with no visible pixel, holds nothing to keep.
// An image read from a file is kept whatever it shows.
bool WorthKeeping(const CIconInfo& item)
{
    if (!item.m_pPixels || item.m_blockData)
        return true;
    const size_t count = static_cast<size_t>(item.m_nWidth) * static_cast<size_t>(item.m_nHeight);
    return std::any_of(
        item.m_pPixels.get(), item.m_pPixels.get() + count, [](uint32_t p) { return p >> 24; });
}

// An icon directory's size byte: 0 stands for 256 and larger.
uint8_t DirectorySide(int side)
{
    return static_cast<uint8_t>(side > 0 && side < 256 ? side : 0);
}

// A library image the editor does not take, as the document keeps entries of
// a file: its block as the library read it, or else encoded from its pixels.
std::optional<SIconRawEntry> KeptEntryOf(
    const CIconInfo& item, size_t imagesBefore, const SIconEncodeOptions& options)
{
    SIconRawEntry entry;
    entry.imagesBefore = imagesBefore;
    entry.width = DirectorySide(item.m_nWidth);
    entry.height = DirectorySide(item.m_nHeight);
    entry.colorCount = item.m_nBitCount == 1 ? 2 : item.m_nBitCount == 4 ? 16 : 0;
    entry.bitCount = static_cast<uint16_t>(item.m_nBitCount);
    if (item.m_blockData) {
        // A block that does not decode tells nothing of itself: its group entry does.
        if (!item.m_pPixels && item.m_groupEntry.known) {
            entry.width = item.m_groupEntry.width;
            entry.height = item.m_groupEntry.height;
            entry.colorCount = item.m_groupEntry.colorCount;
            entry.bitCount = item.m_groupEntry.bitCount;
        }
        entry.data = *item.m_blockData;
        return entry;
    }
    CDib image;
    if (!item.m_pPixels || !image.Create(item.m_nWidth, item.m_nHeight, true))
        return std::nullopt;
    IconInfoToDib(&image, &item);
    if (WriteIconImage(entry.data, image, static_cast<uint32_t>(item.m_nBitCount), options) <= 0)
        return std::nullopt;
    entry.bitCount = static_cast<uint16_t>(WrittenIconDepth(static_cast<uint32_t>(item.m_nBitCount)));
    return entry;
}

std::unique_ptr<CIconInfo> LibraryRecordOf(const SIconRawEntry& entry, int icon, COLORREF windowColor)
{
    auto record = std::make_unique<CIconInfo>();
    DecodeLibraryImage(*record, entry.data, windowColor);
    record->m_groupEntry = { true, entry.width, entry.height, entry.colorCount, entry.bitCount };
    record->m_nIndex = icon;
    record->m_nHotspotX = kLibraryHotspotX;
    record->m_nKind = kIconKindIcon;
    return record;
}

} // namespace

void CQuindelDlg::RememberAsLoaded(int index)
{
    SImageSlot& slot = Slot(index);
    const int w = slot.image.GetWidth(), h = slot.image.GetHeight();
    slot.loadedWidth = w;
    slot.loadedDepth = slot.depth;
    slot.loadedRecord.reset();
    slot.loadedPixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    const uint32_t* pixels = slot.image.GetPixels();
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels + static_cast<size_t>(y) * static_cast<size_t>(slot.image.GetStride()), w,
            slot.loadedPixels.begin() + static_cast<ptrdiff_t>(y) * w);
}

bool CQuindelDlg::IsAsLoaded(int index) const
{
    const SImageSlot& slot = Slot(index);
    const int w = slot.image.GetWidth(), h = slot.image.GetHeight();
    if (slot.loadedPixels.empty() || slot.loadedDepth != slot.depth || slot.loadedWidth != w
        || slot.loadedPixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
        return false;
    const uint32_t* pixels = slot.image.GetPixels();
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(slot.image.GetStride());
        if (!std::equal(row, row + w, slot.loadedPixels.begin() + static_cast<ptrdiff_t>(y) * w))
            return false;
    }
    return true;
}

bool CQuindelDlg::AskStoreIntoLibrary()
{
    // The question names the icon that Yes replaces: the document may hold a file opened since.
    const std::string yesDoes = g_languageManager.GetText(kMessageSection, kStoreIconAnswerKey, kStoreIconAnswerText);
    const int answer = ShowMessage("update_lib", "Icon have been modified. Update library?", kIconQuestion,
        kButtonsYesNoCancel, {}, yesDoes + "\n" + m_library.CurrentIconName());
    return answer == IDNO || (answer == IDYES && m_library.UpdateIconFromDocument());
}

bool CQuindelDlg::OpenLibraryIcon(int iconId, bool askFirst)
{
    if (askFirst && (IsModified() || m_library.IsDocumentReplaced()) && !AskStoreIntoLibrary())
        return false;
    const std::vector<const CIconInfo*> items = m_library.LibraryIcon(iconId);
    if (items.empty())
        return false;
    m_nLibraryIconId = iconId;
    m_notices.StopAniPreview();
    ForgetKeptEntries();
    int count = 0;
    for (const CIconInfo* item : items) {
        if (count == kMaxImages || !TakenByEditor(*item)) {
            if (!WorthKeeping(*item))
                continue;
            if (auto entry = KeptEntryOf(*item, static_cast<size_t>(count), EncodeOptions()))
                m_keptEntries.push_back(std::move(*entry));
            continue;
        }
        SImageSlot& slot = Slot(count);
        slot.image.Create(item->m_nWidth, item->m_nHeight, false);
        IconInfoToDib(&slot.image, item);
        slot.depth = IsDocumentDepth(item->m_nBitCount) ? static_cast<unsigned>(item->m_nBitCount) : 32u;
        slot.hotspot = { 0, 0 };
        slot.keptEntries.clear();
        RememberAsLoaded(count);
        slot.loadedRecord = CopyIconInfo(*item);
        ++count;
    }
    // An icon with no image the editor takes (the add command's 48 x 48 one) opens
    // as one empty image, which storing the document then puts beside the images kept.
    if (count == 0) {
        Slot(0).image.Create(kNewImageSide, kNewImageSide, false);
        Slot(0).depth = kMinimalDocumentDepth;
        Slot(0).hotspot = { 0, 0 };
        Slot(0).keptEntries.clear();
        Slot(0).loadedPixels.clear();
        Slot(0).loadedRecord.reset();
        count = 1;
    }
    for (int i = 0; i < kMaxImages; ++i) {
        ResetHistory(i);
        Slot(i).rate = Slot(i).savedRate = 0;
        if (i >= count)
            Slot(i).image.Destroy();
    }
    m_nImageCount = count;
    m_nHotspotX = kNoHotspot;
    m_nHotspotY = 0;
    ApplyDocumentType(kDocumentIcon);
    m_notices.SlotsChanged(true);
    m_nCurrentImage = -1;
    SelectImage(0);
    // The document is the library's icon now, not the file it held before: saving it asks for a name.
    m_bUntitled = true;
    m_filePath.SetPath("");
    m_strFileName.clear();
    MarkSaved();
    return true;
}

std::vector<std::unique_ptr<CIconInfo>> CQuindelDlg::LibraryIconRecords(COLORREF windowColor) const
{
    std::vector<std::unique_ptr<CIconInfo>> records;
    const size_t images = static_cast<size_t>(m_nImageCount);
    // Kept entries go before the image they stood before, as a saved file has them.
    auto keptAt = [&](size_t place) {
        for (const SIconRawEntry& kept : m_keptEntries)
            if (std::min(kept.imagesBefore, images) == place)
                records.push_back(LibraryRecordOf(kept, m_nLibraryIconId, windowColor));
    };
    for (int k = 0; k < m_nImageCount; ++k) {
        keptAt(static_cast<size_t>(k));
        records.push_back(LibraryRecordOfSlot(k));
    }
    keptAt(images);
    return records;
}

std::unique_ptr<CIconInfo> CQuindelDlg::LibraryRecordOfSlot(int k) const
{
    const SImageSlot& slot = Slot(k);
    if (IsAsReadFromLibrary(k)) {
        // Untouched: its block goes back as it came, colour table, colours
        // under clear pixels and PNG or bitmap form included.
        auto record = CopyIconInfo(*slot.loadedRecord);
        record->m_nIndex = m_nLibraryIconId;
        return record;
    }
    CDib copy;
    // Only an image the user changed goes through the reduction to its depth:
    // one that came at that depth holds no colour the depth lacks.
    const unsigned reduceTo = IsAsLoaded(k) ? 32u : slot.depth;
    switch (reduceTo) {
    case 1:
        ConvertToMonochrome(&slot.image, &copy);
        break;
    case 4:
        if (!ConvertTo16Colors(&slot.image, &copy, 0))
            copy.Assign(&slot.image);
        break;
    case 8:
        ReduceColors(&slot.image, &copy, kReduceTo256);
        break;
    default:
        copy.Assign(&slot.image);
        break;
    }
    // The matte, as the icon writer uses for the same pixels: an icon stored in the
    // library and saved as a file then look alike.
    if (slot.depth < 32)
        MakeTwoLevelAlpha(copy, m_alphaLevel, m_matteColor);
    auto record = std::make_unique<CIconInfo>();
    record->m_nIndex = m_nLibraryIconId;
    record->m_nHotspotX = kLibraryHotspotX;
    record->m_nWidth = copy.GetWidth();
    record->m_nHeight = copy.GetHeight();
    record->m_nBitCount = static_cast<int>(slot.depth);
    record->m_nKind = kIconKindIcon;
    const size_t count = static_cast<size_t>(copy.GetWidth()) * static_cast<size_t>(copy.GetHeight());
    record->m_pPixels = std::make_unique_for_overwrite<uint32_t[]>(count); // rows copied below
    const uint32_t* pixels = copy.GetPixels();
    for (int y = 0; y < copy.GetHeight(); ++y)
        std::copy_n(pixels + static_cast<size_t>(y) * static_cast<size_t>(copy.GetStride()), copy.GetWidth(),
            record->m_pPixels.get() + static_cast<size_t>(y) * static_cast<size_t>(copy.GetWidth()));
    return record;
}
