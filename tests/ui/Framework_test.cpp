/*
 * Tests for the UI framework helpers: integer identifiers on controls and actions, command
 * delivery from a control up to the nearest CommandTarget, DPI reading and icon scaling in
 * CWindowDpi, packed DPI values with rounded multiply-divide, and CThemeHandle's fallbacks when no
 * styles are present. RecordingDialog is the command sink for the routing tests. Posted commands
 * only show up after the event loop runs, so those tests call QCoreApplication::processEvents
 * before they check.
 */
#include "ui/CommandTarget.h"
#include "ui/ControlId.h"
#include "ui/IconResources.h"
#include "ui/WindowDpi.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QPixmap>
#include <QPushButton>
#include <gtest/gtest.h>
#include <vector>

using namespace qn::ui;

namespace {

// Acts as both the dialog and the command target, and records each id OnCommand receives in
// arrival order, so a test can compare the whole sequence.
class RecordingDialog : public QDialog, public CommandTarget
{
public:
    void OnCommand(int id) override { commands.push_back(id); }
    std::vector<int> commands;
};

} // namespace

TEST(ControlIdTest, ChildrenKeepTheirIdentifierAndADialogAnswersZero)
{
    RecordingDialog dialog;
    auto* button = new QPushButton(&dialog);
    auto* plain = new QPushButton(&dialog);
    SetControlId(button, 1001);
    EXPECT_EQ(ControlId(&dialog), 0);
    EXPECT_EQ(ControlId(button), 1001);
    // A control that was never given an identifier reports -1, which sets it apart from the
    // dialog's 0.
    EXPECT_EQ(ControlId(plain), -1);
    EXPECT_EQ(FindControl(&dialog, 1001), button);
    EXPECT_EQ(FindControl(&dialog, 1002), nullptr);
    // Giving the control a new identifier makes FindControl find it under that identifier.
    SetControlId(button, 1002);
    EXPECT_EQ(FindControl(&dialog, 1002), button);
}

// Identifiers go with their objects: a control or action made where a deleted one stood
// (the allocator often hands back the same address) starts without one.
TEST(ControlIdTest, IdentifiersLeaveWithTheirObjects)
{
    RecordingDialog dialog;
    // Three rounds give the allocator a chance to hand a new control or action the address of one
    // deleted in the round before.
    for (int round = 0; round < 3; ++round) {
        auto* button = new QPushButton(&dialog);
        EXPECT_EQ(ControlId(button), -1);
        SetControlId(button, 1001);
        auto* action = new QAction(&dialog);
        // An action without a command id reports 0, not the -1 a control reports.
        EXPECT_EQ(CommandId(action), 0);
        SetCommandId(action, 32800);
        EXPECT_EQ(CommandId(action), 32800);
        delete button;
        delete action;
    }
}

TEST(CommandPathTest, PostedCommandsArriveLaterAndSentOnesAtOnce)
{
    RecordingDialog dialog;
    // The button sits inside a plain inner widget, so its commands have to pass that widget to
    // reach the dialog.
    auto* inner = new QWidget(&dialog);
    auto* button = new QPushButton(inner);
    SetControlId(button, 1200);

    // The post queues the button's own identifier (1200), and nothing is recorded until the event
    // loop runs.
    PostCommand(button);
    EXPECT_TRUE(dialog.commands.empty());
    // SendCommand delivers the explicit id 7 at once, so it is recorded ahead of the earlier post.
    SendCommand(button, 7);
    EXPECT_EQ(dialog.commands, std::vector<int>({ 7 }));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.commands, std::vector<int>({ 7, 1200 }));
}

TEST(CommandPathTest, APostFromAControlDeletedBeforeDeliveryIsDropped)
{
    RecordingDialog dialog;
    auto* button = new QPushButton(&dialog);
    SetControlId(button, 5);
    // The button is deleted while its post is still queued. When the event loop delivers the post,
    // nothing may reach the dialog.
    PostCommand(button);
    delete button;
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.commands.empty());
}

