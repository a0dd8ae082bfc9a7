// Icons chosen in the search window, and icons of the open library, into the document.

#include "app/FailureText.h"
#include "app/QuindelDlg.h"
#include "canvas/ImagePaintArea.h"
#include "iconfiles/IconInfo.h"
#include "iconfiles/IconSearch.h"
#include "platform/RegularFile.h"
#include "platform/TextEncoding.h"
#include "support/TextFormat.h"

#include <algorithm>
#include <filesystem>

using namespace qn::app;

namespace {

constexpr int kMaxImageSide = 32;

bool Fits(const CIconInfo* item)
{
    return item && item->m_nWidth >= 1 && item->m_nHeight >= 1 && item->m_nWidth <= kMaxImageSide
        && item->m_nHeight <= kMaxImageSide;
}

// A depth the document's slots hold; a record of another depth (a PNG's 2 or 16 bits) is
// edited at 32.
unsigned SlotDepth(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32 ? static_cast<unsigned>(bits)
                                                                           : 32u;
}

// Every item is an image of an icon or cursor file, with its place among the file's images.
bool FromIconFile(const std::vector<const CIconInfo*>& items)
{
    return std::all_of(items.begin(), items.end(), [](const CIconInfo* item) {
        return item && item->m_nImage >= 0 && !(item->m_nKind & (kIconKindResource | kIconKindPicture));
    });
}

} // namespace

bool CQuindelDlg::OpenFromIconDialog(const std::string& path)
{
    if (!path.empty()) {
        const std::string name = CFilePath(path).GetFileName();
        // A pipe, a device or a folder is no file to take icons out of: the user is told what
        // it is rather than that it is missing.
        if (const std::string what = NotRegularFileText(path); !what.empty()) {
            ShowMessage(kFileCannotRead.key, kFileCannotRead.text, kIconWarning, kButtonsOk, { name }, what);
            ForgetRecentFile(path);
            return false;
        }
        const bool exists = std::filesystem::is_regular_file(path);
        IoResult why;
        if (!exists || CountFileIcons(path, &why) < 1) {
            if (!exists)
                ShowMessage(
                    "file_not_found", "Sorry, file '%s' not found!", kIconWarning, kButtonsOk, { name });
            else
                ShowMessage("icon_not_found", "Sorry, icons not found in this file!", kIconWarning, kButtonsOk,
                    {}, FileAndReason(path, why));
            ForgetRecentFile(path);
            return false;
        }
    }
    // With no working folder yet the search starts in the current one, and that is where the
    // program stays when the window is closed without a choice.
    if (g_lastWorkingFolder.empty()) {
        std::error_code error;
        std::string current = std::filesystem::current_path(error).string();
        if (!error && !current.empty())
            g_lastWorkingFolder = current.back() == '/' ? current : current + "/";
    }
    const bool tryOpen = m_library.IsLibraryOpen() && m_library.IsLibraryForeign();
    bool taken = false;
    const bool shown
        = m_dialogs.RunIconDialog(path, g_lastWorkingFolder, tryOpen, [&](const SIconSearchChoice& choice) {
              if (!choice.workingFolder.empty())
                  g_lastWorkingFolder = choice.workingFolder;
              taken = TakeSearchChoice(choice, tryOpen);
          });
    if (!shown)
        ShowMessage("search_not_available", "Sorry, the icon search window is not available in this version.",
            kIconWarning, kButtonsOk, {});
    return taken;
}

bool CQuindelDlg::TakeSearchChoice(const SIconSearchChoice& choice, bool tryOpen)
{
    m_bUntitled = true;
    if (choice.items.empty())
        return false;
    if (tryOpen) {
        // A library read out of an executable is edited image by image: each chosen image
        // replaces the first document image of its size and depth, and nothing is added.
        if (m_canvas)
            m_canvas->RemoveSelection();
        bool replaced = false;
        for (const CIconInfo* item : choice.items)
            for (int i = 0; i < m_nImageCount; ++i) {
                CPaintDib* image = GetImage(i);
                if (image->GetWidth() == item->m_nWidth && image->GetHeight() == item->m_nHeight
                    && static_cast<int>(GetImageDepth(i)) == item->m_nBitCount) {
                    IconInfoToDib(image, item);
                    m_bModified = replaced = true;
                    break;
                }
            }
        if (replaced) {
            m_notices.SlotsChanged(false);
            m_notices.ImageSelected(m_nCurrentImage);
        }
        return replaced;
    }
    const CIconInfo& first = *choice.items.front();
    // Paths keep their case here: the file is found again by this name.
    const std::string source = first.m_strFolder + first.m_strFileName;
    const std::string ext = AsciiLowered(CFilePath(source).GetExtension());
    if (ext == ".ani") {
        const bool loaded = LoadFile(source, false);
        m_bUntitled = !loaded;
        return loaded;
    }
    m_foldersHistory.Add(first.m_strFolder);
    if (first.m_nKind & kIconKindResource)
        m_executablesHistory.Add(source);
    else if (first.m_nKind & kIconKindIcon)
        m_iconsHistory.Add(source);
    else if (first.m_nKind & kIconKindPicture)
        m_imagesHistory.Add(source);
    else if (first.m_nKind & kIconKindCursor)
        m_cursorsHistory.Add(source);
    m_notices.RecentFilesChanged();

    const bool replace = choice.action == 0;
    // Images chosen out of an icon or cursor file are opened as opening the file opens it, the
    // file's other entries kept in their places: a save over the file loses none of them.
    if (replace && FromIconFile(choice.items)) {
        std::vector<size_t> chosen;
        for (const CIconInfo* item : choice.items)
            chosen.push_back(static_cast<size_t>(item->m_nImage));
        if (!OpenChosenImages(CFilePath(source), chosen))
            return false;
        if (!m_library.IsLibraryOpen())
            m_notices.SetCaption(m_strFileName + " - " + kAppName);
        // Only an icon file can be saved back as it came; anything else asks for a name.
        m_bUntitled = ext != ".ico";
        return true;
    }
    const int fitting = static_cast<int>(std::count_if(choice.items.begin(), choice.items.end(), Fits));
    const int taken = TakeIconInfos(choice.items, replace);
    TellImagesNotOpened(CFilePath(source).GetFileName(), fitting, taken);
    if (taken == 0)
        return false;
    if (replace) {
        const CFilePath file(source);
        m_strFileName = file.GetFileTitle();
        m_filePath = file;
        // The document holds what the file holds. With the library open the caption stays
        // the library's, and the library offers to store these images into its icon.
        MarkSaved();
        if (m_library.IsLibraryOpen())
            m_library.DocumentReplaced();
        else
            m_notices.SetCaption(m_strFileName + " - " + kAppName);
        // Images out of an executable or a library (whatever its name) leave the document
        // untitled: Save asks for a name and never writes an icon over the file.
    } else {
        m_bModified = true;
    }
    return true;
}

