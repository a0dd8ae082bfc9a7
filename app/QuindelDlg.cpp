/*
 * Carries out the document's slot, hotspot, rate and type operations. The document is a fixed
 * array of slots: the first m_nImageCount are in use, and m_nCurrentImage is the one the canvas
 * edits. Whole slots are swapped, so an image's depth, rates, hotspot, kept entries, loaded data
 * and undo history travel with it. Several operations set m_nCurrentImage to -1 before calling
 * SelectImage so that the selection runs in full, refreshing the shown hotspot, the rate edit and
 * the notices. Windows are reached only through the ports, with shared do-nothing ones standing in
 * for any that are not given.
 */
#include "app/QuindelDlg.h"

#include "app/CommandIds.h"
#include "app/FailureText.h"
#include "app/MainTimers.h"
#include "canvas/ImagePaintArea.h"
#include "iconfiles/IconInfo.h"
#include "image/ColorValue.h"
#include "image/PaintOptions.h"
#include "platform/AppProfile.h"
#include "support/LanguageManager.h"
#include "support/TextFormat.h"

#include <algorithm>
#include <utility>

using namespace qn::app;

std::string g_lastWorkingFolder;

namespace {

// Arguments AddImage passes to ResampleTo; kNoRect fills its four arguments after the filter
// width.
constexpr double kAddFilterWidth = 0.7;
constexpr int kBilinearFilter = 3;
constexpr int kNoRect = -1;
constexpr int kReduceTo256 = 256;

} // namespace

namespace {

// What a document without one of its windows talks to: nothing is shown, no
// dialog runs, no library is open.
CDocumentNotices g_noNotices;
CDocumentDialogs g_noDialogs;
CLibraryPort g_noLibrary;

} // namespace

// ports.prompt is always dereferenced, so it must be given; the other ports fall back to the
// shared do-nothing objects. Slot 0 needs a depth because a slot's depth starts at 0 and the
// document starts with one image.
CQuindelDlg::CQuindelDlg(const SDocumentPorts& ports)
    : m_prompt(*ports.prompt)
    , m_notices(ports.notices ? *ports.notices : g_noNotices)
    , m_dialogs(ports.dialogs ? *ports.dialogs : g_noDialogs)
    , m_library(ports.library ? *ports.library : g_noLibrary)
    , m_pChooser(ports.chooser)
{
    m_slots[0].depth = kMinimalDocumentDepth;
}

CQuindelDlg::~CQuindelDlg() = default;

void CQuindelDlg::NewDocument(int type)
{
    m_notices.StopAniPreview();
    for (int i = 0; i < m_nImageCount; ++i) {
        Slot(i).image.Destroy();
        ResetHistory(i);
    }
    ForgetKeptEntries();
    for (SImageSlot& slot : m_slots) {
        slot.rate = 0;
        slot.savedRate = 0;
    }
    m_nImageCount = 1;
    // -1 makes SelectImage(0) act even if slot 0 was already current.
    m_nCurrentImage = -1;
    m_slots[0].image.Create(kNewImageSide, kNewImageSide, false);
    m_slots[0].depth = kMinimalDocumentDepth;
    m_slots[0].hotspot = POINT { 0, 0 };
    m_slots[0].loadedPixels.clear();
    m_slots[0].loadedRecord.reset();
    m_strAniTitle.clear();
    m_strAniAuthor.clear();
    m_nHotspotX = 0;
    m_nHotspotY = 0;
    // The type goes in before ForgetFile, whose caption extension depends on it; MarkSaved comes
    // last so the fresh document counts as saved.
    ApplyDocumentType(type);
    SelectImage(0);
    m_notices.SlotsChanged(true);
    ForgetFile();
    MarkSaved();
}

void CQuindelDlg::ForgetFile()
{
    m_strFileName.clear();
    m_filePath.SetPath("");
    m_bUntitled = true;
    // The caption must not go on naming the file that was open before.
    const char* extension = m_nDocumentType == kDocumentAniCursor ? ".ani"
        : m_nDocumentType == kDocumentCursor                      ? ".cur"
                                                                  : ".ico";
    m_notices.SetCaption(ProposedFileName(extension) + " - " + kAppName);
}