TEST(WindowDpiTest, ReportsTheLogicalDpiOfTheScreen)
{
    QWidget window;
    CWindowDpi dpi(&window);
    // For a window, the DPI that Update reads is expected to match the system DPI it records.
    dpi.Update();
    EXPECT_TRUE(dpi.m_systemDpiRead);
    EXPECT_GT(dpi.m_dpiX, 0u);
    EXPECT_EQ(dpi.m_dpiX, dpi.m_systemDpiX);
    CWindowDpi active; // no window: the active one, or the screen's when none is active
    active.Update();
    EXPECT_EQ(active.m_dpiX, dpi.m_dpiX);
    // The test expects a null result even when a non-null value is passed.
    EXPECT_EQ(CWindowDpi::SetThreadAwareness(reinterpret_cast<void*>(1)), nullptr);
}

TEST(WindowDpiTest, ScaledIconsComeDownFromTheLargerImage)
{
    constexpr unsigned kIcon = 60417;
    QPixmap large(64, 64);
    large.fill(Qt::red);
    // Registers a 64x64 red image under the id, so the 16x16 load below has to scale it down.
    RegisterIconResource(kIcon, QIcon(large));
    CWindowDpi dpi;
    QPixmap icon;
    EXPECT_EQ(dpi.LoadScaledIcon(kIcon, 16, 16, &icon), 0);
    // deviceIndependentSize divides out the device pixel ratio, so the check holds on a high-DPI
    // screen as well.
    EXPECT_EQ(icon.deviceIndependentSize().toSize(), QSize(16, 16));
    EXPECT_EQ(icon.toImage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(dpi.LoadScaledIcon(kIcon, 16, 16, nullptr), CWindowDpi::kInvalidArg);
    // An id that was never registered gives kResourceMissing, and the output pixmap is left null.
    EXPECT_EQ(dpi.LoadScaledIcon(kIcon + 1, 16, 16, &icon), CWindowDpi::kResourceMissing);
    EXPECT_TRUE(icon.isNull());
}

TEST(WindowDpiTest, PackedDpiAndRounding)
{
    PackedDpi p = PackDpi(144, 120);
    EXPECT_EQ(PackedDpiX(p), 144u);
    EXPECT_EQ(PackedDpiY(p), 120u);
    struct Case
    {
        int value, num, den, expected;
    };
    // Worked cases: 15*3/2 = 22.5 rounds to 23, and -22.5 rounds to -23, so halves go away from
    // zero. 10*96/144 = 6.67 gives 7. A zero denominator returns the value unchanged (5). 1/3
    // gives 0 and 3/2 = 1.5 gives 2.
    for (Case c : std::vector<Case> { { 15, 3, 2, 23 }, { -15, 3, 2, -23 }, { 10, 96, 144, 7 },
             { 5, 7, 0, 5 }, { 1, 1, 3, 0 }, { 3, 1, 2, 2 } })
        EXPECT_EQ(MulDivRound(c.value, c.num, c.den), c.expected) << c.value << "*" << c.num << "/" << c.den;
}

TEST(ThemeHandleTest, WithoutStylesEveryThemeIsNullAndCallsFallBack)
{
    QWidget window;
    // A handle opened for a window and a class name stays null when no styles are present.
    CThemeHandle theme(&window, L"SCROLLBAR");
    EXPECT_TRUE(theme.IsNull());
    EXPECT_FALSE(theme.Open(&window, L"BUTTON"));
    EXPECT_EQ(theme.GetThemeSysColor(5), 0x00FFFFFFu);
    EXPECT_EQ(theme.DrawThemeBackground(10, 1), CThemeHandle::kFail);
    int cx = 3, cy = 4;
    EXPECT_EQ(theme.GetThemePartSize(10, 1, &cx, &cy), CThemeHandle::kFail);
    EXPECT_FALSE(IsAppThemed());

    int token = 0;
    {
        // A handle built from a raw pointer holds that pointer until Detach hands it back. Here
        // the handle is already null when it leaves scope at the block's end.
        CThemeHandle held(&token);
        EXPECT_EQ(held.Detach(), &token);
        EXPECT_TRUE(held.IsNull());
    }
}
