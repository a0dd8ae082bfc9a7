/*
 * Builds the custom blur, emboss and sharpen dialogs from constant dialog-unit layouts. Each
 * constructor sets its settings section and help topic, sizes itself from its layout, creates the
 * controls and keeps pointers to those it drives. OnInitDialog runs the base first, translates the
 * dialog, then shows the stored values and styles the controls. Each control change requests a
 * preview. DrawPreview reads the controls and runs the effect inside the session's Preview. OnOK
 * writes the values back before the base Apply runs. Custom blur and sharpen take their level
 * slider and lock switch from CLevelLockDlg, while emboss keeps its own two sliders.
 */
#include "effects/widgets/KernelDlgs.h"

#include "effects/widgets/EffectLayoutRows.h"
#include "support/LanguageManager.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"
#include "ui/EditControls.h"
#include "ui/IconResources.h"
#include "ui/IconSlider.h"
#include "ui/Translate.h"
#include "ui/WindowLayout.h"

namespace {

using qn::ui::ControlKind;
using qn::ui::SControlLayout;

// Apply and Cancel rows without a rect; each layout places them with At().
constexpr SControlLayout kApply { .id = qn::ui::kIdOk,
    .kind = ControlKind::Button,
    .icon = qn::ui::kIconButtonOk,
    .text = "Apply" };
constexpr SControlLayout kCancel { .id = qn::ui::kIdCancel,
    .kind = ControlKind::Button,
    .icon = qn::ui::kIconButtonCancel,
    .text = "Cancel" };

// Returns a copy of the row with only its rect replaced, so one template row serves several
// layouts.
constexpr SControlLayout At(SControlLayout row, qn::ui::SLayoutRect rect)
{
    row.rect = rect;
    return row;
}

// Places mask entry k in a 3 x 3 grid, filled row by row: column k % 3, row k / 3. For example, k
// = 5 gives x = 50 + 2 * 30 = 110 and y = 42 + 1 * 15 = 57, in a 26 x 12 box.
constexpr SControlLayout MaskEdit(int k)
{
    return { .id = CCustomBlurDlg::kIdMask[k],
        .kind = ControlKind::Edit,
        .rect = { 50 + (k % 3) * 30, 42 + (k / 3) * 15, 26, 12 } };
}

constexpr SControlLayout kCustomBlurControls[] = {
    qn::effects::CaptionRow("Custom blur image", { 5, 5, 152, 11 }),
    qn::effects::HelpButton({ 160, 4, 15, 13 }),
    { .id = CCustomBlurDlg::kIdLevelLabel, .kind = ControlKind::Static, .rect = { 8, 24, 40, 10 }, .text = "Level" },
    { .id = CCustomBlurDlg::kIdLevel, .kind = ControlKind::HorizontalSlider, .rect = { 50, 22, 125, 14 } },
    { .id = CCustomBlurDlg::kIdMaskLabel, .kind = ControlKind::Static, .rect = { 8, 44, 40, 10 }, .text = "Mask" },
    MaskEdit(0),
    MaskEdit(1),
    MaskEdit(2),
    MaskEdit(3),
    MaskEdit(4),
    MaskEdit(5),
    MaskEdit(6),
    MaskEdit(7),
    MaskEdit(8),
    { .id = CCustomBlurDlg::kIdLock, .kind = ControlKind::Button, .rect = { 8, 92, 62, 14 }, .text = "Lock mask" },
    At(kApply, { 72, 92, 50, 14 }),
    At(kCancel, { 125, 92, 50, 14 }),
};
// The window is 180 x 111 dialog units; PixelSize turns this into pixels for this widget.
constexpr qn::ui::SWindowLayout kCustomBlurLayout { qn::ui::LayoutUnits::DialogUnits, { 180, 111 },
    kCustomBlurControls };

// The emboss rows are listed in a different order from their on-screen positions; each row's rect
// alone decides where it appears.
constexpr SControlLayout kEmbossControls[] = {
    At(kApply, { 80, 59, 55, 14 }),
    At(kCancel, { 140, 59, 55, 14 }),
    { .id = CEmbossDlg::kIdDepthLabel, .kind = ControlKind::Static, .rect = { 8, 24, 50, 10 }, .text = "Depth" },
    { .id = CEmbossDlg::kIdBrightnessLabel,
        .kind = ControlKind::Static,
        .rect = { 8, 40, 50, 10 },
        .text = "Brightness" },
    { .id = qn::effects::kIdReset, .kind = ControlKind::Button, .rect = { 8, 59, 20, 14 }, .icon = qn::ui::kIconReset },
    { .id = CEmbossDlg::kIdDepth, .kind = ControlKind::HorizontalSlider, .rect = { 60, 22, 135, 14 } },
    qn::effects::HelpButton({ 180, 4, 15, 13 }),
    { .id = CEmbossDlg::kIdBrightness, .kind = ControlKind::HorizontalSlider, .rect = { 60, 38, 135, 14 } },
    qn::effects::CaptionRow("Emboss", { 5, 5, 172, 11 }),
};
constexpr qn::ui::SWindowLayout kEmbossLayout { qn::ui::LayoutUnits::DialogUnits, { 200, 78 }, kEmbossControls };

// Template: 206 x 61 dialog units.
constexpr SControlLayout kSharpenControls[] = {
    qn::effects::CaptionRow("Sharpen image", { 5, 5, 182, 11 }),
    { .id = CSharpenDlg::kIdLevelLabel, .kind = ControlKind::Static, .rect = { 11, 24, 34, 8 }, .text = "Level" },
    { .id = CSharpenDlg::kIdLevel, .kind = ControlKind::HorizontalSlider, .rect = { 48, 24, 150, 11 } },
    { .id = CSharpenDlg::kIdLock, .kind = ControlKind::Button, .rect = { 9, 41, 63, 14 }, .text = "Lock mask" },
    At(kApply, { 78, 41, 58, 14 }),
    At(kCancel, { 140, 41, 58, 14 }),
    qn::effects::HelpButton({ 187, 5, 13, 11 }),
};
constexpr qn::ui::SWindowLayout kSharpenLayout { qn::ui::LayoutUnits::DialogUnits, { 206, 61 }, kSharpenControls };

} // namespace

