/*
 * Lays out and runs the options panels of four tool families. Each panel is a constexpr control
 * table in dialog units that the CCanvasToolPanel base builds. Each InitControls reads the panel's
 * stored values into its controls, keeping each slider value within its range, then pushes them
 * into the canvas's paint settings through EditPaint. OnCommand handles the panel's own control
 * ids and hands every other id to the base. The destructors of the polygon, rectangle and replace
 * panels write slider and switch states back to the panel's profile section, but only for a panel
 * that was initialised.
 */
#include "canvas/widgets/ToolOptionPanels.h"

#include "canvas/ImagePaintArea.h"
#include "canvas/Tools.h"
#include "platform/AppProfile.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"
#include "ui/IconSlider.h"

#include <QMouseEvent>
#include <algorithm>

namespace {

using qn::ui::ControlKind;
using qn::ui::SControlLayout;
using qn::ui::SWindowLayout;

// Five 20-unit shape buttons in one row, 24 units apart, below the caption, pin and help that
// every panel shares at a width of 131 units.
constexpr SControlLayout kPenControls[] = {
    PanelCaption(131, "Pen properties"),
    PanelPin(131),
    PanelHelp(131),
    { .id = CPenOptDlg::kIdSquare, .kind = ControlKind::Button, .rect = { 8, 20, 20, 20 }, .icon = kIconShapeSquare },
    { .id = CPenOptDlg::kIdRound, .kind = ControlKind::Button, .rect = { 32, 20, 20, 20 }, .icon = kIconShapeRound },
    { .id = CPenOptDlg::kIdVertical, .kind = ControlKind::Button, .rect = { 56, 20, 20, 20 }, .icon = kIconShapeVertical },
    { .id = CPenOptDlg::kIdHorizontal, .kind = ControlKind::Button, .rect = { 80, 20, 20, 20 }, .icon = kIconShapeHorizontal },
    { .id = CPenOptDlg::kIdDiagonal, .kind = ControlKind::Button, .rect = { 104, 20, 20, 20 }, .icon = kIconShapeDiagonal },
};
constexpr SWindowLayout kPenLayout { qn::ui::LayoutUnits::DialogUnits, { 131, 47 }, kPenControls };

// The regular-polygon switch, then two rows that each pair a label with a slider; only the
// proportion label is looked up later, as a click target.
constexpr SControlLayout kPolyControls[] = {
    PanelCaption(131, "Polygon properties"),
    PanelPin(131),
    PanelHelp(131),
    { .id = CPolyOptDlg::kIdRegular, .kind = ControlKind::Button, .rect = { 8, 19, 115, 14 }, .icon = kIconSwitchOff,
        .text = "Regular polygon" },
    { .id = CPolyOptDlg::kIdCountLabel, .kind = ControlKind::Static, .rect = { 8, 38, 46, 8 }, .text = "Count" },
    { .id = CPolyOptDlg::kIdCount, .kind = ControlKind::HorizontalSlider, .rect = { 56, 36, 67, 12 } },
    { .id = CPolyOptDlg::kIdProportionLabel, .kind = ControlKind::Static, .rect = { 8, 53, 46, 8 }, .text = "Proportion" },
    { .id = CPolyOptDlg::kIdProportion, .kind = ControlKind::HorizontalSlider, .rect = { 56, 51, 67, 12 } },
};
constexpr SWindowLayout kPolyLayout { qn::ui::LayoutUnits::DialogUnits, { 131, 67 }, kPolyControls };

// Label ids used by both the rectangle and the replace tables.
constexpr int kIdFirstLabel = 1042;
constexpr int kIdSecondLabel = 1043;

// The link button is 15 by 27 units so that it spans both slider rows at the right.
constexpr SControlLayout kRectControls[] = {
    PanelCaption(131, "Rectangle properties"),
    PanelPin(131),
    PanelHelp(131),
    { .id = kIdFirstLabel, .kind = ControlKind::Static, .rect = { 8, 21, 36, 8 }, .text = "Round X" },
    { .id = CRectOptDlg::kIdRoundX, .kind = ControlKind::HorizontalSlider, .rect = { 46, 19, 58, 12 } },
    { .id = kIdSecondLabel, .kind = ControlKind::Static, .rect = { 8, 36, 36, 8 }, .text = "Round Y" },
    { .id = CRectOptDlg::kIdRoundY, .kind = ControlKind::HorizontalSlider, .rect = { 46, 34, 58, 12 } },
    { .id = CRectOptDlg::kIdLink, .kind = ControlKind::Button, .rect = { 108, 19, 15, 27 }, .icon = kIconLinkOn },
};
constexpr SWindowLayout kRectLayout { qn::ui::LayoutUnits::DialogUnits, { 131, 52 }, kRectControls };

// Two delta sliders with their labels, then the single-destination switch across the full width.
constexpr SControlLayout kReplaceControls[] = {
    PanelCaption(131, "Replace properties"),
    PanelPin(131),
    PanelHelp(131),
    { .id = kIdFirstLabel, .kind = ControlKind::Static, .rect = { 8, 21, 46, 8 }, .text = "Hue" },
    { .id = CReplaceOptDlg::kIdHue, .kind = ControlKind::HorizontalSlider, .rect = { 56, 19, 67, 12 } },
    { .id = kIdSecondLabel, .kind = ControlKind::Static, .rect = { 8, 36, 46, 8 }, .text = "Luminance" },
    { .id = CReplaceOptDlg::kIdLuminance, .kind = ControlKind::HorizontalSlider, .rect = { 56, 34, 67, 12 } },
    { .id = CReplaceOptDlg::kIdSingleDest, .kind = ControlKind::Button, .rect = { 8, 49, 115, 14 },
        .icon = kIconSwitchOff, .text = "Single destination color" },
};
constexpr SWindowLayout kReplaceLayout { qn::ui::LayoutUnits::DialogUnits, { 131, 67 }, kReplaceControls };

// Pairs a pen-shape button with the shape it selects; OnCommand maps a button id to a shape, and
// ButtonOfShape maps a shape to its button.
struct SShapeButton
{
    int id;
    int shape;
};
constexpr SShapeButton kShapeButtons[] = {
    { CPenOptDlg::kIdSquare, kShapeSquare },
    { CPenOptDlg::kIdRound, kShapeRound },
    { CPenOptDlg::kIdVertical, kShapeVerticalLine },
    { CPenOptDlg::kIdHorizontal, kShapeHorizontalLine },
    { CPenOptDlg::kIdDiagonal, kShapeDiagonalLine },
};

int ButtonOfShape(int shape)
{
    for (const SShapeButton& b : kShapeButtons)
        if (b.shape == shape)
            return b.id;
    // 0 for a shape that no button shows; every caller checks the button pointer it gets before
    // using it.
    return 0;
}

// A stored value within its slider's range, else the default.
int StoredValue(const std::string& section, const char* entry, int low, int high, int fallback)
{
    // The fallback comes before the range in the profile call, unlike in this helper's arguments.
    return ReadProfileIntInRange(section, entry, fallback, low, high);
}

// Moves a slider without the notification a user's move posts.
void MoveSlider(CIconSlider* slider, int position)
{
    slider->setValue(position);
    slider->update();
}

} // namespace

