#include "iconfiles/LibrarySession.h"

#include "iconfiles/FileBytes.h"
#include "image/Dib.h"
#include "platform/IoReason.h"
#include "platform/RegularFile.h"
#include "platform/WinTypes.h"
#include "support/FilePath.h"

#include <filesystem>

namespace {

constexpr const char* kAppName = "Quindel Nemi";

std::string CaptionOf(const std::string& path)
{
    return CFilePath(path).GetFileName() + " - " + kAppName;
}

// Each image of the document goes over the icon's image of its size and
// depth: the icon may hold images the document never took (larger ones,
// often before the smaller), so positions do not pair them. An image the user
// did not change takes its place but is not written: the file keeps its block.
IoResult PairWithRecords(const std::vector<CIconInfo*>& records, const std::vector<SDocumentImage>& images,
    std::vector<SIconWriteBack>& pairs)
{
    std::vector<bool> taken(records.size(), false);
    for (const SDocumentImage& image : images) {
        const int width = image.image->GetWidth(), height = image.image->GetHeight();
        size_t k = 0;
        while (k < records.size()
            && (taken[k] || records[k]->m_nWidth != width || records[k]->m_nHeight != height
                || records[k]->m_nBitCount != static_cast<int>(image.depth)))
            ++k;
        if (k == records.size())
            return IoResult::Fail(IoFailure::Unsupported,
                "the icon has no image of " + std::to_string(width) + " x " + std::to_string(height)
                    + " pixels at " + std::to_string(image.depth)
                    + " bits for the editor's image to replace");
        taken[k] = true;
        if (!image.asRead)
            pairs.push_back({ records[k], image.image, image.depth });
    }
    return IoResult::Success();
}

std::optional<size_t> SnapshotFingerprint(const SLibrarySnapshot& snapshot, const SIconEncodeOptions& options)
{
    return FingerprintOfEncoded(
        [&](std::vector<uint8_t>& bytes) { return CIconLibrary::EncodeSnapshot(bytes, snapshot, options); });
}

} // namespace

std::string BackupPathOf(const std::string& path)
{
    return path + ".bak";
}

bool CLibrarySession::OpenLibrary(const std::string& path)
{
    // A pipe, a device or a folder is never read: the library and the document that are open
    // stay as they are, and the user is told what the name stands for.
    if (const std::string what = NotRegularFileText(path); !what.empty()) {
        m_history.Remove(path);
        m_host.ShowMessage("file_cannot_read", "Sorry, file '%s' cannot be read!", kIconWarning, kButtonsOk,
            { CFilePath(path).GetFileName() }, what);
        return false;
    }
    IoResult result;
    const std::string name = CFilePath(path).GetFileName();
    if (LoadLibraryFile(path, &result) > 0) {
        m_strLastFolder = CFilePath(path).GetFolder();
        m_history.Add(path);
        m_host.SetCaption(CaptionOf(path));
        m_host.LibraryChanged();
        // A file cut short opens with the images it still holds, as a document does, and the
        // user hears that a save writes no more than these.
        if (const size_t missing = m_library.MissingImages(); missing > 0) {
            const size_t read = m_library.Records().size();
            m_host.ShowMessage("file_damaged_partly",
                "'%s' is damaged: only %d of its %d images could be read. Saving it writes only these.",
                kIconWarning, kButtonsOk, { name, std::to_string(read), std::to_string(read + missing) });
        }
        return true;
    }
    // Whatever library was open stays open, as it was.
    m_history.Remove(path);
    // A file refused by a limit is not one without icons: the message says which limit.
    if (result.failure == IoFailure::TooLarge)
        m_host.ShowMessage("library_too_large", "Sorry, file '%s' is too large to be read: %s.", kIconWarning,
            kButtonsOk, { name, result.reason });
    else if (result.failure == IoFailure::Damaged)
        m_host.ShowMessage("file_damaged", "Sorry, file '%s' is damaged and cannot be read!", kIconWarning,
            kButtonsOk, { name }, ReasonLine(result, path));
    else {
        // Nothing in the file is no kind of file: the user hears that it is empty.
        std::error_code error;
        if (result.failure == IoFailure::NotThisFormat && std::filesystem::file_size(path, error) == 0 && !error)
            result.reason = "the file is empty";
        m_host.ShowMessage("icon_not_found", "Sorry, icons not found in this file!", kIconWarning, kButtonsOk,
            {}, FileAndReason(path, result));
    }
    return false;
}

