/*
 * Builds the fill panel from a layout table and keeps its gradient bar, type and area combos, stop
 * colour button, transparency slider and preview in step. The constructor only looks up the
 * laid-out controls. InitControls restores the saved settings, renders the preview and only then
 * connects the combos, and the destructor writes the settings back when the controls were
 * initialised. Most commands end in DrawPreview, which renders a new gradient image and, through
 * PublishGradient, puts it into the canvas's paint settings together with the switch's state.
 */
#include "canvas/widgets/FillPropDlg.h"

#include "canvas/GradientFill.h"
#include "canvas/ImagePaintArea.h"
#include "canvas/RgbViewFormat.h"
#include "canvas/widgets/ColorGradientBarSTWidget.h"
#include "canvas/widgets/GradientPreview.h"
#include "image/ColorValue.h"
#include "platform/AppProfile.h"
#include "support/LanguageManager.h"
#include "ui/ButtonFace.h"
#include "ui/ButtonST.h"
#include "ui/ColorButton.h"
#include "ui/ControlIds.h"
#include "ui/DibImage.h"
#include "ui/IconSlider.h"
#include "ui/MainWindowPort.h"
#include "ui/Translate.h"
#include "ui/UiText.h"

#include <QComboBox>

namespace {

using qn::ui::ControlKind;
using qn::ui::SControlLayout;

// Rectangles are in dialog units, as kLayout declares; MakeFillControl builds the rows of kind
// Custom.
constexpr SControlLayout kControls[] = {
    PanelCaption(274, "Fill properties"),
    PanelPin(274),
    PanelHelp(274),
    { .id = CFillPropDlg::kIdUseGradient, .kind = ControlKind::Button, .rect = { 4, 18, 72, 14 },
        .icon = kIconSwitchOff, .text = "Use gradient" },
    { .id = CFillPropDlg::kIdType, .kind = ControlKind::Custom, .rect = { 80, 18, 70, 14 } },
    { .id = CFillPropDlg::kIdAreaFill, .kind = ControlKind::Custom, .rect = { 154, 18, 68, 14 } },
    { .id = CFillPropDlg::kIdReverse, .kind = ControlKind::Button, .rect = { 4, 35, 14, 14 }, .text = "I" },
    { .id = CFillPropDlg::kIdBar, .kind = ControlKind::Custom, .rect = { 22, 35, 200, 14 } },
    { .id = CFillPropDlg::kIdStopColor, .kind = ControlKind::Custom, .rect = { 4, 52, 72, 12 } },
    { .id = CFillPropDlg::kIdTransparency, .kind = ControlKind::HorizontalSlider, .rect = { 80, 52, 142, 12 } },
    { .id = CFillPropDlg::kIdPreview, .kind = ControlKind::Custom, .rect = { 226, 18, 44, 46 } },
};
// The panel measures 274 by 67 dialog units, and Width turns that into pixels for a given widget.
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 274, 67 }, kControls };

// Builds the widget for each Custom row by its id and returns null for any id it does not build.
QWidget* MakeFillControl(QWidget* window, const SControlLayout& row)
{
    switch (row.id) {
    case CFillPropDlg::kIdType: {
        auto* combo = new QComboBox(window);
        // Items follow kGradientTypeNames, so a combo index is the type that RenderGradient
        // receives and that is saved as s.type.
        for (const char* name : kGradientTypeNames)
            combo->addItem(QString::fromUtf8(name));
        return combo;
    }
    case CFillPropDlg::kIdAreaFill: {
        // The item index is the stored value: InitControls selects s.areaFill, and the destructor
        // and OnAreaFillChange compare the index with kAreaFill.
        auto* combo = new QComboBox(window);
        combo->addItem(QStringLiteral("Area fill"));
        combo->addItem(QStringLiteral("Image fill"));
        return combo;
    }
    case CFillPropDlg::kIdBar:
        return new CColorGradientBarSTWidget(window);
    case CFillPropDlg::kIdStopColor:
        return new CColorButton(window);
    case CFillPropDlg::kIdPreview:
        return new CGradientPreview(window);
    default:
        return nullptr;
    }
}

// Each square of the checkerboard behind the preview.
constexpr int kCheckerCell = 10;

// Drops the alpha byte and passes red, green and blue to the user's format; for example 0x80FF2010
// gives 255, 32, 16.
std::string RgbViewText(uint32_t argb)
{
    std::string format = RgbViewFormatSetting();
    return FormatRgbView(format, int(argb >> 16) & 0xFF, int(argb >> 8) & 0xFF, int(argb) & 0xFF);
}

} // namespace