bool CQuindelDlg::AddImage(int width, int height, unsigned depth, const CDib* source, bool select)
{
    m_notices.StopAniPreview();
    const int n = m_nImageCount;
    // With every slot in use nothing changes, not even the modified flag.
    if (n >= kMaxImages) {
        ShowMessage("too_many_images", "Sorry, a document holds at most %d images.", kIconWarning, kButtonsOk,
            { kMaxImages });
        return false;
    }
    m_bModified = true;
    SImageSlot& slot = Slot(n);
    CPaintDib& image = slot.image;
    image.Create(width, height, false);
    slot.depth = depth;
    // A reused slot may still hold an earlier image's loaded pixels or library record; once they
    // are cleared, the new image does not count as it came.
    slot.loadedPixels.clear();
    slot.loadedRecord.reset();
    // The new image takes the current image's rates and its hotspot scaled to the new size, or
    // slot 0's when none is current; a first image gets zeros.
    const int from = std::max(m_nCurrentImage, 0);
    slot.rate = n > 0 ? Slot(from).rate : 0;
    slot.savedRate = n > 0 ? Slot(from).savedRate : 0;
    slot.hotspot = n > 0 ? ScaledHotspot(from, width, height) : POINT { 0, 0 };
    ResetHistory(n);
    // The count grows before SelectImage, whose range check would otherwise refuse n.
    m_nImageCount = n + 1;
    m_notices.SlotsChanged(false);
    if (select) {
        // With -1, SelectImage leaves the previously current image's clip rectangle as it is.
        m_nCurrentImage = -1;
        SelectImage(n);
    }
    // The source goes into the created, already selected image and is then reduced to match the
    // depth label.
    if (source) {
        source->ResampleTo(
            &image, kAddFilterWidth, kNoRect, kNoRect, kNoRect, kNoRect, false, kBilinearFilter);
        ReduceToDepth(image, depth);
    }
    return true;
}

void CQuindelDlg::ReduceToDepth(CDib& image, unsigned depth)
{
    // Depths 24 and 32 keep their pixels. If indexing to 16 colours fails, the image stays as it
    // was, and the empty key shows the text untranslated.
    switch (depth) {
    case 1:
        ConvertToMonochrome(&image, &image);
        break;
    case 4:
        if (!ConvertTo16Colors(&image, &image, 1))
            ShowMessage("", "Error in dl1quant", kIconWarning, kButtonsOk, {});
        break;
    case 8:
        ReduceColors(&image, &image, kReduceTo256);
        break;
    default:
        break;
    }
}

int CQuindelDlg::FindImage(int width, int height, int depth) const
{
    // Later matches overwrite earlier ones: FindImage(32, -1, -1) over widths 48, 32, 32 gives 2,
    // and no match gives -1.
    int found = -1;
    for (int i = 0; i < m_nImageCount; ++i) {
        const CPaintDib& image = Slot(i).image;
        if ((width < 0 || image.GetWidth() == width) && (height < 0 || image.GetHeight() == height)
            && (depth < 0 || int(Slot(i).depth) == depth))
            found = i;
    }
    return found;
}

void CQuindelDlg::SelectImage(int index)
{
    if (index == m_nCurrentImage || index < 0 || index >= m_nImageCount)
        return;
    if (m_nCurrentImage >= 0 && m_nCurrentImage < m_nImageCount) {
        CPaintDib& leaving = Slot(m_nCurrentImage).image;
        leaving.m_clipRect = RECT { 0, 0, leaving.GetWidth(), leaving.GetHeight() };
    }
    m_nCurrentImage = index;
    // ShowCurrentHotspot reads the new index, so it must follow the assignment.
    ShowCurrentHotspot();
    if (m_nDocumentType == kDocumentAniCursor)
        m_nAniRateEdit = int(Slot(index).rate);
    m_notices.ImageSelected(index);
}

void CQuindelDlg::MarkHotspotOnCanvas()
{
    if (m_canvas && m_nHotspotX >= 0)
        m_canvas->SetAnchorPoint(m_nHotspotX, m_nHotspotY);
}