bool CLibrarySession::MayReplaceWork()
{
    if (m_library.IsOpen())
        return QuerySave();
    if (!m_host.IsDocumentModified())
        return true;
    const int answer = m_host.ShowMessage(
        "save_icon", "Icon have been modified. Save file?", kIconQuestion, kButtonsYesNoCancel);
    // No saves nothing and keeps the mark: the work is replaced only when a library takes its place.
    return answer == IDNO || (answer == IDYES && m_host.SaveDocument());
}

void CLibrarySession::OnOpenLibrary(int index)
{
    if (!MayReplaceWork())
        return;
    const std::string path = index < 0 ? m_host.ChooseLibraryToOpen(m_strLastFolder) : m_history.GetAt(index);
    if (!path.empty())
        OpenLibrary(path);
}

bool CLibrarySession::OpenLibraryAfterAsking(const std::string& path)
{
    return MayReplaceWork() && OpenLibrary(path);
}

void CLibrarySession::OnNewLibrary()
{
    if (m_library.IsOpen() && !QuerySave())
        return;
    NewLibrary();
}

int CLibrarySession::LoadLibraryFile(const std::string& path, IoResult* result)
{
    // A file that does not load leaves the library, the document and their marks as they were.
    const int icons = m_library.Load(path, m_host.WindowColor(), result);
    if (icons <= 0)
        return icons;
    m_nSelectedImage = -1;
    m_bDocumentReplaced = false;
    m_savedOptions = m_host.EncodeOptions();
    m_savedFingerprint = Fingerprint();
    // The question about the document's work was asked before the library was chosen.
    if (!TakeIcon(0, false)) {
        // The document keeps what it held, its mark too; no icon of the library is open in it.
        m_library.SetCurrentIcon(-1);
    }
    return icons;
}

void CLibrarySession::NewLibrary()
{
    IconRecords icon = m_host.DocumentAsIcon();
    if (!FitsInAnIcon(icon))
        return;
    m_host.SetDocumentModified(false);
    m_nSelectedImage = -1;
    m_bDocumentReplaced = false;
    m_savedFingerprint.reset();
    m_library.New(std::move(icon));
    m_host.SetCaption(CaptionOf(kNewLibraryPath));
    m_host.LibraryChanged();
}

void CLibrarySession::AddIcon()
{
    if (!m_library.IsOpen() || !m_library.IsIcl())
        return;
    const int icon = m_library.AddIcon(m_host.WindowColor());
    // The new icon is the grid's chosen image, so that Delete icon acts on it.
    m_nSelectedImage = static_cast<int>(m_library.Records().size()) - 1;
    if (TakeIcon(icon))
        m_library.SetCurrentIcon(icon);
    m_host.LibraryChanged();
}

void CLibrarySession::DeleteSelectedIcon(int image)
{
    const IconRecords& records = m_library.Records();
    if (!m_library.IsIcl() || image < 0 || image >= static_cast<int>(records.size()) || m_library.IconCount() < 2)
        return;
    const int icon = records[static_cast<size_t>(image)]->m_nIndex;
    const bool current = icon == m_library.CurrentIcon();
    // The editor's unsaved changes to the icon go with it: the user hears so first.
    const int answer = current && m_host.IsDocumentModified()
        ? m_host.ShowMessage("del_edited_icon",
              "The icon open in the editor has changes that are not stored in the library. Remove it and lose them?",
              kIconQuestion, kButtonsYesNo)
        : m_host.ShowMessage("del_icons", "Do you want remove selected icon?", kIconQuestion, kButtonsYesNo);
    if (answer != IDYES)
        return;
    m_library.DeleteIcon(icon);
    if (current)
        m_nSelectedImage = 0; // the image of the icon that opens in its place
    // The window lets go of the removed images before anything else can paint it.
    m_host.LibraryChanged();
    if (current) {
        m_host.SetDocumentModified(false);
        m_bDocumentReplaced = false;
        OpenIcon(m_library.Records().empty() ? 0 : m_library.Records().front()->m_nIndex);
    }
}

