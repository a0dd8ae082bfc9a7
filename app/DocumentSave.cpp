// Saving the document: in place, under a new name, the current image alone,
// and the images by size as pictures. A document counts as saved only once
// its file was written and renamed into place.

#include "app/CommandIds.h"
#include "app/FailureText.h"
#include "app/QuindelDlg.h"
#include "canvas/ImagePaintArea.h"
#include "iconfiles/AniFile.h"
#include "iconfiles/FileBytes.h"
#include "iconfiles/IconWriter.h"
#include "platform/AppProfile.h"
#include "support/LanguageManager.h"
#include "support/TextFormat.h"

#include <algorithm>
#include <filesystem>
#include <set>

using namespace qn::app;

namespace {

// Animated cursors are saved through this filter and not a type list, so for them the dialog's
// chosen type is never consulted.
constexpr const char* kAniFilter = "Animated cursors (*.ani)|*.ani|All files (*.*)|*.*||";
// Entry 1 is the icon and entry 2 the cursor, the 1-based numbers kTypeIcon and kTypeCursor below.
constexpr const char* kIconTypes = "Icon (*.ico)|Cursor (*.cur)|";
// The one-image export offers one type, so its choice can only be the icon.
constexpr const char* kExportTypes = "Icon (*.ico)|";
constexpr int kTypeIcon = 1;
constexpr int kTypeCursor = 2;

// Why a file was not written, in the program's words; %s is the file name.
constexpr SFailureText kSaveFailures[] = {
    { IoFailure::TooLarge, "save_too_large", "Sorry, the images are too large to be saved in '%s'!" },
    { IoFailure::Unsupported, "save_unsupported", "Sorry, the images cannot be saved in the form of '%s'!" },
};

// The depth the one-image export writes: a label other than 1, 4, 8 and 24 is 32 bits.
uint32_t ExportDepth(unsigned depth)
{
    // For example, an image labelled 16 bits, or 0, is written at 32 bits, while 24 stays 24.
    return depth == 1 || depth == 4 || depth == 8 || depth == 24 ? depth : 32;
}

} // namespace

// Gathers the current alpha level and matte colour; MarkSaved keeps a copy as m_savedOptions,
// which Fingerprint encodes with.
SIconEncodeOptions CQuindelDlg::EncodeOptions() const
{
    SIconEncodeOptions options;
    options.alphaLevel = m_alphaLevel;
    options.matteColor = m_matteColor;
    return options;
}

// Removes the canvas selection before any command, and treats command 0 as a plain Save; unknown
// commands do nothing but the folder bookkeeping at the end.
void CQuindelDlg::DoSave(int command)
{
    if (m_canvas)
        m_canvas->RemoveSelection();
    if (command == 0)
        command = kCmdSaveObject;
    switch (command) {
    case kCmdSaveObject:
        // An untitled document, or one edited while a library is open, goes through Save As;
        // otherwise the file is rewritten in place after a question, as a cursor for any type but
        // the icon (WriteDocument still keeps an animated cursor animated).
        if (m_bUntitled || m_library.IsLibraryOpen())
            SaveObjectAs();
        else
            WriteDocument(true, m_nDocumentType != kDocumentIcon);
        break;
    case kCmdSaveObjectAs:
        SaveObjectAs();
        break;
    case kCmdSaveCurrentImage:
        SaveCurrentImage();
        break;
    case kCmdExportPng:
        ExportImagesBySize(true, false, true);
        break;
    case kCmdExportGif:
        ExportImagesBySize(false, true, true);
        break;
    case kCmdExportPngGif:
        ExportImagesBySize(true, true, true);
        break;
    default:
        break;
    }
    // The working folder enters the folder history after every command, a cancelled one included,
    // as only its emptiness is checked.
    if (!g_lastWorkingFolder.empty())
        m_foldersHistory.Add(g_lastWorkingFolder);
}

std::string CQuindelDlg::ProposedFileName(const char* extension) const
{
    // m_strFileName holds a file title without extension (SaveObjectAs sets it from GetFileTitle),
    // so only the untitled case proposes one, e.g. "new.cur".
    return m_strFileName.empty() ? std::string("new") + extension : m_strFileName;
}