void CQuindelDlg::PutCurrentImageOnCanvas()
{
    if (!m_canvas || m_nCurrentImage < 0 || m_nCurrentImage >= m_nImageCount)
        return;
    SImageSlot& slot = Slot(m_nCurrentImage);
    // GetHistory makes the slot's history on first use; the canvas gets a pointer to the slot's
    // depth, not a copy.
    m_canvas->SetImage(&slot.image, GetHistory(m_nCurrentImage), &slot.depth);
}

void CQuindelDlg::ShowCurrentHotspot()
{
    // A document without a hotspot keeps none as the selection moves; otherwise the shown hotspot
    // becomes the current image's own.
    if (m_nHotspotX < 0)
        return;
    const POINT hotspot = Slot(m_nCurrentImage).hotspot;
    m_nHotspotX = hotspot.x;
    m_nHotspotY = hotspot.y;
}

void CQuindelDlg::SwapImages(int a, int b)
{
    // Whole slots move, history and kept entries included. m_nCurrentImage is not adjusted, so
    // callers that move the current image must fix it themselves, as SortForWindowsXP does.
    if (a == b)
        return;
    std::swap(Slot(a), Slot(b));
}

CUndoHistory* CQuindelDlg::GetHistory(int index)
{
    std::unique_ptr<CUndoHistory>& history = Slot(index).undo;
    if (!history)
        history = std::make_unique<CUndoHistory>();
    return history.get();
}

void CQuindelDlg::ForgetKeptEntries()
{
    m_keptEntries.clear();
    m_keptType = kIconType;
    m_keptSteps = SAniRawSteps {};
    for (SImageSlot& slot : m_slots)
        slot.keptEntries.clear();
}

void CQuindelDlg::KeepRates()
{
    for (SImageSlot& slot : m_slots)
        slot.savedRate = slot.rate;
}

void CQuindelDlg::ResetHistory(int slot)
{
    if (const auto& history = Slot(slot).undo)
        history->Reset();
}

void CQuindelDlg::RemoveSlot(int k)
{
    // Slot k bubbles to the end with the others kept in order: with 4 images and k = 1 the order
    // becomes 0, 2, 3, 1, and slot 3 is then emptied.
    for (int j = k; j < m_nImageCount - 1; ++j)
        SwapImages(j, j + 1);
    SImageSlot& last = Slot(m_nImageCount - 1);
    last.image.Destroy();
    last.keptEntries.clear();
    ResetHistory(m_nImageCount - 1);
    --m_nImageCount;
    // An entry kept after the removed image stays before the image it stood before.
    for (SIconRawEntry& entry : m_keptEntries)
        if (entry.imagesBefore > size_t(k) && entry.imagesBefore != SIZE_MAX)
            --entry.imagesBefore;
    m_keptSteps.StepRemoved(size_t(k));
}

void CQuindelDlg::SortForWindowsXP()
{
    // Higher keys go first, so depth ascends and, within one depth, width descends. Example: 8-bit
    // at 16 wide has key (248 << 16) + 16, above 32-bit at 48 wide with (224 << 16) + 48.
    auto key = [this](int i) {
        return int32_t((256 - int32_t(Slot(i).depth)) << 16) + Slot(i).image.GetWidth();
    };
    int current = m_nCurrentImage;
    // A bubble sort that swaps only on strictly smaller keys, so equal keys keep their order and
    // the flag is set only when something moved.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < m_nImageCount; ++i) {
            if (key(i) < key(i + 1)) {
                SwapImages(i, i + 1);
                m_bModified = true;
                if (current == i)
                    current = i + 1;
                else if (current == i + 1)
                    current = i;
                swapped = true;
            }
        }
    }
    // -1 makes SelectImage run for the current image's new place even when that equals the old
    // index.
    m_nCurrentImage = -1;
    SelectImage(current);
    m_notices.SlotsChanged(false);
}