bool CLibrarySession::UpdateIconFromDocument()
{
    if (!m_library.IsOpen())
        return false;
    if (m_library.IsIcl()) {
        const int icon = m_library.CurrentIcon();
        if (icon < 0)
            return false;
        IconRecords images = m_host.DocumentAsIcon();
        if (!FitsInAnIcon(images))
            return false;
        m_library.StoreIcon(icon, std::move(images));
        m_host.SetDocumentModified(false);
        m_bDocumentReplaced = false;
        m_host.LibraryChanged();
        return true;
    }
    return WriteBackIntoFile();
}

bool CLibrarySession::WriteBackIntoFile()
{
    const int icon = m_library.CurrentIcon();
    if (icon < 0)
        return false;
    const std::string& path = m_library.Path();
    const std::string backup = BackupPathOf(path);
    const std::string name = CFilePath(path).GetFileName();
    if (m_host.ShowMessage("update_exe",
            "The edited icon is written into '%s' itself. A copy of the file as it is now is kept as '%s'. "
            "Go on?",
            kIconQuestion, kButtonsYesNo, { name, CFilePath(backup).GetFileName() }, CurrentIconName())
        != IDYES)
        return false;
    std::vector<SIconWriteBack> pairs;
    IoResult result = PairWithRecords(m_library.IconsWithId(icon), m_host.DocumentImages(), pairs);
    // The copy is made only for a write that happens: once every image fits.
    if (result)
        UpdateIconInFile(path, pairs, m_host.EncodeOptions(), &result, backup);
    if (!result) {
        m_host.ShowMessage("cant_write_exe", "Can't write the icon into '%s': %s", kIconWarning, kButtonsOk,
            { name, result.reason });
        return false;
    }
    m_library.Reload(icon, m_host.WindowColor());
    m_host.SetDocumentModified(false);
    m_bDocumentReplaced = false;
    m_host.LibraryChanged();
    return true;
}

bool CLibrarySession::SaveChanges(bool ask)
{
    if (!m_library.IsOpen())
        return false;
    if (!m_library.IsIcl())
        // Nothing to write while the document holds nothing to store.
        return !HasDocumentToStore() || UpdateIconFromDocument();
    // An icon only looked at is left as it was read, images the editor does not take included;
    // a document that replaced the icon's goes in only when the user says so.
    if (HasDocumentToStore() && ((!ask && !m_bDocumentReplaced) || AskToStoreIcon() == IDYES))
        UpdateIconFromDocument();
    return SaveIcl(false);
}

bool CLibrarySession::SaveIcl(bool saveAs)
{
    if (!m_library.IsOpen())
        return false;
    std::string path = m_library.Path();
    const bool chosen = saveAs || !m_library.IsIcl() || path == kNewLibraryPath;
    if (chosen) {
        path = m_host.ChooseLibraryFile(CFilePath(path).GetFileTitle() + ".icl", m_strLastFolder);
        if (path.empty())
            return false;
        m_strLastFolder = CFilePath(path).GetFolder();
    }
    const SLibrarySnapshot snapshot = m_library.Snapshot();
    m_host.ShowSavingNotice(true);
    IoResult result;
    const bool written = CIconLibrary::WriteSnapshot(path, snapshot, m_host.EncodeOptions(), &result);
    m_host.ShowSavingNotice(false);
    if (!written) {
        m_host.ShowMessage(
            "cant_open", "Can't open file for write!", kIconWarning, kButtonsOk, {}, FileAndReason(path, result));
        return false;
    }
    // The recent libraries name only files that hold a library.
    if (chosen)
        m_history.Add(path);
    m_library.Saved(path, snapshot);
    m_savedOptions = m_host.EncodeOptions();
    m_savedFingerprint = SnapshotFingerprint(snapshot, m_savedOptions);
    m_host.FileWritten(path);
    m_host.SetCaption(CaptionOf(path));
    m_host.LibraryChanged();
    return true;
}

