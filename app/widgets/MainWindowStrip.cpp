// The image strip in the main window: the slider beside it is its scroll bar, the wheel
// over it moves that slider, and the colour behind the selected images is chosen here.

#include "app/commands/WindowCommands.h"
#include "app/widgets/IconsViewWidget.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "ui/IconSlider.h"
#include "ui/Ports.h"

using namespace qn::app;

namespace {

// The colour popup opens this far right of and below the strip's top-left corner.
constexpr int kColourPopupOffset = 10;

} // namespace

CIconsViewWidget* CQuindelDlgWidget::Strip() const
{
    return static_cast<CIconsViewWidget*>(m_stripPlace);
}

void CQuindelDlgWidget::ConnectStrip()
{
    CIconsViewWidget* strip = Strip();
    strip->onScrollRange = [this](int max, int pos) { PlaceStripSlider(max, pos); };
    strip->onWheel = [this](int delta) { OnStripWheel(delta); };
    strip->onChooseColor = [this] { ChooseStripColor(); };
}

// When the cells fit, the slider hides and the strip takes its place; the row heights do not
// depend on it, so the range stays the same either way.
void CQuindelDlgWidget::PlaceStripSlider(int max, int pos)
{
    m_stripSlider->SetRangeAndPos(0, max, pos);
    const bool shown = max > 0;
    QRect strip = m_stripPlace->geometry();
    const QRect slider = m_stripSlider->geometry();
    // Shown, the slider stands right beside the strip; hidden, the strip takes its place.
    strip.setRight(shown ? slider.left() - 1 : slider.right());
    if (m_stripSlider->isVisibleTo(this) != shown)
        m_stripSlider->setVisible(shown);
    if (m_arrangingControls)
        return;
    if (strip != m_stripPlace->geometry()) {
        m_stripPlace->setGeometry(strip);
        if (IsInitialised())
            ReanchorControl(m_stripPlace);
    }
}

void CQuindelDlgWidget::ForgetStripSelection()
{
    Strip()->Model().ClearSelection();
    m_stripPlace->update();
}

void CQuindelDlgWidget::OnStripSlider()
{
    Strip()->SetScrollPos(m_stripSlider->value());
}

void CQuindelDlgWidget::OnStripWheel(int delta)
{
    // The slider keeps the position inside its range; the strip takes what it kept.
    m_stripSlider->setValue(WheelStripPosition(m_stripSlider->value(), delta));
    m_stripSlider->update();
    OnStripSlider();
}

void CQuindelDlgWidget::ChooseStripColor()
{
    CIconsView& model = Strip()->Model();
    const COLORREF colour = qn::ui::GetColourPicker().PickColour(m_stripPlace,
        m_stripPlace->mapToGlobal(QPoint(kColourPopupOffset, kColourPopupOffset)), model.m_selectionColor);
    if (colour == qn::ui::kNoColour)
        return;
    model.m_selectionColor = colour;
    m_stripPlace->update();
}
