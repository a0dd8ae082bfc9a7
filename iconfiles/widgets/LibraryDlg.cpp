#include "iconfiles/widgets/LibraryDlg.h"

#include "iconfiles/LibraryColumn.h"
#include "iconfiles/LibrarySession.h"
#include "iconfiles/widgets/IconsListCtrlWidget.h"
#include "iconfiles/widgets/LibraryGlyphs.h"
#include "platform/AppProfile.h"
#include "support/LanguageManager.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/DialogUnits.h"
#include "ui/IconResources.h"
#include "ui/MainWindowPort.h"
#include "ui/Translate.h"
#include "ui/UiText.h"
#include "ui/WindowLayout.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kSection = "Library";
constexpr const char* kWindowName = "Library dialog";
// The grid shows only the images' format lines: no file name, no kind and number.
constexpr uint32_t kCaptionFileName = 2;
constexpr uint32_t kCaptionKind = 4;

using qn::ui::ControlKind;

// Template 234: 62 x 73 dialog units.
constexpr qn::ui::SControlLayout kControls[] = {
    { .id = qn::ui::kIdCaption,
        .kind = ControlKind::Caption,
        .rect = { 4, 3, 30, 11 },
        .text = "Library icons" },
    { .id = qn::ui::kIdCaptionButton,
        .kind = ControlKind::Button,
        .rect = { 34, 3, 12, 11 },
        .topLeft = ANCHOR_TOP_RIGHT,
        .bottomRight = ANCHOR_TOP_RIGHT },
    { .id = qn::ui::kIdCloseButton,
        .kind = ControlKind::Button,
        .rect = { 46, 3, 12, 11 },
        .topLeft = ANCHOR_TOP_RIGHT,
        .bottomRight = ANCHOR_TOP_RIGHT,
        .icon = qn::ui::kIconCaptionClose },
    { .id = CLibraryDlg::kIdGrid,
        .kind = ControlKind::Custom,
        .rect = { 6, 21, 50, 32 },
        .topLeft = ANCHOR_TOP_LEFT,
        .bottomRight = ANCHOR_BOTTOM_RIGHT },
    { .id = CLibraryDlg::kIdInfo,
        .kind = ControlKind::Edit,
        .rect = { 6, 55, 50, 13 },
        .topLeft = ANCHOR_BOTTOM_LEFT,
        .bottomRight = ANCHOR_BOTTOM_RIGHT },
};
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 62, 73 }, kControls };

// The information line about an image of the library.
QString InfoText(int index, int width, int height, int bits)
{
    char text[96];
    std::snprintf(text, sizeof text, "ID:% 3d  x:% 3d  y:% 3d  bpp:% 2d", index, width, height, bits);
    return QString::fromLatin1(text);
}

// The most a library's image gives its information line: the last icon a library file can
// number, and the largest image a file describes.
constexpr int kLongestIndex = 65535;
constexpr int kLongestSide = 256;
constexpr int kLongestBits = 32;

// The room a line of text needs in a read-only field, as the field lays out its text.
int FieldWidthFor(const QLineEdit& field, const QString& text)
{
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.lineWidth = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field);
    const QRect contents = field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field);
    const QMargins margins = field.textMargins();
    // The field keeps 2 pixels clear on each side of its text.
    const int around = field.width() - contents.width() + margins.left() + margins.right() + 4;
    return QFontMetrics(field.font()).horizontalAdvance(text) + around;
}

// The least width of a window laid out as the library window, translated, that shows its
// caption and its longest information line whole.
int WidthForTexts(const QWidget& window)
{
    const QWidget* caption = qn::ui::FindControl(&window, qn::ui::kIdCaption);
    const auto* info = qn::ui::LayoutControl<QLineEdit>(&window, CLibraryDlg::kIdInfo);
    // The caption is painted 5 pixels in from each side of its control.
    const int forCaption = window.width() - caption->width()
        + window.fontMetrics().horizontalAdvance(caption->property("text").toString()) + 10;
    const int forInfo = window.width() - info->width()
        + FieldWidthFor(*info, InfoText(kLongestIndex, kLongestSide, kLongestSide, kLongestBits));
    return std::max(forCaption, forInfo);
}

} // namespace

int CLibraryDlg::LeastWidth()
{
    QWidget probe;
    probe.resize(kLayout.PixelSize(&probe));
    qn::ui::CreateLayoutControls(
        &probe, kLayout, [&probe](const qn::ui::SControlLayout&) { return new QWidget(&probe); });
    qn::ui::TranslateDialog(g_languageManager, kSection, &probe);
    return std::max(probe.width(), WidthForTexts(probe));
}

