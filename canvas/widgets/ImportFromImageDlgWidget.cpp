#include "canvas/widgets/ImportFromImageDlgWidget.h"

#include "canvas/widgets/ImageAreaSelectionWidget.h"
#include "support/FilePath.h"
#include "support/LanguageManager.h"
#include "support/TextFormat.h"
#include "support/TypedNumber.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/EditControls.h"
#include "ui/IconResources.h"
#include "ui/ListCtrlEx.h"
#include "ui/MainWindowPort.h"
#include "ui/MessageDlg.h"
#include "ui/PostToOwner.h"
#include "ui/PreviewBitmap.h"
#include "ui/ShellTreeCtrl.h"
#include "ui/SplitterCtrl.h"
#include "ui/SysColors.h"
#include "ui/ToolDlg.h"
#include "ui/Translate.h"
#include "ui/UiText.h"
#include "ui/WindowLayout.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

using namespace qn::canvas::import_ids;
using qn::ui::ControlKind;
using qn::ui::SControlLayout;

namespace {

constexpr const char* kSection = "Import";
constexpr const char* kSharedSection = "Search";
constexpr const char* kFilterSection = "Import_filter";
constexpr const char* kHelpTopic = "impicon.html";

constexpr unsigned kIconOn = 188;
constexpr unsigned kIconOff = 189;
constexpr unsigned kIconHelp = 333;

// Labels and the up-down arrows beside the number edits.
constexpr int kAreaLabel = 1077, kAreaXLabel = 1084, kAreaYLabel = 1085, kAreaWLabel = 1087,
              kAreaHLabel = 1088;
constexpr int kIconSizeLabel = 1094, kIconXLabel = 1090, kIconYLabel = 1091;
constexpr int kPreviewLabel = 1099, kInfoLabel = 1059, kNameLabel = 1060, kOpenActionLabel = 1096;
constexpr int kSeparator = 1097;
constexpr int kArrowAreaX = 1120, kArrowAreaY = 1121, kArrowAreaW = 1122, kArrowAreaH = 1123;
constexpr int kArrowIconW = 1124, kArrowIconH = 1125;

// The open actions as the window's template lists them; the two that
// follow "open as new object" are not offered.
constexpr const char* kOpenActions[] = { "add as image to list", "insert as selection", "open as new object",
    "add autodetected images to list", "open as image list" };

// The masks the masks box offers.
constexpr const char* kMaskPresets[] = { "*.png,*.gif,*.bmp,*.jpg,*tif,*.webp", "*.exe,*.dll,*.mun,*.scr",
    "*.png,*.gif,*.bmp,*.jpg,*tif,*.webp,*.exe,*.dll,*.mun,*.scr", "*.vbx,*.ocx" };

// The file list's columns.
constexpr int kFileColumn = 0, kIdColumn = 1, kPathColumn = 2;

// The browse mode's left column takes this much of the area view's room.
constexpr int kBrowseColumn = 146;

constexpr SIZE kRight { 100, 0 };
constexpr SIZE kBottomLeft = ANCHOR_BOTTOM_LEFT;
constexpr SIZE kBottomRight = ANCHOR_BOTTOM_RIGHT;

// Template: 480 x 296 dialog units. The right-hand column stays at the top-right.
constexpr int kColumn = 366;
constexpr SIZE kBrowseRight { 20, 0 };

// The six number fields in the order of CImportFromImageDlg::STexts, two to a line of the
// right-hand column: a letter, the edit and its arrows just after it.
struct SNumberField
{
    int label, edit, arrow;
    const char* letter;
    int x, y, width; // x from the column's left edge
};
constexpr SNumberField kNumberFields[6] = {
    { kAreaXLabel, kAreaX, kArrowAreaX, "X", 0, 18, 34 },
    { kAreaYLabel, kAreaY, kArrowAreaY, "Y", 56, 18, 32 },
    { kAreaWLabel, kAreaWidth, kArrowAreaW, "W", 0, 32, 34 },
    { kAreaHLabel, kAreaHeight, kArrowAreaH, "H", 56, 32, 32 },
    { kIconXLabel, kIconWidth, kArrowIconW, "X", 0, 63, 34 },
    { kIconYLabel, kIconHeight, kArrowIconH, "Y", 56, 63, 32 },
};

constexpr SControlLayout kLeadingRows[] = {
    { kMasksCombo, ControlKind::Custom, { 7, 7, 140, 12 }, ANCHOR_TOP_LEFT, kBrowseRight },
    { kSubfoldersButton, ControlKind::Button, { 7, 22, 64, 14 }, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT, kIconOn,
        "Subfolders" },
    { kScanButton, ControlKind::Button, { 74, 22, 73, 14 }, ANCHOR_TOP_LEFT, kBrowseRight, 0, "Scan folder" },
    { kFolderTree, ControlKind::Custom, { 7, 39, 140, 96 }, ANCHOR_TOP_LEFT, kBrowseRight },
    { kSplitter, ControlKind::Custom, { 7, 135, 140, 4 }, ANCHOR_TOP_LEFT, kBrowseRight },
    { kFileList, ControlKind::Custom, { 7, 139, 140, 111 }, ANCHOR_TOP_LEFT, { 20, 100 } },
    { kAreaView, ControlKind::Custom, { 7, 7, 353, 243 }, ANCHOR_TOP_LEFT, kBottomRight },
    { kAreaLabel, ControlKind::Static, { kColumn, 7, 100, 8 }, kRight, kRight, 0, "Image area" },
    { kIconSizeLabel, ControlKind::Static, { kColumn, 52, 100, 8 }, kRight, kRight, 0, "Icon size " },
};
constexpr SControlLayout kTrailingRows[] = {
    { kEqualButton, ControlKind::Button, { kColumn, 80, 52, 14 }, kRight, kRight, kIconOff, "Equal" },
    { kSetSizeButton, ControlKind::Button, { kColumn + 55, 80, 52, 14 }, kRight, kRight, 0, "Set size" },
    { kKeepProportionButton, ControlKind::Button, { kColumn, 97, 107, 14 }, kRight, kRight, kIconOn,
        "Keep proportion" },
    { kPreviewLabel, ControlKind::Static, { kColumn, 118, 100, 8 }, kRight, kRight, 0, "Preview " },
    { kPreview, ControlKind::Custom, { kColumn, 128, 107, 46 }, kRight, kRight },
    { kFilterButton, ControlKind::Button, { kColumn, 178, 107, 14 }, kRight, kRight, 0, "Filter" },
    { kInfoLabel, ControlKind::Static, { 7, 257, 20, 8 }, kBottomLeft, kBottomLeft, 0, "Info" },
    { kInfoEdit, ControlKind::Edit, { 28, 255, 90, 12 }, kBottomLeft, kBottomLeft },
    { kNameLabel, ControlKind::Static, { 124, 257, 22, 8 }, kBottomLeft, kBottomLeft, 0, "Name" },
    { kNameEdit, ControlKind::Edit, { 148, 255, 325, 12 }, kBottomLeft, kBottomRight },
    { kSeparator, ControlKind::Custom, { 7, 271, 466, 1 }, kBottomLeft, kBottomRight },
    { kScanMessage, ControlKind::Static, { 7, 277, 140, 8 }, kBottomLeft, { 80, 100 } },
    { kOpenActionLabel, ControlKind::Static, { 150, 277, 56, 8 }, { 90, 100 }, { 90, 100 }, 0,
        "Open action" },
    { kOpenActionCombo, ControlKind::Custom, { 208, 274, 104, 14 }, { 90, 100 }, kBottomRight },
    { qn::ui::kIdHelpCommand, ControlKind::Button, { 316, 274, 50, 14 }, kBottomRight, kBottomRight,
        kIconHelp, "Help" },
    { qn::ui::kIdOk, ControlKind::Button, { 369, 274, 50, 14 }, kBottomRight, kBottomRight,
        qn::ui::kIconButtonOk, "OK" },
    { qn::ui::kIdCancel, ControlKind::Button, { 423, 274, 50, 14 }, kBottomRight, kBottomRight,
        qn::ui::kIconButtonCancel, "Cancel" },
};
constexpr auto kControls = [] {
    std::array<SControlLayout,
        std::size(kLeadingRows) + 3 * std::size(kNumberFields) + std::size(kTrailingRows)>
        rows {};
    auto out = std::copy(std::begin(kLeadingRows), std::end(kLeadingRows), rows.begin());
    for (const SNumberField& f : kNumberFields) {
        const int x = kColumn + f.x;
        *out++ = { f.label, ControlKind::Static, { x, f.y + 2, 10, 8 }, kRight, kRight, 0, f.letter };
        *out++ = { f.edit, ControlKind::Edit, { x + 10, f.y, f.width, 12 }, kRight, kRight };
        *out++ = { f.arrow, ControlKind::Custom, { x + 10 + f.width, f.y, 9, 12 }, kRight, kRight };
    }
    std::copy(std::begin(kTrailingRows), std::end(kTrailingRows), out);
    return rows;
}();
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 480, 296 }, kControls };

