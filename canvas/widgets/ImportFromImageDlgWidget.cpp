// The import window's life and its value controls: the picture it opens on, the number edits
// exchanged with the core, the size, filter and proportion buttons, the preview of the
// result, and the settings stored however the window ends.

#include "canvas/widgets/ImportFromImageDlgWidget.h"

#include "canvas/widgets/ImageAreaSelectionWidget.h"
#include "platform/MessageBoxCodes.h"
#include "support/FilePath.h"
#include "support/LanguageManager.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/EditControls.h"
#include "ui/IconResources.h"
#include "ui/ListCtrlEx.h"
#include "ui/MainWindowPort.h"
#include "ui/MessageDlg.h"
#include "ui/PreviewBitmap.h"
#include "ui/ShellTreeCtrl.h"
#include "ui/SplitterCtrl.h"
#include "ui/SysColors.h"
#include "ui/ToolDlg.h"
#include "ui/Translate.h"
#include "ui/UiText.h"
#include "ui/WindowLayout.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>

using namespace qn::canvas::import_ids;

namespace {

constexpr const char* kSharedSection = "Search";
constexpr const char* kFilterSection = "Import_filter";
constexpr const char* kHelpTopic = "impicon.html";

// Each action carries its command id, so a pick is known by id rather than by its text. Items keep
// their given order, and the caller owns the returned menu.
std::unique_ptr<QMenu> MakeMenu(std::initializer_list<std::pair<int, const char*>> items)
{
    auto menu = std::make_unique<QMenu>();
    for (const auto& [id, text] : items)
        qn::ui::SetCommandId(menu->addAction(QString::fromUtf8(text)), id);
    return menu;
}

} // namespace

// The core is built before any control from the stored settings and from whether a picture was
// handed in, passed once as is and once negated. m_workingFolder binds to the caller's string,
// which must outlive the window. Controls, browse controls and menus are made in that order:
// CreateMenus attaches to m_setSize and m_filter, which must exist by then.
CImportFromImageDlgWidget::CImportFromImageDlgWidget(
    const SSource& source, std::string& workingFolder, QWidget* parent)
    : CResizableDialog(parent)
    , m_source(source)
    , m_workingFolder(workingFolder)
    , m_core(SImportSettings::Load(), source.picture != nullptr, source.picture == nullptr,
          source.libraryForeign)
{
    setWindowTitle(QStringLiteral("Import from image"));
    qn::ui::SetControlId(this, 218);
    CreateControls();
    PrepareBrowseControls();
    CreateMenus();
}

CImportFromImageDlgWidget::~CImportFromImageDlgWidget() = default;

void CImportFromImageDlgWidget::CreateMenus()
{
    m_sizeMenu
        = MakeMenu({ { kCmdSize16, "16 x 16" }, { kCmdSize24, "24 x 24" }, { kCmdSize32, "32 x 32" } });
    m_filterMenu = MakeMenu({ { kCmdFilterOff, "Off" }, { kCmdFilterWeak, "Bilinear weak" },
        { kCmdFilterNormal, "Bilinear normal" }, { kCmdFilterStrong, "Bilinear strong" } });
    m_setSize->SetMenu(m_sizeMenu.get(), 0, false);
    m_filter->SetMenu(m_filterMenu.get(), 0, false);
    // Only the filter menu's texts are looked up in kFilterSection; the size menu keeps its
    // numbers as written.
    m_filter->SetMenuLanguage(&g_languageManager, kFilterSection);
}