// ----- Pen and eraser.

CPenOptDlg::CPenOptDlg(bool bEraser, QWidget* parent, CImagePaintArea& canvas)
    : CCanvasToolPanel(parent, canvas, bEraser ? "Eraser properties dialog" : "Pen properties dialog",
          bEraser ? "eraser.html" : "pen.html", bEraser ? "Eraser" : "Pen", kPenLayout)
    , m_bEraser(bEraser)
{
    // All five shape buttons go into the base panel's m_toolbarButtons.
    for (const SShapeButton& b : kShapeButtons)
        m_toolbarButtons.insert(b.id);
}

int CPenOptDlg::CurrentShape() const
{
    // The pen and the eraser keep separate shapes in the shared paint settings, chosen by
    // m_bEraser.
    return m_bEraser ? Paint().eraserShape : Paint().penShape;
}

void CPenOptDlg::InitControls()
{
    // A stored shape with no button leaves every button unchecked.
    if (CButtonST* button = Button(ButtonOfShape(CurrentShape())))
        button->SetCheck(true);
}

void CPenOptDlg::OnCommand(int id)
{
    // A shape button's id selects its shape; any other id goes to the base.
    for (const SShapeButton& b : kShapeButtons)
        if (b.id == id) {
            SetShape(b.shape);
            return;
        }
    CCanvasToolPanel::OnCommand(id);
}

// The order matters: the old button is found while CurrentShape still gives the old shape, and
// only then is the new shape stored. Storing first would uncheck the new button instead, leaving
// the old one checked (from round to diagonal, round would stay lit).
void CPenOptDlg::SetShape(int shape)
{
    if (CButtonST* old = Button(ButtonOfShape(CurrentShape())))
        old->SetCheck(false);
    EditPaint([&](SPaintSettings& paint) { (m_bEraser ? paint.eraserShape : paint.penShape) = shape; });
    if (CButtonST* button = Button(ButtonOfShape(shape)))
        button->SetCheck(true);
}