bool CQuindelDlg::SaveObjectAs()
{
    // Without a chooser no dialog can run, and nothing is written.
    if (!m_pChooser)
        return false;
    // From here on every path reaches the re-enabling below, whether the user cancels, the write
    // fails or it succeeds.
    m_prompt.EnableInterface(false);
    SFileRequest request;
    request.folder = g_lastWorkingFolder;
    const bool ani = m_nDocumentType == kDocumentAniCursor;
    if (ani) {
        request.filter = kAniFilter;
        request.defaultExtension = ".ani";
        request.fileName = ProposedFileName(".ani");
    } else {
        request.title = g_languageManager.GetText(kMessageSection, "save_icon_title", "Save Icon (Cursor)");
        request.typeList = kIconTypes;
        request.fileName = ProposedFileName(m_nDocumentType == kDocumentCursor ? ".cur" : ".ico");
        // Preselects the cursor entry for a cursor document and the icon entry otherwise.
        request.selectedType = m_nDocumentType == kDocumentCursor ? kTypeCursor : kTypeIcon;
    }
    const SSaveChoice choice = m_pChooser->ChooseSaveFile(request);
    bool saved = false;
    if (!choice.path.empty()) {
        CFilePath file(choice.path);
        file.MakeFullPath();
        // An icon document saved with type 2 is written as a cursor; an animated cursor ignores
        // the type.
        const bool asCursor = !ani && choice.type == kTypeCursor;
        saved = WriteDocumentTo(file.GetPath(),
            ani            ? kDocumentAniCursor
                : asCursor ? kDocumentCursor
                           : kDocumentIcon);
        // Only a written file gives the document its new name, path, caption and history entry; a
        // refused or failed write leaves the old ones.
        if (saved) {
            m_strFileName = file.GetFileTitle();
            m_filePath = file;
            // While a library is open the caption is left as it is.
            if (!m_library.IsLibraryOpen())
                m_notices.SetCaption(file.GetFileName() + " - " + kAppName);
            g_lastWorkingFolder = file.GetFolder();
            (ani || asCursor ? m_cursorsHistory : m_iconsHistory).Add(file.GetPath());
            m_notices.RecentFilesChanged();
        }
    }
    m_prompt.EnableInterface(true);
    return saved;
}

// Any answer but Yes writes nothing and returns false.
bool CQuindelDlg::WriteDocument(bool confirm, bool asCursor)
{
    // The language file holds the question without the name, which follows it quoted.
    if (confirm
        && m_prompt.ShowMessage(
               g_languageManager.GetText(kMessageSection, "save_icon_rewrite", "Do you want to save file")
                   + " '" + m_filePath.GetFileName() + "'?",
               kIconQuestion, kButtonsYesNo)
            != IDYES)
        return false;
    // The animated cursor wins over asCursor: DoSave passes true for it, yet it is written as
    // .ani.
    const int kind = m_nDocumentType == kDocumentAniCursor ? kDocumentAniCursor
        : asCursor                                         ? kDocumentCursor
                                                           : kDocumentIcon;
    return WriteDocumentTo(m_filePath.GetPath(), kind);
}

// The steps run in order: the question about entries the kind drops, the refusal of a read-only
// library file, then the encoding written through WriteFileBytes; a failure is reported and leaves
// the saved state untouched.
bool CQuindelDlg::WriteDocumentTo(const std::string& path, int kind)
{
    if (!ConfirmDroppedEntries(kind) || !MayWriteOver(path))
        return false;
    const IoResult result
        = WriteFileBytes(path, [&](std::vector<uint8_t>& bytes) { return EncodeDocument(bytes, kind); });
    if (!result) {
        ReportSaveFailure(result, CFilePath(path).GetFileName());
        return false;
    }
    // true: the document itself now is what the file holds, so only a library holding the path is
    // told.
    WroteOver(path, true);
    if (kind == kDocumentAniCursor) {
        // The document shows the rates the file now holds (a frame of rate 0 is written as 12).
        for (int i = 0; i < m_nImageCount; ++i)
            Slot(i).rate = WrittenAniRate(Slot(i).rate);
        KeepRates();
        // The rate edit shows the current image's rate after the written rates were taken back.
        m_nAniRateEdit = int(Slot(m_nCurrentImage).rate);
        m_notices.RatesChanged();
    }
    // MarkSaved comes last so that its fingerprint covers the rates as the file now holds them.
    m_bUntitled = false;
    MarkSaved();
    return true;
}

IoResult CQuindelDlg::EncodeDocument(std::vector<uint8_t>& out, int kind) const
{
    return EncodeDocument(out, kind, EncodeOptions());
}