// The small up-down arrows of a number edit: the upper one reports -1, the lower +1,
// as the edits' arithmetic expects.
class CUpDown : public QWidget
{
public:
    explicit CUpDown(QWidget* parent)
        : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (int delta : { -1, 1 }) {
            auto* arrow = new QToolButton(this);
            arrow->setArrowType(delta < 0 ? Qt::UpArrow : Qt::DownArrow);
            arrow->setAutoRepeat(true);
            arrow->setFocusPolicy(Qt::NoFocus);
            arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            column->addWidget(arrow);
            connect(arrow, &QToolButton::clicked, this, [this, delta] {
                if (m_onDelta)
                    m_onDelta(delta);
            });
        }
    }
    std::function<void(int)> m_onDelta;
};

std::unique_ptr<QMenu> MakeMenu(std::initializer_list<std::pair<int, const char*>> items)
{
    auto menu = std::make_unique<QMenu>();
    for (const auto& [id, text] : items)
        qn::ui::SetCommandId(menu->addAction(QString::fromUtf8(text)), id);
    return menu;
}

std::string Lookup(const char* section, int id, const char* english)
{
    return g_languageManager.GetTextById(section, id, english);
}

} // namespace

CImportFromImageDlgWidget::CImportFromImageDlgWidget(
    const SSource& source, std::string& workingFolder, QWidget* parent)
    : CResizableDialog(parent)
    , m_source(source)
    , m_workingFolder(workingFolder)
    , m_core(SImportSettings::Load(), source.picture != nullptr, source.picture == nullptr)
{
    setWindowTitle(QStringLiteral("Import from image"));
    qn::ui::SetControlId(this, 218);
    resize(kLayout.PixelSize());
    CreateControls();
}

