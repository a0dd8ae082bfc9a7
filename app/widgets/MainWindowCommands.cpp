// The main window's command path: its buttons, their drop-down menus, the
// recent-file menu, exit, drops, the export request and the tool windows that
// follow the window.

#include "app/CommandIds.h"
#include "app/Globals.h"
#include "app/QuindelDlg.h"
#include "app/RecentMenu.h"
#include "app/commands/WindowCommands.h"
#include "app/widgets/IconsViewWidget.h"
#include "app/widgets/MainWindowMenuPort.h"
#include "app/widgets/ProgramIcons.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "app/widgets/ToolButtons.h"
#include "app/widgets/ToolWindows.h"
#include "canvas/widgets/DroppedFiles.h"
#include "iconfiles/widgets/RecentFileIcon.h"
#include "image/ColorValue.h"
#include "support/LanguageManager.h"
#include "support/TextFormat.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/EditControls.h"
#include "ui/IconSlider.h"
#include "ui/UiText.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>

using namespace qn::app;

namespace {

void AddMenuEntries(QMenu* menu, const std::vector<SOpenMenuEntry>& entries, int defaultCommand)
{
    for (const SOpenMenuEntry& entry : entries) {
        QString text = qn::ui::ToQt(entry.text);
        switch (entry.kind) {
        case SOpenMenuEntry::Kind::Separator:
            menu->addSeparator();
            break;
        case SOpenMenuEntry::Kind::Overflow: {
            QMenu* more = menu->addMenu(text);
            AddMenuEntries(more, entry.children, defaultCommand);
            break;
        }
        case SOpenMenuEntry::Kind::Empty:
            menu->addAction(text)->setEnabled(false);
            break;
        case SOpenMenuEntry::Kind::File: {
            // A missing file is shown, without its icon, until opening it fails.
            QAction* action = menu->addAction(RecentFileIcon(entry.path), text);
            qn::ui::SetCommandId(action, entry.id);
            break;
        }
        case SOpenMenuEntry::Kind::Command: {
            QAction* action = menu->addAction(text);
            qn::ui::SetCommandId(action, entry.id);
            if (entry.id == defaultCommand) {
                QFont bold = action->font();
                bold.setBold(true);
                action->setFont(bold);
            }
            break;
        }
        }
    }
}

} // namespace

void CQuindelDlgWidget::BuildOpenMenu()
{
    m_recentMenu->clear();
    CQuindelDlg& doc = Document();
    AddMenuEntries(m_recentMenu,
        BuildOpenMenuEntries(
            doc.m_iconsHistory, doc.m_cursorsHistory, doc.m_executablesHistory, g_languageManager),
        kOpenModeDialog);
}

int CQuindelDlgWidget::ChosenCommand(int buttonId, QMenu* menu)
{
    CButtonST* button = Button(buttonId);
    if (button->m_nMenuResult == 0)
        button->m_nMenuResult = button->TrackMenu(menu, this);
    return static_cast<int>(button->m_nMenuResult);
}

void CQuindelDlgWidget::OnCommand(int id)
{
    RunCommand(id);
    RefreshFromState();
}

