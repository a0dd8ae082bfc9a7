/*
 * Tests the 3D rotate and shadow dialogs, whose pictures come from three timers: create builds the
 * scene and draws the first picture, render redraws it with the current values, and rebuild makes
 * the scene again after a pause. The fixture settles without timers, and each test calls OnTimer
 * itself to decide when a timer fires. RotatedPattern and ShadowedPattern build the expected
 * canvas with a fresh scene, in the order create, quad, texture, render. Both dialogs store their
 * values under the dialog's own name or under a named preset.
 */
#include "EffectDlgDriver.h"
#include "effects/widgets/Rotate3dDlg.h"
#include "ui/ButtonST.h"
#include "ui/ColorButton.h"
#include "ui/ControlIds.h"

#include <QComboBox>

using namespace qn::test;
using namespace qn::effects;

namespace {

// The tests fire the scene's timers themselves.
struct Rotate3dDlgTest : EffectDlgTest
{
    Rotate3dDlgTest() { settleFlags = QEventLoop::X11ExcludeTimers; }
    // Fires create, render and rebuild in turn, so a test starts from a drawn picture with no
    // notice left from opening.
    template <typename Dialog> std::unique_ptr<Dialog> OpenWithPicture()
    {
        auto dialog = Open<Dialog>();
        dialog->OnTimer(C3DSceneDlg::kTimerCreate);
        // The sliders' opening notices started the render timer.
        dialog->OnTimer(C3DSceneDlg::kTimerRender);
        dialog->OnTimer(C3DSceneDlg::kTimerRebuild);
        return dialog;
    }
};

// Pattern 0 is the canvas image, so this is the canvas as the rotate dialog should draw it for the
// placement.
CPaintDib RotatedPattern(const S3DPlacement& placement)
{
    C3DImageScene scene;
    CPaintDib image = Pattern(kSide, kSide, 0);
    scene.Create(image);
    scene.BuildQuad();
    scene.BuildTexture();
    scene.RenderRotated(placement, image);
    return image;
}

TEST_F(Rotate3dDlgTest, TheFirstPictureComesFromTheOpeningTimerWithTheStoredPlacement)
{
    S3DPlacement stored;
    stored.angleY = 40;
    stored.zoom = 80;
    Write3DRotateValues(stored);
    auto dialog = Open<C3DRotateDlg>();
    EXPECT_EQ(dialog->Slider(C3DSceneDlg::kIdAngleY)->value(), 40);
    // Just after opening only the create timer is asked for; no picture has been drawn.
    EXPECT_TRUE(dialog->TimerRunning(C3DSceneDlg::kTimerCreate));
    // The sliders' opening notices find no scene yet.
    dialog->OnTimer(C3DSceneDlg::kTimerRender);
    // Rendering before create leaves the canvas as the plain pattern.
    EXPECT_EQ(FirstDifference(doc.canvas.image, Pattern(kSide, kSide, 0)), "");
    dialog->OnTimer(C3DSceneDlg::kTimerCreate);
    // Create draws the stored placement on the canvas only; the selected image 2 is not previewed.
    EXPECT_EQ(FirstDifference(doc.canvas.image, RotatedPattern(stored)), "");
    EXPECT_EQ(FirstDifference(doc.images[2], Pattern(kSide, kSide, 2)), "");
}

TEST_F(Rotate3dDlgTest, MovesWithinAPauseRenderOnce)
{
    auto dialog = OpenWithPicture<C3DRotateDlg>();
    // Refreshes of the document are counted from the drawn opening picture.
    const int before = doc.refreshes;
    for (int angle : { 10, 50, 170 })
        Move(dialog->Slider(C3DSceneDlg::kIdAngleZ), angle, settleFlags);
    EXPECT_EQ(doc.refreshes, before);
    EXPECT_TRUE(dialog->TimerRunning(C3DSceneDlg::kTimerRender));
    dialog->OnTimer(C3DSceneDlg::kTimerRender);
    // Three moves give one refresh, drawn with the last angle, 170, and the stored values for the
    // rest.
    EXPECT_EQ(doc.refreshes, before + 1);
    S3DPlacement expected = Read3DRotateValues();
    expected.angleZ = 170;
    EXPECT_EQ(FirstDifference(doc.canvas.image, RotatedPattern(expected)), "");
}

TEST_F(Rotate3dDlgTest, PresetAndResetSetTheSlidersAndRebuildAfterAPause)
{
    auto dialog = OpenWithPicture<C3DRotateDlg>();
    // The preset sets the sliders and asks for a rebuild instead of a render.
    dialog->OnCommand(C3DRotateDlg::kIdXpStyle);
    Settle(settleFlags);
    EXPECT_EQ(dialog->Slider(C3DSceneDlg::kIdOffsetY)->value(), 100);
    EXPECT_FALSE(dialog->TimerRunning(C3DSceneDlg::kTimerRender));
    EXPECT_TRUE(dialog->TimerRunning(C3DSceneDlg::kTimerRebuild));
    dialog->OnTimer(C3DSceneDlg::kTimerRebuild);
    EXPECT_EQ(FirstDifference(doc.canvas.image, RotatedPattern(kXpStylePlacement)), "");
    dialog->OnCommand(kIdReset);
    // Reset brings the default placement, whose perspective is 90.
    EXPECT_EQ(dialog->Placement().perspective, 90);
    // Apply keeps what the controls show though the pause has not ended.
    dialog->OnCommand(qn::ui::kIdOk);
    EXPECT_EQ(FirstDifference(doc.canvas.image, RotatedPattern({})), "");
    // One step, for the canvas alone, and the stored angle Y becomes the reset value 0.
    EXPECT_EQ(doc.steps.size(), 1u);
    EXPECT_EQ(Read3DRotateValues().angleY, 0);
}

TEST_F(Rotate3dDlgTest, ShadowSwitchesAndListRenderAtOnceAndCancelPutsTheImageBack)
{
    auto dialog = OpenWithPicture<C3DShadowDlg>();
    CPaintDib first;
    // A copy of the first picture shows whether the switch below redraws at once.
    CopyImage(doc.canvas.image, first);
    // The outside switch turns off and the canvas changes at once, without a timer.
    dialog->OnCommand(C3DShadowDlg::kIdOutside);
    EXPECT_FALSE(dialog->OutsideButton()->GetCheck());
    EXPECT_NE(FirstDifference(doc.canvas.image, first), "");
    dialog->PositionList()->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, so the test emits it as a user's pick would.
    emit dialog->PositionList()->activated(2);
    EXPECT_EQ(dialog->Values().position, EShadowPosition::Rear);
    // Reset checks the outside switch again and sets the front position and a transparency of 40.
    dialog->OnCommand(kIdReset);
    EXPECT_TRUE(dialog->OutsideButton()->GetCheck());
    EXPECT_EQ(dialog->Values().position, EShadowPosition::Front);
    EXPECT_EQ(dialog->Values().transparency, 40);
    dialog->OnCommand(qn::ui::kIdCancel);
    // Cancel puts the plain pattern back and keeps no step; the stored transparency is still 40
    // because nothing was stored.
    EXPECT_EQ(FirstDifference(doc.canvas.image, Pattern(kSide, kSide, 0)), "");
    EXPECT_TRUE(doc.steps.empty());
    EXPECT_EQ(Read3DShadowValues().transparency, 40);
}

CPaintDib ShadowedPattern(const S3DShadowValues& values)
{
    C3DImageScene scene;
    CPaintDib image = Pattern(kSide, kSide, 0);
    scene.Create(image);
    scene.BuildQuad();
    // The shadow texture depends on colour and blur, which is why those take a rebuild while
    // transparency only renders.
    scene.BuildShadowTexture(values.color, values.blur);
    scene.RenderShadow(values, image);
    return image;
}

// Blur rebuilds the silhouette after a pause, transparency only renders again; a colour chosen
// with a click rebuilds at once, one picked live waits for the pause.
TEST_F(Rotate3dDlgTest, ShadowBlurTransparencyAndColourTakeTheirOwnTimers)
{
    S3DShadowValues values;
    // Angle X and transparency 0 are stored so the first shadow picture is built from known
    // values.
    values.placement.angleX = 0;
    values.transparency = 0;
    Write3DShadowValues(values);
    auto dialog = OpenWithPicture<C3DShadowDlg>();
    EXPECT_EQ(FirstDifference(doc.canvas.image, ShadowedPattern(values)), "");

    // A blur change asks only for a rebuild, and firing it draws the shadow with blur 0.
    Move(dialog->Slider(C3DShadowDlg::kIdBlur), 0, settleFlags);
    EXPECT_TRUE(dialog->TimerRunning(C3DSceneDlg::kTimerRebuild));
    EXPECT_FALSE(dialog->TimerRunning(C3DSceneDlg::kTimerRender));
    dialog->OnTimer(C3DSceneDlg::kTimerRebuild);
    values.blur = 0;
    EXPECT_EQ(FirstDifference(doc.canvas.image, ShadowedPattern(values)), "");

    // A transparency change asks only for a render, and firing it draws transparency 60.
    Move(dialog->Slider(C3DShadowDlg::kIdTransparency), 60, settleFlags);
    EXPECT_TRUE(dialog->TimerRunning(C3DSceneDlg::kTimerRender));
    EXPECT_FALSE(dialog->TimerRunning(C3DSceneDlg::kTimerRebuild));
    dialog->OnTimer(C3DSceneDlg::kTimerRender);
    values.transparency = 60;
    EXPECT_EQ(FirstDifference(doc.canvas.image, ShadowedPattern(values)), "");

    // A final choice.
    dialog->ColorButton()->m_bPicked = true;
    // With the pick marked final, the colour command rebuilds at once and leaves no rebuild
    // pending.
    dialog->ColorButton()->SetColor(0x00FF00);
    dialog->OnCommand(C3DShadowDlg::kIdColor);
    EXPECT_FALSE(dialog->TimerRunning(C3DSceneDlg::kTimerRebuild));
    values.color = 0x00FF00;
    const CPaintDib green = ShadowedPattern(values);
    EXPECT_EQ(FirstDifference(doc.canvas.image, green), "");

    // A colour still being picked across the screen.
    dialog->ColorButton()->m_bPicked = false;
    dialog->ColorButton()->SetColor(0x0000FF);
    dialog->OnCommand(C3DShadowDlg::kIdColor);
    // A colour still being picked waits for the rebuild timer, so the canvas keeps the green
    // picture.
    EXPECT_TRUE(dialog->TimerRunning(C3DSceneDlg::kTimerRebuild));
    EXPECT_EQ(FirstDifference(doc.canvas.image, green), "");
    dialog->OnTimer(C3DSceneDlg::kTimerRebuild);
    values.color = 0x0000FF;
    // Blue must give a different picture from green, or the last check would prove nothing.
    EXPECT_NE(FirstDifference(green, ShadowedPattern(values)), "");
    EXPECT_EQ(FirstDifference(doc.canvas.image, ShadowedPattern(values)), "");
    dialog->OnCommand(qn::ui::kIdCancel);
}

TEST_F(Rotate3dDlgTest, SettingsGoUnderAPresetNameBesideTheDialogsOwn)
{
    auto rotate = Open<C3DRotateDlg>();
    rotate->Slider(C3DSceneDlg::kIdAngleX)->setValue(33);
    // Saving under a preset name leaves the dialog's own stored angle X at 0.
    rotate->SaveSettings("Tilted");
    EXPECT_EQ(Read3DRotateValues("Tilted").angleX, 33);
    EXPECT_EQ(Read3DRotateValues().angleX, 0);
    rotate->Slider(C3DSceneDlg::kIdAngleX)->setValue(0);
    rotate->LoadSettings("Tilted", true);
    EXPECT_EQ(rotate->Slider(C3DSceneDlg::kIdAngleX)->value(), 33);
    // Loading the preset with true sets the slider back to 33 and leaves the rebuild timer
    // running.
    EXPECT_TRUE(rotate->TimerRunning(C3DSceneDlg::kTimerRebuild));
    rotate->OnCommand(qn::ui::kIdCancel);

    auto shadow = Open<C3DShadowDlg>();
    shadow->Slider(C3DShadowDlg::kIdBlur)->setValue(64);
    shadow->SaveSettings("Soft");
    EXPECT_EQ(Read3DShadowValues("Soft").blur, 64);
    EXPECT_EQ(Read3DShadowValues().blur, 20);
    // An empty name loads the dialog's own values, where blur is still 20; the preset then brings
    // back 64.
    shadow->LoadSettings({}, false);
    EXPECT_EQ(shadow->Values().blur, 20);
    shadow->LoadSettings("Soft", false);
    EXPECT_EQ(shadow->Values().blur, 64);
    shadow->OnCommand(qn::ui::kIdCancel);
}

} // namespace
