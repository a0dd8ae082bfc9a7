// The search window's controls: one row each, with its identifier, place and anchors, in the
// order they are made, and the lists its combos offer.

#include "iconfiles/IconSearchFilters.h"
#include "iconfiles/widgets/IconDialog.h"
#include "iconfiles/widgets/IconsListCtrlWidget.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ChoiceWindowBtn.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/ListCtrlEx.h"
#include "ui/ShellTreeCtrl.h"
#include "ui/SplitterCtrl.h"
#include "ui/WindowLayout.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace {

using qn::ui::ControlKind;
using C = CIconDialog;

// Template: 393 x 273 dialog units, resizable.
constexpr qn::ui::SControlLayout kControls[] = {
    { .id = C::kIdSubfolders, .kind = ControlKind::Button, .rect = { 7, 4, 68, 14 }, .text = "Subfolders" },
    { .id = C::kIdScan,
        .kind = ControlKind::Button,
        .rect = { 77, 4, 63, 14 },
        .bottomRight = { 20, 0 },
        .text = "Scan folder" },
    { .id = C::kIdFoldersHistory,
        .kind = ControlKind::Button,
        .rect = { 7, 20, 122, 14 },
        .bottomRight = { 20, 0 },
        .text = "Folders history" },
    { .id = C::kIdTree, .rect = { 7, 37, 122, 150 }, .bottomRight = { 20, 0 } },
    { .id = C::kIdSplitter, .rect = { 7, 187, 122, 6 }, .bottomRight = { 20, 0 } },
    { .id = C::kIdFileList, .rect = { 7, 193, 122, 51 }, .bottomRight = { 20, 100 } },
    { .id = C::kIdMasks, .rect = { 142, 5, 78, 12 }, .topLeft = { 20, 0 }, .bottomRight = { 55, 0 } },
    { .id = C::kIdType, .rect = { 224, 5, 53, 12 }, .topLeft = { 55, 0 }, .bottomRight = { 70, 0 } },
    { .id = C::kIdSize,
        .rect = { 280, 4, 51, 14 },
        .topLeft = { 70, 0 },
        .bottomRight = { 85, 0 },
        .text = "Size" },
    { .id = C::kIdColors,
        .rect = { 334, 4, 52, 14 },
        .topLeft = { 85, 0 },
        .bottomRight = { 100, 0 },
        .text = "Colors" },
    { .id = C::kIdSeparator, .rect = { 136, 22, 251, 1 }, .topLeft = { 20, 0 }, .bottomRight = { 100, 0 } },
    { .id = C::kIdFileNames,
        .kind = ControlKind::Button,
        .rect = { 136, 27, 81, 14 },
        .topLeft = { 20, 0 },
        .bottomRight = { 20, 0 },
        .text = "Filenames" },
    { .id = C::kIdFormats,
        .kind = ControlKind::Button,
        .rect = { 220, 27, 81, 14 },
        .topLeft = { 20, 0 },
        .bottomRight = { 20, 0 },
        .text = "Formats" },
    { .id = C::kIdImagesFilter,
        .rect = { 304, 27, 82, 14 },
        .topLeft = { 20, 0 },
        .bottomRight = { 100, 0 },
        .text = "Images filter" },
    { .id = C::kIdGrid, .rect = { 136, 44, 250, 153 }, .topLeft = { 20, 0 }, .bottomRight = { 100, 100 } },
    // The info, name and path lines each take a row of their own, as wide as the grid: the
    // longest info line (a cursor's, with its hotspot) shows whole.
    { .id = C::kIdInfoLabel,
        .kind = ControlKind::Static,
        .rect = { 137, 204, 33, 8 },
        .topLeft = { 20, 100 },
        .bottomRight = { 20, 100 },
        .text = "Info" },
    { .id = C::kIdInfo, .rect = { 172, 202, 214, 12 }, .topLeft = { 20, 100 }, .bottomRight = { 100, 100 } },
    { .id = C::kIdNameLabel,
        .kind = ControlKind::Static,
        .rect = { 137, 219, 33, 8 },
        .topLeft = { 20, 100 },
        .bottomRight = { 20, 100 },
        .text = "Name" },
    { .id = C::kIdName, .rect = { 172, 217, 214, 12 }, .topLeft = { 20, 100 }, .bottomRight = { 100, 100 } },
    { .id = C::kIdPathLabel,
        .kind = ControlKind::Static,
        .rect = { 137, 234, 33, 8 },
        .topLeft = { 20, 100 },
        .bottomRight = { 20, 100 },
        .text = "Path" },
    { .id = C::kIdPath, .rect = { 172, 232, 214, 12 }, .topLeft = { 20, 100 }, .bottomRight = { 100, 100 } },
    { .id = C::kIdBottomLine,
        .rect = { 7, 249, 380, 1 },
        .topLeft = { 0, 100 },
        .bottomRight = { 100, 100 } },
    { .id = C::kIdStatus,
        .kind = ControlKind::Static,
        .rect = { 7, 257, 8, 8 },
        .topLeft = { 0, 100 },
        .bottomRight = { 80, 100 },
        .style = SS_PATHELLIPSIS },
    { .id = C::kIdOpenActionLabel,
        .kind = ControlKind::Static,
        .rect = { 18, 257, 58, 8 },
        .topLeft = { 90, 100 },
        .bottomRight = { 90, 100 },
        .text = "Open action",
        .style = SS_RIGHT },
    { .id = C::kIdOpenAction,
        .rect = { 82, 255, 117, 12 },
        .topLeft = { 90, 100 },
        .bottomRight = { 100, 100 } },
    { .id = qn::ui::kIdHelpCommand,
        .kind = ControlKind::Button,
        .rect = { 203, 254, 58, 14 },
        .topLeft = { 100, 100 },
        .bottomRight = { 100, 100 },
        .icon = qn::ui::kIconHelpCaptionButton,
        .text = "Help" },
    { .id = qn::ui::kIdOk,
        .kind = ControlKind::Button,
        .rect = { 265, 254, 58, 14 },
        .topLeft = { 100, 100 },
        .bottomRight = { 100, 100 },
        .icon = qn::ui::kIconButtonOk,
        .text = "OK" },
    { .id = qn::ui::kIdCancel,
        .kind = ControlKind::Button,
        .rect = { 327, 254, 58, 14 },
        .topLeft = { 100, 100 },
        .bottomRight = { 100, 100 },
        .icon = qn::ui::kIconButtonCancel,
        .text = "Cancel" },
};
// The layout is measured in dialog units, with a template size of 393 by 273. CreateControls sizes
// the window from it, and OnInitDialog anchors the controls from the same rows.
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 393, 273 }, kControls };