// The kind picks the writer: the animated-cursor stream from AniData, or the icon stream from
// IconData of that kind.
IoResult CQuindelDlg::EncodeDocument(std::vector<uint8_t>& out, int kind, const SIconEncodeOptions& options) const
{
    return kind == kDocumentAniCursor ? WriteAniStreamData(out, AniData(), options)
                                      : WriteIconStreamData(out, IconData(kind), options);
}

bool CQuindelDlg::MayWriteOver(const std::string& path)
{
    // Only a read-only hold refuses; a rewritable library file may be written and is told
    // afterwards through WroteOver.
    if (m_library.LibraryHolds(path) != EHeldFile::ReadOnly)
        return true;
    ShowMessage("save_over_library",
        "Sorry, '%s' is open as an icon library, and this program cannot write it again as a whole. It is "
        "left as it is: choose another name.",
        kIconWarning, kButtonsOk, { CFilePath(path).GetFileName() });
    return false;
}

void CQuindelDlg::WroteOver(const std::string& path, bool wholeDocument)
{
    // false marks a copy, such as a one-image save or an export, that may have landed on the
    // document's own file.
    if (!wholeDocument)
        FileOverwritten(path);
    if (m_library.LibraryHolds(path) == EHeldFile::Rewritable)
        m_library.LibraryFileOverwritten();
}

void CQuindelDlg::FileOverwritten(const std::string& path)
{
    // A copy written over some other file leaves the document's state alone.
    if (!IsSameFile(path, m_filePath.GetPath()))
        return;
    // The document's file no longer holds its images: it counts as modified, and the saved
    // fingerprint is dropped so that no comparison can find it unchanged.
    m_bModified = true;
    m_bFileOverwritten = true;
    m_savedFingerprint.reset();
}

bool CQuindelDlg::QueryOverwrittenFile()
{
    // Asks only when the document's file was written over and the document is modified;
    // AskSaveFirst then decides.
    return !m_bFileOverwritten || !IsModified() || AskSaveFirst();
}

std::optional<size_t> CQuindelDlg::Fingerprint() const
{
    // With the alpha level and matte colour of the last save: they are settings of the
    // program, kept for its next run, and a change of them alone loses nothing of the images.
    return FingerprintOfEncoded([&](std::vector<uint8_t>& bytes) {
        return bool(EncodeDocument(bytes, m_nDocumentType, m_savedOptions));
    });
}

// The options are stored before Fingerprint runs, because it encodes with m_savedOptions.
void CQuindelDlg::MarkSaved()
{
    m_bModified = false;
    m_bFileOverwritten = false;
    m_savedOptions = EncodeOptions();
    m_savedFingerprint = Fingerprint();
}

bool CQuindelDlg::IsModified() const
{
    // The modified flag, the saved fingerprint and a callback giving the current one are handed to
    // ChangedSinceSaved.
    return ChangedSinceSaved(m_bModified, m_savedFingerprint, [this] { return Fingerprint(); });
}

// Clearing the flag is a full MarkSaved, which also retakes the fingerprint and clears the
// overwritten state.
void CQuindelDlg::SetModified(bool modified)
{
    if (modified)
        m_bModified = true;
    else
        MarkSaved();
}

POINT CQuindelDlg::WrittenHotspot(int index) const
{
    // A cursor without a hotspot clicks at its top-left pixel.
    if (m_nHotspotX < 0)
        return POINT { 0, 0 };
    const SImageSlot& slot = Slot(index);
    return ClampHotspot(slot.hotspot, slot.image.GetWidth(), slot.image.GetHeight());
}

SIconFileData CQuindelDlg::IconData(int kind) const
{
    SIconFileData data;
    data.type = kind == kDocumentCursor ? kCursorType : kIconType;
    data.images.resize(static_cast<size_t>(m_nImageCount));
    for (int i = 0; i < m_nImageCount; ++i) {
        SIconImage& image = data.images[static_cast<size_t>(i)];
        Slot(i).image.CopyTo(&image.image);
        image.bitCount = Slot(i).depth;
        // Icons always carry the hotspot 0,0.
        image.hotspot = kind == kDocumentCursor ? WrittenHotspot(i) : POINT { 0, 0 };
    }
    // Entries kept from the opened file go out only when their type matches the one written, e.g.
    // kept icon entries are dropped when saving as a cursor; ConfirmDroppedEntries counts the same
    // case.
    if (m_keptType == data.type)
        data.kept = m_keptEntries;
    return data;
}

