#pragma once

// The one open document of the main window and its operations: one slot per
// image (its pixels, depth label, animated-cursor rate, hotspot, kept entries
// and undo history), the document type, title and author, its file and flags,
// and what a file held that the document keeps without editing.
// CQuindelDlgWidget shows it and routes the window's commands here; the
// document edits through the canvas core and reaches windows only through the
// ports of DocumentPorts.h.

#include "app/DocumentPorts.h"
#include "canvas/UndoHistory.h"
#include "iconfiles/AniFile.h"
#include "image/PaintDib.h"
#include "platform/WinTypes.h"
#include "support/FilePath.h"
#include "support/HistoryList.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CIconInfo;
class CImagePaintArea;
class FormatArg;
struct IoResult;
struct SAniFileData;
struct SIconEncodeOptions;
struct SIconFileData;

// The program-wide working folder of the open and save dialogs and the icon
// search; profile value "Last working folder". Never made the process's
// current directory: paths are made absolute instead.
extern std::string g_lastWorkingFolder;

namespace qn::app {

struct SFailureText;
struct SFormatRow;
constexpr int kMaxImages = 256;
constexpr int kDocumentIcon = 0;
constexpr int kDocumentCursor = 1;
constexpr int kDocumentAniCursor = 2;
// A hotspot x at or below this is "no hotspot".
constexpr int kNoHotspot = -9999;
constexpr int kDefaultAlphaLevel = 85;
// The alpha slider's range: below the level a pixel's alpha counts as transparent.
constexpr int kMinAlphaLevel = 1;
constexpr int kMaxAlphaLevel = 255;
constexpr int kNewImageSide = 32;
// The add button's default image in an icon or cursor document.
constexpr int kDefaultAddSide = 48;
constexpr int kMinimalDocumentDepth = 32;
constexpr const char* kMessageSection = "Msg";
constexpr const char* kAppName = "Quindel Nemi";

// The rate slider shows rates up to this; above it sits at 0.
constexpr int kMaxSliderRate = 40;
constexpr int RateSliderPosition(unsigned rate)
{
    return rate <= unsigned(kMaxSliderRate) ? int(rate) : 0;
}

// One image of the document and everything that moves with it when images are
// added, swapped, sorted or removed.
struct SImageSlot
{
    CPaintDib image;
    // The depth label (1, 4, 8, 24 or 32): how the image is reduced and encoded.
    unsigned depth = 0;
    // The animated-cursor rate in jiffies, and the rate the speed slider scales from.
    unsigned rate = 0;
    unsigned savedRate = 0;
    POINT hotspot { 0, 0 };
    // The other sizes of an animated-cursor frame, written back with it.
    SharedRawEntries keptEntries;
    // The pixels (rows of loadedWidth) and depth the image came with from a
    // file, a search or a library: while it still holds them, the library
    // takes it as it came, not reduced to its depth again.
    std::vector<uint32_t> loadedPixels;
    int loadedWidth = 0;
    unsigned loadedDepth = 0;
    // The library record the image came from, block and all: while the image
    // is as it came, it goes back into the library as that record, byte for
    // byte. Null for an image from anywhere else.
    std::shared_ptr<const CIconInfo> loadedRecord;
    // Made on first use: most slots of a document never get one.
    std::unique_ptr<CUndoHistory> undo;
};

// Paste modes of PasteImage and PasteBitmap.
constexpr int kPasteIntoSelection = 1;
constexpr int kPasteKeepAlpha = -1;
constexpr int kPasteReplaceDocument = 2;
constexpr int kPasteReplaceKeepAlpha = -2;

} // namespace qn::app

class CQuindelDlg
{
public:
    // The ports must outlive the document; see SDocumentPorts for those that may be null.
    explicit CQuindelDlg(const qn::app::SDocumentPorts& ports);
    ~CQuindelDlg();
    CQuindelDlg(const CQuindelDlg&) = delete;
    CQuindelDlg& operator=(const CQuindelDlg&) = delete;