// The order of these texts is what the indices 0 to 3 mean in GetChosenIcons and GetOpenAction:
// open, add, then open and add for only the selected format.
const char* const kOpenActions[]
    = { "open icon", "add icon", "open only selected format", "add only selected format" };

// A sunken horizontal frame used for the separator under the filters and for the line above the
// status row.
QFrame* Line(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Ids the switch below does not name get a read-only line edit, such as the info, name and path
// rows, whose text comes only from the grid's selection.
QLineEdit* ReadOnlyEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    return edit;
}

// Chooses the widget class for a layout row's id. CreateControls later fetches each one with
// LayoutControl, whose type must match the class made here.
QWidget* MakeControl(QWidget* dialog, int id)
{
    switch (id) {
    case C::kIdTree:
        return new CMFCShellTreeCtrlEx(dialog);
    case C::kIdSplitter:
        return new CSplitterCtrl(dialog);
    case C::kIdFileList:
        return new CListCtrlEx(dialog);
    case C::kIdMasks: {
        auto* combo = new QComboBox(dialog);
        // The masks can be typed as well as picked, and NoInsert keeps typed masks out of the
        // list, so the list holds only kSearchMaskLists.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // The masks are what the user typed: a completion from the list would widen the search.
        combo->setCompleter(nullptr);
        return combo;
    }
    // The type and open action combos are filled in CreateControls, and the open action one again
    // in try-open mode by SetUpOpenActions.
    case C::kIdType:
    case C::kIdOpenAction:
        return new QComboBox(dialog);
    // The size, color and images filters share one class of button with checkable choices. Only
    // the images filter gets mark buttons and is refilled after each scan.
    case C::kIdSize:
    case C::kIdColors:
    case C::kIdImagesFilter:
        return new CChoiceWindowBtn(dialog);
    case C::kIdSeparator:
    case C::kIdBottomLine:
        return Line(dialog);
    case C::kIdGrid:
        return new CIconsListCtrlWidget(dialog);
    default:
        return ReadOnlyEdit(dialog);
    }
}

} // namespace