void CQuindelDlg::IconInfoToDib(CDib* dst, const CIconInfo* info)
{
    if (!dst || !info || info->m_nWidth < 1 || !info->m_pPixels)
        return;
    // The clip rectangle is widened to all of dst while the pixels go in, then restored; pixels
    // are read m_nWidth per row.
    const RECT saved = dst->m_clipRect;
    dst->m_clipRect = RECT { 0, 0, dst->GetWidth(), dst->GetHeight() };
    for (int y = 0; y < info->m_nHeight; ++y)
        for (int x = 0; x < info->m_nWidth; ++x)
            dst->SetPixel(x, y, info->m_pPixels[static_cast<size_t>(y) * size_t(info->m_nWidth) + size_t(x)]);
    dst->m_clipRect = saved;
}

POINT CQuindelDlg::ScaledHotspot(int from, int width, int height) const
{
    const CPaintDib& source = Slot(from).image;
    const POINT hotspot = Slot(from).hotspot;
    const int w = source.GetWidth();
    const int h = source.GetHeight();
    if (w < 1 || h < 1 || (w == width && h == height))
        return ClampHotspot(hotspot, width, height);
    // Pixel centres map onto pixel centres, so the hotspot keeps its place in the picture.
    POINT scaled { int((hotspot.x * 2 + 1) * int64_t(width) / (2 * int64_t(w))),
        int((hotspot.y * 2 + 1) * int64_t(height) / (2 * int64_t(h))) };
    // Example: x 15 in a 32-wide image moved to 16 wide is 31 * 16 / 64 = 7, and 7 in 16 moved
    // back to 32 is 15 * 32 / 32 = 15. The 64-bit products cannot overflow.
    return ClampHotspot(scaled, width, height);
}

POINT CQuindelDlg::ClampHotspot(POINT hotspot, int width, int height)
{
    return POINT { std::clamp(hotspot.x, 0, std::max(width - 1, 0)),
        std::clamp(hotspot.y, 0, std::max(height - 1, 0)) };
}

void CQuindelDlg::SetHotspot(int x, int y)
{
    const int current = m_nCurrentImage;
    SImageSlot& slot = Slot(current);
    // The current hotspot is set before the loop, since ScaledHotspot reads it for every other
    // image.
    slot.hotspot = ClampHotspot(POINT { x, y }, slot.image.GetWidth(), slot.image.GetHeight());
    for (int i = 0; i < m_nImageCount; ++i) {
        if (i == current)
            continue;
        const CPaintDib& other = Slot(i).image;
        Slot(i).hotspot = ScaledHotspot(current, other.GetWidth(), other.GetHeight());
    }
    m_nHotspotX = slot.hotspot.x;
    m_nHotspotY = slot.hotspot.y;
    m_bModified = true;
    MarkHotspotOnCanvas();
}

void CQuindelDlg::EnsureHotspot()
{
    if (m_nHotspotX >= 0)
        return;
    m_nHotspotX = 0;
    m_nHotspotY = 0;
}

void CQuindelDlg::SetAlphaLevel(int level)
{
    // A stored level outside the slider's range comes to its nearer end: taken
    // as it is, 300 would be a threshold no pixel reaches, and wrapped it is 44.
    m_alphaLevel = std::clamp(level, kMinAlphaLevel, kMaxAlphaLevel);
}

void CQuindelDlg::SetMatteColor(COLORREF color)
{
    // The COLORREF's top byte is dropped and alpha is made opaque; red and blue trade places, so
    // GDI red 0x0000FF is held as 0xFFFF0000.
    m_matteColor = 0xFF000000u | SwapRedBlue(color & 0xFFFFFFu);
}

uint32_t CQuindelDlg::GetTransparentColor() const
{
    return 0xFF000000u | SwapRedBlue(g_transpColor & 0xFFFFFFu);
}

void CQuindelDlg::ApplyDocumentType(int type)
{
    if (type == m_nDocumentType) {
        m_notices.DocumentTypeApplied(type);
        return;
    }
    m_nDocumentType = type;
    // The rates at the switch become the base that the speed slider scales.
    if (type == kDocumentAniCursor)
        KeepRates();
    // Cursor types need a hotspot, so one appears at 0,0 when there was none; the modified flag is
    // left to the caller.
    if (type != kDocumentIcon && m_nHotspotX < 0) {
        m_nHotspotX = 0;
        m_nHotspotY = 0;
    }
    m_notices.DocumentTypeApplied(type);
}

