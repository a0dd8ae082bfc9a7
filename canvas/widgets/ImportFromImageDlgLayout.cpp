// The import window's controls: one row each, with its identifier, place and anchors, in the
// order they are made; the number fields with their up-down arrows; and the room the browse
// mode's left column takes from the area view.

#include "canvas/widgets/ImageAreaSelectionWidget.h"
#include "canvas/widgets/ImportFromImageDlgWidget.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/EditControls.h"
#include "ui/IconResources.h"
#include "ui/ListCtrlEx.h"
#include "ui/PreviewBitmap.h"
#include "ui/ShellTreeCtrl.h"
#include "ui/SplitterCtrl.h"
#include "ui/WindowLayout.h"

#include <QComboBox>
#include <QFrame>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <functional>

using namespace qn::canvas::import_ids;
using qn::ui::ControlKind;
using qn::ui::SControlLayout;

namespace {

// Labels and the up-down arrows beside the number edits.
constexpr int kAreaLabel = 1077, kAreaXLabel = 1084, kAreaYLabel = 1085, kAreaWLabel = 1087,
              kAreaHLabel = 1088;
// Label identifiers for the right-hand column and the picture's texts; each letter label is tied
// to its edit and arrows through kNumberFields below.
constexpr int kIconSizeLabel = 1094, kIconXLabel = 1090, kIconYLabel = 1091;
constexpr int kPreviewLabel = 1099, kInfoLabel = 1059, kNameLabel = 1060, kOpenActionLabel = 1096;
constexpr int kSeparator = 1097;
// Up-down arrow identifiers, one per number edit; MakeControl finds an arrow's edit by looking up
// this identifier in kNumberFields.
constexpr int kArrowAreaX = 1120, kArrowAreaY = 1121, kArrowAreaW = 1122, kArrowAreaH = 1123;
constexpr int kArrowIconW = 1124, kArrowIconH = 1125;

// The open actions as the window's template lists them; the two that
// follow "open as new object" are not offered.
constexpr const char* kOpenActions[] = { "add as image to list", "insert as selection", "open as new object",
    "add autodetected images to list", "open as image list" };

// The browse mode's left column takes this much of the area view's room.
constexpr int kBrowseColumn = 146;

// Given as both anchors of every right-hand column control, so those controls shift together with
// the right edge instead of stretching.
constexpr SIZE kRight { 100, 0 };
constexpr SIZE kBottomLeft = ANCHOR_BOTTOM_LEFT;
constexpr SIZE kBottomRight = ANCHOR_BOTTOM_RIGHT;

// Template: 480 x 296 dialog units. The right-hand column stays at the top-right.
constexpr int kColumn = 366;
// Second anchor of the browse controls, and the area view's first anchor once
// MakeRoomForBrowseColumn runs, so the view's left edge follows the browse column's right edge.
constexpr SIZE kBrowseRight { 20, 0 };

// The six number fields in the order of CImportFromImageDlg::STexts, two to a line of the
// right-hand column: a letter, the edit and its arrows just after it.
struct SNumberField
{
    // Control identifiers of the letter label, the edit and its up-down arrows.
    int label, edit, arrow;
    const char* letter;
    int x, y, width; // x from the column's left edge
};
// Worked example for the first line: X's label sits at 366, its edit at 376 to 410 and its arrows
// at 410 to 419; Y starts at 422, so its arrows end at 473, the same right edge as Cancel (423 +
// 50) and the separator (7 + 466).
constexpr SNumberField kNumberFields[6] = {
    { kAreaXLabel, kAreaX, kArrowAreaX, "X", 0, 18, 34 },
    { kAreaYLabel, kAreaY, kArrowAreaY, "Y", 56, 18, 32 },
    { kAreaWLabel, kAreaWidth, kArrowAreaW, "W", 0, 32, 34 },
    { kAreaHLabel, kAreaHeight, kArrowAreaH, "H", 56, 32, 32 },
    { kIconXLabel, kIconWidth, kArrowIconW, "X", 0, 63, 34 },
    { kIconYLabel, kIconHeight, kArrowIconH, "Y", 56, 63, 32 },
};

// These rows are made before the number fields; the browse controls share x = 7 with the area view
// until MakeRoomForBrowseColumn moves the view past them.
constexpr SControlLayout kLeadingRows[] = {
    { kMasksCombo, ControlKind::Custom, { 7, 7, 140, 12 }, ANCHOR_TOP_LEFT, kBrowseRight },
    { kSubfoldersButton, ControlKind::Button, { 7, 22, 64, 14 }, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT,
        qn::ui::kIconSwitchOn, "Subfolders" },
    { kScanButton, ControlKind::Button, { 74, 22, 73, 14 }, ANCHOR_TOP_LEFT, kBrowseRight, 0, "Scan folder" },
    { kFolderTree, ControlKind::Custom, { 7, 39, 140, 96 }, ANCHOR_TOP_LEFT, kBrowseRight },
    { kSplitter, ControlKind::Custom, { 7, 135, 140, 4 }, ANCHOR_TOP_LEFT, kBrowseRight },
    { kFileList, ControlKind::Custom, { 7, 139, 140, 111 }, ANCHOR_TOP_LEFT, { 20, 100 } },
    { kAreaView, ControlKind::Custom, { 7, 7, 353, 243 }, ANCHOR_TOP_LEFT, kBottomRight },
    { kAreaLabel, ControlKind::Static, { kColumn, 7, 100, 8 }, kRight, kRight, 0, "Image area" },
    { kIconSizeLabel, ControlKind::Static, { kColumn, 52, 100, 8 }, kRight, kRight, 0, "Icon size " },
};
// These rows come after the eighteen number-field rows in kControls.
constexpr SControlLayout kTrailingRows[] = {
    { kEqualButton, ControlKind::Button, { kColumn, 80, 52, 14 }, kRight, kRight, qn::ui::kIconSwitchOff,
        "Equal" },
    { kSetSizeButton, ControlKind::Button, { kColumn + 55, 80, 52, 14 }, kRight, kRight, 0, "Set size" },
    { kKeepProportionButton, ControlKind::Button, { kColumn, 97, 107, 14 }, kRight, kRight,
        qn::ui::kIconSwitchOn, "Keep proportion" },
    { kPreviewLabel, ControlKind::Static, { kColumn, 118, 100, 8 }, kRight, kRight, 0, "Preview " },
    { kPreview, ControlKind::Custom, { kColumn, 128, 107, 46 }, kRight, kRight },
    { kFilterButton, ControlKind::Button, { kColumn, 178, 107, 14 }, kRight, kRight, 0, "Filter" },
    { kInfoLabel, ControlKind::Static, { 7, 257, 20, 8 }, kBottomLeft, kBottomLeft, 0, "Info" },
    // Wide enough for the largest picture's size and depth.
    { kInfoEdit, ControlKind::Edit, { 28, 255, 104, 12 }, kBottomLeft, kBottomLeft },
    { kNameLabel, ControlKind::Static, { 135, 257, 26, 8 }, kBottomLeft, kBottomLeft, 0, "Name" },
    { kNameEdit, ControlKind::Edit, { 162, 255, 311, 12 }, kBottomLeft, kBottomRight },
    { kSeparator, ControlKind::Custom, { 7, 271, 466, 1 }, kBottomLeft, kBottomRight },
    { kScanMessage, ControlKind::Static, { 7, 277, 140, 8 }, kBottomLeft, { 80, 100 } },
    { kOpenActionLabel, ControlKind::Static, { 150, 277, 56, 8 }, { 90, 100 }, { 90, 100 }, 0,
        "Open action" },
    { kOpenActionCombo, ControlKind::Custom, { 208, 274, 104, 14 }, { 90, 100 }, kBottomRight },
    { qn::ui::kIdHelpCommand, ControlKind::Button, { 316, 274, 50, 14 }, kBottomRight, kBottomRight,
        qn::ui::kIconHelpCaptionButton, "Help" },
    { qn::ui::kIdOk, ControlKind::Button, { 369, 274, 50, 14 }, kBottomRight, kBottomRight,
        qn::ui::kIconButtonOk, "OK" },
    { qn::ui::kIdCancel, ControlKind::Button, { 423, 274, 50, 14 }, kBottomRight, kBottomRight,
        qn::ui::kIconButtonCancel, "Cancel" },
};
// Built at compile time; the array's length is the sum of the three parts, so adding a row to any
// table needs no count changed. Today that is 9 + 3 × 6 + 17 = 44 rows.
constexpr auto kControls = [] {
    std::array<SControlLayout,
        std::size(kLeadingRows) + 3 * std::size(kNumberFields) + std::size(kTrailingRows)>
        rows {};
    // out points just past the leading rows, so the number-field rows follow them directly.
    auto out = std::copy(std::begin(kLeadingRows), std::end(kLeadingRows), rows.begin());
    for (const SNumberField& f : kNumberFields) {
        // Each field adds three rows. The label is 10 units wide and 2 units lower, which centres
        // its 8-unit text on the 12-unit edit.
        const int x = kColumn + f.x;
        *out++ = { f.label, ControlKind::Static, { x, f.y + 2, 10, 8 }, kRight, kRight, 0, f.letter };
        *out++ = { f.edit, ControlKind::Edit, { x + 10, f.y, f.width, 12 }, kRight, kRight };
        *out++ = { f.arrow, ControlKind::Custom, { x + 10 + f.width, f.y, 9, 12 }, kRight, kRight };
    }
    // This copy fills the array exactly, because its size was taken from these same three tables.
    std::copy(std::begin(kTrailingRows), std::end(kTrailingRows), out);
    return rows;
}();
// Sizes are in dialog units on a 480 × 296 template.
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 480, 296 }, kControls };

