// Opening files into the document: icons, cursors and animated cursors by
// their extension, replacing the document or appended to it.

#include "app/CommandIds.h"
#include "app/FailureText.h"
#include "app/QuindelDlg.h"
#include "canvas/ImagePaintArea.h"
#include "iconfiles/AniFile.h"
#include "iconfiles/FileBytes.h"
#include "iconfiles/IconFile.h"
#include "platform/SizeLimits.h"
#include "platform/TextEncoding.h"
#include "support/LanguageManager.h"
#include "support/TextFormat.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

using namespace qn::app;

namespace {

// A directory's count is 16 bits wide.
constexpr int kMaxIconEntries = 0xFFFF;
// The search and the recent menus show of a file what opening it into a new document gives.
static_assert(kDocumentImages == size_t(kMaxImages));

constexpr std::string_view kPictureExtensions[] = { ".bmp", ".jpg", ".gif", ".png", ".tif", ".webp" };
constexpr const char* kOpenFilter
    = "All graphics (ico, cur, ani)|*.ico;*.cur;*.ani|Icons (ico)|*.ico|Cursors (cur, ani)|*.cur;*.ani|"
      "Executable resources (exe, dll, mun, scr, ocx, icl)|*.exe;*.dll;*.mun;*.ocx;*.scr;*.icl|All files "
      "(*.*)|*.*||";

std::string LowerExtension(const std::string& path)
{
    return AsciiLowered(CFilePath(path).GetExtension());
}

// Why a file did not open, in the program's words; %s is the file name.
constexpr SFailureText kOpenFailures[] = {
    { IoFailure::NotThisFormat, "file_not_icon",
        "Sorry, '%s' is not an icon, cursor or animated cursor file!" },
    { IoFailure::Damaged, "file_damaged", "Sorry, file '%s' is damaged and cannot be read!" },
    { IoFailure::TooLarge, "file_too_large", "Sorry, file '%s' is too large to be read!" },
    { IoFailure::Unsupported, "file_only_large",
        "Sorry, '%s' holds only images larger than the 32 x 32 pixels this editor edits. The file is left "
        "as it is." },
    { IoFailure::CannotRead, "file_cannot_read", "Sorry, file '%s' cannot be read!" },
};

} // namespace

// What a file gave the document, whichever reader read it.
struct CQuindelDlg::SLoadedImages
{
    int type = kDocumentIcon;
    std::vector<SIconImage> images;
    std::vector<uint32_t> rates;
    std::vector<SharedRawEntries> frameKept;
    std::vector<SIconRawEntry> kept;
    uint16_t keptType = kIconType;
    bool iconFrames = false; // an animated cursor whose frames are icons
    size_t missing = 0; // images the file announces but does not hold
    size_t frames = 0; // the frames an animated cursor holds
    size_t pastRoom = 0; // images of the document's size kept because the document was full
    size_t unchosen = 0; // images kept because they were not chosen
    // What the reading kept, counted before the document takes the entries over.
    size_t keptCount = 0;
    size_t keptStepCount = 0;
    SAniRawSteps keptSteps; // animation steps past the room for images
    std::string title;
    std::string author;
    bool textsCut = false; // the title or the author was longer than a document keeps
};