CImportFromImageDlgWidget::~CImportFromImageDlgWidget() = default;

void CImportFromImageDlgWidget::CreateControls()
{
    qn::ui::CreateLayoutControls(this, kLayout, [this](const SControlLayout& row) -> QWidget* {
        if (row.id == kAreaView)
            return m_areaView = new CImageAreaSelectionWidget(m_core.Area(), this);
        if (row.id == kPreview)
            return m_preview = new CPreviewBitmap(this);
        if (row.id == kOpenActionCombo)
            return m_openAction = new QComboBox(this);
        if (row.id == kMasksCombo)
            return m_masks = new QComboBox(this);
        if (row.id == kFolderTree)
            return m_tree = new CMFCShellTreeCtrlEx(this);
        if (row.id == kSplitter)
            return m_splitter = new CSplitterCtrl(this);
        if (row.id == kFileList)
            return m_list = new CListCtrlEx(this);
        if (row.id == kSeparator) {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            return line;
        }
        for (const SNumberField& field : kNumberFields)
            if (row.id == field.arrow) {
                auto* arrows = new CUpDown(this);
                arrows->m_onDelta = [this, edit = field.edit](int delta) { OnArrow(edit, delta); };
                return arrows;
            }
        return nullptr;
    });
    using qn::ui::LayoutControl;
    for (int i = 0; i < 6; ++i) {
        m_edits[i] = LayoutControl<CEditEx>(this, kNumberFields[i].edit);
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
    m_info->setReadOnly(true);
    m_name->setReadOnly(true);
    m_subfolders = LayoutControl<CButtonST>(this, kSubfoldersButton);
    m_scanButton = LayoutControl<CButtonST>(this, kScanButton);
    m_scanMessage = LayoutControl<CTranspStatic>(this, kScanMessage);
    m_masks->setEditable(true);
    m_masks->setInsertPolicy(QComboBox::NoInsert);
    for (const char* masks : kMaskPresets)
        m_masks->addItem(QString::fromUtf8(masks));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSortingEnabled(false);
    m_list->InsertColumn(kFileColumn, "File", 155);
    m_list->InsertColumn(kIdColumn, "ID", 30);
    m_list->InsertColumn(kPathColumn, "Path", 700);
    m_list->SetToolTipCallback([this](int row, int column) {
        return column == kIdColumn ? std::string() : m_list->GetItemText(row, column);
    });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
        [this] { OnFileSelected(m_list->GetFirstSelectedItem()); });
    m_scanTimer.setInterval(kScanTimerIntervalMs);
    connect(&m_scanTimer, &QTimer::timeout, this, [this] { OnTimer(kScanTimer); });
    for (const char* action : kOpenActions)
        m_openAction->addItem(QString::fromUtf8(action));
    connect(m_openAction, &QComboBox::activated, this, [this] { OnOpenActionChanged(); });
    m_areaView->m_onSelectionChanged = [this] { UpdateResult(); };
    m_sizeMenu
        = MakeMenu({ { kCmdSize16, "16 x 16" }, { kCmdSize24, "24 x 24" }, { kCmdSize32, "32 x 32" } });
    m_filterMenu = MakeMenu({ { kCmdFilterOff, "Off" }, { kCmdFilterWeak, "Bilinear weak" },
        { kCmdFilterNormal, "Bilinear normal" }, { kCmdFilterStrong, "Bilinear strong" } });
    m_setSize->SetMenu(m_sizeMenu.get(), 0, false);
    m_filter->SetMenu(m_filterMenu.get(), 0, false);
    m_filter->SetMenuLanguage(&g_languageManager, kFilterSection);
}