// The small up-down arrows of a number edit: the upper one reports -1, the lower +1,
// as the edits' arithmetic expects.
class CUpDown : public QWidget
{
public:
    // Two arrows stacked with no margin or spacing, which splits the 9 × 12 box into halves.
    explicit CUpDown(QWidget* parent)
        : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (int delta : { -1, 1 }) {
            auto* arrow = new QToolButton(this);
            arrow->setArrowType(delta < 0 ? Qt::UpArrow : Qt::DownArrow);
            // Auto-repeat sends clicked again and again while an arrow is held, so each repeat
            // steps the edit once more.
            arrow->setAutoRepeat(true);
            // The arrows never take focus, so the keyboard stays in the edit being stepped.
            arrow->setFocusPolicy(Qt::NoFocus);
            arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            column->addWidget(arrow);
            connect(arrow, &QToolButton::clicked, this, [this, delta] {
                // Stays null until MakeControl sets it, and a click before then does nothing.
                if (m_onDelta)
                    m_onDelta(delta);
            });
        }
    }
    std::function<void(int)> m_onDelta;
};

} // namespace

const qn::ui::SWindowLayout& CImportFromImageDlgWidget::Layout()
{
    return kLayout;
}

// Builds each Custom widget this file knows and keeps it in its member, then returns null for any
// other identifier. CreateControls reads these members after CreateLayoutControls has called it
// for every row.
QWidget* CImportFromImageDlgWidget::MakeControl(int id)
{
    switch (id) {
    case kAreaView:
        return m_areaView = new CImageAreaSelectionWidget(m_core.Area(), this);
    case kPreview:
        return m_preview = new CPreviewBitmap(this);
    case kOpenActionCombo:
        return m_openAction = new QComboBox(this);
    case kMasksCombo:
        return m_masks = new QComboBox(this);
    case kFolderTree:
        return m_tree = new CMFCShellTreeCtrlEx(this);
    case kSplitter:
        return m_splitter = new CSplitterCtrl(this);
    case kFileList:
        return m_list = new CListCtrlEx(this);
    case kSeparator: {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    }
    }
    // Each arrow pair captures its edit's identifier, so OnArrow learns which field to step.
    for (const SNumberField& field : kNumberFields)
        if (id == field.arrow) {
            auto* arrows = new CUpDown(this);
            arrows->m_onDelta = [this, edit = field.edit](int delta) { OnArrow(edit, delta); };
            return arrows;
        }
    return nullptr;
}

