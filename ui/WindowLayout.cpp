/*
 * Builds a window's controls from a fixed layout table. CreateLayoutControls makes each row's
 * control through MakeControl (custom rows through the caller's makeCustom), tags it with the
 * row's identifier, places it at the row's rectangle turned into pixels by SWindowLayout::Pixels,
 * and sets its text. AnchorLayoutControls later finds those controls by identifier, so it must run
 * after creation. Find looks a row up by identifier.
 */
#include "ui/WindowLayout.h"

#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/DialogUnits.h"
#include "ui/EditControls.h"
#include "ui/IconSlider.h"
#include "ui/ToolDlg.h"

#include <QPlainTextEdit>
#include <algorithm>

namespace qn::ui {

namespace {

// Returns null for a custom row without makeCustom, and for a kind outside the switch; the caller
// then skips that row, so no control carries its identifier.
QWidget* MakeControl(QWidget* window, const SControlLayout& row,
    const std::function<QWidget*(const SControlLayout&)>& makeCustom)
{
    switch (row.kind) {
    case ControlKind::Custom:
        return makeCustom ? makeCustom(row) : nullptr;
    case ControlKind::Button: {
        auto* button = new CButtonST(window);
        if (row.icon)
            button->SetIcon(row.icon, row.disabledIcon, kIconSide, kIconSide);
        return button;
    }
    case ControlKind::Static: {
        auto* label = new CTranspStatic(window);
        label->SetStaticStyle(row.style);
        return label;
    }
    case ControlKind::Caption:
        return new CCaptionControl(window);
    case ControlKind::Edit:
        return new CEditEx(window);
    case ControlKind::MultiLineEdit: {
        auto* edit = new QPlainTextEdit(window);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setTabChangesFocus(true);
        return edit;
    }
    case ControlKind::HorizontalSlider:
        return new CIconSlider(Qt::Horizontal, window);
    case ControlKind::VerticalSlider:
        return new CIconSlider(Qt::Vertical, window);
    }
    return nullptr;
}

// Tries the widget types in turn by qobject_cast and sets the text on the first that matches; any
// other control, such as a slider, gets no text.
void SetText(QWidget* control, const char* text)
{
    const QString value = QString::fromUtf8(text);
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(value);
    else if (auto* line = qobject_cast<QLineEdit*>(control))
        line->setText(value);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
        edit->setPlainText(value);
}

} // namespace

QRect SWindowLayout::Pixels(const SLayoutRect& r, const CDialogUnits& font) const
{
    // A pixel layout is scaled by the window's font, while a dialog-unit layout is converted
    // through that font's dialog units.
    if (units == LayoutUnits::Pixels)
        return font.ScaledRect(r.x, r.y, r.width, r.height);
    return font.Rect(r.x, r.y, r.width, r.height);
}

QRect SWindowLayout::Pixels(const SLayoutRect& r, const QWidget* window) const
{
    return Pixels(r, CDialogUnits::Of(window));
}

QSize SWindowLayout::PixelSize(const QWidget* window) const
{
    // Converting a rectangle at the origin gives the window's size by the same rules as its
    // controls' rectangles.
    return Pixels({ 0, 0, size.cx, size.cy }, window).size();
}

const SControlLayout* SWindowLayout::Find(int id) const
{
    auto it = std::find_if(controls.begin(), controls.end(), [id](const SControlLayout& row) { return row.id == id; });
    // The first row with the identifier is returned; null when no row has it.
    return it == controls.end() ? nullptr : &*it;
}

void CreateLayoutControls(
    QWidget* window, const SWindowLayout& layout, const std::function<QWidget*(const SControlLayout&)>& makeCustom)
{
    // The font's units are taken once, so every row is converted at the same scale.
    const CDialogUnits units = CDialogUnits::Of(window);
    for (const SControlLayout& row : layout.controls) {
        QWidget* control = MakeControl(window, row, makeCustom);
        if (!control)
            continue;
        SetControlId(control, row.id);
        QRect rect = layout.Pixels(row.rect, units);
        // A label shorter than a line of its font grows down to one line, so that no descender
        // or bracket of its text is cut.
        if (row.kind == ControlKind::Static)
            rect.setHeight(std::max(rect.height(), control->fontMetrics().height()));
        control->setGeometry(rect);
        if (row.text)
            SetText(control, row.text);
    }
}

void AnchorLayoutControls(CResizableDialog& dialog, const SWindowLayout& layout)
{
    for (const SControlLayout& row : layout.controls) {
        if (row.topLeft == ANCHOR_TOP_LEFT && row.bottomRight == ANCHOR_TOP_LEFT)
            continue;
        // FindControl relies on the identifiers given by CreateLayoutControls, so the controls
        // must already exist.
        dialog.AnchorControl(FindControl(&dialog, row.id), row.topLeft, row.bottomRight);
    }
}

} // namespace qn::ui
