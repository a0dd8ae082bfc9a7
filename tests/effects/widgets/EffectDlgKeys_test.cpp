// The effect dialogs from the keyboard: the first value control has the focus when a dialog
// opens, so End moves it to its end, Return applies and Escape cancels; Shift+F10 opens a
// number box's edit menu.

#include "effects/widgets/BSCDlg.h"
#include "effects/widgets/BlurDlg.h"
#include "effects/widgets/DitherDlg.h"
#include "effects/widgets/EffectDlgDriver.h"
#include "effects/widgets/KernelDlgs.h"
#include "effects/widgets/OpacityDlg.h"
#include "effects/widgets/RotateDlg.h"
#include "effects/widgets/SetSizeDlg.h"
#include "tests/ui/MenuProbe.h"
#include "ui/ControlId.h"
#include "ui/EditControls.h"

#include <QAbstractSlider>
#include <QTest>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace qn::test;

namespace {

// Adds a table row type to the shared fixture, so dialogs of different classes can be checked in
// one loop.
struct EffectDlgKeysTest : EffectDlgTest
{
    struct SRow
    {
        const char* name;
        // Returns the dialog already shown and settled, held through its CEffectDlg base so every
        // row has the same type.
        std::function<std::unique_ptr<CEffectDlg>()> open;
        int focusId; // the control that takes the focus
    };
    template <typename Dialog> std::function<std::unique_ptr<CEffectDlg>()> Opener()
    {
        // Captures the fixture so Open builds the dialog on this test's fake document; the typed
        // pointer converts to the base pointer.
        return [this] { return std::unique_ptr<CEffectDlg>(Open<Dialog>()); };
    }
};

TEST_F(EffectDlgKeysTest, FirstValueHasTheFocusEndMovesItReturnApplies)
{
    const SRow rows[] = {
        { "blur", Opener<CBlurDlg>(), CLevelLockDlg::kIdLevel },
        { "brightness", Opener<CBSCDlg>(), CBSCDlg::kIdBrightness },
        { "opacity", Opener<COpacityDlg>(), COpacityDlg::kIdLevel },
        { "rotation", Opener<CRotateDlg>(), CRotateDlg::kIdAngle },
        { "dithering", Opener<CDitherDlg>(), CDitherDlg::kIdLevel },
        { "image size",
            [] {
                // The size dialog is built without the document, so it cannot use Open; the lambda
                // shows and settles it itself.
                auto dialog = std::make_unique<CSetSizeDlg>(nullptr);
                dialog->show();
                Settle();
                return std::unique_ptr<CEffectDlg>(std::move(dialog));
            },
            CSetSizeDlg::kIdWidthEdit },
    };
    for (const SRow& row : rows) {
        std::unique_ptr<CEffectDlg> dialog = row.open();
        QWidget* focus = dialog->focusWidget();
        ASSERT_NE(focus, nullptr) << row.name;
        EXPECT_EQ(focus, qn::ui::FindControl(dialog.get(), row.focusId)) << row.name;
        // Only a slider is checked with End; the size dialog's width box takes just Return.
        if (auto* slider = qobject_cast<QAbstractSlider*>(focus)) {
            QTest::keyClick(focus, Qt::Key_End);
            EXPECT_EQ(slider->value(), slider->maximum()) << row.name;
        }
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << row.name;
        EXPECT_FALSE(dialog->isVisible()) << row.name;
    }
}

TEST_F(EffectDlgKeysTest, EscapeCancelsWhatTheKeysPreviewed)
{
    auto dialog = Open<CBlurDlg>();
    QWidget* focus = dialog->focusWidget();
    ASSERT_EQ(focus, dialog->LevelSlider());
    // At the slider's maximum the blur preview changes the canvas, so it now differs from the
    // untouched pattern 0.
    QTest::keyClick(focus, Qt::Key_End);
    Settle();
    EXPECT_NE(FirstDifference(doc.canvas.image, Pattern(kSide, kSide, 0)), "");
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // Escape must undo the preview as well as reject the dialog.
    EXPECT_EQ(FirstDifference(doc.canvas.image, Pattern(kSide, kSide, 0)), "");
}

TEST_F(EffectDlgKeysTest, NumberBoxesOpenTheEditMenuInTheMenusWords)
{
    // The size dialog is shown but not settled; only its boxes' menus are read.
    auto size = std::make_unique<CSetSizeDlg>(nullptr);
    size->show();
    auto blur = Open<CCustomBlurDlg>();
    std::vector<std::pair<std::string, CEditEx*>> boxes
        = { { "width", size->WidthEdit() }, { "height", size->HeightEdit() } };
    // One box is read for each kernel entry of the custom blur, named by its index.
    for (int k = 0; k < kKernelEntries; ++k)
        boxes.emplace_back("mask " + std::to_string(k), blur->MaskEdit(k));
    for (const auto& [name, box] : boxes) {
        const SOpenedMenu menu = ReadKeyboardMenu(box);
        // The same five-entry list, with a separator after Undo, is expected from the width and
        // height boxes and from every mask entry.
        EXPECT_EQ(menu.items, "Undo|-|Copy|Cut|Paste") << name;
        // A menu opened from the keyboard appears at a fixed point 10,10 inside the box, in screen
        // coordinates, not at the mouse.
        EXPECT_EQ(menu.at, box->mapToGlobal(QPoint(10, 10))) << name;
    }
}

} // namespace