int CFillPropDlg::Width(const QWidget* at)
{
    return kLayout.PixelSize(at).width();
}

CFillPropDlg::CFillPropDlg(QWidget* parent, CImagePaintArea& canvas)
    : CCanvasToolPanel(parent, canvas, kFillSection, "grad.html", "Fill", kLayout, MakeFillControl)
    , m_gradient(std::make_shared<CPaintDib>())
{
    m_bar = qn::ui::LayoutControl<CColorGradientBarSTWidget>(this, kIdBar);
    m_preview = qn::ui::LayoutControl<CGradientPreview>(this, kIdPreview);
    m_type = qn::ui::LayoutControl<QComboBox>(this, kIdType);
    m_area = qn::ui::LayoutControl<QComboBox>(this, kIdAreaFill);
    m_stopColor = qn::ui::LayoutControl<CColorButton>(this, kIdStopColor);
    m_toolbarButtons.insert(kIdReverse);
    m_transparency = qn::ui::LayoutControl<CIconSlider>(this, kIdTransparency);
}

CFillPropDlg::~CFillPropDlg()
{
    // Without initialised controls there is nothing to read, and the stored settings stay as they
    // were.
    if (!IsInitialised())
        return;
    SFillSettings s;
    // An index of -1, meaning no item is selected, is saved as type 0.
    s.type = std::max(m_type->currentIndex(), 0);
    // Any index other than kAreaFill is saved as image fill.
    s.areaFill = m_area->currentIndex() == kAreaFill ? kAreaFill : kImageFill;
    s.angle = m_preview->m_nAngle;
    s.offsetX = m_preview->m_nOffsetX;
    s.offsetY = m_preview->m_nOffsetY;
    s.stops = m_bar->Bar().Stops();
    WriteFillSettings(s);
}

void CFillPropDlg::InitControls()
{
    const SFillSettings s = ReadFillSettings();
    m_preview->m_nAngle = s.angle;
    m_preview->m_nOffsetX = s.offsetX;
    m_preview->m_nOffsetY = s.offsetY;
    std::vector<uint32_t> colors;
    std::vector<double> positions;
    // SetStops takes parallel colour and position arrays, so the saved stops are split into two.
    for (const SGradientStop& stop : s.stops) {
        colors.push_back(stop.color);
        positions.push_back(stop.position);
    }
    m_bar->Bar().SetStops(int(s.stops.size()), colors.data(), positions.data());
    // The checkerboard is built once, at the gradient's side, with 10-pixel grey and white
    // squares; every preview is drawn on a copy of it.
    m_checker.Create(kGradientSide, kGradientSide, false);
    m_checker.FillChecker(kCheckerCell, 0xFF808080, 0xFFFFFFFF);
    ShowSelectedStop(true);
    // The indices are set before the connects below, so restoring them does not run OnTypeChange
    // or OnAreaFillChange.
    m_type->setCurrentIndex(s.type);
    m_area->setCurrentIndex(s.areaFill);
    EditPaint([&](SPaintSettings& paint) { paint.fitPatternToShape = s.areaFill == kAreaFill; });
    // The switch takes its state from the current paint settings, so the panel opens as the canvas
    // already fills.
    SetGradientFill(Paint().fillKind != 0);
    DrawPreview();
    connect(m_type, &QComboBox::currentIndexChanged, this, &CFillPropDlg::OnTypeChange);
    connect(m_area, &QComboBox::currentIndexChanged, this, &CFillPropDlg::OnAreaFillChange);
}

void CFillPropDlg::OnCommand(int id)
{
    switch (id) {
    case kIdUseGradient:
        OnUseGradient();
        return;
    case kIdReverse:
        OnReverseColors();
        return;
    case kIdBar:
        OnGradientBarChanged();
        return;
    case kIdStopColor:
        OnStopColor();
        return;
    case kIdTransparency:
        // The slider changes only alpha, so the colour text is left alone while it moves.
        OnStopColor(false);
        return;
    case kIdPreview:
        OnPreviewChanged();
        return;
    default:
        CCanvasToolPanel::OnCommand(id);
    }
}

