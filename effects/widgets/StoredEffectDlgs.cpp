/*
 * Three effect dialogs, each built from a constant control layout. Each constructor sets the
 * settings section and help topic, sizes the window from its layout and creates the controls from
 * it; later lookups find a control by its id. OnInitDialog runs the base first, then translates
 * the texts and styles the sliders. Posterize resets its count on every opening and redraws a
 * preview through the session on each slider command. Smart blur and aqua fill their controls from
 * the stored values when they open and write them back in OnOK before the base handling.
 */
#include "effects/widgets/StoredEffectDlgs.h"

#include "effects/widgets/EffectLayoutRows.h"
#include "support/LanguageManager.h"
#include "ui/ButtonST.h"
#include "ui/ColorButton.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/IconSlider.h"
#include "ui/Translate.h"
#include "ui/WindowLayout.h"

using namespace qn::effects;

namespace {

using qn::ui::ControlKind;

// Rectangles are in dialog units, as kPosterizeLayout declares. The colour slider and its label
// share the row under the caption, and Apply and Cancel share the bottom row of the 180 x 61 area.
constexpr qn::ui::SControlLayout kPosterizeControls[] = {
    { .id = kIdHelp, .kind = ControlKind::Button, .rect = { 160, 4, 15, 13 } },
    qn::effects::ApplyButton({ 60, 42, 55, 14 }),
    qn::effects::CancelButton({ 120, 42, 55, 14 }),
    { .id = CDecColDlg::kIdColours, .kind = ControlKind::HorizontalSlider, .rect = { 80, 22, 95, 14 } },
    { .id = CDecColDlg::kIdColoursLabel,
        .kind = ControlKind::Static,
        .rect = { 8, 24, 71, 10 },
        .text = "Number of colors" },
    qn::effects::CaptionRow("Posterize", { 5, 5, 152, 11 }),
};
constexpr qn::ui::SWindowLayout kPosterizeLayout { qn::ui::LayoutUnits::DialogUnits, { 180, 61 },
    kPosterizeControls };

// Template: 192 x 75 dialog units.
constexpr qn::ui::SControlLayout kSmartBlurControls[] = {
    qn::effects::CaptionRow("Smart blur", { 5, 5, 168, 11 }),
    { .id = 1048, .kind = ControlKind::Static, .rect = { 10, 24, 44, 8 }, .text = "Level" },
    { .id = 1173, .kind = ControlKind::Static, .rect = { 10, 37, 44, 8 }, .text = "Threshold" },
    { .id = CSmartBlurDlg::kIdLevel, .kind = ControlKind::HorizontalSlider, .rect = { 55, 24, 128, 11 } },
    { .id = CSmartBlurDlg::kIdThreshold, .kind = ControlKind::HorizontalSlider, .rect = { 55, 37, 128, 11 } },
    qn::effects::ApplyButton({ 63, 55, 58, 14 }),
    qn::effects::CancelButton({ 125, 55, 58, 14 }),
    { .id = kIdHelp, .kind = ControlKind::Button, .rect = { 173, 5, 13, 11 } },
};
constexpr qn::ui::SWindowLayout kSmartBlurLayout { qn::ui::LayoutUnits::DialogUnits, { 192, 75 },
    kSmartBlurControls };

// Template: 222 x 115 dialog units.
constexpr qn::ui::SControlLayout kAquaControls[] = {
    qn::effects::CaptionRow("Aqua", { 5, 5, 198, 11 }),
    { .id = 1174, .kind = ControlKind::Static, .rect = { 10, 24, 78, 8 }, .text = "Top light intensity" },
    { .id = 1175, .kind = ControlKind::Static, .rect = { 10, 37, 78, 8 }, .text = "Top light size" },
    { .id = 1176, .kind = ControlKind::Static, .rect = { 10, 49, 78, 8 }, .text = "Reflex intensity" },
    { .id = 1043, .kind = ControlKind::Static, .rect = { 10, 62, 78, 8 }, .text = "Shadow intensity" },
    { .id = CAquaDlg::kIdLightIntensity, .kind = ControlKind::HorizontalSlider, .rect = { 90, 24, 121, 11 } },
    { .id = CAquaDlg::kIdLightSize, .kind = ControlKind::HorizontalSlider, .rect = { 90, 36, 121, 11 } },
    { .id = CAquaDlg::kIdReflexIntensity, .kind = ControlKind::HorizontalSlider, .rect = { 90, 49, 121, 10 } },
    { .id = CAquaDlg::kIdShadowIntensity, .kind = ControlKind::HorizontalSlider, .rect = { 90, 62, 121, 11 } },
    { .id = CAquaDlg::kIdColor, .kind = ControlKind::Custom, .rect = { 10, 75, 88, 14 }, .text = "Light color" },
    { .id = CAquaDlg::kIdSphere, .kind = ControlKind::Button, .rect = { 101, 75, 110, 14 }, .text = "Sphere mode" },
    { .id = kIdReset, .kind = ControlKind::Button, .rect = { 10, 95, 20, 14 }, .icon = qn::ui::kIconReset },
    qn::effects::ApplyButton({ 91, 95, 58, 14 }),
    qn::effects::CancelButton({ 153, 95, 58, 14 }),
    { .id = kIdHelp, .kind = ControlKind::Button, .rect = { 203, 5, 13, 11 } },
};
constexpr qn::ui::SWindowLayout kAquaLayout { qn::ui::LayoutUnits::DialogUnits, { 222, 115 }, kAquaControls };

} // namespace

