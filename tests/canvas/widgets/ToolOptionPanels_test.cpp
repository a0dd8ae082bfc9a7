/*
 * Drives the tool option panels as a user would, then checks what reaches the canvas's paint
 * settings and the saved profile. Open builds and shows a panel and then runs the event loop,
 * because its sliders post notifications on opening that must be handled before anything is
 * checked. MoveSlider likewise runs the loop after setting a position. The tests cover separate
 * pen and eraser shapes, the polygon's packed symmetry word, linked corner radii, and the
 * replace-colour tolerances a stroke then uses.
 */
#include "canvas/widgets/ToolOptionPanels.h"

#include "canvas/FakeCanvasHost.h"
#include "platform/AppProfile.h"
#include "testutil/TempSettings.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/IconSlider.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using qn::test::CanvasFixture;
using qn::test::TempSettings;

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// Opens a panel as the main window does, with the notifications its sliders post on
// opening handled.
template <typename Panel, typename... Args>
std::unique_ptr<Panel> Open(Args&&... args)
{
    auto panel = std::make_unique<Panel>(std::forward<Args>(args)...);
    panel->show();
    QApplication::processEvents();
    return panel;
}

CIconSlider* Slider(QWidget* panel, int id)
{
    // Looks the slider up by its control id within the panel's layout.
    return qn::ui::LayoutControl<CIconSlider>(panel, id);
}

// A user's move of the slider: it reaches the panel as the slider's posted command.
void MoveSlider(QWidget* panel, int id, int value)
{
    CIconSlider* slider = Slider(panel, id);
    // Keeps the slider's own range and changes only its position.
    slider->SetRangeAndPos(slider->minimum(), slider->maximum(), value);
    // The slider posts its command instead of calling the panel directly, so the event loop must
    // run before the canvas sees the new value.
    QApplication::processEvents();
}

int16_t Proportion(uint32_t word)
{
    // Returns the high 16 bits of the symmetry word, read as signed so that a negative proportion
    // comes back negative.
    return int16_t(word >> 16);
}

} // namespace

TEST(ToolOptionPanels, PenAndEraserPanelsSetTheirOwnShapes)
{
    TempSettings settings;
    CanvasFixture f;
    {
        auto pen = Open<CPenOptDlg>(false, nullptr, f.canvas);
        // Square is the shape checked when a fresh panel opens.
        EXPECT_TRUE(pen->Button(CPenOptDlg::kIdSquare)->GetCheck());
        QTest::mouseClick(pen->Button(CPenOptDlg::kIdDiagonal), Qt::LeftButton);
        EXPECT_EQ(f.canvas.GetPaintSettings().penShape, kShapeDiagonalLine);
        EXPECT_FALSE(pen->Button(CPenOptDlg::kIdSquare)->GetCheck());
        EXPECT_TRUE(pen->Button(CPenOptDlg::kIdDiagonal)->GetCheck());
    }
    // With true as its first argument, the same panel class edits the eraser's shape. The pen's
    // diagonal choice does not show here, and the click below leaves penShape as it was.
    auto eraser = Open<CPenOptDlg>(true, nullptr, f.canvas);
    EXPECT_TRUE(eraser->Button(CPenOptDlg::kIdSquare)->GetCheck());
    EXPECT_FALSE(eraser->Button(CPenOptDlg::kIdDiagonal)->GetCheck());
    QTest::mouseClick(eraser->Button(CPenOptDlg::kIdVertical), Qt::LeftButton);
    EXPECT_EQ(f.canvas.GetPaintSettings().eraserShape, kShapeVerticalLine);
    EXPECT_EQ(f.canvas.GetPaintSettings().penShape, kShapeDiagonalLine);
}

