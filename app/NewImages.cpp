// New images from existing ones: the colour reductions by depth label, the
// standard format sets, and pictures pasted into the document.

#include "app/CommandIds.h"
#include "app/FailureText.h"
#include "app/QuindelDlg.h"
#include "canvas/ImagePaintArea.h"
#include "effects/Dither.h"
#include "platform/RegularFile.h"
#include "support/TextFormat.h"

#include <algorithm>
#include <vector>

using namespace qn::app;

namespace qn::app {

// One square format: its side in pixels and its depth in bits.
struct SFormatRow
{
    int side;
    unsigned depth;
};

} // namespace qn::app

namespace {

// AddFormats walks each table in order. The standard set is sorted afterwards, so its order here
// only decides which image is added first.
constexpr SFormatRow kStandardFormats[] = { { 48, 4 }, { 32, 4 }, { 16, 4 }, { 48, 8 }, { 32, 8 }, { 16, 8 },
    { 128, 32 }, { 96, 32 }, { 64, 32 }, { 48, 32 }, { 32, 32 }, { 16, 32 } };
constexpr SFormatRow k8BitFormats[] = { { 48, 8 }, { 32, 8 }, { 24, 8 }, { 16, 8 } };
constexpr SFormatRow k32BitFormats[]
    = { { 128, 32 }, { 96, 32 }, { 64, 32 }, { 48, 32 }, { 32, 32 }, { 24, 32 }, { 16, 32 } };
// CompleteStandardFormats adds an 8-bit copy for each of these sides that already has a 32-bit
// image.
constexpr int kCompletedSides[] = { 48, 32, 24, 16 };

// A pixel whose largest channel is below this turns black.
constexpr int kMonochromeThreshold = 65;
constexpr uint32_t kAlphaMask = 0xFF000000;

bool Inside(const RECT& r, int x, int y)
{
    // An unset rectangle contains no point, so every pixel counts as outside it.
    return r.left != kUnsetRectLeft && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

bool AllTransparent(const CDib& image)
{
    const uint32_t* pixels = image.GetPixels();
    const size_t count = size_t(image.GetStride()) * size_t(image.GetHeight());
    // The count covers whole strides, padding included; an image with no pixel buffer counts as
    // all transparent.
    return !pixels || std::none_of(pixels, pixels + count, [](uint32_t p) { return (p & kAlphaMask) != 0; });
}

void MakeOpaque(CDib& image)
{
    image.SetAlpha(0xFF);
}

} // namespace

// An empty destination is created at the source's size. Pixels outside the clip rectangle, or with
// alpha 0, are left as they are in the destination. Example: 0xFF304020 has a largest channel of
// 0x40 = 64, below 65, so it becomes 0xFF000000; 0x80414141 has 65 and becomes 0x80FFFFFF, its
// alpha kept.
void CQuindelDlg::ConvertToMonochrome(const CDib* src, CDib* dst)
{
    if (!src || !dst || src->GetWidth() < 1)
        return;
    if (dst->GetWidth() < 1)
        dst->Create(src->GetWidth(), src->GetHeight(), false);
    const uint32_t* pixels = src->GetPixels();
    for (int y = 0; y < src->GetHeight(); ++y) {
        for (int x = 0; x < src->GetWidth(); ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(src->GetStride()) + size_t(x)];
            if (!Inside(src->m_clipRect, x, y) || (p & kAlphaMask) == 0)
                continue;
            const int m = std::max({ int(p >> 16) & 0xFF, int(p >> 8) & 0xFF, int(p) & 0xFF });
            dst->SetPixel(x, y, (p & kAlphaMask) | (m < kMonochromeThreshold ? 0 : 0xFFFFFF));
        }
    }
}

bool CQuindelDlg::ConvertTo16Colors(const CDib* src, CDib* dst, int dither)
{
    return src && dst && ReduceTo16Colors(*src, *dst, dither != 0);
}

void CQuindelDlg::ReduceColors(const CDib* src, CDib* dst, int colours)
{
    if (!src || !dst)
        return;
    // With dst equal to src the reduction runs in place; otherwise the source is first copied into
    // a destination created at its size when it is empty.
    if (dst != src) {
        if (dst->GetWidth() < 1)
            dst->Create(src->GetWidth(), src->GetHeight(), false);
        src->CopyTo(dst);
    }
    dst->ReduceColors(colours);
}

// A row is added only when no image of that format exists yet, its side fits within the current
// image's width or height, and its depth does not exceed the current depth. Example: a 48 x 48
// 8-bit image gains the 4-bit and 8-bit sides it lacks, but no 32-bit ones. The first failing
// AddImage ends the loop.
void CQuindelDlg::AddFormats(const SFormatRow* rows, size_t count)
{
    // The source index is read once, so every row is made from the same slot.
    const int source = m_nCurrentImage;
    const int w = Slot(source).image.GetWidth();
    const int h = Slot(source).image.GetHeight();
    const unsigned d = GetImageDepth(source);
    for (size_t i = 0; i < count; ++i) {
        const SFormatRow& row = rows[i];
        if (FindImage(row.side, row.side, int(row.depth)) == -1 && (row.side <= w || row.side <= h)
            && row.depth <= d)
            if (!AddImage(row.side, row.side, row.depth, &Slot(source).image, false))
                return;
    }
}