bool CImportFromImageDlgWidget::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    // Taken before anything below can move the working folder, so that OnCancel can put it back.
    m_savedFolder = m_workingFolder;
    // The window shares its texts with the search window; its own section has the last word.
    qn::ui::TranslateDialog(g_languageManager, kSharedSection, this);
    qn::ui::TranslateDialog(g_languageManager, kSection, this);
    // Only the first three actions are offered (the list is translated whole first).
    while (m_openAction->count() > kImportActionCount)
        m_openAction->removeItem(m_openAction->count() - 1);
    // The preview draws the core's result in place through this pointer, which holds as long as
    // the core, a member of this window.
    m_preview->m_pImage = &m_core.Result();
    m_preview->m_backgroundColor = qn::ui::GetSysColor(qn::ui::SysColor::ButtonFace);

    if (m_source.picture) {
        m_core.Area().SetImage(*m_source.picture);
        // A pasted picture is reported as 32 bits in the info box.
        m_bitDepth = 32;
    } else if (!m_source.path.empty()) {
        IoResult why;
        // LoadFile returns the bit depth, with 0 meaning the file gave no picture; a non-empty
        // reason with a non-zero depth means it was read only in part.
        m_bitDepth = m_core.Area().LoadFile(m_source.path, true, &why);
        m_picturePath = m_source.path;
        // The folder the user chose the file in is browsed, whether or not the file could be
        // read: the window offers its other pictures.
        m_workingFolder = CFilePath(m_source.path).GetFolder();
        if (m_bitDepth == 0) {
            // Said once the window shows, over it: the window stays open to pick another.
            QMetaObject::invokeMethod(
                this, [this, why] { TellPickFailed(m_picturePath, why); }, Qt::QueuedConnection);
        } else if (!why.reason.empty()) {
            QMetaObject::invokeMethod(
                this, [this, why] { TellPickReadInPart(m_picturePath, why); }, Qt::QueuedConnection);
        }
    }
    // A fixed open action still shows the core's choice, but the user cannot change it.
    if (m_core.OpenActionFixed())
        m_openAction->setEnabled(false);
    m_openAction->setCurrentIndex(m_core.GetOpenAction());

    qn::ui::AnchorLayoutControls(*this, Layout());
    ShowFilterText();
    // The edits are filled from the core's texts here, so that ApplyToCore, reached through
    // OnOpenActionChanged below, reads these values back rather than empty fields.
    ExchangeToControls();
    if (m_core.IsBrowseMode()) {
        SetUpBrowseMode();
    } else {
        for (QWidget* browse : std::initializer_list<QWidget*> {
                 m_masks, m_subfolders, m_scanButton, m_tree, m_splitter, m_list })
            browse->hide();
    }
    m_areaView->UpdateLayout();
    // Besides handing the current action to the core, this runs ApplyToCore, which first sets
    // whether OK is enabled.
    OnOpenActionChanged();
    // A file that failed shows "error" and its path. With neither a picture nor a path,
    // ShowImageInfo(0) clears both boxes.
    if (m_bitDepth == 0 && !m_picturePath.empty())
        ShowPickFailed(m_picturePath);
    else
        ShowImageInfo(m_bitDepth);
    raise();
    return true;
}

void CImportFromImageDlgWidget::ShowFilterText()
{
    // Any command other than off, weak or normal shows as "Bilinear strong". The English text is
    // used only when the language file has no text for that command.
    const int command = FilterCommandOfLevel(m_core.Level());
    const char* english = command == kCmdFilterOff ? "Filter off"
        : command == kCmdFilterWeak                ? "Bilinear weak"
        : command == kCmdFilterNormal              ? "Bilinear normal"
                                                   : "Bilinear strong";
    m_filter->setText(qn::ui::ToQt(g_languageManager.GetTextById(kFilterSection, command, english)));
}

// The check state and the icon are always set together, so a toggle's look never disagrees with
// its state.
void CImportFromImageDlgWidget::ShowToggle(CButtonST* button, bool on)
{
    button->SetCheck(on);
    button->SetIcon(on ? qn::ui::kIconSwitchOn : qn::ui::kIconSwitchOff);
}

void CImportFromImageDlgWidget::ExchangeFromControls()
{
    CImportFromImageDlg::STexts& texts = m_core.Texts();
    // The order must match m_edits: indices 4 and 5 are the icon width and height edits, which
    // ExchangeToControls enables separately.
    std::string* fields[6] = { &texts.areaX, &texts.areaY, &texts.areaWidth, &texts.areaHeight,
        &texts.iconWidth, &texts.iconHeight };
    for (int i = 0; i < 6; ++i)
        *fields[i] = m_edits[i]->GetText();
}

