/*
 * Builds a tool-options panel from a window layout and keeps its common parts in step: the pin
 * that toggles auto-hide, the help button's picture, the interface colours and the translated
 * texts. OnInitDialog runs the steps in a fixed order, calling the panel's own InitControls after
 * the colours and texts are applied and before the stored position and minimised state are loaded.
 * Panels read the paint settings through Paint and change them through EditPaint, which writes a
 * whole edited copy back to the canvas.
 */
#include "canvas/widgets/CanvasToolPanel.h"

#include "canvas/ImagePaintArea.h"
#include "platform/AppProfile.h"
#include "support/LanguageManager.h"
#include "ui/ButtonST.h"
#include "ui/ButtonStyle.h"
#include "ui/ColorButton.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/IconSlider.h"
#include "ui/MainWindowPort.h"
#include "ui/Translate.h"

CCanvasToolPanel::CCanvasToolPanel(QWidget* parent, CImagePaintArea& canvas, const std::string& name,
    const std::string& helpTopic, const std::string& languageSection, const qn::ui::SWindowLayout& layout,
    const std::function<QWidget*(QWidget* window, const qn::ui::SControlLayout&)>& makeCustom)
    : CToolDlg(parent)
    , m_canvas(canvas)
    , m_languageSection(languageSection)
    , m_layout(layout)
{
    m_strName = name;
    m_strHelpTopic = helpTopic;
    resize(layout.PixelSize(this));
    // Each layout row is offered to makeCustom first; without a factory, this callback returns
    // nullptr for every row.
    qn::ui::CreateLayoutControls(this, layout, [&](const qn::ui::SControlLayout& row) -> QWidget* {
        return makeCustom ? makeCustom(this, row) : nullptr;
    });
    // The window system shows the caption's text as the window's name.
    if (const qn::ui::SControlLayout* caption = layout.Find(qn::ui::kIdCaption); caption && caption->text)
        setWindowTitle(QString::fromUtf8(caption->text));
}

CButtonST* CCanvasToolPanel::Button(int id) const
{
    return qn::ui::LayoutControl<CButtonST>(this, id);
}

bool CCanvasToolPanel::OnInitDialog()
{
    CToolDlg::OnInitDialog();
    qn::ui::AnchorLayoutControls(*this, m_layout);
    ShowPin();
    if (CButtonST* help = Button(qn::ui::kIdHelpCommand))
        help->SetIcon(kIconPanelHelp, 0, kPanelIconSide, kPanelIconSide);
    RefreshInterface();
    InitControls();
    LoadPosition();
    // Starts minimised when auto-hide is on or the profile's Minimize flag for this panel's name
    // is set.
    Minimize(m_bAutoHide || ReadProfileFlag(m_strName, "Minimize", false));
    return true;
}

void CCanvasToolPanel::OnCommand(int id)
{
    if (id == kIdPanelPin) {
        OnAutoHide();
        return;
    }
    CToolDlg::OnCommand(id);
}

void CCanvasToolPanel::OnAutoHide()
{
    m_bAutoHide = !m_bAutoHide;
    // Toggling the pin always restores the panel first, then shows the new pin picture.
    Minimize(false);
    ShowPin();
}

void CCanvasToolPanel::ShowPin()
{
    if (CButtonST* pin = Button(kIdPanelPin))
        pin->SetIcon(m_bAutoHide ? kIconPinOn : kIconPinOff, 0, kPanelIconSide, kPanelIconSide);
}

void CCanvasToolPanel::RefreshInterface()
{
    // Default colours are used when there is no main window.
    const SInterfaceColors colors = g_pMainDlg ? g_pMainDlg->InterfaceColors() : SInterfaceColors {};
    for (CButtonST* button : findChildren<CButtonST*>()) {
        // A colour swatch's face is its colour.
        if (qobject_cast<CColorButton*>(button))
            continue;
        const bool toolbar = m_toolbarButtons.contains(qn::ui::ControlId(button));
        button->SetFaceColor(toolbar ? g_toolbarColor : colors.controls, false);
        button->SetHotFaceColor(toolbar ? colors.onToolbar : colors.onControls);
    }
    for (CIconSlider* slider : findChildren<CIconSlider*>())
        slider->SetColors(colors.middle, colors.controls, colors.onControls);
    qn::ui::TranslateDialog(g_languageManager, m_languageSection, this);
    update();
}

const SPaintSettings& CCanvasToolPanel::Paint() const
{
    return m_canvas.GetPaintSettings();
}

void CCanvasToolPanel::EditPaint(const std::function<void(SPaintSettings&)>& change)
{
    SPaintSettings paint = m_canvas.GetPaintSettings();
    change(paint);
    m_canvas.SetPaintSettings(paint);
}

void CCanvasToolPanel::ShowSwitch(CButtonST* button, bool on, unsigned onIcon, unsigned offIcon)
{
    // The button must not be null; it is used without a check, unlike the pin and help buttons.
    button->SetCheck(on);
    button->SetIcon(on ? onIcon : offIcon, 0, kPanelIconSide, kPanelIconSide);
}