    void SetFileChooser(qn::app::CFileChooser* chooser) { m_pChooser = chooser; }
    // The canvas that edits the current image; null while there is none.
    void SetCanvas(CImagePaintArea* canvas) { m_canvas = canvas; }
    CImagePaintArea* Canvas() const { return m_canvas; }
    // The canvas marks the current image's hotspot, when the document has one.
    void MarkHotspotOnCanvas();
    // The canvas edits the current image with its undo history and its depth.
    void PutCurrentImageOnCanvas();

    // A new, untitled, unmodified icon document of one 32 x 32, 32-bit image.
    void NewDocument(int type = qn::app::kDocumentIcon);

    // ----- Slots
    // Appends one slot; a source is resampled into it and reduced to the depth.
    // Refuses (with a message) when all slots are in use; false then.
    bool AddImage(int width, int height, unsigned depth, const CDib* source, bool select);
    // Highest slot of that size and depth label; a negative argument matches anything.
    int FindImage(int width, int height, int depth) const;
    CPaintDib* GetCurrentImage() { return &Slot(m_nCurrentImage).image; }
    CPaintDib* GetImage(int index) { return &Slot(index).image; }
    const CPaintDib* GetImage(int index) const { return &Slot(index).image; }
    int GetImageCount() const { return m_nImageCount; }
    int GetCurrentIndex() const { return m_nCurrentImage; }
    unsigned GetImageDepth(int index) const { return Slot(index).depth; }
    // Makes an image current; nothing when it already is or is out of range.
    void SelectImage(int index);
    void SwapImages(int a, int b);
    void SortForWindowsXP();
    // Writes a search or library result's pixels into dst, clipped to dst.
    static void IconInfoToDib(CDib* dst, const CIconInfo* info);

    // ----- Image commands (commands of CommandIds.h already resolved: a drop-down
    // button whose chosen command is 0 shows its menu before calling, except the
    // add button, whose 0 is its default).
    bool AddImageByCommand(int command);
    void DuplicateImage();
    // selected: the strip's further selected images (current not included).
    void DeleteSelectedImages(const std::vector<int>& selected = {});
    void MoveImageUp();
    void MoveImageDown();
    void ResizeImage(int command);
    void SetColorDepth(int command, const std::vector<int>& selected = {});
    void SetImageDepth(int index, unsigned depth);
    // Gives a slot a new size without scaling: keeps source (-1s: none) 1:1.
    void ResizeCanvas(int index, int width, int height, RECT source);

    // ----- Rates of an animated cursor (jiffies).
    // rate to the current and the selected images; the saved rates follow.
    void SetRate(int rate, const std::vector<int>& selected = {});
    // The speed slider, -30..30: scales every rate from the saved rates.
    void ScaleRates(int speed);
    unsigned GetRate(int index) const { return Slot(index).rate; }

    // ----- New images from existing ones.
    static void ConvertToMonochrome(const CDib* src, CDib* dst);
    // false when indexing failed (dst unchanged); the caller reports.
    static bool ConvertTo16Colors(const CDib* src, CDib* dst, int dither);
    static void ReduceColors(const CDib* src, CDib* dst, int colours);
    void CreateStandardFormats();
    void Create8BitFormats();
    void Create32BitFormats();
    // Both sets, the 8-bit one first.
    void CreateAllFormats();
    void CompleteStandardFormats();

    // ----- Pasting a 32-bit picture (mode: kPaste...). False when nothing went in.
    bool PasteImage(const CDib* image, int mode);
    // A bitmap drawn as it came: opaque unless the mode keeps its alpha.
    void PasteBitmap(const CDib& bitmap, int mode, int width, int height);

    // ----- Hotspot. Each image keeps its own; the document shows the current one's.
    // Sets the current image's hotspot (clamped into it) and the other sizes' scaled.
    void SetHotspot(int x, int y);
    POINT GetImageHotspot(int index) const { return Slot(index).hotspot; }
    // A document without a hotspot gets one at the top-left pixel, unmodified.
    void EnsureHotspot();