// Sizes the window from the template first, then makes every row's control; the edits and buttons
// can only be looked up after that.
void CImportFromImageDlgWidget::CreateControls()
{
    resize(kLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(
        this, kLayout, [this](const SControlLayout& row) { return MakeControl(row.id); });
    using qn::ui::LayoutControl;
    // Six matches kNumberFields, so m_edits[i] takes the order of those fields.
    for (int i = 0; i < 6; ++i) {
        m_edits[i] = LayoutControl<CEditEx>(this, kNumberFields[i].edit);
        // Only digits get in; the empty text also passes, since the pattern allows zero digits.
        m_edits[i]->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_edits[i]));
    }
    // A typed icon size shows in the preview once the user leaves the edit.
    for (CEditEx* edit : { m_edits[4], m_edits[5] })
        connect(edit, &QLineEdit::editingFinished, this, [this] { UpdateResult(); });
    m_equal = LayoutControl<CButtonST>(this, kEqualButton);
    m_setSize = LayoutControl<CButtonST>(this, kSetSizeButton);
    m_keepProportion = LayoutControl<CButtonST>(this, kKeepProportionButton);
    m_filter = LayoutControl<CButtonST>(this, kFilterButton);
    m_info = LayoutControl<CEditEx>(this, kInfoEdit);
    m_name = LayoutControl<CEditEx>(this, kNameEdit);
    // Both fields only display; the code fills them, not the user.
    m_info->setReadOnly(true);
    m_name->setReadOnly(true);
    m_subfolders = LayoutControl<CButtonST>(this, kSubfoldersButton);
    m_scanButton = LayoutControl<CButtonST>(this, kScanButton);
    m_scanMessage = LayoutControl<CTranspStatic>(this, kScanMessage);
    for (const char* action : kOpenActions)
        m_openAction->addItem(QString::fromUtf8(action));
    // activated fires only on the user's choice, not when the code sets the index.
    connect(m_openAction, &QComboBox::activated, this, [this] { OnOpenActionChanged(); });
    m_areaView->m_onSelectionChanged = [this] { UpdateResult(); };
}

// shift is the pixel width of 146 dialog units. The three texts move right by it and the name edit
// and area view lose it from their left, with their right edges kept. The view's x of 7 becomes
// 153, clear of the browse column, which ends at 147.
void CImportFromImageDlgWidget::MakeRoomForBrowseColumn()
{
    // The picture's texts move with the view's left edge.
    const int shift = kLayout.Pixels({ 0, 0, kBrowseColumn, 0 }, this).width();
    // Both anchors are set the same, as for the name edit's first anchor, so these texts shift as
    // the browse column widens rather than staying at the left.
    for (int id : { kInfoLabel, kInfoEdit, kNameLabel }) {
        QWidget* w = qn::ui::FindControl(this, id);
        w->move(w->x() + shift, w->y());
        AnchorControl(w, { 20, 100 }, { 20, 100 });
    }
    // Only the left edge moves, so each control keeps its right edge and becomes narrower by
    // shift.
    for (QWidget* w : { static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_areaView) }) {
        QRect g = w->geometry();
        g.setLeft(g.left() + shift);
        w->setGeometry(g);
    }
    AnchorControl(m_name, { 20, 100 }, kBottomRight);
    AnchorControl(m_areaView, kBrowseRight, kBottomRight);
}