void CQuindelDlg::CreateStandardFormats()
{
    AddFormats(kStandardFormats, std::size(kStandardFormats));
    SortForWindowsXP();
}

void CQuindelDlg::Create8BitFormats()
{
    AddFormats(k8BitFormats, std::size(k8BitFormats));
}

void CQuindelDlg::Create32BitFormats()
{
    AddFormats(k32BitFormats, std::size(k32BitFormats));
}

// Each call reads the current image again, so both sets are made from it.
void CQuindelDlg::CreateAllFormats()
{
    Create8BitFormats();
    Create32BitFormats();
}

void CQuindelDlg::CompleteStandardFormats()
{
    for (int side : kCompletedSides) {
        const int found = FindImage(side, side, 32);
        // Sides without a 32-bit image are skipped; the first failed addition stops the loop, but
        // the sort still runs.
        if (found >= 0 && !AddImage(side, side, 8, &Slot(found).image, false))
            break;
    }
    SortForWindowsXP();
}

// An empty image answers false. A paste into the selection marks the document modified even when
// there is no canvas to receive it.
bool CQuindelDlg::PasteImage(const CDib* image, int mode)
{
    if (!image || image->GetWidth() < 1)
        return false;
    if (mode == kPasteIntoSelection) {
        m_bModified = true;
        if (m_canvas)
            m_canvas->PasteFloating(*image);
        return true;
    }
    return PasteAppended(*image, mode == kPasteReplaceDocument);
}

// Answers false only when the dialog answers below 0; every other outcome answers true. The put
// flag is set only when a paste actually ran.
bool CQuindelDlg::ImportPicture(const CDib* picture, const std::string& path, bool* put)
{
    if (put)
        *put = false;
    // A pipe, a device or a folder named as a picture is never read, nor is the window opened
    // on it.
    if (const std::string what = path.empty() ? std::string() : NotRegularFileText(path); !what.empty()) {
        const std::string name = CFilePath(path).GetFileName();
        ShowMessage(kFileCannotRead.key, kFileCannotRead.text, kIconWarning, kButtonsOk, { name }, what);
        return true;
    }
    CPaintDib image;
    SImportedImage imported { &image, 0, m_library.IsLibraryOpen() && m_library.IsLibraryForeign() };
    const int answer = m_dialogs.RunImportDialog(picture, path, imported);
    if (answer < 0)
        return false;
    // A window that showed no picture hands over nothing: no undo step, no change.
    if (answer != IDOK || image.GetWidth() < 1)
        return true;
    // Replacing the document loses its changes: the user is asked first.
    if (imported.action == kPasteReplaceDocument && !MayReplaceDocument())
        return true;
    // The undo state is saved before the paste, so the paste can be undone as one step.
    if (m_canvas)
        m_canvas->SaveUndoState();
    const bool went = PasteImage(&image, imported.action);
    if (put)
        *put = went;
    return true;
}

void CQuindelDlg::PasteBitmap(const CDib& bitmap, int mode, int width, int height)
{
    if (bitmap.GetWidth() < 1 || width < 1 || height < 1)
        return;
    CPaintDib picture;
    picture.Create(width, height, false);
    picture.CopyFrom(&bitmap, 0, 0);
    // Only kPasteIntoSelection among the selection modes forces opaque pixels; outside the
    // selection, any mode of 0 or above is forced opaque. The keep-alpha modes keep the picture's
    // alpha unless every alpha is 0.
    const bool intoSelection = mode == kPasteIntoSelection || mode == kPasteKeepAlpha;
    const bool opaque = intoSelection ? mode == kPasteIntoSelection : mode >= 0;
    // A bitmap without an alpha channel arrives with every alpha 0.
    if (opaque || AllTransparent(picture))
        MakeOpaque(picture);
    if (intoSelection) {
        m_bModified = true;
        if (m_canvas)
            m_canvas->PasteFloating(picture);
        return;
    }
    PasteAppended(picture, mode == kPasteReplaceDocument || mode == kPasteReplaceKeepAlpha);
}

bool CQuindelDlg::PasteAppended(const CDib& picture, bool replaceDocument)
{
    m_bModified = true;
    // Each slot's history is reset before the image count drops to 0, because the loop runs up to
    // that count. The strip selection and the animated preview are dropped with the old images.
    if (replaceDocument) {
        m_notices.StopAniPreview();
        m_notices.ForgetStripSelection();
        for (int i = 0; i < m_nImageCount; ++i)
            ResetHistory(i);
        m_nImageCount = 0;
        m_nCurrentImage = 0;
        ForgetKeptEntries();
        // The new object is not the file that was open: a save of it never writes over that file.
        ForgetFile();
    }
    if (!AddImageByCommand(0))
        return false;
    const int last = m_nImageCount - 1;
    SImageSlot& slot = Slot(last);
    // The pasted image is always stored as 32 bits, and its hotspot is clamped to the picture's
    // size.
    slot.depth = 32;
    picture.CopyTo(&slot.image);
    slot.hotspot = ClampHotspot(slot.hotspot, picture.GetWidth(), picture.GetHeight());
    // Clearing the current index first makes it differ from last, whatever image was current
    // before.
    m_nCurrentImage = -1;
    SelectImage(last);
    m_notices.SlotsChanged(false);
    return true;
}