TEST(ToolOptionPanels, PolygonSymmetryWordFollowsTheRegularSwitch)
{
    TempSettings settings;
    CanvasFixture f;
    // Profile values written before opening are the ones the panel loads.
    WriteProfileInt("Polygon properties dialog", "Count", 6);
    WriteProfileInt("Polygon properties dialog", "Proportion", -30);
    auto panel = Open<CPolyOptDlg>(nullptr, f.canvas);
    // Not regular: the sliders show their values but the canvas draws the figure once.
    EXPECT_EQ(Slider(panel.get(), CPolyOptDlg::kIdCount)->value(), 6);
    // Until the Regular button is clicked, the word stays 0 whatever the sliders show.
    EXPECT_EQ(f.canvas.GetPaintSettings().polygonSymmetry, 0u);
    MoveSlider(panel.get(), CPolyOptDlg::kIdCount, 7);
    EXPECT_EQ(f.canvas.GetPaintSettings().polygonSymmetry, 0u);

    QTest::mouseClick(panel->Button(CPolyOptDlg::kIdRegular), Qt::LeftButton);
    uint32_t word = f.canvas.GetPaintSettings().polygonSymmetry;
    EXPECT_EQ(word & 0xFFFF, 7u);
    EXPECT_EQ(Proportion(word), -30);
    // Worked value: count 6 fills the low half as 0x0006, and -30 as a 16-bit two's complement is
    // 0xFFE2 in the high half.
    EXPECT_EQ(PolygonSymmetryWord(6, -30), 0xFFE20006u);

    MoveSlider(panel.get(), CPolyOptDlg::kIdProportion, 40);
    EXPECT_EQ(Proportion(f.canvas.GetPaintSettings().polygonSymmetry), 40);
    // A click on the label puts the proportion back to 0, on the canvas at once.
    QTest::mouseClick(qn::ui::FindControl(panel.get(), CPolyOptDlg::kIdProportionLabel), Qt::LeftButton);
    EXPECT_EQ(Slider(panel.get(), CPolyOptDlg::kIdProportion)->value(), 0);
    // With the proportion at 0, the high half is zero, so the word is just the count 7.
    EXPECT_EQ(f.canvas.GetPaintSettings().polygonSymmetry, 7u);

    // Destroying the panel writes its current values to the profile.
    panel.reset();
    EXPECT_EQ(GetProfileInt("Polygon properties dialog", "Count", 0), 7);
    // The default 9 differs from the expected 0, so this check proves a 0 was written rather than
    // the key being absent.
    EXPECT_EQ(GetProfileInt("Polygon properties dialog", "Proportion", 9), 0);
    // Convex is saved as 1 after the Regular button was clicked.
    EXPECT_EQ(GetProfileInt("Polygon properties dialog", "Convex", 0), 1);
}

TEST(ToolOptionPanels, LinkedRectangleCornersMoveTogether)
{
    TempSettings settings;
    CanvasFixture f;
    WriteProfileInt("Rectangle properties dialog", "Round width", 8);
    WriteProfileInt("Rectangle properties dialog", "Round height", 3);
    auto panel = Open<CRectOptDlg>(nullptr, f.canvas);
    // The notifications the sliders post on opening bring the linked corners together.
    EXPECT_EQ(Slider(panel.get(), CRectOptDlg::kIdRoundX)->value(), 8);
    // The profile's height 3 gives way to the width 8, because the corners start linked.
    EXPECT_EQ(Slider(panel.get(), CRectOptDlg::kIdRoundY)->value(), 8);
    EXPECT_EQ(f.canvas.GetPaintSettings().cornerWidth, 8);
    EXPECT_EQ(f.canvas.GetPaintSettings().cornerHeight, 8);

    MoveSlider(panel.get(), CRectOptDlg::kIdRoundX, 12);
    EXPECT_EQ(f.canvas.GetPaintSettings().cornerWidth, 12);
    EXPECT_EQ(f.canvas.GetPaintSettings().cornerHeight, 12);

    // This click turns linking off, after which width and height move on their own.
    QTest::mouseClick(panel->Button(CRectOptDlg::kIdLink), Qt::LeftButton);
    EXPECT_EQ(Slider(panel.get(), CRectOptDlg::kIdRoundY)->value(), 12); // unlinking moves nothing
    MoveSlider(panel.get(), CRectOptDlg::kIdRoundX, 20);
    EXPECT_EQ(f.canvas.GetPaintSettings().cornerWidth, 20);
    EXPECT_EQ(f.canvas.GetPaintSettings().cornerHeight, 12);
}

TEST(ToolOptionPanels, ReplacePanelReachesTheCanvasTool)
{
    TempSettings settings;
    CanvasFixture f(16, 16, 0xFFFF5500); // 20 degrees from red
    f.canvas.SetTool(TOOL_REPLACE_COLORS);
    f.canvas.SetFirstColor(kRed);
    f.canvas.SetSecondColor(kBlue);
    auto panel = Open<CReplaceOptDlg>(nullptr, f.canvas);
    // These are the values with nothing saved: hue delta 15, lightness delta 100, single
    // destination off.
    EXPECT_EQ(f.canvas.GetPaintSettings().hueDelta, 15);
    EXPECT_EQ(f.canvas.GetPaintSettings().lumDelta, 100);
    EXPECT_FALSE(f.canvas.GetPaintSettings().singleDest);

    // Once single destination is on, a stroke on a matching pixel turns it to the second colour,
    // blue.
    QTest::mouseClick(panel->Button(CReplaceOptDlg::kIdSingleDest), Qt::LeftButton);
    MoveSlider(panel.get(), CReplaceOptDlg::kIdHue, 5); // pixels within 10 degrees match
    f.Stroke({ { 3, 3 } });
    EXPECT_EQ(f.At(3, 3), 0xFFFF5500u);
    // At 15, a pixel 20 degrees from red falls within the tolerance, so the same stroke now
    // replaces it.
    MoveSlider(panel.get(), CReplaceOptDlg::kIdHue, 15);
    f.Stroke({ { 3, 3 } });
    EXPECT_EQ(f.At(3, 3), kBlue);

    panel.reset();
    // Closing the panel saved the last hue slider value and the single-destination switch.
    EXPECT_EQ(GetProfileInt("Replace properties dialog", "Hue delta", 0), 15);
    EXPECT_EQ(GetProfileInt("Replace properties dialog", "Single destination color", 0), 1);
}