bool CLibrarySession::IsModified() const
{
    return ChangedSinceSaved(m_library.IsModified(), m_savedFingerprint, [this] { return Fingerprint(); });
}

void CLibrarySession::FileOverwritten()
{
    m_library.SetModified(true);
    m_savedFingerprint.reset();
}

std::optional<size_t> CLibrarySession::Fingerprint() const
{
    // Only an .icl library is written as a whole; an executable only has the document's
    // images written into it, which the document's own flag follows.
    if (!m_library.IsOpen() || !m_library.IsIcl())
        return std::nullopt;
    // With the alpha level and matte colour it was last written with: they are settings of the
    // program, and a change of them alone loses nothing of the library.
    return FingerprintOfEncoded(
        [&](std::vector<uint8_t>& bytes) { return m_library.Encode(bytes, m_savedOptions); });
}

bool CLibrarySession::QuerySave()
{
    // A file opened in place of the current icon is on disk as it was, but the library would
    // take it only on a Yes: it is asked about like a change.
    if (!IsModified() && !HasDocumentToStore())
        return true;
    const int answer = m_host.ShowMessage(
        "save_lib", "Library have been modified. Save library?", kIconQuestion, kButtonsYesNoCancel);
    if (answer == IDCANCEL || (answer == IDYES && !SaveChanges(true)))
        return false;
    // The library may just have been written over the document's own file.
    return m_host.QueryOverwrittenDocument();
}

bool CLibrarySession::CloseLibrary()
{
    if (!m_library.IsOpen())
        return true;
    if (!QuerySave())
        return false;
    m_library.Close();
    m_bDocumentReplaced = false;
    m_host.LibraryChanged();
    m_host.SetCaption("");
    return true;
}

void CLibrarySession::OnIconDoubleClicked(int image)
{
    const IconRecords& records = m_library.Records();
    if (image < 0 || image >= static_cast<int>(records.size()))
        return;
    OpenIcon(records[static_cast<size_t>(image)]->m_nIndex);
}

void CLibrarySession::OpenIcon(int icon)
{
    if (icon >= 0 && icon < m_library.IconCount() && TakeIcon(icon))
        m_library.SetCurrentIcon(icon);
}

bool CLibrarySession::TakeIcon(int icon, bool askFirst)
{
    if (!m_host.OpenLibraryIcon(icon, askFirst))
        return false;
    m_bDocumentReplaced = false;
    return true;
}

bool CLibrarySession::FitsInAnIcon(const IconRecords& images)
{
    if (images.size() <= kMaxIclIconImages)
        return true;
    m_host.ShowMessage("lib_icon_too_large",
        "An icon of a library holds at most %s images, and the editor holds %s with those it keeps "
        "unchanged. Remove some images, then store the icon again.",
        kIconWarning, kButtonsOk, { std::to_string(kMaxIclIconImages), std::to_string(images.size()) });
    return false;
}

int CLibrarySession::AskToStoreIcon()
{
    return m_host.ShowMessage("update_lib", "Icon have been modified. Save changes?", kIconQuestion,
        kButtonsYesNo, {}, m_host.Text(kStoreIconAnswerKey, kStoreIconAnswerText) + "\n" + CurrentIconName());
}

std::string CLibrarySession::CurrentIconName() const
{
    const int icon = m_library.CurrentIcon();
    if (!m_library.IsOpen() || icon < 0)
        return {};
    // The library window's information line shows the same number after "ID:".
    return "'" + CFilePath(m_library.Path()).GetFileName() + "', ID: " + std::to_string(icon);
}