    // ----- The modified flag: set by every edit, cleared by a save. The document is
    // modified when it was edited and a save would write other bytes than it held when it
    // was last opened or saved: an edit undone, or a command that changed nothing, leaves
    // nothing to ask about. What stood on disk and was written over counts as modified
    // whatever the document holds.
    bool IsModified() const;
    // false: the document as it is now counts as saved.
    void SetModified(bool modified);

    // ----- How images are encoded below 32 bits. The alpha level is kept within
    // kMinAlphaLevel..kMaxAlphaLevel; the matte is the matte button's GDI colour,
    // held as the colour word 0xFFRRGGBB the encoders take.
    void SetAlphaLevel(int level);
    int GetAlphaLevel() const { return m_alphaLevel; }
    void SetMatteColor(COLORREF color);
    uint32_t GetMatteColor() const { return m_matteColor; }
    // The opaque colour word of the canvas's transparent-display colour.
    uint32_t GetTransparentColor() const;

    // ----- Document type and animated-cursor properties.
    void ApplyDocumentType(int type);
    // command: kCmdTypeIcon, kCmdTypeCursor, kCmdTypeAniCursor or kCmdAniProperties.
    void SetDocumentType(int command);
    // "Target duration: 0.32" and "Frames: 2" lines of the properties dialog.
    std::string DurationLine() const;
    std::string FramesLine() const;

    // ----- Opening.
    // Loads by extension; append adds after the existing images. False when nothing loaded.
    bool LoadFile(const std::string& path, bool append);
    // A picture (pasted, or a picture file) through the import window; its
    // result goes into the document as the window says. False when the program
    // has no import window; put tells whether the window's result went in.
    bool ImportPicture(const CDib* picture, const std::string& path, bool* put = nullptr);
    void LoadFiles(const std::vector<std::string>& paths, bool append);
    // Acts on an open mode of the Open button (kOpenMode..., or a recent entry).
    void ShowOpenDialog(int mode);
    // Files dropped on the window; ctrl appends. An .icl goes to the library window.
    void OnDropFiles(const std::vector<std::string>& paths, bool ctrl);
    // An icon library goes to the library window; without one the user is told.
    void OpenLibraryFile(const std::string& path);
    // The icon search window on path (empty: on the working folder), and the chosen icons
    // into the document; a message when the program has none. True when images were taken.
    bool OpenFromIconDialog(const std::string& path);
    // Search or library records into the document: replacing it or appended after it. Only
    // images of at most 32 x 32 pixels are taken, the first ones in order as many as the
    // document has room for; the first of them becomes current. The number of images taken;
    // with none the document stays as it was.
    int TakeIconInfos(const std::vector<const CIconInfo*>& items, bool replace);
    // Replaces the document by the images of icon iconId of the open library,
    // after asking about its own changes (unless askFirst is false: the question was asked
    // before); false when the user cancelled, the changes could not be stored or the icon has
    // no images. The document and its mark stay as they were then.
    bool OpenLibraryIcon(int iconId, bool askFirst = true);
    // The document's images as an .icl library keeps them, each kept entry
    // in its place among them. An image changed since it came is reduced to
    // its depth; below 32 bits every image is transparent below the alpha
    // level and opaque over the matte colour above it, as the icon writer
    // makes it. An image as it came from the library goes back as the
    // record it came from. Kept entries keep their blocks; their thumbnails
    // show windowColor where they are transparent.
    std::vector<std::unique_ptr<CIconInfo>> LibraryIconRecords(COLORREF windowColor) const;
    // One image of the document as the library takes it.
    std::unique_ptr<CIconInfo> LibraryRecordOfSlot(int index) const;
    // The slot's image and depth are those it came with (from no library record).
    void RememberAsLoaded(int index);
    bool IsAsLoaded(int index) const;
    // The slot's image is as it came from a record of the library.
    bool IsAsReadFromLibrary(int index) const { return Slot(index).loadedRecord && IsAsLoaded(index); }

