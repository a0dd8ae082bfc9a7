/*
 * Builds the colour tool window from a table in dialog units, creating the hue and saturation
 * field as a CColorSelectorST and every other control the layout asks for as a CColorButton.
 * OnInitDialog then finishes it: icons, colours, anchoring, swatch font, saved position and the
 * two transparency sliders. Each slider holds 255 minus its brush's alpha, so 0 is opaque and 255
 * fully transparent. OnCommand routes each control's identifier to a handler, which writes the
 * change to the host's paint area and then calls UpdateColorInfo; ShowColors brings the values
 * read back from the canvas to the swatches and sliders.
 */
#include "canvas/widgets/ColorToolbar.h"

#include "canvas/ImagePaintArea.h"
#include "canvas/RgbViewFormat.h"
#include "platform/AppProfile.h"
#include "support/LanguageManager.h"
#include "ui/ButtonST.h"
#include "ui/ButtonStyle.h"
#include "ui/ColorButton.h"
#include "ui/ColorSelectorST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/IconSlider.h"
#include "ui/MainWindowPort.h"
#include "ui/Ports.h"
#include "ui/Translate.h"
#include "ui/UiText.h"
#include "ui/WindowLayout.h"

namespace {

using qn::ui::ControlKind;
using C = CColorToolbar;

constexpr const char* kSection = "Color toolbar";
constexpr const char* kLanguageSection = "Colors";
// Full scale of both sliders and of an alpha; a slider's position is this minus the alpha, so
// alpha 200 shows as 55.
constexpr int kMaxTransparency = 255;
// The background popup opens this far right of and below the canvas's corner.
constexpr int kBackgroundPopupOffset = 10;

constexpr int kCaptionIconSide = 12;
// A button's caption keeps 5 pixels clear on its left and 4 on its right.
constexpr int kSwatchTextInsets = 9;
constexpr double kSmallestSwatchPoints = 6;

// The left and right bottom anchors: rows that use both stretch with the window's width and follow
// its bottom edge.
constexpr SIZE kBottomStretched[2] = { ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT };

// Template: 72 x 125 dialog units. The four caption buttons share the caption's row with its
// text and stay inside the window's border; their icons are drawn small enough to fit them.
constexpr qn::ui::SControlLayout kControls[] = {
    { .id = qn::ui::kIdCaption, .kind = ControlKind::Caption, .rect = { 2, 2, 32, 10 }, .text = "Color" },
    { .id = C::kIdHistoryRows,
        .kind = ControlKind::Button,
        .rect = { 34, 2, 9, 10 },
        .topLeft = ANCHOR_TOP_RIGHT,
        .bottomRight = ANCHOR_TOP_RIGHT },
    { .id = C::kIdStandardRows,
        .kind = ControlKind::Button,
        .rect = { 43, 2, 9, 10 },
        .topLeft = ANCHOR_TOP_RIGHT,
        .bottomRight = ANCHOR_TOP_RIGHT },
    { .id = qn::ui::kIdHelpCommand,
        .kind = ControlKind::Button,
        .rect = { 52, 2, 9, 10 },
        .topLeft = ANCHOR_TOP_RIGHT,
        .bottomRight = ANCHOR_TOP_RIGHT },
    { .id = C::kIdPin,
        .kind = ControlKind::Button,
        .rect = { 61, 2, 9, 10 },
        .topLeft = ANCHOR_TOP_RIGHT,
        .bottomRight = ANCHOR_TOP_RIGHT },
    { .id = C::kIdField,
        .kind = ControlKind::Custom,
        .rect = { 2, 13, 68, 60 },
        .topLeft = ANCHOR_TOP_LEFT,
        .bottomRight = ANCHOR_BOTTOM_RIGHT },
    { .id = C::kIdFirstOpaque,
        .kind = ControlKind::Button,
        .rect = { 2, 74, 9, 10 },
        .topLeft = ANCHOR_BOTTOM_LEFT,
        .bottomRight = ANCHOR_BOTTOM_LEFT,
        .text = "O" },
    { .id = C::kIdFirstSwatch,
        .kind = ControlKind::Custom,
        .rect = { 12, 74, 48, 10 },
        .topLeft = kBottomStretched[0],
        .bottomRight = kBottomStretched[1],
        .text = "Brush color" },
    { .id = C::kIdFirstTransparent,
        .kind = ControlKind::Button,
        .rect = { 61, 74, 9, 10 },
        .topLeft = ANCHOR_BOTTOM_RIGHT,
        .bottomRight = ANCHOR_BOTTOM_RIGHT,
        .text = "T" },
    { .id = C::kIdFirstSlider,
        .kind = ControlKind::HorizontalSlider,
        .rect = { 2, 85, 68, 8 },
        .topLeft = kBottomStretched[0],
        .bottomRight = kBottomStretched[1] },
    { .id = C::kIdSecondOpaque,
        .kind = ControlKind::Button,
        .rect = { 2, 94, 9, 10 },
        .topLeft = ANCHOR_BOTTOM_LEFT,
        .bottomRight = ANCHOR_BOTTOM_LEFT,
        .text = "O" },
    { .id = C::kIdSecondSwatch,
        .kind = ControlKind::Custom,
        .rect = { 12, 94, 48, 10 },
        .topLeft = kBottomStretched[0],
        .bottomRight = kBottomStretched[1],
        .text = "Brush color 2" },
    { .id = C::kIdSecondTransparent,
        .kind = ControlKind::Button,
        .rect = { 61, 94, 9, 10 },
        .topLeft = ANCHOR_BOTTOM_RIGHT,
        .bottomRight = ANCHOR_BOTTOM_RIGHT,
        .text = "T" },
    { .id = C::kIdSecondSlider,
        .kind = ControlKind::HorizontalSlider,
        .rect = { 2, 105, 68, 8 },
        .topLeft = kBottomStretched[0],
        .bottomRight = kBottomStretched[1] },
    { .id = C::kIdBackgroundSwatch,
        .kind = ControlKind::Custom,
        .rect = { 2, 115, 68, 8 },
        .topLeft = kBottomStretched[0],
        .bottomRight = kBottomStretched[1],
        .text = "Transp color" },
};
// Both the toolbar's first size and LeastWidth come from this template, converted to pixels at a
// given widget's font.
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 72, 125 }, kControls };