bool CQuindelDlg::LoadFile(const std::string& pathIn, bool append)
{
    if (pathIn.empty())
        return false;
    CFilePath file(pathIn);
    // Relative paths are taken from the folder the program started in.
    file.MakeFullPath();
    const std::string path = file.GetPath();
    const std::string name = file.GetFileName();
    if (path.back() == '/' || !file.Exists()) {
        ShowMessage("file_not_found", "Sorry, file '%s' not found!", kIconWarning, kButtonsOk, { name });
        ForgetRecentFile(path);
        return false;
    }
    const std::string ext = LowerExtension(path);
    m_foldersHistory.Add(file.GetFolder());
    const bool picture = std::find(std::begin(kPictureExtensions), std::end(kPictureExtensions), ext)
        != std::end(kPictureExtensions);
    if (picture) {
        // A picture becomes icon images through the import window; the document
        // itself is not replaced by it. What the window put in counts as opened, so
        // that the files opened after it join it instead of replacing it.
        bool put = false;
        if (!ImportPicture(nullptr, path, &put))
            ShowMessage("open_not_available",
                "Sorry, '%s' cannot be opened here: pictures and executables are opened through windows this "
                "version does not have.",
                kIconWarning, kButtonsOk, { name });
        return put;
    }
    // Executables, icon libraries and every other file go to the search window, which
    // takes the icons out of them.
    if (ext != ".ico" && ext != ".cur" && ext != ".ani") {
        const bool taken = OpenFromIconDialog(path);
        m_notices.RecentFilesChanged();
        return taken;
    }
    const int first = append ? m_nImageCount : 0;
    const int room = kMaxImages - first;
    if (room < 1) {
        ShowMessage("too_many_images", "Sorry, a document holds at most %d images.", kIconWarning, kButtonsOk,
            { kMaxImages });
        return false;
    }

    SLoadedImages loaded;
    const IoResult result = ext == ".ani" ? ReadAni(path, room, loaded) : ReadIcon(path, room, loaded);
    if (!result || loaded.images.empty()) {
        ReportOpenFailure(result, name);
        ForgetRecentFile(path);
        return false;
    }

    m_notices.StopAniPreview();
    if (m_canvas)
        m_canvas->RemoveSelection();
    if (append)
        AppendLoaded(loaded);
    else
        ReplaceWithLoaded(loaded, file);
    m_notices.SlotsChanged(true);
    (ext == ".ico" ? m_iconsHistory : m_cursorsHistory).Add(path);
    g_lastWorkingFolder = file.GetFolder();
    m_notices.RecentFilesChanged();
    TellWhatWasKept(loaded, name);
    return true;
}

void CQuindelDlg::TellWhatWasKept(const SLoadedImages& loaded, const std::string& name)
{
    const size_t kept = loaded.keptCount;
    const size_t keptSteps = loaded.keptStepCount;
    if (loaded.missing > 0) {
        const size_t read = loaded.images.size() + kept + keptSteps;
        ShowMessage("file_damaged_partly",
            "'%s' is damaged: only %d of its %d images could be read. Saving it writes only these.",
            kIconWarning, kButtonsOk, { name, int(read), int(read + loaded.missing) });
    }
    if (loaded.pastRoom == 1)
        ShowMessage("kept_icon_image",
            "'%s' holds one image more than fit in a document's %d images. It is kept and saved back "
            "unchanged in an icon or cursor, but it cannot be edited.",
            kIconInformation, kButtonsOk, { name, kMaxImages });
    else if (loaded.pastRoom > 1)
        ShowMessage("kept_icon_images",
            "'%s' holds %d images more than fit in a document's %d images. They are kept and saved back "
            "unchanged in an icon or cursor, but they cannot be edited.",
            kIconInformation, kButtonsOk, { name, int(loaded.pastRoom), kMaxImages });
    const size_t steps = loaded.images.size() + keptSteps;
    if (keptSteps > 0 && loaded.frames == steps)
        ShowMessage("kept_ani_steps",
            "'%s' holds %d frames, and the last %d of them do not fit in a document's %d images. They are "
            "kept and saved back after the others in an animated cursor, but they cannot be edited.",
            kIconInformation, kButtonsOk, { name, int(loaded.frames), int(keptSteps), kMaxImages });
    else if (keptSteps > 0)
        ShowMessage("kept_ani_sequence_steps",
            "'%s' holds %d frames shown over %d steps, and the last %d steps do not fit in a document's %d "
            "images. They are kept and saved back after the others in an animated cursor, but they cannot be "
            "edited.",
            kIconInformation, kButtonsOk,
            { name, int(loaded.frames), int(steps), int(keptSteps), kMaxImages });
    if (loaded.textsCut)
        ShowMessage("ani_text_cut",
            "'%s' has a title or an author longer than %d bytes. Only its first %d bytes are kept, and saving "
            "writes them so.",
            kIconInformation, kButtonsOk, { name, int(kAniTextRoom - 1), int(kAniTextRoom - 1) });
    // Images left out of a choice are told of in one message with all else kept.
    if (loaded.unchosen > 0) {
        ShowMessage("kept_unopened",
            "'%s' holds %d images that were not opened: images not chosen or not shown in the search, "
            "larger than 32 pixels, or in a form this program does not edit. They are kept and saved back "
            "unchanged in their places, but they cannot be edited.",
            kIconInformation, kButtonsOk, { name, int(kept) });
        return;
    }
    const size_t keptOther = kept - loaded.pastRoom;
    if (keptOther == 1)
        ShowMessage("kept_entry",
            "'%s' holds one image larger than 32 pixels or in a form this program does not edit. It is kept "
            "and saved back unchanged, but it cannot be edited.",
            kIconInformation, kButtonsOk, { name });
    else if (keptOther > 1)
        ShowMessage("kept_entries",
            "'%s' holds %d images larger than 32 pixels or in a form this program does not edit. They are "
            "kept "
            "and saved back unchanged, but they cannot be edited.",
            kIconInformation, kButtonsOk, { name, int(keptOther) });
}