bool CImportFromImageDlgWidget::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    m_savedFolder = m_workingFolder;
    // The window shares its texts with the search window; its own section has the last word.
    qn::ui::TranslateDialog(g_languageManager, kSharedSection, this);
    qn::ui::TranslateDialog(g_languageManager, kSection, this);
    // Only the first three actions are offered (the list is translated whole first).
    while (m_openAction->count() > kImportActionCount)
        m_openAction->removeItem(m_openAction->count() - 1);
    m_preview->m_pImage = &m_core.Result();
    m_preview->m_backgroundColor = qn::ui::GetSysColor(qn::ui::SysColor::ButtonFace);

    if (m_source.picture) {
        m_core.Area().SetImage(*m_source.picture);
        m_bitDepth = 32;
    } else if (!m_source.path.empty()) {
        IoResult why;
        m_bitDepth = m_core.Area().LoadFile(m_source.path, true, &why);
        if (m_bitDepth != 0) {
            m_picturePath = m_source.path;
            m_workingFolder = CFilePath(m_source.path).GetFolder();
        }
    }
    if (m_source.libraryForeign) {
        m_core.OnOpenActionChanged(kImportAsSelection);
        m_openAction->setEnabled(false);
    }
    m_openAction->setCurrentIndex(m_core.GetOpenAction());

    qn::ui::AnchorLayoutControls(*this, kLayout);
    ShowFilterText();
    ExchangeToControls();
    if (m_core.IsBrowseMode()) {
        SetUpBrowseMode();
    } else {
        for (QWidget* browse : std::initializer_list<QWidget*> {
                 m_masks, m_subfolders, m_scanButton, m_tree, m_splitter, m_list })
            browse->hide();
    }
    m_areaView->UpdateLayout();
    OnOpenActionChanged();
    ShowImageInfo(m_bitDepth);
    raise();
    return true;
}