CButtonST* ButtonOf(const QWidget* window, int id)
{
    // Null when the identifier has no control or the control is not a CButtonST; the callers here
    // dereference the result at once, so each identifier they pass is a button of kControls.
    return qobject_cast<CButtonST*>(qn::ui::FindControl(window, id));
}

} // namespace

int CColorToolbar::LeastWidth(const QWidget* at)
{
    // Static, so it needs no toolbar, only a widget whose font turns the 72-unit template width
    // into pixels.
    return kLayout.PixelSize(at).width();
}

CColorToolbar::CColorToolbar(CColorToolbarHost* host, QWidget* parent)
    : CToolDlg(parent)
    , m_host(host)
{
    m_strName = kSection;
    m_strHelpTopic = "palbar.html";
    m_bResizable = true;
    setWindowTitle(QStringLiteral("Color"));
    resize(kLayout.PixelSize(this));
    // The factory stores the field's pointer in m_field as it creates it. Every other control the
    // layout asks for becomes a CColorButton, and the sliders are fetched afterwards by
    // identifier.
    qn::ui::CreateLayoutControls(this, kLayout, [this](const qn::ui::SControlLayout& row) -> QWidget* {
        if (row.id == kIdField)
            return m_field = new CColorSelectorST(this);
        return new CColorButton(this);
    });
    m_slider1 = qn::ui::LayoutControl<CIconSlider>(this, kIdFirstSlider);
    m_slider2 = qn::ui::LayoutControl<CIconSlider>(this, kIdSecondSlider);
}

// A swatch shows a colour's values, "255 255 255" at their widest. Where the window's font is
// wider than the dialog font the layout was made for, the swatches take a smaller one, so that
// such a value fits them at the window's first width.
void CColorToolbar::FitSwatchFont()
{
    const QString widest = qn::ui::ToQt(FormatRgbView(kDefaultRgbViewFormat, 255, 255, 255));
    for (int id : { kIdFirstSwatch, kIdSecondSwatch, kIdBackgroundSwatch }) {
        CColorButton* swatch = Swatch(id);
        QFont font = swatch->font();
        // Room is the swatch's width less its 9 pixels of caption insets; a swatch 90 pixels wide
        // leaves 81.
        const int room = swatch->width() - kSwatchTextInsets;
        // Shrinks the font in half-point steps until the widest value fits or the size is no
        // longer above 6 points. A font that already fits is set back unchanged.
        while (
            QFontMetrics(font).horizontalAdvance(widest) > room && font.pointSizeF() > kSmallestSwatchPoints)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        swatch->setFont(font);
    }
}

