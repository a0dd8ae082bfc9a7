#pragma once

#include "platform/WinTypes.h"
#include "ui/DialogUnits.h"
#include "ui/ResizableDialog.h"

#include <QRect>
#include <functional>
#include <span>

class QWidget;

namespace qn::ui {

// The side of the icons on the buttons of a layout.
constexpr int kIconSide = 16;

// What a layout row makes. Custom rows stand for a control the window makes itself: the table
// still gives it its identifier, rectangle and anchors.
enum class ControlKind {
    Custom,
    Button, // CButtonST
    Static, // CTranspStatic
    Caption, // CCaptionControl, the title strip by which the window is dragged
    Edit, // CEditEx
    MultiLineEdit, // QPlainTextEdit without wrapping, the tab key moving on
    HorizontalSlider, // CIconSlider
    VerticalSlider,
};

// The units of a layout's rectangles: dialog units of the window's font, or pixels at the default
// font for a window laid out in pixels (which grow and shrink with the window's font as dialog
// units do).
enum class LayoutUnits { DialogUnits, Pixels };

struct SLayoutRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One control of a window. The anchors are those of CResizableDialog::AnchorControl; a row
// left at top-left twice keeps the base's anchoring (fixed position and size).
struct SControlLayout
{
    int id = 0;
    ControlKind kind = ControlKind::Custom;
    SLayoutRect rect {};
    SIZE topLeft = ANCHOR_TOP_LEFT;
    SIZE bottomRight = ANCHOR_TOP_LEFT;
    unsigned icon = 0; // a button's picture at 16 x 16 pixels; 0: none
    const char* text = nullptr; // the text before any translation; null: none
    unsigned style = 0; // a static's SS_ style bits
    unsigned disabledIcon = 0; // a button's picture while it is disabled; 0: its picture, embossed
};

// A window's whole layout: its size as laid out and its controls in creation order, which is
// also the order of the tab key and of the anchoring.
struct SWindowLayout
{
    LayoutUnits units = LayoutUnits::DialogUnits;
    SIZE size {};
    std::span<const SControlLayout> controls;

    // In pixels at the font of the window laid out.
    QRect Pixels(const SLayoutRect& r, const QWidget* window) const;
    QSize PixelSize(const QWidget* window) const;
    QRect Pixels(const SLayoutRect& r, const CDialogUnits& units) const;
    const SControlLayout* Find(int id) const;
};

// Makes the control of every row in order (custom rows through makeCustom, which returns a
// child of window), and gives each its identifier, rectangle, picture and text.
void CreateLayoutControls(
    QWidget* window, const SWindowLayout& layout, const std::function<QWidget*(const SControlLayout&)>& makeCustom = {});

// Anchors every row whose anchors differ from the base's; call it from OnInitDialog after the
// base's.
void AnchorLayoutControls(CResizableDialog& dialog, const SWindowLayout& layout);

// The control of a row, as the kind the row made.
template <typename T>
T* LayoutControl(const QWidget* window, int id);

} // namespace qn::ui

#include "ui/ControlId.h"

template <typename T>
T* qn::ui::LayoutControl(const QWidget* window, int id)
{
    return qobject_cast<T*>(FindControl(window, id));
}
