/*
 * Builds the 16-colour conversion dialog, where one two-position slider chooses plain or dithered
 * reduction. The preview appears as soon as the dialog opens. Each slider change asks for a new
 * preview through the base's queued preview.
 */
#include "effects/widgets/DitherDlg.h"

#include "effects/Dither.h"
#include "effects/widgets/EffectLayoutRows.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/IconSlider.h"
#include "ui/WindowLayout.h"

namespace {

using qn::ui::ControlKind;

// Only the texts come from here; with no m_strSection of its own, the dialog keeps its position
// under the base's "Effect dialog", so IsEffectDialog is true for it.
constexpr const char* kLanguageSection = "Dither";

// Template: 180 x 60 dialog units.
constexpr qn::ui::SControlLayout kControls[] = {
    qn::effects::CaptionRow("Convert to 16 system colors", { 5, 5, 170, 11 }),
    { .id = CDitherDlg::kIdLevelLabel,
        .kind = ControlKind::Static,
        .rect = { 8, 24, 60, 10 },
        .text = "Dithering level" },
    { .id = CDitherDlg::kIdLevel, .kind = ControlKind::HorizontalSlider, .rect = { 70, 22, 105, 14 } },
    qn::effects::ApplyButton({ 60, 41, 55, 14 }),
    qn::effects::CancelButton({ 120, 41, 55, 14 }),
};
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 180, 60 }, kControls };

} // namespace

CDitherDlg::CDitherDlg(QWidget* parent, CEffectTarget* target)
    : CEffectDlg(parent, target)
{
    resize(kLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(this, kLayout);
    m_slider = qn::ui::LayoutControl<CIconSlider>(this, kIdLevel);
}

SEffectOptions CDitherDlg::SessionOptions() const
{
    // Overrides the base's options, asking the session to drop the selection and to work at
    // kDitherDepth.
    return { .dropSelection = true, .depth = kDitherDepth };
}

bool CDitherDlg::OnInitDialog()
{
    CEffectDlg::OnInitDialog();
    Translate(kLanguageSection);
    // Range 0 to 1, starting at 0: 0 draws the plain reduction and 1 the dithered one.
    StyleSlider(m_slider, 0, 1, 0);
    StyleApplyCancel();
    // The conversion shows at once, not after the first slider notice.
    if (Session())
        DrawPreview();
    return true;
}

void CDitherDlg::OnCommand(int id)
{
    if (id == kIdLevel) {
        RequestPreview();
        return;
    }
    CEffectDlg::OnCommand(id);
}

void CDitherDlg::DrawPreview()
{
    const bool dither = m_slider->value() != 0;
    // The image is both the source and the destination of the reduction.
    Session()->Preview([dither](CPaintDib& image) { ReduceTo16Colors(image, image, dither); });
}