// ----- Polyline and polygon.

CPolyOptDlg::CPolyOptDlg(QWidget* parent, CImagePaintArea& canvas)
    : CCanvasToolPanel(parent, canvas, "Polygon properties dialog", "fpoly.html", "Polygon", kPolyLayout)
    , m_count(qn::ui::LayoutControl<CIconSlider>(this, kIdCount))
    , m_proportion(qn::ui::LayoutControl<CIconSlider>(this, kIdProportion))
{
    // The hand cursor marks the label as clickable: a left-button release on it resets the
    // proportion (see eventFilter).
    if (QWidget* label = qn::ui::FindControl(this, kIdProportionLabel))
        label->setCursor(Qt::PointingHandCursor);
}

CPolyOptDlg::~CPolyOptDlg()
{
    // A panel that never ran InitControls leaves the stored values as they were.
    if (!IsInitialised())
        return;
    WriteProfileInt(m_strName, "Count", m_count->value());
    WriteProfileInt(m_strName, "Proportion", m_proportion->value());
    // The switch is stored under "Convex", the same key InitControls reads it from.
    WriteProfileInt(m_strName, "Convex", Button(kIdRegular)->GetCheck() ? 1 : 0);
}

void CPolyOptDlg::InitControls()
{
    // Count 3 to 15, default 5; proportion -100 to 100, default 0. A stored count of 20 is outside
    // the range, so the slider starts at 5.
    m_count->SetRangeAndPos(3, 15, StoredValue(m_strName, "Count", 3, 15, 5));
    m_proportion->SetRangeAndPos(-100, 100, StoredValue(m_strName, "Proportion", -100, 100, 0));
    ShowSwitch(Button(kIdRegular), ReadProfileFlag(m_strName, "Convex", false));
    // Pushes the loaded state into the paint settings at once, so the canvas matches the panel
    // from the start.
    ApplySymmetry();
}

void CPolyOptDlg::ApplySymmetry()
{
    // 0 while the switch is off; otherwise PolygonSymmetryWord packs the count and the proportion
    // into the word the paint settings keep.
    const uint32_t word
        = Button(kIdRegular)->GetCheck() ? PolygonSymmetryWord(m_count->value(), m_proportion->value()) : 0;
    EditPaint([word](SPaintSettings& paint) { paint.polygonSymmetry = word; });
}

void CPolyOptDlg::OnCommand(int id)
{
    switch (id) {
    case kIdRegular:
        OnRegularPolygon();
        return;
    case kIdCount:
    case kIdProportion:
        // While the figure is not regular the sliders only wait.
        if (Button(kIdRegular)->GetCheck())
            ApplySymmetry();
        return;
    default:
        CCanvasToolPanel::OnCommand(id);
    }
}

void CPolyOptDlg::OnRegularPolygon()
{
    // Toggles the switch and recomputes the word; turning it off stores 0.
    ShowSwitch(Button(kIdRegular), !Button(kIdRegular)->GetCheck());
    ApplySymmetry();
}

void CPolyOptDlg::OnResetProportion()
{
    // MoveSlider posts no command, so the reset applies the symmetry itself, on the same condition
    // as a slider move in OnCommand.
    MoveSlider(m_proportion, 0);
    if (Button(kIdRegular)->GetCheck())
        ApplySymmetry();
}

bool CPolyOptDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on the proportion label is consumed (true); every other event
    // goes to the base filter.
    if (event->type() == QEvent::MouseButtonRelease
        && watched == qn::ui::FindControl(this, kIdProportionLabel)
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OnResetProportion();
        return true;
    }
    return CCanvasToolPanel::eventFilter(watched, event);
}

// ----- Rectangles.

CRectOptDlg::CRectOptDlg(QWidget* parent, CImagePaintArea& canvas)
    : CCanvasToolPanel(parent, canvas, "Rectangle properties dialog", "frect.html", "Rect", kRectLayout)
    , m_width(qn::ui::LayoutControl<CIconSlider>(this, kIdRoundX))
    , m_height(qn::ui::LayoutControl<CIconSlider>(this, kIdRoundY))
{
}

