// The main window's controls: one row each, with its identifier, kind, place and anchors, in
// the order they are made. The window is laid out in pixels at its first size and the default
// font, grown or shrunk with the window's font; the anchors keep the controls in place as it grows.

#include "app/widgets/IconsViewWidget.h"
#include "app/widgets/MainMenuBar.h"
#include "app/widgets/MainWindowMenuPort.h"
#include "ui/PreviewBitmap.h"
#include "app/widgets/ProgramIcons.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "app/widgets/ToolButtons.h"
#include "canvas/widgets/ImagePaintAreaWidget.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ColorButton.h"
#include "ui/ControlIds.h"
#include "ui/EditControls.h"
#include "ui/IconSlider.h"
#include "ui/WindowLayout.h"

#include <QComboBox>
#include <QMenuBar>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

using namespace qn::app;
using qn::ui::ControlKind;
using qn::ui::SControlLayout;

namespace {

constexpr int kW = 549;
constexpr int kH = 521;
constexpr SIZE kMinimumSize { 483, 452 };

// The canvas's column: the tools on its left, the zoom list and status texts in a row under it,
// the pen size in one under that.
constexpr int kCanvasTop = 104;
constexpr int kColumnLeft = 3;
constexpr int kColumnWidth = kW - 109;
constexpr int kToolColumnWidth = 2 * 24 + 2;
constexpr int kRowHeight = 18;
constexpr int kPenRowTop = kH - 4 - kRowHeight;
constexpr int kReadoutRowTop = kPenRowTop - kRowHeight - 4;
constexpr int kReadoutPart = kColumnWidth / 4;
// The position and size readouts ("255, 255") take less than a quarter each, so that the colour
// under the pointer ("255, 255, 255, 255") fits on its one line at the first-start size.
constexpr int kPairWidth = 80;
constexpr int kSizeTextLeft = kColumnLeft + kReadoutPart + kPairWidth + 2;
constexpr int kColourTextLeft = kSizeTextLeft + kPairWidth + 2;
constexpr int kPenLabelWidth = 60;
// The image strip's column on the right.
constexpr int kStripLeft = kW - 103;
// The row of the size, depth and type read-outs, after the Effects button.
constexpr int kEffectsWidth = 70;
constexpr int kReadoutLeft = 3 + kEffectsWidth + 3;
constexpr int kReadoutRight = kStripLeft - 3;
constexpr int kReadoutWidth = (kReadoutRight - kReadoutLeft) / 3;
constexpr int kSpeedValueWidth = 20;

constexpr SControlLayout kControls[] = {
    { qn::ui::kIdCaption, ControlKind::Caption, { 25, 3, kW - 25 - 66, 20 }, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT },
    { kIdCaptionIcon, ControlKind::Button, { 3, 3, 20, 20 }, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT, kIconCaption },
    { kIdHelpButton, ControlKind::Button, { kW - 63, 3, 20, 20 }, ANCHOR_TOP_RIGHT, ANCHOR_NONE, kIconHelp },
    { kIdMinimizeButton, ControlKind::Button, { kW - 42, 3, 20, 20 }, ANCHOR_TOP_RIGHT, ANCHOR_NONE, kIconMinimize },
    { kIdCloseButton, ControlKind::Button, { kW - 21, 3, 20, 20 }, ANCHOR_TOP_RIGHT, ANCHOR_NONE, kIconClose },
    { kIdMenuPlaceholder, ControlKind::Custom, { 3, 25, kW - 6, 20 }, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT },

    { kIdNewIconButton, ControlKind::Button, { 3, 48, 28, 26 }, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT, kIconNew },
    { kIdOpenButton, ControlKind::Button, { 33, 48, 40, 26 }, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT, kIconOpen },
    { kIdSaveButton, ControlKind::Button, { 75, 48, 40, 26 }, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT, kIconSave },
    { kIdUndoButton, ControlKind::Button, { 121, 48, 28, 26 }, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT, kIconUndo, nullptr,
        0, kIconUndoDisabled },
    { kIdRedoButton, ControlKind::Button, { 151, 48, 28, 26 }, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT, kIconRedo, nullptr,
        0, kIconRedoDisabled },
    { kIdCopyButton, ControlKind::Button, { 185, 48, 28, 26 }, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT, kIconCopy },
    { kIdPasteButton, ControlKind::Button, { 215, 48, 28, 26 }, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT, kIconPaste,
        nullptr, 0, kIconPasteDisabled },
    { kIdPasteAsNewButton, ControlKind::Button, { 245, 48, 28, 26 }, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT,
        kIconPasteAsNew, nullptr, 0, kIconPasteAsNewDisabled },
    { kIdIconCollectionsButton, ControlKind::Button, { 281, 48, 28, 26 }, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT,
        kIconCollections },
    { kIdSupportButton, ControlKind::Button, { 311, 48, 28, 26 }, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT, kIconSupport },
    { kIdSearchButton, ControlKind::Button, { 345, 48, 28, 26 }, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT, kIconSearch },
    { kIdAddButton, ControlKind::Button, { kStripLeft, 48, 48, 26 }, ANCHOR_TOP_RIGHT, ANCHOR_NONE, kIconAddImage },
    { kIdDeleteButton, ControlKind::Button, { kW - 52, 48, 49, 26 }, ANCHOR_TOP_RIGHT, ANCHOR_NONE,
        kIconDeleteImage },

    // The Effects button keeps its place and size; the three read-outs share the rest of the
    // row, each growing by a third of the window's growth.
    { kIdEffectsButton, ControlKind::Button, { 3, 78, kEffectsWidth, 22 }, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT, 0,
        "Effects" },
    { kIdSizeButton, ControlKind::Button, { kReadoutLeft, 78, kReadoutWidth - 3, 22 }, ANCHOR_TOP_LEFT,
        SIZE { 33, 0 }, 0, "32 x 32" },
    { kIdDepthButton, ControlKind::Button, { kReadoutLeft + kReadoutWidth, 78, kReadoutWidth - 3, 22 },
        SIZE { 33, 0 }, SIZE { 67, 0 } },
    { kIdTypeButton, ControlKind::Button,
        { kReadoutLeft + 2 * kReadoutWidth, 78, kReadoutRight - kReadoutLeft - 2 * kReadoutWidth, 22 },
        SIZE { 67, 0 }, ANCHOR_TOP_RIGHT },
    { kIdMoveUpButton, ControlKind::Button, { kStripLeft, 78, 48, 22 }, ANCHOR_TOP_RIGHT, ANCHOR_NONE, kIconMoveUp },
    { kIdMoveDownButton, ControlKind::Button, { kW - 52, 78, 49, 22 }, ANCHOR_TOP_RIGHT, ANCHOR_NONE,
        kIconMoveDown },

    { kIdCanvas, ControlKind::Custom,
        { kColumnLeft + kToolColumnWidth, kCanvasTop, kColumnWidth - kToolColumnWidth,
            kReadoutRowTop - 4 - kCanvasTop },
        ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT },
    { kIdZoomList, ControlKind::Custom, { kColumnLeft, kReadoutRowTop, kReadoutPart - 2, kRowHeight },
        ANCHOR_BOTTOM_LEFT, SIZE { 25, 100 } },
    { kIdPositionText, ControlKind::Static,
        { kColumnLeft + kReadoutPart, kReadoutRowTop, kPairWidth, kRowHeight }, SIZE { 25, 100 },
        SIZE { 50, 100 } },
    { kIdSizeText, ControlKind::Static, { kSizeTextLeft, kReadoutRowTop, kPairWidth, kRowHeight },
        SIZE { 50, 100 }, SIZE { 75, 100 } },
    { kIdColourText, ControlKind::Static,
        { kColourTextLeft, kReadoutRowTop, kColumnLeft + kColumnWidth - 2 - kColourTextLeft, kRowHeight },
        SIZE { 75, 100 }, ANCHOR_BOTTOM_RIGHT },
    { kIdPenSizeLabel, ControlKind::Static, { kColumnLeft, kPenRowTop, kPenLabelWidth, kRowHeight },
        ANCHOR_BOTTOM_LEFT, ANCHOR_NONE, 0, "Pen size" },
    { kIdPenSizeSlider, ControlKind::HorizontalSlider,
        { kColumnLeft + kPenLabelWidth, kPenRowTop, kColumnWidth - kPenLabelWidth, kRowHeight },
        ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT },

    { kIdImageStrip, ControlKind::Custom, { kStripLeft, kCanvasTop, 82, kH - 226 }, ANCHOR_TOP_RIGHT,
        ANCHOR_BOTTOM_RIGHT },
    { kIdStripSlider, ControlKind::VerticalSlider, { kW - 19, kCanvasTop, 16, kH - 226 }, ANCHOR_TOP_RIGHT,
        ANCHOR_BOTTOM_RIGHT },
    { kIdAniPreview, ControlKind::Custom, { kStripLeft, kH - 118, 100, 36 }, ANCHOR_BOTTOM_RIGHT, ANCHOR_NONE },
    { kIdRateSlider, ControlKind::HorizontalSlider, { kStripLeft, kH - 79, 70, 18 }, ANCHOR_BOTTOM_RIGHT,
        ANCHOR_NONE },
    { kIdRateEdit, ControlKind::Edit, { kW - 31, kH - 79, 28, 18 }, ANCHOR_BOTTOM_RIGHT, ANCHOR_NONE },
    { kIdSpeedSlider, ControlKind::HorizontalSlider, { kStripLeft, kH - 58, 100, 18 }, ANCHOR_BOTTOM_RIGHT,
        ANCHOR_NONE },
    { kIdAlphaSlider, ControlKind::HorizontalSlider, { kStripLeft, kH - 37, 76, 18 }, ANCHOR_BOTTOM_RIGHT,
        ANCHOR_NONE },
    { kIdMatteButton, ControlKind::Custom, { kStripLeft + 78, kH - 37, 22, 18 }, ANCHOR_BOTTOM_RIGHT, ANCHOR_NONE },
};

constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::Pixels, { kW, kH }, kControls };

} // namespace

