/*
 * Builds the custom size dialog, with an edit box and a slider for each side, and keeps each pair
 * in step through the CImageSizeValues held in m_values. Typing in a box goes to TypeWidth or
 * TypeHeight. Moving a slider goes to MoveWidthSlider or MoveHeightSlider. After either, ShowWidth
 * or ShowHeight copies that side's text and slider position back from m_values. OnInitDialog
 * builds m_values from the caller's preset fields, so those fields must be set before the dialog
 * is initialised. OK takes the size from m_values->Result().
 */
#include "effects/widgets/SetSizeDlg.h"

#include "effects/widgets/EffectLayoutRows.h"
#include "ui/BitmapView.h"
#include "ui/ControlIds.h"
#include "ui/EditControls.h"
#include "ui/IconResources.h"
#include "ui/IconSlider.h"
#include "ui/UiText.h"
#include "ui/WindowLayout.h"

namespace {

using qn::ui::ControlKind;

constexpr const char* kSection = "Icon size dialog";
constexpr const char* kLanguageSection = "Size";

// Template: 180 x 78 dialog units.
constexpr qn::ui::SControlLayout kControls[] = {
    qn::effects::CaptionRow("Set custom icon size", { 5, 5, 170, 11 }),
    { .id = CSetSizeDlg::kIdWidthLabel,
        .kind = ControlKind::Static,
        .rect = { 8, 24, 35, 10 },
        .text = "Width" },
    { .id = CSetSizeDlg::kIdWidthEdit, .kind = ControlKind::Edit, .rect = { 45, 22, 25, 13 } },
    { .id = CSetSizeDlg::kIdWidth, .kind = ControlKind::HorizontalSlider, .rect = { 75, 22, 100, 14 } },
    { .id = CSetSizeDlg::kIdHeightLabel,
        .kind = ControlKind::Static,
        .rect = { 8, 41, 35, 10 },
        .text = "Height" },
    { .id = CSetSizeDlg::kIdHeightEdit, .kind = ControlKind::Edit, .rect = { 45, 39, 25, 13 } },
    { .id = CSetSizeDlg::kIdHeight, .kind = ControlKind::HorizontalSlider, .rect = { 75, 39, 100, 14 } },
    qn::effects::ApplyButton({ 60, 59, 55, 14 }),
    qn::effects::CancelButton({ 120, 59, 55, 14 }),
};
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 180, 78 }, kControls };

} // namespace

CSetSizeDlg::CSetSizeDlg(QWidget* parent)
    : CEffectDlg(parent)
{
    m_strSection = kSection;
    resize(kLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(this, kLayout);
    m_widthEdit = qn::ui::LayoutControl<CEditEx>(this, kIdWidthEdit);
    m_heightEdit = qn::ui::LayoutControl<CEditEx>(this, kIdHeightEdit);
    CNewEdit::Attach(m_widthEdit);
    CNewEdit::Attach(m_heightEdit);
    m_widthSlider = qn::ui::LayoutControl<CIconSlider>(this, kIdWidth);
    m_heightSlider = qn::ui::LayoutControl<CIconSlider>(this, kIdHeight);
    // Only the user's typing is read back: the text the dialog writes itself is not an edit.
    connect(m_widthEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // m_values is only filled in OnInitDialog, so this handler relies on typing happening
        // after initialisation.
        m_values->TypeWidth(qn::ui::FromQt(text));
        ShowWidth();
    });
    connect(m_heightEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_values->TypeHeight(qn::ui::FromQt(text));
        ShowHeight();
    });
}

bool CSetSizeDlg::OnInitDialog()
{
    // Built first in initialisation from the preset size and the caller's min and max per side.
    // Every Show call and handler dereferences it, and changes to those fields after this point
    // are not seen.
    m_values.emplace(
        m_nWidth, m_nHeight, SIZE { m_nMinWidth, m_nMinHeight }, SIZE { m_nMaxWidth, m_nMaxHeight });
    CEffectDlg::OnInitDialog();
    // The caller's label texts are set before Translate, so a language file's texts take their
    // place.
    qn::ui::LayoutControl<CTranspStatic>(this, kIdWidthLabel)->setText(qn::ui::ToQt(m_strWidthLabel));
    qn::ui::LayoutControl<CTranspStatic>(this, kIdHeightLabel)->setText(qn::ui::ToQt(m_strHeightLabel));
    Translate(kLanguageSection);
    // An empty caption leaves the layout's own caption text.
    if (!m_strCaption.empty())
        qn::ui::FindControl(this, qn::ui::kIdCaption)->setProperty("text", qn::ui::ToQt(m_strCaption));
    // The slider ranges and positions come from m_values, not straight from the caller's fields.
    const SIZE low = m_values->MinSlider(), high = m_values->MaxSlider();
    StyleSlider(m_widthSlider, low.cx, high.cx, m_values->WidthSlider());
    StyleSlider(m_heightSlider, low.cy, high.cy, m_values->HeightSlider());
    StyleApplyCancel();
    // Fills both boxes and sliders once, because nothing has been typed or moved yet.
    ShowWidth();
    ShowHeight();
    return true;
}

namespace {

// Writes one side's text into its box and its position into its slider.
void Show(CEditEx* edit, CIconSlider* slider, const std::string& text, int position)
{
    const QString shown = qn::ui::ToQt(text);
    // The text is set only when it differs: QLineEdit::setText moves the cursor, so rewriting the
    // same text while the user types would move the caret under them.
    if (edit->text() != shown)
        edit->setText(shown);
    slider->setValue(position);
}

} // namespace

void CSetSizeDlg::ShowWidth()
{
    Show(m_widthEdit, m_widthSlider, m_values->WidthText(), m_values->WidthSlider());
}

void CSetSizeDlg::ShowHeight()
{
    Show(m_heightEdit, m_heightSlider, m_values->HeightText(), m_values->HeightSlider());
}

void CSetSizeDlg::OnCommand(int id)
{
    switch (id) {
    case kIdWidth:
        // The slider's new position goes through m_values first, and the box then shows the text
        // that results from it.
        m_values->MoveWidthSlider(m_widthSlider->value());
        ShowWidth();
        return;
    case kIdHeight:
        m_values->MoveHeightSlider(m_heightSlider->value());
        ShowHeight();
        return;
    default:
        CEffectDlg::OnCommand(id);
    }
}

void CSetSizeDlg::OnOK()
{
    // The result comes from m_values, not from the boxes' raw text.
    const SIZE chosen = m_values->Result();
    m_nWidth = chosen.cx;
    m_nHeight = chosen.cy;
    CEffectDlg::OnOK();
}