// Images larger than the document takes are left out without a word; those that only lack
// room are counted, so the user learns what did not come over.
void CQuindelDlg::TellImagesNotOpened(const std::string& name, int fitting, int taken)
{
    const int left = fitting - taken;
    if (left <= 0)
        return;
    if (taken == 0)
        ShowMessage("icon_images_no_room",
            "The document already holds %d images, as many as it can: nothing of the chosen icon of '%s' "
            "was opened.",
            kIconInformation, kButtonsOk, { kMaxImages, name });
    else if (left == 1)
        ShowMessage("icon_image_not_opened",
            "The chosen icon of '%s' has %d images of up to 32 pixels, and the document had room for only %d "
            "of them (a document holds at most %d images). The last one was not opened.",
            kIconInformation, kButtonsOk, { name, fitting, taken, kMaxImages });
    else
        ShowMessage("icon_images_not_opened",
            "The chosen icon of '%s' has %d images of up to 32 pixels, and the document had room for only %d "
            "of them (a document holds at most %d images). The last %d were not opened.",
            kIconInformation, kButtonsOk, { name, fitting, taken, kMaxImages, left });
}

int CQuindelDlg::TakeIconInfos(const std::vector<const CIconInfo*>& items, bool replace)
{
    const int fitting = static_cast<int>(std::count_if(items.begin(), items.end(), Fits));
    const int room = replace ? kMaxImages : kMaxImages - m_nImageCount;
    if (fitting == 0 || room <= 0)
        return 0;
    m_notices.StopAniPreview();
    if (m_canvas)
        m_canvas->RemoveSelection();
    if (replace) {
        // Nothing of the document before stays: no undo steps, rates or entries kept for saving.
        ForgetKeptEntries();
        for (int i = 0; i < kMaxImages; ++i) {
            ResetHistory(i);
            Slot(i).rate = Slot(i).savedRate = 0;
        }
        m_nImageCount = 0;
        m_nCurrentImage = -1;
    }
    const int firstNew = m_nImageCount;
    const CIconInfo* firstItem = nullptr;
    for (const CIconInfo* item : items) {
        if (!Fits(item))
            continue;
        // The first ones in order, as many as there is room for; the caller tells the rest.
        if (m_nImageCount - firstNew >= room)
            break;
        if (!AddImage(item->m_nWidth, item->m_nHeight, SlotDepth(item->m_nBitCount), nullptr, false))
            break;
        const int index = m_nImageCount - 1;
        IconInfoToDib(GetImage(index), item);
        RememberAsLoaded(index);
        if (item->m_nKind & kIconKindCursor)
            Slot(index).hotspot
                = item->m_nHotspotX >= 0 ? POINT { item->m_nHotspotX, item->m_nHotspotY } : POINT {};
        if (!firstItem)
            firstItem = item;
    }
    const int taken = m_nImageCount - firstNew;
    if (taken == 0)
        return 0;
    if (replace)
        for (int i = m_nImageCount; i < kMaxImages; ++i)
            Slot(i).image.Destroy();
    if (firstItem->m_nKind & kIconKindCursor) {
        const POINT hotspot = Slot(firstNew).hotspot;
        m_nHotspotX = hotspot.x;
        m_nHotspotY = hotspot.y;
        ApplyDocumentType(kDocumentCursor);
        MarkHotspotOnCanvas();
    } else {
        m_nHotspotX = kNoHotspot;
        m_nHotspotY = 0;
        ApplyDocumentType(kDocumentIcon);
    }
    m_notices.SlotsChanged(true);
    m_nCurrentImage = -1;
    SelectImage(firstNew);
    return taken;
}
