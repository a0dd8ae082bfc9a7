#include "canvas/widgets/ImportFromImageDlgWidget.h"

#include "canvas/widgets/ImageAreaSelectionWidget.h"
#include "support/FilePath.h"
#include "support/LanguageManager.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/EditControls.h"
#include "ui/IconResources.h"
#include "ui/MainWindowPort.h"
#include "ui/PreviewBitmap.h"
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

// The number edits in the order of CImportFromImageDlg::STexts, each with its arrows.
constexpr int kEditIds[6] = { kAreaX, kAreaY, kAreaWidth, kAreaHeight, kIconWidth, kIconHeight };
constexpr int kArrowIds[6] = { kArrowAreaX, kArrowAreaY, kArrowAreaW, kArrowAreaH, kArrowIconW, kArrowIconH };

// The open actions as the window's template lists them; the two that
// follow "open as new object" are not offered.
constexpr const char* kOpenActions[] = { "add as image to list", "insert as selection", "open as new object",
    "add autodetected images to list", "open as image list" };

constexpr SIZE kRight { 100, 0 };
constexpr SIZE kBottomLeft = ANCHOR_BOTTOM_LEFT;
constexpr SIZE kBottomRight = ANCHOR_BOTTOM_RIGHT;

// Template: 480 x 296 dialog units. The right-hand column stays at the top-right.
constexpr int kColumn = 366;
constexpr SControlLayout kControls[] = {
    { kAreaView, ControlKind::Custom, { 7, 7, 353, 243 }, ANCHOR_TOP_LEFT, kBottomRight },
    { kAreaLabel, ControlKind::Static, { kColumn, 7, 100, 8 }, kRight, kRight, 0, "Image area" },
    { kAreaXLabel, ControlKind::Static, { kColumn, 20, 10, 8 }, kRight, kRight, 0, "X" },
    { kAreaX, ControlKind::Edit, { kColumn + 10, 18, 34, 12 }, kRight, kRight },
    { kArrowAreaX, ControlKind::Custom, { kColumn + 44, 18, 9, 12 }, kRight, kRight },
    { kAreaYLabel, ControlKind::Static, { kColumn + 56, 20, 10, 8 }, kRight, kRight, 0, "Y" },
    { kAreaY, ControlKind::Edit, { kColumn + 66, 18, 32, 12 }, kRight, kRight },
    { kArrowAreaY, ControlKind::Custom, { kColumn + 98, 18, 9, 12 }, kRight, kRight },
    { kAreaWLabel, ControlKind::Static, { kColumn, 34, 10, 8 }, kRight, kRight, 0, "W" },
    { kAreaWidth, ControlKind::Edit, { kColumn + 10, 32, 34, 12 }, kRight, kRight },
    { kArrowAreaW, ControlKind::Custom, { kColumn + 44, 32, 9, 12 }, kRight, kRight },
    { kAreaHLabel, ControlKind::Static, { kColumn + 56, 34, 10, 8 }, kRight, kRight, 0, "H" },
    { kAreaHeight, ControlKind::Edit, { kColumn + 66, 32, 32, 12 }, kRight, kRight },
    { kArrowAreaH, ControlKind::Custom, { kColumn + 98, 32, 9, 12 }, kRight, kRight },
    { kIconSizeLabel, ControlKind::Static, { kColumn, 52, 100, 8 }, kRight, kRight, 0, "Icon size " },
    { kIconXLabel, ControlKind::Static, { kColumn, 65, 10, 8 }, kRight, kRight, 0, "X" },
    { kIconWidth, ControlKind::Edit, { kColumn + 10, 63, 34, 12 }, kRight, kRight },
    { kArrowIconW, ControlKind::Custom, { kColumn + 44, 63, 9, 12 }, kRight, kRight },
    { kIconYLabel, ControlKind::Static, { kColumn + 56, 65, 10, 8 }, kRight, kRight, 0, "Y" },
    { kIconHeight, ControlKind::Edit, { kColumn + 66, 63, 32, 12 }, kRight, kRight },
    { kArrowIconH, ControlKind::Custom, { kColumn + 98, 63, 9, 12 }, kRight, kRight },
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
    , m_core(SImportSettings::Load(), source.picture != nullptr, false)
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
        if (row.id == kSeparator) {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            return line;
        }
        for (int i = 0; i < 6; ++i)
            if (row.id == kArrowIds[i]) {
                auto* arrows = new CUpDown(this);
                arrows->m_onDelta = [this, i](int delta) { OnArrow(kEditIds[i], delta); };
                return arrows;
            }
        return nullptr;
    });
    using qn::ui::LayoutControl;
    for (int i = 0; i < 6; ++i) {
        m_edits[i] = LayoutControl<CEditEx>(this, kEditIds[i]);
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
    // The placement is stored however the window was opened, and taken back only by the browse mode.
    if (m_core.IsBrowseMode())
        EnablePlacementSave(kImportSection, "Windows position", true);
    m_areaView->UpdateLayout();
    ExchangeToControls();
    OnOpenActionChanged();
    ShowImageInfo(m_bitDepth);
    raise();
    return true;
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
        m_core.SettingsToSave().Save(m_core.IsBrowseMode());
        if (!m_core.IsBrowseMode())
            EnablePlacementSave(kImportSection, "Windows position", false);
    }
    CResizableDialog::done(result);
}