CLibraryDlg::CLibraryDlg(CLibrarySession& session, QWidget* parent)
    : CToolDlg(parent)
    , m_session(session)
{
    m_strName = kWindowName;
    m_bResizable = true;
    setWindowTitle(QStringLiteral("Library icons"));
    resize(kLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(this, kLayout, [this](const qn::ui::SControlLayout&) -> QWidget* {
        m_grid = new CIconsListCtrlWidget(this);
        return m_grid;
    });
    qn::ui::FindControl(this, qn::ui::kIdCaption)->hide();
    m_editInfo = qn::ui::LayoutControl<QLineEdit>(this, kIdInfo);
    m_editInfo->setReadOnly(true);
    connect(m_grid, &CIconsListCtrlWidget::CurrentChanged, this, &CLibraryDlg::UpdateInfoText);
    connect(m_grid, &CIconsListCtrlWidget::DoubleClicked, this, &CLibraryDlg::OnIconDoubleClicked);
}

CLibraryDlg::~CLibraryDlg()
{
    // The session owns the records the grid points at.
    if (m_grid)
        m_grid->RemoveAll();
}

bool CLibraryDlg::OnInitDialog()
{
    CToolDlg::OnInitDialog();
    qn::ui::AnchorLayoutControls(*this, kLayout);
    // Translated before it is placed: its least width holds the texts of today's language.
    RefreshInterface();
    LoadPosition();
    m_grid->SetOptions(0, kCaptionFileName | kCaptionKind);
    // A flag set before the window stood says how it should open: the window is still at full
    // height, and collapsing it must not find it collapsed already.
    const bool minimized = m_bMinimized || ReadProfileFlag(m_strName, "Minimize", false);
    m_bMinimized = false;
    Minimize(minimized);
    ShowLibrary();
    return true;
}

void CLibraryDlg::RefreshInterface()
{
    const SInterfaceColors colours = g_pMainDlg ? g_pMainDlg->InterfaceColors() : SInterfaceColors {};
    for (int id : { qn::ui::kIdCloseButton, qn::ui::kIdCaptionButton }) {
        auto* button = qn::ui::LayoutControl<CButtonST>(this, id);
        button->SetFaceColor(colours.controls, false);
        button->SetHotFaceColor(colours.onControls);
    }
    qn::ui::TranslateDialog(g_languageManager, kSection, this);
    HoldWholeTexts();
}

// What it writes later shows whole, at any font, from its first size on, unless the screen
// leaves less room left of the main window than that takes.
void CLibraryDlg::HoldWholeTexts()
{
    SIZE least {};
    bool inUse = false;
    GetMinTrackSize(least, inUse);
    const int column = qn::ui::CDialogUnits::Of(this).ScaleX(kLibraryColumnWidth);
    const int width = LibraryWidthForRoom(WidthForTexts(*this), m_roomLeftOfMain, column);
    SetMinTrackSize(SIZE { std::max(kLayout.PixelSize(this).width(), width), least.cy }, true);
}

void CLibraryDlg::FitRoomLeftOfMainWindow(int room)
{
    m_roomLeftOfMain = room;
    HoldWholeTexts();
}

void CLibraryDlg::ShowLibrary()
{
    const int chosen = m_session.SelectedImage();
    m_grid->RemoveAll();
    for (const auto& record : m_session.Library().Records())
        m_grid->AddItem(record.get(), false, false);
    m_grid->RecalcLayout();
    if (chosen >= 0 && chosen < m_grid->GetItemCount())
        m_grid->SetCurSel(chosen);
    m_grid->viewport()->update();
    UpdateInfoText();
}

void CLibraryDlg::UpdateInfoText()
{
    const int chosen = m_grid->GetCurSel();
    m_session.SetSelectedImage(chosen);
    if (chosen < 0 || chosen >= m_grid->GetItemCount()) {
        m_editInfo->clear();
        return;
    }
    const CIconInfo& r = *m_grid->Items()[static_cast<size_t>(chosen)];
    m_editInfo->setText(InfoText(r.m_nIndex, r.m_nWidth, r.m_nHeight, r.m_nBitCount));
    // Where the room left of the main window narrowed the window, the line shows its start,
    // where the number is.
    m_editInfo->setCursorPosition(0);
}

void CLibraryDlg::OnIconDoubleClicked()
{
    m_session.OnIconDoubleClicked(m_grid->GetCurSel());
}

void CLibraryDlg::OnMinimizeButton()
{
    Minimize(!m_bMinimized);
}

void CLibraryDlg::Minimize(bool minimize)
{
    CToolDlg::Minimize(minimize);
    ShowMinimizeGlyph();
}

void CLibraryDlg::ShowMinimizeGlyph()
{
    qn::ui::LayoutControl<CButtonST>(this, qn::ui::kIdCaptionButton)
        ->SetIconHandles(
            LibraryGlyph(m_bMinimized ? ELibraryGlyph::Minimized : ELibraryGlyph::Restored), QIcon(), 16, 16);
}

void CLibraryDlg::OnCommand(int id)
{
    switch (id) {
    case qn::ui::kIdCloseButton:
        m_session.CloseLibrary();
        return;
    case qn::ui::kIdCaptionButton:
        OnMinimizeButton();
        return;
    default:
        CToolDlg::OnCommand(id);
    }
}