    // ----- Saving.
    void DoSave(int command);
    bool SaveObjectAs();
    // Writes the whole document to its path; marks it saved only when written.
    bool WriteDocument(bool confirm, bool asCursor);
    bool SaveCurrentImage();
    void ExportImagesBySize(bool png, bool gif, bool report);
    // The bytes a save of the whole document as this kind of file (kDocument...) writes.
    IoResult EncodeDocument(std::vector<uint8_t>& out, int kind) const;
    // Something else (the library) was written to path: when that is the document's own
    // file, the document now lives only in the program, and counts as changed.
    void FileOverwritten(const std::string& path);
    // When the document's own file was written over since it was last saved, the
    // document's question and its save on Yes: its images are nowhere else. True: go on.
    bool QueryOverwrittenFile();

    // ----- Questions before the document goes away. True means go on.
    bool QuerySaveDocument();
    // Exit: true when the window may close.
    bool QueryExit();

    static int CheckUpdateAtStartup(int value);
    SIconEncodeOptions EncodeOptions() const;

    // The keyed text of section "Msg" with "%s"/"%d" filled in order, asked through the host;
    // a subject (what the question is about) goes on a line of its own below the text.
    int ShowMessage(const char* key, const char* defaultText, unsigned icon, int buttons,
        std::initializer_list<FormatArg> args, const std::string& subject = {});

    // ----- The document. Read freely; change through the operations above.
    // Slots at or above m_nImageCount hold nothing the document shows.
    std::array<qn::app::SImageSlot, qn::app::kMaxImages> m_slots;
    qn::app::SImageSlot& Slot(int index) { return m_slots[static_cast<size_t>(index)]; }
    const qn::app::SImageSlot& Slot(int index) const { return m_slots[static_cast<size_t>(index)]; }
    std::string m_strAniTitle;
    std::string m_strAniAuthor;
    int m_nImageCount = 1;
    int m_nCurrentImage = 0;
    // The current image's hotspot; x at or below kNoHotspot: none.
    int m_nHotspotX = 0;
    int m_nHotspotY = 0;
    int m_nDocumentType = qn::app::kDocumentAniCursor;
    bool m_bModified = false;
    bool m_bUntitled = true;
    std::string m_strFileName; // the title: file name without extension
    CFilePath m_filePath;
    int m_nLibraryIconId = 0;
    int m_nAniRateEdit = 0;

    CHistoryList m_imagesHistory;
    CHistoryList m_cursorsHistory;
    CHistoryList m_iconsHistory;
    CHistoryList m_executablesHistory;
    CHistoryList m_foldersHistory;

    // The undo history of a slot, which the canvas edits while the slot is current;
    // it moves with its image.
    CUndoHistory* GetHistory(int index);

private:
    struct SLoadedImages;
    // chosen: the places of the images to take among those a new document takes of the file (the
    // search's choice); the others are kept. Null: the first room images.
    IoResult ReadIcon(
        const std::string& path, int room, SLoadedImages& loaded, const std::vector<size_t>* chosen = nullptr);
    IoResult ReadAni(const std::string& path, int room, SLoadedImages& loaded);
    void PutLoadedImages(SLoadedImages& loaded, int first);
    void ReplaceWithLoaded(SLoadedImages& loaded, const CFilePath& file);
    void AppendLoaded(SLoadedImages& loaded);
    static size_t KeptCount(const SLoadedImages& loaded);
    // Tells, after an open, what of the file was kept without being taken, and what is missing.
    void TellWhatWasKept(const SLoadedImages& loaded, const std::string& name);
    // The chosen images of an icon or cursor file replace the document, which stands for the file:
    // the file's other entries are kept in their places. False, after telling, when it did not read.
    bool OpenChosenImages(const CFilePath& file, const std::vector<size_t>& chosen);
    void ReportOpenFailure(const IoResult& result, const std::string& name);
    // A failure's message, %s the file's name, followed by the system's reason when it has one.
    void ShowFailure(const qn::app::SFailureText& text, const std::string& name, const IoResult& result);
    void ForgetRecentFile(const std::string& path);
    bool TakeSearchChoice(const qn::app::SIconSearchChoice& choice, bool tryOpen);
    // Of fitting images of the chosen icon of file name, taken came into the document.
    void TellImagesNotOpened(const std::string& name, int fitting, int taken);
    // "Save first?": false when the user cancelled or the save did not happen.
    bool AskSaveFirst();
    // "Update library?" about the document's changes to the library's current icon, and the
    // store on Yes: false when the user cancelled or the store did not happen.
    bool AskStoreIntoLibrary();
    // The question before something replaces the whole document: its own file's, or with a
    // library open, the library icon's; true: go on.
    bool MayReplaceDocument();