// TakeLevelControls looks controls up by id, so it must run after CreateLayoutControls has made
// them.
CCustomBlurDlg::CCustomBlurDlg(QWidget* parent, CEffectTarget* target)
    : CLevelLockDlg(parent, target)
{
    m_strSection = kCustomBlurSection;
    m_strHelpTopic = "custblur.html";
    m_bSelectedImages = true;
    resize(kCustomBlurLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(this, kCustomBlurLayout);
    TakeLevelControls();
    // Every edit in the mask grid requests a preview as its text changes, so typing into any entry
    // updates the image.
    for (int k = 0; k < kKernelEntries; ++k) {
        m_mask[size_t(k)] = qn::ui::LayoutControl<CEditEx>(this, kIdMask[k]);
        CNewEdit::Attach(m_mask[size_t(k)]);
        connect(m_mask[size_t(k)], &QLineEdit::textChanged, this, [this] { RequestPreview(); });
    }
}

bool CCustomBlurDlg::OnInitDialog()
{
    CEffectDlg::OnInitDialog();
    qn::ui::TranslateDialog(g_languageManager, "Custblur", this);
    const SCustomBlurValues stored = ReadCustomBlurValues();
    ShowLevelLock(stored.level, stored.lock);
    // Stored mask entries are integers, shown as their decimal text.
    for (int k = 0; k < kKernelEntries; ++k)
        m_mask[size_t(k)]->SetText(std::to_string(stored.mask[size_t(k)]));
    return true;
}

// Reads the entries in kIdMask order, row by row, and parses each one with MaskEntryValue.
Kernel3 CCustomBlurDlg::Mask() const
{
    Kernel3 mask {};
    for (int k = 0; k < kKernelEntries; ++k)
        mask[size_t(k)] = MaskEntryValue(m_mask[size_t(k)]->GetText());
    return mask;
}

void CCustomBlurDlg::DrawPreview()
{
    const Kernel3 mask = Mask();
    const int level = m_slider->value();
    const bool lock = m_lock->GetCheck();
    // The mask, level and lock are read from the controls before Preview runs, so the effect sees
    // one consistent set of values.
    Session()->Preview([&](CPaintDib& image) { ConvolveArea(image, mask, level, lock); });
}

// The values to store parse each entry with StoredMaskEntry, while the preview uses MaskEntryValue
// through Mask().
void CCustomBlurDlg::OnOK()
{
    SCustomBlurValues values;
    values.level = m_slider->value();
    values.lock = m_lock->GetCheck();
    for (int k = 0; k < kKernelEntries; ++k)
        values.mask[size_t(k)] = StoredMaskEntry(m_mask[size_t(k)]->GetText());
    // The values are written before the base OnOK runs.
    WriteCustomBlurValues(values);
    CEffectDlg::OnOK();
}

CEmbossDlg::CEmbossDlg(QWidget* parent, CEffectTarget* target)
    : CEffectDlg(parent, target)
{
    m_strSection = kEmbossSection;
    m_strHelpTopic = "emboss.html";
    m_bSelectedImages = true;
    resize(kEmbossLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(this, kEmbossLayout);
    m_depth = qn::ui::LayoutControl<CIconSlider>(this, kIdDepth);
    m_brightness = qn::ui::LayoutControl<CIconSlider>(this, kIdBrightness);
    // The labels are made to send their own ids, so a press on a label reaches OnCommand and
    // resets that label's slider.
    MakeNotifying(qn::ui::LayoutControl<QWidget>(this, kIdDepthLabel));
    MakeNotifying(qn::ui::LayoutControl<QWidget>(this, kIdBrightnessLabel));
}

bool CEmbossDlg::OnInitDialog()
{
    CEffectDlg::OnInitDialog();
    qn::ui::TranslateDialog(g_languageManager, "Emboss", this);
    qn::ui::TranslateTooltips(g_languageManager, "Emboss", this);
    const SEmbossValues stored = ReadEmbossValues();
    // Brightness runs from -100 to 100 and depth from 0 to kKernelLevelMax, each starting from its
    // stored value.
    StyleSlider(m_brightness, -100, 100, stored.brightness);
    StyleSlider(m_depth, 0, kKernelLevelMax, stored.depth);
    StyleApplyCancel();
    StyleHelpButton();
    return true;
}

SEmbossValues CEmbossDlg::Values() const
{
    // Aggregate order: depth first, then brightness.
    return { m_depth->value(), m_brightness->value() };
}

void CEmbossDlg::OnCommand(int id)
{
    // A default-constructed SEmbossValues supplies the reset targets.
    const SEmbossValues defaults;
    // Sets the value and then repaints the slider.
    const auto reset = [](CIconSlider* slider, int value) {
        slider->setValue(value);
        slider->update();
    };
    switch (id) {
    case kIdDepth:
    case kIdBrightness:
        RequestPreview();
        return;
    case kIdDepthLabel:
        reset(m_depth, defaults.depth);
        RequestPreview();
        return;
    case kIdBrightnessLabel:
        reset(m_brightness, defaults.brightness);
        RequestPreview();
        return;
    // The reset button restores both sliders at once, followed by a single preview request.
    case qn::effects::kIdReset:
        reset(m_brightness, defaults.brightness);
        reset(m_depth, defaults.depth);
        RequestPreview();
        return;
    default:
        // Any other id, such as Apply, Cancel or help, goes to the base dialog.
        CEffectDlg::OnCommand(id);
    }
}

void CEmbossDlg::DrawPreview()
{
    const SEmbossValues values = Values();
    // Values are captured by copy, so the effect does not depend on the dialog's controls while it
    // runs.
    Session()->Preview([values](CPaintDib& image) { EmbossImage(image, values); });
}

void CEmbossDlg::OnOK()
{
    WriteEmbossValues(Values());
    CEffectDlg::OnOK();
}

// Sharpen has no extra controls: the level slider and lock switch from the base cover it.
CSharpenDlg::CSharpenDlg(QWidget* parent, CEffectTarget* target)
    : CLevelLockDlg(parent, target)
{
    m_strSection = kSharpenSection;
    m_strHelpTopic = "sharpen.html";
    m_bSelectedImages = true;
    resize(kSharpenLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(this, kSharpenLayout);
    TakeLevelControls();
}

bool CSharpenDlg::OnInitDialog()
{
    CEffectDlg::OnInitDialog();
    qn::ui::TranslateDialog(g_languageManager, "Sharpen", this);
    const SSharpenValues stored = ReadSharpenValues();
    ShowLevelLock(stored.level, stored.lock);
    return true;
}

SSharpenValues CSharpenDlg::Values() const
{
    // Aggregate order: level first, then lock.
    return { m_slider->value(), m_lock->GetCheck() };
}

void CSharpenDlg::DrawPreview()
{
    const SSharpenValues values = Values();
    Session()->Preview([values](CPaintDib& image) { SharpenImage(image, values); });
}

void CSharpenDlg::OnOK()
{
    WriteSharpenValues(Values());
    CEffectDlg::OnOK();
}
