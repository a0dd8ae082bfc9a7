// The document and the open icon library: one icon of the library taken in as
// the document, and the document given back as that icon's images.

#include "app/QuindelDlg.h"

#include "iconfiles/IconInfo.h"
#include "platform/SizeLimits.h"

#include <algorithm>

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

// An image with no visible pixel (the add command's empty 48 x 48 one) holds nothing to keep.
bool WorthKeeping(const CIconInfo& item)
{
    if (!item.m_pPixels)
        return true;
    const size_t count = static_cast<size_t>(item.m_nWidth) * static_cast<size_t>(item.m_nHeight);
    return std::any_of(
        item.m_pPixels.get(), item.m_pPixels.get() + count, [](uint32_t p) { return p >> 24; });
}

} // namespace

bool CQuindelDlg::OpenLibraryIcon(int iconId)
{
    if (m_bModified) {
        // The question names the icon that Yes replaces: the document may hold a file opened since.
        const int answer = ShowMessage("update_lib", "Icon have been modified. Save changes?", kIconQuestion,
            kButtonsYesNoCancel, {}, m_library.CurrentIconName());
        if (answer == IDCANCEL || (answer == IDYES && !m_library.UpdateIconFromDocument()))
            return false;
        m_bModified = false;
    }
    const std::vector<const CIconInfo*> items = m_library.LibraryIcon(iconId);
    if (items.empty())
        return false;
    m_nLibraryIconId = iconId;
    m_notices.StopAniPreview();
    ForgetKeptEntries();
    int count = 0;
    for (const CIconInfo* item : items) {
        if (count == kMaxImages || !TakenByEditor(*item)) {
            if (WorthKeeping(*item))
                m_keptLibraryImages.push_back(CopyIconInfo(*item));
            continue;
        }
        SImageSlot& slot = Slot(count);
        slot.image.Create(item->m_nWidth, item->m_nHeight, false);
        IconInfoToDib(&slot.image, item);
        slot.depth = IsDocumentDepth(item->m_nBitCount) ? static_cast<unsigned>(item->m_nBitCount) : 32u;
        slot.hotspot = { 0, 0 };
        slot.keptEntries.clear();
        ++count;
    }
    // An icon with no image the editor takes (the add command's 48 x 48 one) opens
    // as one empty image, which storing the document then puts beside the images kept.
    if (count == 0) {
        Slot(0).image.Create(kNewImageSide, kNewImageSide, false);
        Slot(0).depth = kMinimalDocumentDepth;
        Slot(0).hotspot = { 0, 0 };
        Slot(0).keptEntries.clear();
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
    m_bModified = false;
    // The document is the library's icon now, not the file it held before: saving it asks for a name.
    m_bUntitled = true;
    m_filePath.SetPath("");
    m_strFileName.clear();
    return true;
}

std::vector<std::unique_ptr<CIconInfo>> CQuindelDlg::LibraryIconRecords() const
{
    std::vector<std::unique_ptr<CIconInfo>> records;
    for (int k = 0; k < m_nImageCount; ++k) {
        const SImageSlot& slot = Slot(k);
        CDib copy;
        switch (slot.depth) {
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
        records.push_back(std::move(record));
    }
    for (const auto& kept : m_keptLibraryImages) {
        records.push_back(CopyIconInfo(*kept));
        records.back()->m_nIndex = m_nLibraryIconId;
    }
    return records;
}