int CQuindelDlg::CheckUpdateAtStartup(int value)
{
    // A negative value only reads; with nothing stored the flag is on, giving 1.
    if (value >= 0)
        WriteProfileInt("", "Check update at startup", value);
    return ReadProfileFlag("", "Check update at startup", true) ? 1 : 0;
}

int CQuindelDlg::ShowMessage(const char* key, const char* defaultText, unsigned icon, int buttons,
    std::initializer_list<FormatArg> args, const std::string& subject)
{
    std::string pattern = *key ? g_languageManager.GetText(kMessageSection, key, defaultText) : defaultText;
    return m_prompt.ShowMessage(WithSubject(FormatText(pattern, args), subject), icon, buttons);
}

void CQuindelDlg::ShowFailure(const SFailureText& text, const std::string& name, const IoResult& result)
{
    std::string message
        = FormatText(g_languageManager.GetText(kMessageSection, text.key, text.text), { name });
    // The system's words are plain text after the formatted one, never part of a pattern.
    if (const std::string reason = SystemReason(result); !reason.empty())
        message += "\n" + reason + ".";
    // A file refused by a limit says which one.
    if (result.failure == IoFailure::TooLarge && !result.reason.empty())
        message += "\n" + result.reason + ".";
    m_prompt.ShowMessage(message, kIconWarning, kButtonsOk);
}

bool CQuindelDlg::QuerySaveDocument()
{
    // With a library open, closing it takes the place of the save question, and a refused close
    // cancels.
    if (m_library.IsLibraryOpen()) {
        if (!m_library.CloseLibrary())
            return false;
        m_bModified = false;
        return true;
    }
    if (IsModified() && !AskSaveFirst())
        return false;
    m_bModified = false;
    return true;
}

void CQuindelDlg::SetDocumentType(int command)
{
    m_notices.StopAniPreview();
    // The type decides the kind of file a save writes, and the title and author are written
    // into an animated cursor: a change of either is a change the user has not saved yet.
    const int typeBefore = m_nDocumentType;
    switch (command) {
    case kCmdTypeIcon:
        ApplyDocumentType(kDocumentIcon);
        break;
    case kCmdTypeCursor:
        ApplyDocumentType(kDocumentCursor);
        break;
    case kCmdTypeAniCursor:
        ApplyDocumentType(kDocumentAniCursor);
        break;
    case kCmdAniProperties:
        // The dialog edits copies; only an accepted change of title or author is taken, and it
        // marks the document modified.
        if (m_nDocumentType == kDocumentAniCursor) {
            std::string title = m_strAniTitle;
            std::string author = m_strAniAuthor;
            if (m_dialogs.RunCursorPropertiesDialog(title, author, DurationLine(), FramesLine())
                && (title != m_strAniTitle || author != m_strAniAuthor)) {
                m_strAniTitle = std::move(title);
                m_strAniAuthor = std::move(author);
                m_bModified = true;
            }
        }
        break;
    default:
        break;
    }
    if (m_nDocumentType != typeBefore)
        m_bModified = true;
}

std::string CQuindelDlg::DurationLine() const
{
    // The sum is kept in 64 bits, which 256 unsigned rates cannot overflow.
    uint64_t jiffies = 0;
    for (int i = 0; i < m_nImageCount; ++i)
        jiffies += Slot(i).rate;
    // Cut, not rounded, to hundredths of a second.
    const double seconds = double(jiffies * kJiffyTenthsOfMs / 100) / 100.0;
    // Example: 12345 tenths of a millisecond are cut to 123 hundredths, shown as 1.23.
    return g_languageManager.GetText("Ani", "time", "Target duration:") + FormatText(" %g", { seconds });
}

std::string CQuindelDlg::FramesLine() const
{
    int frames = 0;
    for (int i = 0; i < m_nImageCount; ++i)
        frames += Slot(i).rate != 0 ? 1 : 0;
    return g_languageManager.GetText("Ani", "frames", "Frames:") + FormatText(" %d", { frames });
}