void CColorToolbar::ShowPinIcon()
{
    ButtonOf(this, kIdPin)
        ->SetIcon(m_bAutoHide ? kIconPinned : kIconUnpinned, 0, kCaptionIconSide, kCaptionIconSide);
}

CColorButton* CColorToolbar::Swatch(int id) const
{
    return qobject_cast<CColorButton*>(qn::ui::FindControl(this, id));
}

bool CColorToolbar::OnInitDialog()
{
    CToolDlg::OnInitDialog();
    m_field->SetFieldOrientation(true, false);
    m_field->ShowHistoryRows(true);
    m_field->ShowPresetRows(true);
    m_field->LoadHistory(kSection);
    ButtonOf(this, qn::ui::kIdHelpCommand)->SetIcon(kIconSmallHelp, 0, kCaptionIconSide, kCaptionIconSide);
    ShowPinIcon();
    ButtonOf(this, kIdHistoryRows)->SetIcon(kIconHistoryRows, 0, kCaptionIconSide, kCaptionIconSide);
    ButtonOf(this, kIdStandardRows)->SetIcon(kIconStandardRows, 0, kCaptionIconSide, kCaptionIconSide);
    ButtonOf(this, kIdHistoryRows)->SetCheck(m_field->HistoryRowsShown());
    ButtonOf(this, kIdStandardRows)->SetCheck(m_field->PresetRowsShown());
    RefreshInterface();
    qn::ui::AnchorLayoutControls(*this, kLayout);
    // Measured after anchoring but before LoadPosition, so the fit is for the template's width and
    // not for a saved one.
    FitSwatchFont();
    LoadPosition();
    const CImagePaintArea* area = m_host ? &m_host->PaintArea() : nullptr;
    // With no host, the first slider starts opaque at 0 and the second fully transparent at 255.
    m_slider1->SetRangeAndPos(0, kMaxTransparency, area ? kMaxTransparency - area->GetFirstAlpha() : 0);
    m_slider2->SetRangeAndPos(
        0, kMaxTransparency, area ? kMaxTransparency - area->GetSecondAlpha() : kMaxTransparency);
    // An auto-hidden toolbar always starts minimized; otherwise the saved Minimize flag decides,
    // and it defaults to false.
    Minimize(m_bAutoHide || ReadProfileFlag(m_strName, "Minimize", false));
    return true;
}

void CColorToolbar::RefreshInterface()
{
    // With no main window, default-constructed colours are used.
    const SInterfaceColors colours = g_pMainDlg ? g_pMainDlg->InterfaceColors() : SInterfaceColors {};
    for (int id : { kIdHistoryRows, kIdStandardRows, kIdPin, qn::ui::kIdHelpCommand }) {
        CButtonST* button = ButtonOf(this, id);
        button->SetFaceColor(colours.controls, false);
        button->SetHotFaceColor(colours.onControls);
    }
    for (int id : { kIdFirstOpaque, kIdFirstTransparent, kIdSecondOpaque, kIdSecondTransparent }) {
        CButtonST* button = ButtonOf(this, id);
        // The opaque and transparent buttons take g_toolbarColor as their face, while the caption
        // buttons above take the controls colour.
        button->SetFaceColor(g_toolbarColor, false);
        button->SetHotFaceColor(colours.onToolbar);
    }
    for (CIconSlider* slider : { m_slider1, m_slider2 })
        slider->SetColors(colours.middle, colours.controls, colours.onControls);
    for (int id : { kIdFirstSwatch, kIdSecondSwatch, kIdBackgroundSwatch })
        Swatch(id)->update();
    // Labels and tooltips are both looked up under the same "Colors" section.
    qn::ui::TranslateDialog(g_languageManager, kLanguageSection, this);
    qn::ui::TranslateTooltips(g_languageManager, kLanguageSection, this);
}