    std::string ProposedFileName(const char* extension) const;
    // kind: the kind of file written (kDocument...).
    bool WriteDocumentTo(const std::string& path, int kind);
    POINT WrittenHotspot(int index) const;
    SIconFileData IconData(int kind) const;
    SAniFileData AniData() const;
    // Tells the user which kept entries this kind of file leaves out; false on Cancel.
    bool ConfirmDroppedEntries(int kind);
    void ReportSaveFailure(const IoResult& result, const std::string& name);
    // Before a write to path: false, after telling the user, when path is a file the program
    // holds and could not write again as a whole (an executable open as a library).
    bool MayWriteOver(const std::string& path);
    // After a write to path: what the program holds of a file that stood there is no longer
    // on disk and counts as unsaved. wholeDocument: the write was the document's own save.
    void WroteOver(const std::string& path, bool wholeDocument);

    // The document as it is now counts as saved: its file, or the library icon it came
    // from, holds what a save of it writes.
    void MarkSaved();
    std::optional<size_t> Fingerprint() const;
    IoResult EncodeDocument(std::vector<uint8_t>& out, int kind, const SIconEncodeOptions& options) const;

    void ReduceToDepth(CDib& image, unsigned depth);
    void AddFormats(const qn::app::SFormatRow* rows, size_t count);
    bool PasteAppended(const CDib& picture, bool replaceDocument);
    void ShowCurrentHotspot();
    void RemoveSlot(int index);
    POINT ScaledHotspot(int from, int width, int height) const;
    // The rates become the base that the speed slider scales.
    void KeepRates();
    static POINT ClampHotspot(POINT hotspot, int width, int height);
    void ResetHistory(int slot);
    // A document that replaces the file's images keeps none of its other entries.
    void ForgetKeptEntries();
    // A new object names no file: Save asks for a name, the caption shows the proposed one.
    void ForgetFile();

    // What a save wrote when the document last counted as saved; none when that is unknown
    // (the bytes could not be made) or no longer on disk.
    std::optional<size_t> m_savedFingerprint;
    SIconEncodeOptions m_savedOptions;
    // Something else was written over the document's own file since it was last saved.
    bool m_bFileOverwritten = false;
    // The user already answered the question before the replacement under way (an open or a
    // drop): what it brings in replaces the document without a second question.
    bool m_bReplaceAgreed = false;
    int m_alphaLevel = qn::app::kDefaultAlphaLevel;
    uint32_t m_matteColor = 0xFFFFFFFF;

    qn::app::CDocumentPrompt& m_prompt;
    qn::app::CDocumentNotices& m_notices;
    qn::app::CDocumentDialogs& m_dialogs;
    qn::app::CLibraryPort& m_library;
    qn::app::CFileChooser* m_pChooser = nullptr;
    CImagePaintArea* m_canvas = nullptr;
    // Entries of the file or library icon the document does not edit (larger than the
    // canvas takes, or blocks that do not decode): written back when saved as the same
    // kind of file, and into the library icon the document is stored as.
    std::vector<SIconRawEntry> m_keptEntries;
    uint16_t m_keptType = kIconType;
    // Steps of an animated cursor past the images a document holds: written back after the
    // images when saved as an animated cursor.
    SAniRawSteps m_keptSteps;
};