const qn::ui::SWindowLayout& CIconDialog::Layout()
{
    // Returns the same static layout that CreateControls built from, so anchoring in OnInitDialog
    // matches the created controls row for row.
    return kLayout;
}

void CIconDialog::CreateControls()
{
    // The window is sized from the template before the controls are made, so each row's rectangle
    // is placed within the final dialog size.
    resize(kLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(
        this, kLayout, [this](const qn::ui::SControlLayout& row) { return MakeControl(this, row.id); });
    using qn::ui::LayoutControl;
    // Each pointer is fetched by its layout id, and every member used later by the dialog is set
    // here before the constructor makes its connects.
    m_btnSubfolders = LayoutControl<CButtonST>(this, kIdSubfolders);
    m_btnScan = LayoutControl<CButtonST>(this, kIdScan);
    m_btnHistory = LayoutControl<CButtonST>(this, kIdFoldersHistory);
    m_tree = LayoutControl<CMFCShellTreeCtrlEx>(this, kIdTree);
    m_splitter = LayoutControl<CSplitterCtrl>(this, kIdSplitter);
    m_fileList = LayoutControl<CListCtrlEx>(this, kIdFileList);
    m_masks = LayoutControl<QComboBox>(this, kIdMasks);
    m_type = LayoutControl<QComboBox>(this, kIdType);
    m_sizes = LayoutControl<CChoiceWindowBtn>(this, kIdSize);
    m_colors = LayoutControl<CChoiceWindowBtn>(this, kIdColors);
    m_btnFileNames = LayoutControl<CButtonST>(this, kIdFileNames);
    m_btnFormats = LayoutControl<CButtonST>(this, kIdFormats);
    m_imagesFilter = LayoutControl<CChoiceWindowBtn>(this, kIdImagesFilter);
    m_grid = LayoutControl<CIconsListCtrlWidget>(this, kIdGrid);
    m_info = LayoutControl<QLineEdit>(this, kIdInfo);
    m_name = LayoutControl<QLineEdit>(this, kIdName);
    m_path = LayoutControl<QLineEdit>(this, kIdPath);
    m_status = LayoutControl<QLabel>(this, kIdStatus);
    m_openAction = LayoutControl<QComboBox>(this, kIdOpenAction);
    // Mask lists, search types and open actions are added in array order. LoadControls,
    // SearchTypeSelection and SearchQueryMask rely on combo indices matching kSearchMaskLists,
    // kSearchTypes and kOpenActions.
    for (const char* masks : kSearchMaskLists)
        m_masks->addItem(masks);
    for (const SSearchType& type : kSearchTypes)
        m_type->addItem(type.text);
    for (const char* action : kOpenActions)
        m_openAction->addItem(action);
    // The status shows folder paths, so plain text keeps a name that looks like markup from being
    // read as rich text.
    m_status->setTextFormat(Qt::PlainText);
    // The size filter has no mark buttons, unlike the images filter, which gets them in
    // OnInitDialog.
    m_sizes->SetMarkButtons(false, "", "", "");
}