void CImportFromImageDlgWidget::SetUpBrowseMode()
{
    // The left column takes its room from the area view; the picture's texts
    // move with the view's left edge.
    const int shift = kLayout.Pixels({ 0, 0, kBrowseColumn, 0 }).width();
    for (int id : { kInfoLabel, kInfoEdit, kNameLabel }) {
        QWidget* w = qn::ui::FindControl(this, id);
        w->move(w->x() + shift, w->y());
        AnchorControl(w, { 20, 100 }, { 20, 100 });
    }
    for (QWidget* w : { static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_areaView) }) {
        QRect g = w->geometry();
        g.setLeft(g.left() + shift);
        w->setGeometry(g);
    }
    AnchorControl(m_name, { 20, 100 }, kBottomRight);
    AnchorControl(m_areaView, kBrowseRight, kBottomRight);

    ShowToggle(m_subfolders, m_core.Subfolders());
    m_masks->setCurrentText(qn::ui::ToQt(m_core.Masks()));
    m_list->SetColumnWidthsKey(kImportSection, "Files column widths");
    m_splitter->SetOrientation(CSplitterCtrl::kHorizontal);
    m_splitter->AddPane(m_tree, CSplitterCtrl::kPaneAbove);
    m_splitter->AddPane(m_list, CSplitterCtrl::kPaneBelow);
    // Restores the stored position too.
    m_splitter->EnablePositionSave(kImportSection, "Tree horz splitter pos");
    EnablePlacementSave(kImportSection, "Windows position", true);

    m_scan = std::make_unique<CImportScan>(qn::ui::PostTo(this));
    m_importFolder = m_workingFolder.empty() ? GetCurrentFolder() : m_workingFolder;
    if (m_importFolder.back() != '/')
        m_importFolder += '/';
    m_tree->SelectPath(m_importFolder);
    connect(m_tree, &CMFCShellTreeCtrlEx::FolderSelected, this,
        [this](const QString& folder) { OnFolderSelected(qn::ui::FromQt(folder)); });
    StartScan();
}

void CImportFromImageDlgWidget::OnFolderSelected(const std::string& folder)
{
    if (folder.empty())
        return;
    m_importFolder = folder.back() == '/' ? folder : folder + '/';
    if (m_importFolder != m_workingFolder)
        StartScan();
}

void CImportFromImageDlgWidget::StartScan()
{
    if (!m_scan)
        return;
    StopScan();
    m_core.SetMasks(qn::ui::FromQt(m_masks->currentText()));
    m_core.SetSubfolders(m_subfolders->GetCheck());
    m_workingFolder = m_importFolder;
    m_scanRoot = m_importFolder;
    m_loadedRow = -1;
    {
        const QSignalBlocker quiet(m_list);
        m_list->DeleteAllItems();
    }
    m_scanButton->setText(qn::ui::ToQt(g_languageManager.GetText(kSection, "1007_2", "Stop scanning")));
    if (m_core.Subfolders())
        m_scanTimer.start();
    m_scan->Start(
        { m_scanRoot, m_core.Masks(), m_core.Subfolders() }, [this](SFoundFile file) { AddFoundFile(file); },
        [this] { OnScanFinished(); });
}

void CImportFromImageDlgWidget::StopScan()
{
    if (ScanRunning())
        m_scan->Stop();
    OnScanFinished();
}

void CImportFromImageDlgWidget::OnScanFinished()
{
    m_scanTimer.stop();
    m_scanButton->setText(qn::ui::ToQt(Lookup(kSection, kScanButton, "Scan folder")));
    // The language file words the count; without one nothing is shown.
    const std::string found = g_languageManager.GetText("Msg", "images_found", "");
    m_scanMessage->setText(qn::ui::ToQt(FormatText(found, { m_list->GetItemCount() })));
}

void CImportFromImageDlgWidget::OnTimer(int id)
{
    std::string folder;
    if (id != kScanTimer || !m_scan || !m_scan->TakeFolder(&folder))
        return;
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    m_scanMessage->setText(qn::ui::ToQt(folder));
}