CRectOptDlg::~CRectOptDlg()
{
    if (!IsInitialised())
        return;
    WriteProfileInt(m_strName, "Round width", m_width->value());
    WriteProfileInt(m_strName, "Round height", m_height->value());
    WriteProfileInt(m_strName, "Link width and height", Button(kIdLink)->GetCheck() ? 1 : 0);
}

void CRectOptDlg::InitControls()
{
    // Corner rounding 0 to 64 on each axis, default 0; the link defaults to on.
    m_width->SetRangeAndPos(0, 64, StoredValue(m_strName, "Round width", 0, 64, 0));
    m_height->SetRangeAndPos(0, 64, StoredValue(m_strName, "Round height", 0, 64, 0));
    ShowSwitch(Button(kIdLink), ReadProfileFlag(m_strName, "Link width and height", true), kIconLinkOn,
        kIconLinkOff);
    // Only the two corner sizes reach the paint settings; the link stays a panel-only state.
    EditPaint([this](SPaintSettings& paint) {
        paint.cornerWidth = m_width->value();
        paint.cornerHeight = m_height->value();
    });
}

void CRectOptDlg::OnCommand(int id)
{
    if (id == kIdLink) {
        OnLink();
        return;
    }
    if (id != kIdRoundX && id != kIdRoundY) {
        CCanvasToolPanel::OnCommand(id);
        return;
    }
    // With the link on, the other slider follows the moved one. MoveSlider posts no command, so
    // OnCommand is not entered again. Example: link on, Round X moved to 12 makes Round Y 12, and
    // the corners become 12 by 12.
    CIconSlider* moved = id == kIdRoundX ? m_width : m_height;
    CIconSlider* other = id == kIdRoundX ? m_height : m_width;
    if (Button(kIdLink)->GetCheck())
        MoveSlider(other, moved->value());
    EditPaint([this](SPaintSettings& paint) {
        paint.cornerWidth = m_width->value();
        paint.cornerHeight = m_height->value();
    });
}

void CRectOptDlg::OnLink()
{
    // Toggling the link leaves both sliders as they are, even when they differ, until one is next
    // moved.
    ShowSwitch(Button(kIdLink), !Button(kIdLink)->GetCheck(), kIconLinkOn, kIconLinkOff);
}

// ----- Replace colours.

CReplaceOptDlg::CReplaceOptDlg(QWidget* parent, CImagePaintArea& canvas)
    : CCanvasToolPanel(parent, canvas, "Replace properties dialog", "replace.html", "Replace", kReplaceLayout)
    , m_hue(qn::ui::LayoutControl<CIconSlider>(this, kIdHue))
    , m_luminance(qn::ui::LayoutControl<CIconSlider>(this, kIdLuminance))
{
}

CReplaceOptDlg::~CReplaceOptDlg()
{
    if (!IsInitialised())
        return;
    WriteProfileInt(m_strName, "Hue delta", m_hue->value());
    WriteProfileInt(m_strName, "Luminance delta", m_luminance->value());
    WriteProfileInt(m_strName, "Single destination color", Button(kIdSingleDest)->GetCheck() ? 1 : 0);
}

void CReplaceOptDlg::InitControls()
{
    // Hue delta 1 to 180, default 15; luminance delta 1 to 100, default 100.
    m_hue->SetRangeAndPos(1, 180, StoredValue(m_strName, "Hue delta", 1, 180, 15));
    m_luminance->SetRangeAndPos(1, 100, StoredValue(m_strName, "Luminance delta", 1, 100, 100));
    ShowSwitch(Button(kIdSingleDest), ReadProfileFlag(m_strName, "Single destination color", false));
    ApplyParams();
}

void CReplaceOptDlg::ApplyParams()
{
    const int hue = m_hue->value();
    const int luminance = m_luminance->value();
    const bool single = Button(kIdSingleDest)->GetCheck();
    EditPaint([&](SPaintSettings& paint) {
        paint.hueDelta = hue;
        paint.lumDelta = luminance;
        paint.singleDest = single;
    });
}

void CReplaceOptDlg::OnCommand(int id)
{
    switch (id) {
    // kIdSingleDest has the same number as CRectOptDlg::kIdLink; each panel handles only its own
    // controls.
    case kIdSingleDest:
        OnSingleDest();
        return;
    case kIdHue:
    case kIdLuminance:
        ApplyParams();
        return;
    default:
        CCanvasToolPanel::OnCommand(id);
    }
}

void CReplaceOptDlg::OnSingleDest()
{
    // Toggles the switch, then stores all three values again.
    ShowSwitch(Button(kIdSingleDest), !Button(kIdSingleDest)->GetCheck());
    ApplyParams();
}
