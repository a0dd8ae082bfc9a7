// The main window's tool column and its Undo and Redo buttons: made with their
// pictures, pressed as the canvas and the window hold the tool, the painting
// switches and the locks, and the double clicks of the select button and the
// eraser.

#include "app/MainWindowReadouts.h"
#include "app/commands/WindowCommands.h"
#include "app/widgets/MainWindowMenuPort.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "app/widgets/ToolButtons.h"
#include "canvas/widgets/ImagePaintAreaWidget.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/DialogUnits.h"
#include "ui/DoubleClickFilter.h"

#include <QMouseEvent>
#include <functional>

using namespace qn::app;

namespace {

constexpr int kButtonIconSide = 16;
constexpr int kToolButtonSide = 22;
constexpr int kToolButtonStep = 24;
constexpr int kFirstSwitchRow = 8;
constexpr int kSwitchGap = 8;

} // namespace

void CQuindelDlgWidget::CreateToolButtons(QPoint columnTopLeft)
{
    auto make = [this](int id, unsigned icon, QRect place) {
        auto* button = new CButtonST(this);
        qn::ui::SetControlId(button, id);
        button->setGeometry(place);
        button->SetIcon(icon, 0, kButtonIconSide, kButtonIconSide);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    for (int id : { kIdUndoButton, kIdRedoButton }) {
        Button(id)->setFocusPolicy(Qt::NoFocus);
        Button(id)->setEnabled(false);
    }
    // The column is laid out in pixels at the default font, as the window's table is.
    const qn::ui::CDialogUnits units = qn::ui::CDialogUnits::Of(this);
    for (const SToolColumnButton& b : ToolColumnButtons()) {
        // The switches and locks stand apart from the tools.
        const int gap = b.row >= kFirstSwitchRow ? kSwitchGap : 0;
        const QPoint at = columnTopLeft + QPoint(b.column * kToolButtonStep, b.row * kToolButtonStep + gap);
        make(b.id, b.icon, units.ScaledRect(at.x(), at.y(), kToolButtonSide, kToolButtonSide));
    }
    // The capture switches on and off the moment the button goes down.
    Button(kIdScreenCaptureButton)->m_commandOnPress = true;
    ConnectToolDoubleClicks();
}

void CQuindelDlgWidget::ConnectToolDoubleClicks()
{
    new qn::ui::CDoubleClickFilter(Button(kIdToolSelect), [this] {
        const int tool = OnSelectDoubleClick(g_selectButtonState, m_canvas->Area());
        if (tool >= 0)
            SelectTool(tool);
        m_canvas->update();
    });
    new qn::ui::CDoubleClickFilter(
        Button(kIdToolEraser), [this] { RouteWindowCommand(*m_menuPort, kCmdKeyClearAll); });
}

void CQuindelDlgWidget::ShowToolStates()
{
    const int tool = m_canvas->Area().GetTool();
    const SPaintSettings& paint = m_canvas->Area().GetPaintSettings();
    const uint32_t locks = paint.lockedChannels;
    for (const SToolColumnButton& b : ToolColumnButtons()) {
        bool pressed = false;
        if (const int buttonTool = ToolOfButton(b.id); buttonTool >= 0)
            pressed = buttonTool == tool;
        else if (const uint32_t bits = LockMaskOfCommand(b.id))
            pressed = (locks & bits) != 0;
        else if (b.id == kIdAntiAliasingButton)
            pressed = paint.antiAliasing;
        else if (b.id == kIdTransparentModeButton)
            pressed = paint.transparentMode;
        else if (b.id == kIdScreenCaptureButton)
            pressed = m_bCapturing;
        if (CButtonST* button = Button(b.id); button && button->GetCheck() != pressed)
            button->SetCheck(pressed);
    }
}
