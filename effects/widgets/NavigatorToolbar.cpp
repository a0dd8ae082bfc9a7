/*
 * Builds the navigator tool window from a dialog-unit layout in which the preview is the only
 * custom control; the preview receives the canvas-centring callback at construction. OnInitDialog
 * sets the least tracking size, colours and translates the buttons, anchors the controls, restores
 * the position, puts the preview in navigator mode with the stored background colour and repaints
 * it. SetImage and RefreshPreview feed and repaint the preview. OnClose hides the window and
 * records it as hidden.
 */
#include "effects/widgets/NavigatorToolbar.h"

#include "platform/AppProfile.h"
#include "support/LanguageManager.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/DialogUnits.h"
#include "ui/IconResources.h"
#include "ui/MainWindowPort.h"
#include "ui/PreviewBitmap.h"
#include "ui/Translate.h"
#include "ui/WindowLayout.h"

namespace {

constexpr const char* kWindowName = "Navigator toolbar";
constexpr const char* kLanguageSection = "Navigator";
constexpr const char* kBackColorValue = "Back color";
// Default background colour when none is stored.
constexpr COLORREF kDefaultBackColor = 0xFFFFFF;

using qn::ui::ControlKind;

// Template 299: 103 x 109 dialog units. The preview stretches with the window; the two
// buttons keep their size at its top-right corner.
constexpr qn::ui::SControlLayout kControls[] = {
    { .id = qn::ui::kIdCaption, .kind = ControlKind::Caption, .rect = { 5, 5, 68, 11 }, .text = "Navigator" },
    { .id = qn::ui::kIdHelpCommand,
        .kind = ControlKind::Button,
        .rect = { 73, 5, 12, 11 },
        .topLeft = ANCHOR_TOP_RIGHT,
        .bottomRight = ANCHOR_NONE,
        .icon = qn::ui::kIconHelpButton },
    { .id = qn::ui::kIdCloseButton,
        .kind = ControlKind::Button,
        .rect = { 85, 5, 12, 11 },
        .topLeft = ANCHOR_TOP_RIGHT,
        .bottomRight = ANCHOR_NONE,
        .icon = qn::ui::kIconCaptionClose },
    { .id = CNavigatorToolbar::kIdPreview,
        .kind = ControlKind::Custom,
        .rect = { 5, 19, 92, 85 },
        .topLeft = ANCHOR_TOP_LEFT,
        .bottomRight = ANCHOR_BOTTOM_RIGHT },
};
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 103, 109 }, kControls };

} // namespace

CNavigatorToolbar::CNavigatorToolbar(QWidget* parent, std::function<void(POINT)> centreCanvasOn)
    : CToolDlg(parent)
{
    m_strName = kWindowName;
    m_strHelpTopic = "navig.html";
    m_bResizable = true;
    setWindowTitle(QStringLiteral("Navigator"));
    resize(kLayout.PixelSize(this));
    // The factory runs for Custom rows only. The preview is the only such row here, so the factory
    // makes the CPreviewBitmap and records it in m_preview.
    qn::ui::CreateLayoutControls(this, kLayout,
        [this](const qn::ui::SControlLayout&) -> QWidget* { return m_preview = new CPreviewBitmap(this); });
    // The layout's caption row is created and then hidden, so the window shows no caption text of
    // its own.
    qn::ui::FindControl(this, qn::ui::kIdCaption)->hide();
    // m_preview exists only after CreateLayoutControls, so the callback is handed over here.
    m_preview->m_centreCanvasOn = std::move(centreCanvasOn);
}

CNavigatorToolbar::~CNavigatorToolbar()
{
    // The colour is written only for a window that was opened. It is masked to its low 24 bits, so
    // 0xFF123456 is stored as 0x123456.
    if (IsInitialised())
        WriteProfileInt(m_strName, kBackColorValue, int(m_preview->m_backgroundColor & 0xFFFFFF));
}

bool CNavigatorToolbar::OnInitDialog()
{
    CToolDlg::OnInitDialog();
    // The least size grows with the window's font, as its layout does, and never shrinks below
    // the default font's, where the buttons keep their size.
    const qn::ui::CDialogUnits units = qn::ui::CDialogUnits::Of(this);
    // The 96-DPI least size is scaled by the window's dialog units.
    SetMinTrackSize({ units.ScaleX(kMinimumSize.cx), units.ScaleY(kMinimumSize.cy) }, true);
    RefreshInterface();
    // Anchoring follows RefreshInterface and precedes LoadPosition, so a restored size moves the
    // anchored controls.
    qn::ui::AnchorLayoutControls(*this, kLayout);
    LoadPosition();
    m_preview->m_bFrame = false;
    m_preview->m_bNavigator = true;
    // Reads the stored background colour, falling back to white.
    m_preview->m_backgroundColor = ReadProfileColour(m_strName, kBackColorValue, kDefaultBackColor);
    RefreshPreview();
    return true;
}

void CNavigatorToolbar::RefreshInterface()
{
    // When there is no main dialog, the buttons take default-constructed interface colours.
    const SInterfaceColors colors = g_pMainDlg ? g_pMainDlg->InterfaceColors() : SInterfaceColors {};
    // Only the close and help buttons are recoloured; both keep their face colour and take the
    // on-controls colour when hot.
    for (int id : { qn::ui::kIdCloseButton, qn::ui::kIdHelpCommand }) {
        CButtonST* button = qn::ui::LayoutControl<CButtonST>(this, id);
        button->SetFaceColor(colors.controls, false);
        button->SetHotFaceColor(colors.onControls);
    }
    qn::ui::TranslateDialog(g_languageManager, kLanguageSection, this);
}

void CNavigatorToolbar::OnCommand(int id)
{
    // The close button hides the window and does not pass the command on to the base dialog.
    if (id == qn::ui::kIdCloseButton) {
        OnClose();
        return;
    }
    CToolDlg::OnCommand(id);
}

void CNavigatorToolbar::OnClose()
{
    hide();
    // Stores 0 under "Show" in the window's section.
    WriteProfileInt(m_strName, "Show", 0);
}

void CNavigatorToolbar::SetImage(const CDib* image)
{
    m_preview->m_pImage = image;
}

void CNavigatorToolbar::RefreshPreview()
{
    m_preview->update();
}