void CImportFromImageDlgWidget::AddFoundFile(const SFoundFile& file)
{
    const CFilePath path(file.path);
    const int row = m_list->GetItemCount();
    m_list->InsertItem(row, path.GetFileName());
    m_list->SetItemData(row, row);
    const std::string folder = path.GetFolder();
    m_list->SetItemText(row, kPathColumn,
        folder.compare(0, m_scanRoot.size(), m_scanRoot) == 0 ? folder.substr(m_scanRoot.size()) : folder);
    if (file.id >= 0)
        m_list->SetItemText(row, kIdColumn, std::to_string(file.id));
    // The picture the window was opened on shows as picked once the scan lists it.
    if (m_loadedRow < 0 && file.id < 0 && file.path == m_picturePath) {
        m_loadedRow = row;
        const QSignalBlocker quiet(m_list);
        m_list->setCurrentItem(m_list->topLevelItem(row));
    }
}

void CImportFromImageDlgWidget::ShowPicture(const CDib& picture, int bitDepth, const std::string& path)
{
    m_core.Area().SetImage(picture);
    m_picturePath = path;
    UpdateResult();
    ShowImageInfo(bitDepth);
}

void CImportFromImageDlgWidget::OnFileSelected(int row)
{
    if (row < 0 || row == m_loadedRow)
        return;
    ExchangeFromControls();
    m_loadedRow = row;
    const std::string full
        = m_scanRoot + m_list->GetItemText(row, kPathColumn) + m_list->GetItemText(row, kFileColumn);
    const std::string id = m_list->GetItemText(row, kIdColumn);
    IoResult why;
    if (!id.empty()) {
        CDib bitmap;
        const int bits = LoadExecutableBitmap(full, ReadTypedNumber(id), &bitmap, &why);
        if (bits == 0) {
            RunMessageDlg(why.failure == IoFailure::CannotRead ? "Loading error (can't extract from resource)"
                                                               : "Loading error (unknown format)",
                qn::ui::kIconMessageWarning, qn::ui::kMessageButtonsOk, this);
            return;
        }
        ShowPicture(bitmap, bits, full);
        return;
    }
    CDib picture;
    const int bits = picture.Load(full, false, &why);
    if (bits == 0) {
        // The picture shown stays; the info box says the pick failed.
        if (m_info->GetText().empty())
            m_info->SetText("error");
        return;
    }
    ShowPicture(picture, bits, full);
}

void CImportFromImageDlgWidget::ShowFilterText()
{
    const int command = FilterCommandOfLevel(m_core.Level());
    const char* english = command == kCmdFilterOff ? "Filter off"
        : command == kCmdFilterWeak                ? "Bilinear weak"
        : command == kCmdFilterNormal              ? "Bilinear normal"
                                                   : "Bilinear strong";
    m_filter->setText(qn::ui::ToQt(Lookup(kFilterSection, command, english)));
}

void CImportFromImageDlgWidget::ShowToggle(CButtonST* button, bool on)
{
    button->SetCheck(on);
    button->SetIcon(on ? kIconOn : kIconOff);
}

void CImportFromImageDlgWidget::ExchangeFromControls()
{
    CImportFromImageDlg::STexts& texts = m_core.Texts();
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
    for (int i = 0; i < 6; ++i)
        if (m_edits[i]->GetText() != *fields[i])
            m_edits[i]->SetText(*fields[i]);
    for (CEditEx* edit : { m_edits[4], m_edits[5] })
        edit->setEnabled(m_core.IconSizeEditable());
    ShowToggle(m_equal, m_core.IsEqual());
    ShowToggle(m_keepProportion, m_core.KeepsProportion());
    ShowFilterText();
}

void CImportFromImageDlgWidget::UpdateResult()
{
    ExchangeFromControls();
    m_core.UpdateResult();
    ExchangeToControls();
    m_areaView->UpdateLayout();
    m_preview->update();
}

void CImportFromImageDlgWidget::OnOpenActionChanged()
{
    ExchangeFromControls();
    m_core.OnOpenActionChanged(m_openAction->currentIndex());
    ExchangeToControls();
    m_areaView->UpdateLayout();
    m_preview->update();
}