void CFillPropDlg::RefreshInterface()
{
    CCanvasToolPanel::RefreshInterface();
    // Unlike the other panels, the fill panel's hints follow the language too.
    qn::ui::TranslateTooltips(g_languageManager, m_languageSection, this);
    // With no main window, the default interface colours give the border shades.
    const COLORREF middle = (g_pMainDlg ? g_pMainDlg->InterfaceColors() : SInterfaceColors {}).middle;
    // The bar's borders are 64 below and 64 above the interface's middle colour.
    m_bar->Bar().SetBorderColors(true, qn::ui::OffsetColor(middle, -64), qn::ui::OffsetColor(middle, 64));
    m_bar->update();
}

bool CFillPropDlg::GradientFillOn() const
{
    return Button(kIdUseGradient)->GetCheck();
}

void CFillPropDlg::SetGradientFill(bool bGradient)
{
    // Sets the check to the opposite of the wanted state and then runs the same handler a click on
    // the switch runs.
    Button(kIdUseGradient)->SetCheck(!bGradient, false);
    OnUseGradient();
}

void CFillPropDlg::OnUseGradient()
{
    ShowSwitch(Button(kIdUseGradient), !GradientFillOn());
    PublishGradient();
}

void CFillPropDlg::PublishGradient()
{
    const bool on = GradientFillOn();
    EditPaint([&](SPaintSettings& paint) {
        // The fill kind is 1 for gradient and 0 for solid; the pattern is handed over in both
        // cases.
        paint.fillKind = on ? 1 : 0;
        paint.fillPattern = m_gradient;
    });
}

void CFillPropDlg::DrawPreview()
{
    // A fresh image each time: settings copied before keep the gradient they were given.
    auto gradient = std::make_shared<CPaintDib>();
    RenderGradient(m_bar->Bar(), m_type->currentIndex(),
        SGradientPlacement { m_preview->m_nOffsetX, m_preview->m_nOffsetY, m_preview->m_nAngle, m_preview->m_nRotation },
        gradient.get());
    // The new image replaces m_gradient before it is published, so the paint settings receive the
    // image just rendered.
    m_gradient = gradient;
    PublishGradient();
    // The gradient is blended over the checkerboard at full opacity, so transparent stops let the
    // squares show through.
    m_checker.CopyTo(&m_display);
    m_display.AlphaBlendOpacity(m_gradient.get(), 255);
    // copy() gives the preview its own pixels, so later redraws into m_display do not change what
    // it holds.
    m_preview->SetBitmap(qn::ui::DibImage(m_display).copy(), kGradientSide, kGradientSide);
    m_preview->update();
}

void CFillPropDlg::OnTypeChange()
{
    DrawPreview();
}

void CFillPropDlg::OnAreaFillChange()
{
    const bool fit = m_area->currentIndex() == kAreaFill;
    // Only the fit flag changes; the gradient is not rendered again.
    EditPaint([fit](SPaintSettings& paint) { paint.fitPatternToShape = fit; });
}

void CFillPropDlg::ShowSelectedStop(bool refreshText)
{
    const CColorGradientBarST& bar = m_bar->Bar();
    const uint32_t color
        = bar.HasSelectedStop() ? bar.Stops()[size_t(bar.GetSelectedStop())].color : bar.GetColorAt(0.0);
    m_stopColor->SetColor(SwapRedBlue(color & 0x00FFFFFFu));
    if (refreshText)
        m_stopColor->setText(qn::ui::ToQt(RgbViewText(color)));
    // The slider shows transparency, that is 255 minus alpha: an alpha of 0xC0 (192) puts it at
    // 63.
    m_transparency->SetRangeAndPos(0, 255, 255 - int(color >> 24));
}

void CFillPropDlg::OnGradientBarChanged()
{
    ShowSelectedStop(true);
    DrawPreview();
}

void CFillPropDlg::OnReverseColors()
{
    m_bar->Bar().ReverseColors();
    // Reversing moves the stops, so the selected stop's display and the preview are refreshed as
    // after an edit on the bar.
    OnGradientBarChanged();
}

void CFillPropDlg::OnStopColor(bool refreshText)
{
    const uint32_t rgb = SwapRedBlue(m_stopColor->GetFaceColor() & 0x00FFFFFFu);
    // The reverse of ShowSelectedStop: a slider at 63 gives alpha 192. The clamp keeps alpha
    // within one byte before the shift.
    const uint32_t alpha = uint32_t(255 - std::clamp(m_transparency->value(), 0, 255));
    m_bar->Bar().SetSelectedStopColor(alpha << 24 | rgb);
    if (refreshText)
        m_stopColor->setText(qn::ui::ToQt(RgbViewText(rgb)));
    DrawPreview();
}