void CColorToolbar::ShowColors(const SSwatch& first, const SSwatch& second, const SSwatch& background)
{
    const std::pair<int, const SSwatch*> swatches[]
        = { { kIdFirstSwatch, &first }, { kIdSecondSwatch, &second }, { kIdBackgroundSwatch, &background } };
    for (const auto& [id, swatch] : swatches) {
        CColorButton* button = Swatch(id);
        button->SetColor(swatch->face, true);
        button->setText(qn::ui::ToQt(swatch->text));
    }
    if (!m_host)
        return;
    // Quietly: a slider set from the canvas is not a change of the user's.
    const CImagePaintArea& area = m_host->PaintArea();
    // Alphas become slider positions: a first alpha of 255 gives 0, and a second alpha of 0 gives
    // 255. A slider already at its position is left untouched.
    const int positions[]
        = { kMaxTransparency - area.GetFirstAlpha(), kMaxTransparency - area.GetSecondAlpha() };
    for (int i = 0; i < 2; ++i)
        if (Slider(i == 1)->value() != positions[i])
            Slider(i == 1)->setValue(positions[i]);
}

bool CColorToolbar::HistoryRowsShown() const
{
    return m_field->HistoryRowsShown();
}

bool CColorToolbar::StandardRowsShown() const
{
    return m_field->PresetRowsShown();
}

void CColorToolbar::OnCommand(int id)
{
    switch (id) {
    case kIdFirstOpaque:
        OnOpaqueBrushColor(false);
        return;
    case kIdSecondOpaque:
        OnOpaqueBrushColor(true);
        return;
    case kIdFirstTransparent:
        OnTranspBrushColor(false);
        return;
    case kIdSecondTransparent:
        OnTranspBrushColor(true);
        return;
    case kIdFirstSlider:
        OnTransparencySlider(false);
        return;
    case kIdSecondSlider:
        OnTransparencySlider(true);
        return;
    case kIdFirstSwatch:
        OnFirstBrushColor();
        return;
    case kIdSecondSwatch:
        OnSecondBrushColor();
        return;
    case kIdField:
        OnColorSelector();
        return;
    case kIdBackgroundSwatch:
        OnBackgroundSwatch();
        return;
    case kIdHistoryRows:
        OnHistoryOfColors();
        return;
    case kIdStandardRows:
        OnStandard16Colors();
        return;
    case kIdPin:
        OnAutoHide();
        return;
    default:
        // Identifiers not handled here, the help command among them, fall through to CToolDlg.
        CToolDlg::OnCommand(id);
    }
}

void CColorToolbar::OnOpaqueBrushColor(bool second)
{
    if (!m_host)
        return;
    CImagePaintArea& area = m_host->PaintArea();
    // Alpha 255 is opaque, so the matching slider goes to 0 before UpdateColorInfo reads the
    // canvas back.
    second ? area.SetSecondAlpha(255) : area.SetFirstAlpha(255);
    Slider(second)->setValue(0);
    m_host->UpdateColorInfo();
}

void CColorToolbar::OnTranspBrushColor(bool second)
{
    if (!m_host)
        return;
    CImagePaintArea& area = m_host->PaintArea();
    // Alpha 0 pairs with slider 255, the mirror of OnOpaqueBrushColor.
    second ? area.SetSecondAlpha(0) : area.SetFirstAlpha(0);
    Slider(second)->setValue(kMaxTransparency);
    m_host->UpdateColorInfo();
}

void CColorToolbar::OnTransparencySlider(bool second)
{
    if (!m_host)
        return;
    CImagePaintArea& area = m_host->PaintArea();
    // Clamped to 0..255 so the uint8_t conversion stays in range; slider 55 gives alpha 200.
    const auto alpha = uint8_t(kMaxTransparency - std::clamp(Slider(second)->value(), 0, kMaxTransparency));
    second ? area.SetSecondAlpha(alpha) : area.SetFirstAlpha(alpha);
    m_host->UpdateColorInfo();
    // The canvas is redrawn here only when it has a selection; otherwise UpdateColorInfo alone
    // follows the change.
    if (area.HasSelection())
        m_host->RedrawCanvas();
}