void CImportFromImageDlgWidget::OnArrow(int edit, int delta)
{
    ExchangeFromControls();
    if (edit == kIconWidth || edit == kIconHeight)
        m_core.OnIconSizeArrow(edit == kIconHeight, delta);
    else
        m_core.OnAreaArrow(edit, delta);
    ExchangeToControls();
    m_areaView->UpdateLayout();
    m_preview->update();
}

void CImportFromImageDlgWidget::OnSetSizeButton()
{
    unsigned command = m_setSize->m_nMenuResult;
    if (command == 0)
        command = m_setSize->TrackMenu(m_sizeMenu.get(), this);
    m_setSize->m_nMenuResult = 0;
    const int side = SideOfSizeCommand(int(command));
    if (side == 0)
        return;
    ExchangeFromControls();
    m_core.OnSetSize(side);
    ExchangeToControls();
    m_areaView->UpdateLayout();
    m_preview->update();
}

void CImportFromImageDlgWidget::OnFilterButton()
{
    unsigned command = m_filter->m_nMenuResult;
    if (command == 0) {
        qn::ui::TranslateMenu(g_languageManager, kFilterSection, m_filterMenu.get());
        command = m_filter->TrackMenu(m_filterMenu.get(), this);
    }
    m_filter->m_nMenuResult = 0;
    if (command == 0)
        return;
    ExchangeFromControls();
    m_core.OnFilterCommand(int(command));
    ExchangeToControls();
    m_preview->update();
}

void CImportFromImageDlgWidget::OnCommand(int id)
{
    switch (id) {
    case kEqualButton:
        ExchangeFromControls();
        m_core.OnEqualButton();
        ExchangeToControls();
        m_areaView->UpdateLayout();
        m_preview->update();
        return;
    case kKeepProportionButton:
        ExchangeFromControls();
        m_core.OnKeepProportionButton();
        ExchangeToControls();
        m_preview->update();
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
        ShowToggle(m_subfolders, !m_subfolders->GetCheck());
        return;
    case kSplitter:
        ReanchorAllControls();
        SetMinSizeExtra({ 0, m_splitter->Offset() });
        return;
    case qn::ui::kIdHelpCommand:
        if (auto* main = dynamic_cast<CToolDlg*>(g_pMainDlg ? g_pMainDlg->MainWindow() : nullptr))
            main->ShowHelp(kHelpTopic);
        return;
    default:
        CResizableDialog::OnCommand(id);
    }
}

void CImportFromImageDlgWidget::ShowImageInfo(int bitDepth)
{
    if (bitDepth == 0) {
        m_info->SetText("");
        m_name->SetText("");
        return;
    }
    const CDib& picture = m_core.Area().Picture();
    m_info->SetText(std::to_string(picture.GetWidth()) + "x" + std::to_string(picture.GetHeight()) + ", "
        + std::to_string(bitDepth) + " bit(s)");
    m_name->SetText(m_picturePath);
}

void CImportFromImageDlgWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        OnCommand(qn::ui::kIdHelpCommand);
        return;
    }
    // Browsing, Enter scans the folder, unless the list or the picture has the focus; a
    // window without the browse controls has no scan to start, and Enter means OK there.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget* focus = focusWidget();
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
    accept();
}

void CImportFromImageDlgWidget::OnCancel()
{
    m_workingFolder = m_savedFolder;
    reject();
}

void CImportFromImageDlgWidget::done(int result)
{
    if (!m_destroyed) {
        m_destroyed = true;
        ExchangeFromControls();
        if (m_scan)
            m_scan->Stop();
        m_scanTimer.stop();
        if (m_core.IsBrowseMode()) {
            m_core.SetMasks(qn::ui::FromQt(m_masks->currentText()));
            m_core.SetSubfolders(m_subfolders->GetCheck());
        }
        m_core.SettingsToSave().Save(m_core.IsBrowseMode());
        if (!m_core.IsBrowseMode())
            EnablePlacementSave(kImportSection, "Windows position", false);
    }
    CResizableDialog::done(result);
}