void CQuindelDlgWidget::RunCommand(int id)
{
    CQuindelDlg& doc = Document();
    switch (id) {
    case kIdCloseButton:
    case kCmdExit:
        OnExit();
        return;
    case kCmdShowSplash:
        RunSplash();
        return;
    case kIdMinimizeButton:
        showMinimized();
        return;
    case kIdHelpButton:
        ShowHelp("");
        return;
    case kIdCaptionIcon:
        OnCaptionIcon();
        return;
    // The buttons act like their menu items, through the same port, so that the strip's
    // further selection is used or emptied the same way.
    case kIdNewIconButton:
        if (m_menuPort->QuerySaveDocument())
            m_menuPort->NewDocument(kDocumentIcon);
        return;
    case kIdOpenButton:
        m_menuPort->ShowOpenDialog(static_cast<int>(Button(kIdOpenButton)->m_nMenuResult));
        return;
    case kIdSaveButton:
        doc.DoSave(static_cast<int>(Button(kIdSaveButton)->m_nMenuResult));
        return;
    case kIdAddButton:
        m_menuPort->AddImageByCommand(static_cast<int>(Button(kIdAddButton)->m_nMenuResult));
        return;
    case kIdDeleteButton:
        m_menuPort->DeleteSelectedImages();
        return;
    case kIdMoveUpButton:
        m_menuPort->MoveImageUp();
        return;
    case kIdMoveDownButton:
        m_menuPort->MoveImageDown();
        return;
    case kIdSizeButton:
        if (int command = ChosenCommand(kIdSizeButton, m_sizeMenu))
            m_menuPort->ResizeImage(command);
        return;
    case kIdDepthButton:
        if (int command = ChosenCommand(kIdDepthButton, m_depthMenu))
            m_menuPort->SetColorDepth(command);
        return;
    case kIdEffectsButton:
        OnEffectsButton();
        return;
    case kIdTypeButton: {
        CButtonST* type = Button(kIdTypeButton);
        if (type->m_nMenuResult == 0) {
            // Asked from the face: the properties need an animated cursor.
            for (QAction* action : m_typeMenu->actions()) {
                if (qn::ui::CommandId(action) == kCmdAniProperties)
                    action->setEnabled(doc.m_nDocumentType == kDocumentAniCursor);
            }
            type->m_nMenuResult = type->TrackMenu(m_typeMenu, this);
            for (QAction* action : m_typeMenu->actions())
                action->setEnabled(true);
        }
        if (type->m_nMenuResult != 0)
            doc.SetDocumentType(static_cast<int>(type->m_nMenuResult));
        return;
    }
    case kIdRateSlider:
    case kIdRateEdit: {
        const int rate = id == kIdRateSlider ? m_rateSlider->value() : m_rateEdit->GetInt();
        doc.SetRate(rate, Strip()->Model().OtherSelectedImages());
        // The rates just set are the new base that the speed slider scales.
        QSignalBlocker quiet(m_speedSlider);
        m_speedSlider->setValue(0);
        return;
    }
    case kIdSpeedSlider:
        doc.ScaleRates(m_speedSlider->value());
        return;
    case kIdAlphaSlider:
        doc.SetAlphaLevel(m_alphaSlider->value());
        m_stripPlace->update();
        return;
    case kIdMatteButton:
        doc.SetMatteColor(Button(kIdMatteButton)->GetFaceColor());
        m_stripPlace->update();
        return;
    case kIdStripSlider:
        OnStripSlider();
        return;
    case kIdAniPreview:
        ToggleAniPreview();
        return;
    case kIdScreenCaptureButton:
        SwitchScreenCapture();
        return;
    default:
        // The tool column, the locks, Undo and Redo go where their keys go.
        if (!RouteWindowCommand(*m_menuPort, id))
            CToolDlg::OnCommand(id);
    }
}

bool CQuindelDlgWidget::OnExit()
{
    if (!Document().QueryExit())
        return false;
    RunSplash();
    EndAtOnce();
    return true;
}

bool CQuindelDlgWidget::OnEndSession()
{
    if (m_closing)
        return true;
    if (!Document().QueryExit())
        return false;
    // Everything unsaved is answered for: the program goes with the session, without the
    // splash window nobody would be there to close.
    EndAtOnce();
    return true;
}

void CQuindelDlgWidget::EndAtOnce()
{
    m_closing = true;
    OnDestroy();
    EndDialog(qn::ui::kIdOk);
}

void CQuindelDlgWidget::closeEvent(QCloseEvent* event)
{
    // The window system's close asks like the close button; a refused exit keeps the window.
    if (m_closing || OnExit())
        event->accept();
    else
        event->ignore();
}

void CQuindelDlgWidget::keyPressEvent(QKeyEvent* event)
{
    if (TranslateAccelerator(*event))
        return;
    CToolDlg::keyPressEvent(event);
}

void CQuindelDlgWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CQuindelDlgWidget::TellSilentDrop(int seconds)
{
    TellSilence("drop_silent",
        "The program the files were dragged from did not answer for %d seconds: nothing is dropped.", seconds,
        true);
}

void CQuindelDlgWidget::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths;
    if (!m_droppedFiles->Read(*event, paths)) {
        event->ignore();
        TellSilentDrop(m_droppedFiles->SilentSeconds());
        return;
    }
    event->acceptProposedAction();
    if (!paths.empty())
        Document().OnDropFiles(paths, event->modifiers() & Qt::ControlModifier);
}

void CQuindelDlgWidget::OnExportRequest()
{
    // A minimised or maximised window comes back at its normal size.
    if (isMinimized() || isMaximized())
        showNormal();
    activateWindow();
    // The menu's Paste as new image: the same formats, and the same refusal of
    // pictures larger than an image can be.
    m_menuPort->PasteAsNewImage();
}

void CQuindelDlgWidget::mouseMoveEvent(QMouseEvent* event)
{
    QRect before = WindowRect();
    CToolDlg::mouseMoveEvent(event);
    if (IsTracking())
        m_toolWindows->MoveWith(before, WindowRect());
}