IoResult CQuindelDlg::ReadIcon(
    const std::string& path, int room, SLoadedImages& loaded, const std::vector<size_t>* chosen)
{
    // Every entry is looked at, so that those the document does not edit are kept
    // even when the room left for images is small.
    SIconFileData data;
    IoResult result = ReadFileBytes(path, [&](ByteSpan bytes) {
        return chosen ? ReadChosenDocumentImages(bytes, *chosen, data)
                      : ReadIconEntries(bytes, kMaxIconEntries, size_t(room), data);
    });
    if (!result)
        return result;
    loaded.type = data.type == kCursorType ? kDocumentCursor : kDocumentIcon;
    loaded.images = std::move(data.images);
    loaded.rates.assign(loaded.images.size(), 0);
    loaded.frameKept.resize(loaded.images.size());
    loaded.kept = std::move(data.kept);
    loaded.keptType = data.type;
    loaded.missing = data.missing;
    loaded.pastRoom = data.pastRoom;
    loaded.unchosen = data.unchosen;
    loaded.keptCount = KeptCount(loaded);
    loaded.keptStepCount = loaded.keptSteps.sequence.size();
    return result;
}

bool CQuindelDlg::OpenChosenImages(const CFilePath& file, const std::vector<size_t>& chosen)
{
    const std::string name = file.GetFileName();
    SLoadedImages loaded;
    const IoResult result = ReadIcon(file.GetPath(), kMaxImages, loaded, &chosen);
    if (!result || loaded.images.empty()) {
        ReportOpenFailure(result, name);
        ForgetRecentFile(file.GetPath());
        return false;
    }
    m_notices.StopAniPreview();
    if (m_canvas)
        m_canvas->RemoveSelection();
    ReplaceWithLoaded(loaded, file);
    m_notices.SlotsChanged(true);
    TellWhatWasKept(loaded, name);
    return true;
}

IoResult CQuindelDlg::ReadAni(const std::string& path, int room, SLoadedImages& loaded)
{
    // The document has no step list: a frame shown at several steps becomes one image per step.
    SAniSteps data;
    IoResult result = ReadAniStepsFile(path, size_t(room), data);
    if (!result)
        return result;
    loaded.type = kDocumentAniCursor;
    loaded.iconFrames = data.frameType == kIconType;
    for (SAniFrame& step : data.steps) {
        loaded.images.push_back(std::move(step.image));
        loaded.frameKept.push_back(std::move(step.otherEntries));
    }
    loaded.rates = std::move(data.rates);
    loaded.keptSteps = std::move(data.rest);
    loaded.frames = data.frames;
    loaded.missing = data.missing;
    loaded.title = std::move(data.title);
    loaded.author = std::move(data.author);
    loaded.textsCut = data.textsCut;
    loaded.keptCount = KeptCount(loaded);
    loaded.keptStepCount = loaded.keptSteps.sequence.size();
    return result;
}

void CQuindelDlg::PutLoadedImages(SLoadedImages& loaded, int first)
{
    for (size_t i = 0; i < loaded.images.size(); ++i) {
        const int index = first + int(i);
        SImageSlot& slot = Slot(index);
        SIconImage& image = loaded.images[i];
        static_cast<CDib&>(slot.image) = std::move(image.image);
        slot.depth = image.bitCount;
        slot.hotspot = ClampHotspot(image.hotspot, slot.image.GetWidth(), slot.image.GetHeight());
        slot.keptEntries = std::move(loaded.frameKept[i]);
        slot.rate = loaded.rates[i];
        RememberAsLoaded(index);
        ResetHistory(index);
    }
    m_nImageCount = first + int(loaded.images.size());
    for (int i = m_nImageCount; i < kMaxImages; ++i) {
        Slot(i).image.Destroy();
        Slot(i).keptEntries.clear();
    }
}