const qn::ui::SWindowLayout& CQuindelDlgWidget::Layout()
{
    return kLayout;
}

void CQuindelDlgWidget::CreateControls()
{
    RegisterToolButtonIcons();
    m_menuPort = std::make_unique<CMainWindowMenuPort>(*this);
    qn::ui::CreateLayoutControls(this, kLayout, [this](const SControlLayout& row) -> QWidget* {
        switch (row.id) {
        case kIdMenuPlaceholder:
            return CreateMenuStrip(
                this, CreateMainMenuBar(*m_menuPort, nullptr, [this] { MakeMainMenuItems(); }));
        case kIdCanvas:
            return m_canvas = new CImagePaintAreaWidget(this);
        case kIdZoomList:
            return m_zoomList = new QComboBox(this);
        case kIdImageStrip:
            return m_stripPlace = new CIconsViewWidget(*m_document, *m_menuPort, this);
        case kIdAniPreview:
            return new CPreviewBitmap(this);
        case kIdMatteButton:
            return new CColorButton(this);
        default:
            return nullptr;
        }
    });
    using qn::ui::LayoutControl;
    m_stripSlider = LayoutControl<CIconSlider>(this, kIdStripSlider);
    m_rateSlider = LayoutControl<CIconSlider>(this, kIdRateSlider);
    m_rateEdit = LayoutControl<CEditEx>(this, kIdRateEdit);
    // A rate is a count of jiffies; letters would be read as the digits before them.
    m_rateEdit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_rateEdit));
    CNewEdit::Attach(m_rateEdit);
    // Files dropped on the rate open as anywhere on the window; as a text field it would take
    // their names as text, read with the toolkit's waits on the program they come from.
    m_rateEdit->setAcceptDrops(false);
    m_speedSlider = LayoutControl<CIconSlider>(this, kIdSpeedSlider);
    m_alphaSlider = LayoutControl<CIconSlider>(this, kIdAlphaSlider);
    m_penSizeSlider = LayoutControl<CIconSlider>(this, kIdPenSizeSlider);
    // The room the value sliders give their value text: the rate shows in its box beside the
    // slider, and the alpha level needs none; the speed shows its value on a narrow thumb.
    m_rateSlider->m_thumbLength = 0;
    m_alphaSlider->m_thumbLength = 0;
    m_speedSlider->m_thumbLength = qn::ui::CDialogUnits::Of(this).ScaleX(kSpeedValueWidth);
    m_statusTexts = { LayoutControl<CTranspStatic>(this, kIdPositionText),
        LayoutControl<CTranspStatic>(this, kIdSizeText), LayoutControl<CTranspStatic>(this, kIdColourText) };
    CreateToolButtons(QPoint(kColumnLeft, kCanvasTop));
}

void CQuindelDlgWidget::AnchorControls()
{
    qn::ui::AnchorLayoutControls(*this, kLayout);
    const qn::ui::CDialogUnits units = qn::ui::CDialogUnits::Of(this);
    SetMinTrackSize({ units.ScaleX(kMinimumSize.cx), units.ScaleY(kMinimumSize.cy) }, true);
}