SAniFileData CQuindelDlg::AniData() const
{
    SAniFileData data;
    // Without a hotspot (opened from icon frames, or icon files appended to it) the frames are
    // icons: there is no point for cursor frames to click at.
    data.frameType = m_nHotspotX < 0 ? kIconType : kCursorType;
    data.frames.resize(static_cast<size_t>(m_nImageCount));
    for (int i = 0; i < m_nImageCount; ++i) {
        SAniFrame& frame = data.frames[static_cast<size_t>(i)];
        const SImageSlot& slot = Slot(i);
        slot.image.CopyTo(&frame.image.image);
        frame.image.bitCount = slot.depth;
        frame.image.hotspot = WrittenHotspot(i);
        frame.otherEntries = slot.keptEntries;
        // The rates are pushed in frame order, so rates[i] belongs to frames[i].
        data.rates.push_back(slot.rate);
    }
    data.title = m_strAniTitle;
    data.author = m_strAniAuthor;
    data.rawSteps = m_keptSteps;
    return data;
}

// Counts what the chosen kind will not write: the document's kept entries for an .ani or a
// different type, and each slot's kept entries plus the kept steps for .ico or .cur. Zero asks
// nothing; Cancel returns false and the write is abandoned.
bool CQuindelDlg::ConfirmDroppedEntries(int kind)
{
    size_t dropped = 0;
    const uint16_t type = kind == kDocumentCursor ? kCursorType : kIconType;
    if (kind == kDocumentAniCursor || m_keptType != type)
        dropped += m_keptEntries.size();
    if (kind != kDocumentAniCursor) {
        // The images of one frame shown at several steps are one set of images.
        std::set<const void*> counted;
        // A set keyed by the entries' Key counts shared sets once: three slots showing one frame
        // with 2 kept entries add 2, not 6.
        for (int i = 0; i < m_nImageCount; ++i)
            if (counted.insert(Slot(i).keptEntries.Key()).second)
                dropped += Slot(i).keptEntries.size();
        dropped += m_keptSteps.frames.size();
    }
    if (dropped == 0)
        return true;
    // One dropped image gets its own sentence instead of a count.
    if (dropped == 1)
        return ShowMessage("kept_not_saved_one",
                   "One image that this program keeps without editing will not be included in this kind of "
                   "file.",
                   kIconInformation, kButtonsOkCancel, {})
            == IDOK;
    return ShowMessage("kept_not_saved",
               "%d images that this program keeps without editing will not be included in this kind of file.",
               kIconInformation, kButtonsOkCancel, { int(dropped) })
        == IDOK;
}

void CQuindelDlg::ReportSaveFailure(const IoResult& result, const std::string& name)
{
    // Failures outside the table, such as a write the system refuses, fall back to this text.
    static constexpr SFailureText kFallback { IoFailure::CannotWrite, "save_failed",
        "Sorry, file '%s' could not be written!" };
    ShowFailure(FailureText(kSaveFailures, result.failure, kFallback), name, result);
}

// Writes the current image alone as a one-image icon file; the document keeps its own path, name
// and saved state, which change only if the file written is its own.
bool CQuindelDlg::SaveCurrentImage()
{
    if (!m_pChooser)
        return false;
    m_prompt.EnableInterface(false);
    SFileRequest request;
    request.title = g_languageManager.GetText(kMessageSection, "save_cur_image_title", "Save Current Image");
    request.typeList = kExportTypes;
    request.fileName = m_strFileName.empty() ? "new" : m_strFileName;
    request.folder = g_lastWorkingFolder;
    // The list has one type: whatever was stored last names no other entry.
    request.selectedType = kTypeIcon;
    const SSaveChoice choice = m_pChooser->ChooseSaveFile(request);
    bool saved = false;
    if (!choice.path.empty()) {
        // A non-positive type answer is stored as the icon entry.
        WriteProfileInt("", "Last save image format", choice.type > 0 ? choice.type : kTypeIcon);
        CFilePath file(choice.path);
        file.MakeFullPath();
        if (MayWriteOver(file.GetPath())) {
            SIconFileData data;
            SIconImage& image = data.images.emplace_back();
            GetCurrentImage()->CopyTo(&image.image);
            // The canvas image is copied whole, at the depth ExportDepth gives for its label.
            image.bitCount = ExportDepth(GetImageDepth(m_nCurrentImage));
            const IoResult result = WriteIconFileData(file.GetPath(), data, EncodeOptions());
            if (result) {
                // The export is a copy: the document keeps its own file, which may be the one
                // just written over.
                WroteOver(file.GetPath(), false);
                saved = true;
                m_iconsHistory.Add(file.GetPath());
                g_lastWorkingFolder = file.GetFolder();
                m_notices.RecentFilesChanged();
            } else {
                ReportSaveFailure(result, file.GetFileName());
            }
        }
    }
    m_prompt.EnableInterface(true);
    // The window is told of the current image after the dialog, whether or not anything was
    // written.
    m_notices.ImageSelected(m_nCurrentImage);
    return saved;
}