void CImportFromImageDlgWidget::ExchangeToControls()
{
    const CImportFromImageDlg::STexts& texts = m_core.Texts();
    const std::string* fields[6] = { &texts.areaX, &texts.areaY, &texts.areaWidth, &texts.areaHeight,
        &texts.iconWidth, &texts.iconHeight };
    // Only an edit whose text differs from the core's is rewritten.
    for (int i = 0; i < 6; ++i)
        if (m_edits[i]->GetText() != *fields[i])
            m_edits[i]->SetText(*fields[i]);
    for (CEditEx* edit : { m_edits[4], m_edits[5] })
        edit->setEnabled(m_core.IconSizeEditable());
    ShowToggle(m_equal, m_core.IsEqual());
    ShowToggle(m_keepProportion, m_core.KeepsProportion());
    ShowFilterText();
}

// The typed values are read first so that change sees them, then what the core decided is written
// back. For example, OnKeepProportionButton passes Stays, so the area view is not laid out again.
// If no OK button is found, that step is skipped.
void CImportFromImageDlgWidget::ApplyToCore(const std::function<void()>& change, EArea area)
{
    ExchangeFromControls();
    change();
    ExchangeToControls();
    if (area == EArea::MayMove)
        m_areaView->UpdateLayout();
    m_preview->update();
    // Without a picture there is nothing to take.
    if (QWidget* ok = qn::ui::FindControl(this, qn::ui::kIdOk))
        ok->setEnabled(m_core.HasResult());
}

void CImportFromImageDlgWidget::UpdateResult()
{
    ApplyToCore([this] { m_core.UpdateResult(); });
}

void CImportFromImageDlgWidget::OnOpenActionChanged()
{
    ApplyToCore([this] { m_core.OnOpenActionChanged(m_openAction->currentIndex()); });
}

void CImportFromImageDlgWidget::OnArrow(int edit, int delta)
{
    ApplyToCore([&] {
        // The icon edits go to the icon-size arrow, with a flag telling height from width; every
        // other index is an area edit passed on as is.
        if (edit == kIconWidth || edit == kIconHeight)
            m_core.OnIconSizeArrow(edit == kIconHeight, delta);
        else
            m_core.OnAreaArrow(edit, delta);
    });
}

void CImportFromImageDlgWidget::OnSetSizeButton()
{
    // A non-zero m_nMenuResult is a command already picked from the button's own menu; otherwise
    // the menu is tracked now. It is reset to 0 so the next click does not reuse an old pick.
    unsigned command = m_setSize->m_nMenuResult;
    if (command == 0)
        command = m_setSize->TrackMenu(m_sizeMenu.get(), this);
    m_setSize->m_nMenuResult = 0;
    const int side = SideOfSizeCommand(int(command));
    // A side of 0, from a dismissed menu or an unknown command, changes nothing.
    if (side != 0)
        ApplyToCore([&] { m_core.OnSetSize(side); });
}

void CImportFromImageDlgWidget::OnFilterButton()
{
    unsigned command = m_filter->m_nMenuResult;
    if (command == 0)
        command = m_filter->TrackMenu(m_filterMenu.get(), this);
    m_filter->m_nMenuResult = 0;
    if (command != 0)
        ApplyToCore([&] { m_core.OnFilterCommand(int(command)); }, EArea::Stays);
}

void CImportFromImageDlgWidget::OnCommand(int id)
{
    switch (id) {
    case kEqualButton:
        ApplyToCore([this] { m_core.OnEqualButton(); });
        return;
    case kKeepProportionButton:
        ApplyToCore([this] { m_core.OnKeepProportionButton(); }, EArea::Stays);
        return;
    case kSetSizeButton:
        OnSetSizeButton();
        return;
    case kFilterButton:
        OnFilterButton();
        return;
    case kScanButton:
        if (ScanRunning())
            StopScan();
        else
            StartScan();
        return;
    case kSubfoldersButton:
        // Only the button flips here; the core learns the setting in done().
        ShowToggle(m_subfolders, !m_subfolders->GetCheck());
        return;
    case kSplitter:
        ReanchorAllControls();
        // The splitter's offset is added to the window's minimum height, so the browse column
        // cannot be squeezed away.
        SetMinSizeExtra({ 0, m_splitter->Offset() });
        return;
    case qn::ui::kIdHelpCommand:
        // Help is shown only when the main window is a CToolDlg; otherwise the command does
        // nothing.
        if (auto* main = dynamic_cast<CToolDlg*>(g_pMainDlg ? g_pMainDlg->MainWindow() : nullptr))
            main->ShowHelp(kHelpTopic);
        return;
    default:
        CResizableDialog::OnCommand(id);
    }
}