void CColorToolbar::OnFirstBrushColor()
{
    if (!m_host)
        return;
    CColorButton* swatch = Swatch(kIdFirstSwatch);
    const COLORREF colour = swatch->GetFaceColor();
    // The swatch's colour becomes the field's colour, with the swatch's final-choice flag passed
    // on, and then becomes the canvas's first colour.
    m_field->SetColor(colour, true, swatch->IsFinalChoice());
    m_host->PaintArea().SetFirstColorRGB(colour);
    m_host->UpdateColorInfo();
}

void CColorToolbar::OnSecondBrushColor()
{
    if (!m_host)
        return;
    const COLORREF colour = Swatch(kIdSecondSwatch)->GetFaceColor();
    // The second colour goes straight into the field's right colour instead of through SetColor.
    m_field->m_rightColor.SetColorRef(colour);
    m_host->PaintArea().SetSecondColorRGB(colour);
    m_host->UpdateColorInfo();
}

void CColorToolbar::OnColorSelector()
{
    if (!m_host)
        return;
    CImagePaintArea& area = m_host->PaintArea();
    // Only the colour of the button that picked: the field's other colour need not be the
    // canvas's.
    if (m_field->LastPickWasRight())
        area.SetSecondColorRGB(m_field->m_rightColor.GetColorRef() & 0xFFFFFF);
    else
        area.SetFirstColorRGB(m_field->m_leftColor.GetColorRef() & 0xFFFFFF);
    m_host->UpdateColorInfo();
    // Any fill kind other than 0 makes the host stop gradient fill.
    if (area.GetPaintSettings().fillKind != 0)
        m_host->StopGradientFill();
}

void CColorToolbar::OnEditAreaBackgroundColor()
{
    if (!m_host)
        return;
    const CImagePaintArea& area = m_host->PaintArea();
    // The popup opens 10 pixels right of and below the canvas's top-left corner, in global
    // coordinates.
    const QPoint at = m_host->CanvasTopLeft() + QPoint(kBackgroundPopupOffset, kBackgroundPopupOffset);
    const COLORREF colour = qn::ui::GetColourPicker().PickColour(this, at, area.GetBackgroundColor());
    // kNoColour from the picker means nothing was chosen, so the background stays as it was.
    if (colour != qn::ui::kNoColour)
        SetEditAreaBackground(colour);
}

void CColorToolbar::OnBackgroundSwatch()
{
    // The swatch has run its own popup or screen pick: its colour is the choice.
    if (m_host)
        SetEditAreaBackground(Swatch(kIdBackgroundSwatch)->GetFaceColor());
}

void CColorToolbar::SetEditAreaBackground(COLORREF colour)
{
    // Needs a host, and both callers check m_host first. The canvas is redrawn before
    // UpdateColorInfo reads the new background back.
    m_host->PaintArea().SetBackgroundColor(colour);
    m_host->RedrawCanvas();
    m_host->UpdateColorInfo();
}

void CColorToolbar::OnHistoryOfColors()
{
    CButtonST* button = ButtonOf(this, kIdHistoryRows);
    // Flips the check itself, then shows or hides the history rows to match it.
    button->SetCheck(!button->GetCheck());
    m_field->ShowHistoryRows(button->GetCheck());
}

void CColorToolbar::OnStandard16Colors()
{
    CButtonST* button = ButtonOf(this, kIdStandardRows);
    // Same toggle as the history rows, for the preset rows.
    button->SetCheck(!button->GetCheck());
    m_field->ShowPresetRows(button->GetCheck());
}

void CColorToolbar::OnAutoHide()
{
    m_bAutoHide = !m_bAutoHide;
    WriteProfileInt(m_strName, "Auto hide", m_bAutoHide ? 1 : 0);
    // The window is restored whether it is now pinned or not, the new setting is saved, and the
    // pin icon shows it.
    Minimize(false);
    ShowPinIcon();
}

void CColorToolbar::OnBrushColorCommand(bool second)
{
    // The swatch's m_nMenuResult is set to 1 before the handler runs; the handler then applies the
    // swatch's current colour again.
    Swatch(second ? kIdSecondSwatch : kIdFirstSwatch)->m_nMenuResult = 1;
    second ? OnSecondBrushColor() : OnFirstBrushColor();
}