void CQuindelDlg::ReplaceWithLoaded(SLoadedImages& loaded, const CFilePath& file)
{
    ForgetKeptEntries();
    for (int i = 0; i < kMaxImages; ++i)
        ResetHistory(i);
    for (SImageSlot& slot : m_slots)
        slot.rate = 0;
    PutLoadedImages(loaded, 0);
    KeepRates();
    m_keptEntries = std::move(loaded.kept);
    m_keptType = loaded.keptType;
    m_keptSteps = std::move(loaded.keptSteps);
    if (loaded.type == kDocumentAniCursor) {
        m_strAniTitle = loaded.title;
        m_strAniAuthor = loaded.author;
    }
    m_nHotspotX = 0;
    m_nHotspotY = 0;
    ApplyDocumentType(loaded.type);
    // An icon has no hotspot, nor has an animation of icon frames: saved again, its frames stay icons.
    if (loaded.type == kDocumentIcon || loaded.iconFrames)
        m_nHotspotX = kNoHotspot;
    m_bUntitled = false;
    m_nCurrentImage = -1;
    SelectImage(0);
    m_strFileName = file.GetFileTitle();
    m_filePath = file;
    // The document is its file as it stands on disk. With the library open the caption stays
    // the library's, and the library offers to store the file's images into its icon.
    MarkSaved();
    if (m_library.IsLibraryOpen())
        m_library.DocumentReplaced();
    else
        m_notices.SetCaption(file.GetFileName() + " - " + kAppName);
    MarkHotspotOnCanvas();
}

void CQuindelDlg::AppendLoaded(SLoadedImages& loaded)
{
    const int first = m_nImageCount;
    PutLoadedImages(loaded, first);
    if (loaded.type == kDocumentAniCursor) {
        KeepRates();
        // The appended cursor's title and author become the document's; one it lacks
        // does not wipe out what the document has.
        if (!loaded.title.empty())
            m_strAniTitle = loaded.title;
        if (!loaded.author.empty())
            m_strAniAuthor = loaded.author;
        // Cursor frames joining a document without a hotspot give it theirs: saved as icon
        // frames, they would lose it.
        if (!loaded.iconFrames && m_nHotspotX < 0) {
            m_nHotspotX = Slot(first).hotspot.x;
            m_nHotspotY = Slot(first).hotspot.y;
            MarkHotspotOnCanvas();
        }
    } else {
        // Icons and cursors carry no rates: an animated cursor they join starts its timing anew.
        for (SImageSlot& slot : m_slots) {
            slot.rate = 0;
            slot.savedRate = 0;
        }
        if (loaded.type == kDocumentIcon) {
            m_nHotspotX = kNoHotspot;
            m_nHotspotY = 0;
        } else {
            m_nHotspotX = Slot(first).hotspot.x;
            m_nHotspotY = Slot(first).hotspot.y;
            MarkHotspotOnCanvas();
        }
    }
    if (m_keptEntries.empty())
        m_keptType = loaded.keptType;
    // The file's entries keep their places among its images, which now follow the document's.
    for (SIconRawEntry& entry : loaded.kept)
        entry.imagesBefore = size_t(first) + std::min(entry.imagesBefore, loaded.images.size());
    m_keptEntries.insert(m_keptEntries.end(), std::make_move_iterator(loaded.kept.begin()),
        std::make_move_iterator(loaded.kept.end()));
    // So do the steps it kept, after the document's steps and its own images.
    for (size_t& place : loaded.keptSteps.imagesBefore)
        place = size_t(first) + std::min(place, loaded.images.size());
    m_keptSteps.Append(std::move(loaded.keptSteps));
    // Appended images are a change the user has not saved yet.
    m_bModified = true;
    m_notices.RatesChanged();
}

size_t CQuindelDlg::KeptCount(const SLoadedImages& loaded)
{
    // The steps of one frame share its entries: the file holds them once.
    size_t kept = loaded.kept.size();
    std::set<const void*> counted;
    for (const auto& frame : loaded.frameKept)
        if (counted.insert(frame.Key()).second)
            kept += frame.size();
    return kept;
}

void CQuindelDlg::ReportOpenFailure(const IoResult& result, const std::string& name)
{
    static constexpr SFailureText kFallback { IoFailure::None, "icon_not_found_2",
        "Sorry, images not found in '%s'!" };
    // A file whose images are in a form the editor does not read is neither damaged nor too large.
    static constexpr SFailureText kOtherForm { IoFailure::Unsupported, "file_other_form",
        "Sorry, '%s' holds no image in a form this editor reads (a 16-bit or compressed bitmap, say). The "
        "file is left as it is." };
    if (result.failure == IoFailure::Unsupported && result.reason.ends_with(kIconFormUnsupported)) {
        ShowFailure(kOtherForm, name, result);
        return;
    }
    ShowFailure(FailureText(kOpenFailures, result.failure, kFallback), name, result);
}