CDecColDlg::CDecColDlg(QWidget* parent, CEffectTarget* target)
    : CEffectDlg(parent, target)
{
    m_strSection = kPosterizeSection;
    m_strHelpTopic = "coldec.html";
    // PixelSize turns the layout's dialog-unit size into pixels for this widget, so the window is
    // sized before its children are placed.
    resize(kPosterizeLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(this, kPosterizeLayout);
    // The slider can only be found after CreateLayoutControls has made it. It is cached here, so
    // DrawPreview and ColoursSlider need no lookup by id.
    m_slider = qn::ui::LayoutControl<CIconSlider>(this, kIdColours);
}

bool CDecColDlg::OnInitDialog()
{
    // The base result is ignored: this always returns true.
    CEffectDlg::OnInitDialog();
    qn::ui::TranslateDialog(g_languageManager, "Decrease", this);
    // Every opening starts again at the same count.
    StyleSlider(m_slider, kPosterizeMin, kPosterizeMax, kPosterizeStart);
    StyleApplyCancel();
    StyleHelpButton();
    return true;
}

void CDecColDlg::OnCommand(int id)
{
    // A slider move only asks for a preview. DrawPreview reads the slider's position when it runs,
    // and every other id (Apply, Cancel, Help) goes to the base.
    if (id == kIdColours) {
        RequestPreview();
        return;
    }
    CEffectDlg::OnCommand(id);
}

void CDecColDlg::DrawPreview()
{
    const int colours = m_slider->value();
    // The count is captured by value, so the callback holds a plain int and does not read the
    // slider itself.
    Session()->Preview([colours](CPaintDib& image) { PosterizeImage(image, colours); });
}

CSmartBlurDlg::CSmartBlurDlg(QWidget* parent, CEffectTarget* target)
    : CEffectDlg(parent, target)
{
    m_strSection = kSmartBlurSection;
    m_strHelpTopic = "blursmart.html";
    resize(kSmartBlurLayout.PixelSize(this));
    // No factory is passed because this layout has no custom control. The sliders are not cached:
    // Slider looks each one up by id.
    qn::ui::CreateLayoutControls(this, kSmartBlurLayout);
}

CIconSlider* CSmartBlurDlg::Slider(int id) const
{
    return qn::ui::LayoutControl<CIconSlider>(this, id);
}

bool CSmartBlurDlg::OnInitDialog()
{
    CEffectDlg::OnInitDialog();
    qn::ui::TranslateDialog(g_languageManager, "Smart_blur", this);
    const SSmartBlurValues stored = ReadSmartBlurValues();
    StyleSlider(Slider(kIdLevel), 0, 100, stored.level);
    // The threshold range starts at 1, so the slider can never give a threshold of 0, while the
    // level can be 0.
    StyleSlider(Slider(kIdThreshold), 1, 100, stored.threshold);
    StyleApplyCancel();
    StyleHelpButton();
    return true;
}

SSmartBlurValues CSmartBlurDlg::Values() const
{
    // The brace list is positional and must follow the field order of SSmartBlurValues: level
    // first, then threshold.
    return { Slider(kIdLevel)->value(), Slider(kIdThreshold)->value() };
}

void CSmartBlurDlg::OnOK()
{
    // Settings are stored only on this path, and before the base OnOK runs.
    WriteSmartBlurValues(Values());
    CEffectDlg::OnOK();
}

CAquaDlg::CAquaDlg(QWidget* parent, CEffectTarget* target)
    : CEffectDlg(parent, target)
{
    m_strSection = kAquaSection;
    m_strHelpTopic = "aqua.html";
    resize(kAquaLayout.PixelSize(this));
    // The factory is called for each Custom entry in the layout. kAquaControls holds exactly one,
    // kIdColor, so m_color is assigned once; a second Custom entry would overwrite it.
    qn::ui::CreateLayoutControls(this, kAquaLayout, [this](const qn::ui::SControlLayout&) -> QWidget* {
        m_color = new CColorButton(this);
        return m_color;
    });
}

CIconSlider* CAquaDlg::Slider(int id) const
{
    return qn::ui::LayoutControl<CIconSlider>(this, id);
}

CButtonST* CAquaDlg::SphereButton() const
{
    return qn::ui::LayoutControl<CButtonST>(this, kIdSphere);
}

bool CAquaDlg::OnInitDialog()
{
    CEffectDlg::OnInitDialog();
    qn::ui::TranslateDialog(g_languageManager, "Aqua", this);
    // This is the only dialog here that also translates its tooltips.
    qn::ui::TranslateTooltips(g_languageManager, "Aqua", this);
    const SAquaValues stored = ReadAquaValues();
    StyleSlider(Slider(kIdLightIntensity), 0, 100, stored.lightIntensity);
    // The light size starts at kAquaLightSizeMin rather than 0.
    StyleSlider(Slider(kIdLightSize), kAquaLightSizeMin, 100, stored.lightSize);
    StyleSlider(Slider(kIdReflexIntensity), 0, 100, stored.reflexIntensity);
    StyleSlider(Slider(kIdShadowIntensity), 0, 100, stored.shadowIntensity);
    ShowSwitch(SphereButton(), stored.sphere);
    // m_color is never null here, because the constructor's factory created it.
    m_color->SetColor(stored.color);
    StyleApplyCancel();
    StyleHelpButton();
    return true;
}

SAquaValues CAquaDlg::Values() const
{
    // The list is positional and follows the field order of SAquaValues: four slider values, the
    // face colour, then the sphere switch.
    return { Slider(kIdLightIntensity)->value(), Slider(kIdLightSize)->value(), Slider(kIdReflexIntensity)->value(),
        Slider(kIdShadowIntensity)->value(), m_color->GetFaceColor(), SphereButton()->GetCheck() };
}

void CAquaDlg::OnCommand(int id)
{
    switch (id) {
    case kIdReset: {
        // A default-made SAquaValues supplies the reset positions. Only the four sliders move; the
        // colour and the sphere switch keep their current state.
        const SAquaValues defaults;
        const std::pair<int, int> positions[] = { { kIdLightIntensity, defaults.lightIntensity },
            { kIdLightSize, defaults.lightSize }, { kIdReflexIntensity, defaults.reflexIntensity },
            { kIdShadowIntensity, defaults.shadowIntensity } };
        for (auto [slider, position] : positions) {
            Slider(slider)->setValue(position);
            // Each slider is repainted after its value is set.
            Slider(slider)->update();
        }
        return;
    }
    case kIdSphere:
        // The switch is flipped: its current check is read and the opposite is shown.
        ShowSwitch(SphereButton(), !SphereButton()->GetCheck());
        return;
    default:
        CEffectDlg::OnCommand(id);
    }
}

void CAquaDlg::OnOK()
{
    // As in smart blur, the settings are written only through OnOK, before the base handling.
    WriteAquaValues(Values());
    CEffectDlg::OnOK();
}