// Writes nothing for an untitled document. Each image goes to the document's folder joined with
// kind, a width x height directory and the file title, e.g. a 48x48 PNG of title "app" ends in
// "png/48x48/app.png"; PNG takes only the 32-bit slots, GIF only the 8-bit ones.
void CQuindelDlg::ExportImagesBySize(bool png, bool gif, bool report)
{
    if (m_bUntitled)
        return;
    const std::string folder = m_filePath.GetFolder();
    const std::string title = m_filePath.GetFileTitle();
    std::string lines;
    auto exportAs = [&](const char* kind, unsigned depth, auto write) {
        // Each kind's list in the report starts after an empty line.
        lines += "\n";
        for (int i = 0; i < m_nImageCount; ++i) {
            if (Slot(i).depth != depth)
                continue;
            const CPaintDib& image = Slot(i).image;
            const std::string dir = folder + kind + "/" + std::to_string(image.GetWidth()) + "x"
                + std::to_string(image.GetHeight()) + "/";
            std::error_code ec;
            // A directory that cannot be made is not reported here; the line's mark comes only
            // from the write's own result.
            std::filesystem::create_directories(dir, ec);
            const std::string file = dir + title + "." + kind;
            lines += file;
            // A refused or failed write is listed with " (err)"; a written one counts as a copy
            // that may lie over the document's or the library's file.
            if (MayWriteOver(file) && write(image, file))
                WroteOver(file, false);
            else
                lines += " (err)";
            lines += "\n";
        }
    };
    if (png)
        exportAs(
            "png", 32, [](const CDib& image, const std::string& file) { return image.SavePng(file, 32, 0); });
    if (gif)
        exportAs("gif", 8, [this](const CDib& image, const std::string& file) {
            // The image is blended over an opaque matte, then any pixel whose source alpha is
            // below the alpha level becomes 0 and every other one is made opaque: with level 128,
            // alpha 100 gives 0 and alpha 200 the blended colour at alpha 255.
            CPaintDib work;
            work.Create(image.GetWidth(), image.GetHeight(), false);
            work.Fill(0xFF000000u | (m_matteColor & 0xFFFFFF));
            work.AlphaBlend(&image);
            const uint32_t* src = image.GetPixels();
            uint32_t* dst = work.GetPixels();
            for (size_t p = 0; p < work.GetImageSize() / sizeof(uint32_t); ++p)
                dst[p] = (src[p] >> 24) < unsigned(m_alphaLevel) ? 0 : (dst[p] | 0xFF000000u);
            return work.SaveGif(file, false);
        });
    // The report lists every file tried, written or not.
    if (report)
        m_prompt.ShowMessage(
            g_languageManager.GetText(kMessageSection, "saved_images", "Saved images:") + "\n" + lines,
            kIconInformation, kButtonsOk);
}

bool CQuindelDlg::QueryExit()
{
    // Without a library only the document's own changes are asked about.
    if (!m_library.IsLibraryOpen())
        return !IsModified() || AskSaveFirst();
    // A file opened in place of the library's icon is asked about like a change to it.
    if (!m_library.IsLibraryModified() && !IsModified() && !m_library.IsDocumentReplaced())
        return true;
    const int answer
        = ShowMessage("save_lib", "Library have been modified. Save library?", kIconQuestion, kButtonsYesNoCancel, {});
    // Cancel keeps the program open, as does Yes when the library's save did not happen; No goes
    // on without saving the library.
    if (answer == IDCANCEL || (answer == IDYES && !m_library.SaveLibraryChanges()))
        return false;
    // The library's save may have gone over the document's own file, or an export did
    // before: the document's images then live only here.
    return QueryOverwrittenFile();
}