void CQuindelDlg::ForgetRecentFile(const std::string& path)
{
    m_iconsHistory.Remove(path);
    m_cursorsHistory.Remove(path);
    m_imagesHistory.Remove(path);
    m_executablesHistory.Remove(path);
    m_notices.RecentFilesChanged();
}

void CQuindelDlg::LoadFiles(const std::vector<std::string>& paths, bool append)
{
    // The first file that loads replaces the document; the others join it. A picture
    // the import window put in counts as loaded: what the user cut from it is never
    // replaced by the files after it. A replacing open none of whose files loads
    // leaves the document as it was.
    bool replaced = append;
    for (const std::string& path : paths)
        if (LoadFile(path, replaced))
            replaced = true;
}

void CQuindelDlg::ShowOpenDialog(int mode)
{
    // While a library of an executable is open, every open mode writes chosen images over
    // the document's own and replaces nothing.
    const bool asks = !m_library.IsLibraryForeign();
    if (asks && !MayReplaceDocument())
        return;
    // What the user chooses next replaces the document without asking again.
    const bool agreedBefore = std::exchange(m_bReplaceAgreed, m_bReplaceAgreed || asks);
    m_prompt.EnableInterface(false);
    if (mode == 0)
        mode = kOpenModeDialog;
    if (mode == kOpenModeDialog) {
        if (m_library.IsLibraryOpen() && m_library.IsLibraryForeign()) {
            OpenFromIconDialog("");
        } else if (m_pChooser) {
            SFileRequest request;
            request.filter = kOpenFilter;
            request.folder = g_lastWorkingFolder;
            const std::vector<std::string> paths = m_pChooser->ChooseOpenFiles(request);
            if (!paths.empty())
                LoadFiles(paths, false);
        }
    } else if (mode == kOpenModeSearch) {
        OpenFromIconDialog("");
    } else if (mode >= kOpenModeRecentIcons && mode < kOpenModeRecentExecutables + 256) {
        const CHistoryList* lists[] = { &m_iconsHistory, &m_cursorsHistory, &m_executablesHistory };
        const std::string path = lists[mode / 256 - 1]->GetAt(mode % 256);
        if (!path.empty()) {
            if (m_library.IsLibraryOpen() && m_library.IsLibraryForeign())
                OpenFromIconDialog(path);
            else
                LoadFile(path, false);
        }
    }
    m_prompt.EnableInterface(true);
    m_bReplaceAgreed = agreedBefore;
}

void CQuindelDlg::OnDropFiles(const std::vector<std::string>& paths, bool ctrl)
{
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        if (LowerExtension(path) == ".icl") {
            OpenLibraryFile(path);
            return;
        }
        files.push_back(path);
    }
    if (files.empty())
        return;
    if (!ctrl && !MayReplaceDocument())
        return;
    const bool agreedBefore = std::exchange(m_bReplaceAgreed, m_bReplaceAgreed || !ctrl);
    LoadFiles(files, ctrl);
    m_bReplaceAgreed = agreedBefore;
}

void CQuindelDlg::OpenLibraryFile(const std::string& path)
{
    if (!m_library.OpenLibrary(path))
        ShowMessage("library_not_available",
            "Sorry, '%s' is an icon library: libraries are opened in a window this version does not have.",
            kIconWarning, kButtonsOk, { CFilePath(path).GetFileName() });
}

bool CQuindelDlg::AskSaveFirst()
{
    const int answer = ShowMessage(
        "save_icon", "Icon have been modified. Save file?", kIconQuestion, kButtonsYesNoCancel, {});
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES) {
        DoSave(kCmdSaveObject);
        // Only a save that happened lets the document go; one that did not, declined on the
        // way or failed, is not passed over in silence.
        if (IsModified())
            ShowMessage("icon_not_saved", "The icon was not saved: it stays open with its changes.",
                kIconInformation, kButtonsOk, {});
        return !IsModified();
    }
    return answer == IDNO;
}

bool CQuindelDlg::MayReplaceDocument()
{
    if (m_bReplaceAgreed || !IsModified())
        return true;
    // With a library open the changes are the library icon's: its own question keeps them there.
    return m_library.IsLibraryOpen() ? AskStoreIntoLibrary() : AskSaveFirst();
}