std::string CImportFromImageDlgWidget::GetImagePath()
{
    // A side effect: asking for the path moves the working folder to its folder.
    if (!m_picturePath.empty())
        m_workingFolder = CFilePath(m_picturePath).GetFolder();
    return m_picturePath;
}

void CImportFromImageDlgWidget::ShowImageInfo(int bitDepth)
{
    if (bitDepth == 0) {
        m_info->SetText("");
        m_name->SetText("");
        return;
    }
    const CDib& picture = m_core.Area().Picture();
    // For example, a 640 by 480 picture read at 24 bits shows "640x480, 24 bit(s)".
    m_info->SetText(std::to_string(picture.GetWidth()) + "x" + std::to_string(picture.GetHeight()) + ", "
        + std::to_string(bitDepth) + " bit(s)");
    m_name->SetText(m_picturePath);
}

void CImportFromImageDlgWidget::ShowPickFailed(const std::string& path)
{
    // The failed path is kept, so GetImagePath and the later info call still name it.
    m_picturePath = path;
    m_info->SetText("error");
    m_name->SetText(path);
}

void CImportFromImageDlgWidget::TellPickFailed(const std::string& path, const IoResult& why)
{
    // The message names only the file, not its folder.
    RunMessageDlg(PictureFailureMessage(CFilePath(path).GetFileName(), why), kIconWarning,
        qn::ui::kMessageButtonsOk, this);
}

void CImportFromImageDlgWidget::TellPickReadInPart(const std::string& path, const IoResult& why)
{
    const std::string message = PicturePartMessage(CFilePath(path).GetFileName(), why);
    // When PicturePartMessage has nothing to say, no box is shown.
    if (!message.empty())
        RunMessageDlg(message, kIconWarning, qn::ui::kMessageButtonsOk, this);
}

void CImportFromImageDlgWidget::keyPressEvent(QKeyEvent* event)
{
    // Browsing, Enter scans the folder, unless the list or the picture has the focus; a
    // window without the browse controls has no scan to start, and Enter means OK there.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget* focus = focusWidget();
    // Focus on the list, on any child of the list, or on the picture leaves Enter to the base
    // dialog.
    if (enter && m_core.IsBrowseMode() && focus != m_list && focus != m_areaView
        && !m_list->isAncestorOf(focus)) {
        StartScan();
        return;
    }
    CResizableDialog::keyPressEvent(event);
}

void CImportFromImageDlgWidget::OnOK()
{
    // The result is cut from what the controls show, typed sizes included.
    UpdateResult();
    // A pick that failed left nothing to take: the window stays for another pick or Cancel.
    if (!m_core.HasResult())
        return;
    accept();
}

void CImportFromImageDlgWidget::OnCancel()
{
    // This also undoes the move made when the window opened on a file, and any later moves.
    m_workingFolder = m_savedFolder;
    reject();
}

void CImportFromImageDlgWidget::done(int result)
{
    // The flag makes the settings save only once, even if done runs again. The scan is stopped
    // before the settings are gathered.
    if (!m_destroyed) {
        m_destroyed = true;
        ExchangeFromControls();
        if (m_scan)
            m_scan->Stop();
        m_scanTimer.stop();
        if (m_core.IsBrowseMode()) {
            // Masks and subfolders are read from the controls only in browse mode, where those
            // controls are shown.
            m_core.SetMasks(qn::ui::FromQt(m_masks->currentText()));
            m_core.SetSubfolders(m_subfolders->GetCheck());
        }
        m_core.SettingsToSave().Save(m_core.IsBrowseMode());
        // Position saving is turned off only for the window without browse controls.
        if (!m_core.IsBrowseMode())
            EnablePlacementSave(kImportSection, "Windows position", false);
    }
    CResizableDialog::done(result);
}
