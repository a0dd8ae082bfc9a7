// The main window's one effect dispatch and the document as the effect dialogs see it.

#include "app/CommandIds.h"
#include "app/FakeDocumentHost.h"
#include "app/Globals.h"
#include "app/IconsView.h"
#include "app/QuindelDlg.h"
#include "app/widgets/IconsViewWidget.h"
#include "app/widgets/MainWindowFixture.h"
#include "app/widgets/MenuActions.h"
#include "canvas/widgets/ImagePaintAreaWidget.h"
#include "effects/Dither.h"
#include "effects/widgets/BlurDlg.h"
#include "effects/widgets/EffectDlg.h"
#include "iconfiles/IconFile.h"
#include "platform/ProgramPath.h"
#include "testutil/TempDir.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/IconSlider.h"
#include "ui/MessageDlg.h"
#include "ui/Ports.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace qn::app;

namespace {

// Runs three passes of the event loop, so that events posted while an earlier pass ran are handled
// too.
void Settle()
{
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
}

// Runs each modal dialog by showing it and letting the test act on it.
class ActingRunner : public qn::ui::ModalRunner
{
public:
    // Installs itself as the global modal runner for as long as it lives. A runner must therefore
    // exist before the call that opens the dialog; the destructor puts back null.
    explicit ActingRunner(std::function<void(QDialog&)> act)
        : m_act(std::move(act))
    {
        qn::ui::SetModalRunner(this);
    }
    ~ActingRunner() override { qn::ui::SetModalRunner(nullptr); }
    // Instead of running a modal loop, it shows the dialog, settles pending events and hands the
    // dialog to the test's action. It returns whatever result that action's OK or Cancel left on
    // the dialog.
    int RunModal(QDialog& dialog) override
    {
        ++runs;
        dialog.show();
        Settle();
        m_act(dialog);
        return dialog.result();
    }
    int runs = 0;

private:
    std::function<void(QDialog&)> m_act;
};

uint32_t Pixel(const CDib& image, int x, int y)
{
    // The stride is counted in pixels, because it indexes the 32-bit pixel array directly; row y
    // starts at y times the stride.
    return image.GetPixels()[size_t(y) * size_t(image.GetStride()) + size_t(x)];
}

// A square of colour in the middle, transparent around, its top-left corner white.
void PaintSquare(CDib& image, uint32_t argb)
{
    // Fill(0) makes every pixel transparent. The square covers x and y from 8 to 23, 16 pixels
    // each way. The white pixel at (8, 8) lets a test see flips and moves of the square.
    image.Fill(0);
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            image.GetPixels()[size_t(y) * size_t(image.GetStride()) + size_t(x)] = argb;
    image.GetPixels()[size_t(8) * size_t(image.GetStride()) + 8] = 0xFFFFFFFF;
}

class MainWindowEffectsTest : public MainWindowFixture
{
protected:
    // Three images, the first current and the other two selected in the strip.
    std::unique_ptr<CQuindelDlgWidget> OpenWithThreeImages()
    {
        auto w = OpenWindow();
        CQuindelDlg& doc = w->Document();
        doc.AddImage(32, 32, 32, nullptr, false);
        doc.AddImage(32, 32, 32, nullptr, false);
        const uint32_t colours[] = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF };
        for (int i = 0; i < 3; ++i)
            PaintSquare(*doc.GetImage(i), colours[i]);
        doc.SelectImage(0);
        w->Strip()->UpdateLayout();
        // Each visible cell other than image 0 is Ctrl-clicked at its centre. This adds it to the
        // strip's selection while image 0 stays current.
        for (const SStripCell& cell : w->Strip()->Model().VisibleCells())
            if (cell.index != 0) {
                const POINT at { (cell.cell.left + cell.cell.right) / 2,
                    (cell.cell.top + cell.cell.bottom) / 2 };
                w->Strip()->Model().OnLButtonDown(kMkControl, at);
                w->Strip()->Model().OnLButtonUp(kMkControl);
            }
        return w;
    }
};

TEST_F(MainWindowEffectsTest, BlurFromTheMenuChangesTheThreeImagesWithOneUndoStepEach)
{
    auto w = OpenWithThreeImages();
    CQuindelDlg& doc = w->Document();
    ASSERT_EQ(w->Strip()->Model().OtherSelectedImages(), (std::vector<int> { 1, 2 }));
    std::vector<CPaintDib> before(3);
    for (int i = 0; i < 3; ++i)
        doc.GetImage(i)->CopyTo(&before[size_t(i)]);
    // Runs while the dialog is up. The busy flag must already be set, and OK applies the level set
    // at the top of the slider's range.
    ActingRunner runner([](QDialog& dialog) {
        auto& blur = dynamic_cast<CBlurDlg&>(dialog);
        EXPECT_TRUE(g_bEffectBusy);
        // The lock off: the square's edge fades into the transparent pixels beside it.
        blur.OnCommand(CBlurDlg::kIdLock);
        blur.LevelSlider()->SetRangeAndPos(0, kBlurLevelMax, 255);
        Settle();
        blur.OnCommand(qn::ui::kIdOk);
    });
    QAction* blur = OpenedAction(w->MainMenu(), kCmdBlurEffect);
    ASSERT_NE(blur, nullptr);
    ASSERT_TRUE(blur->isEnabled());
    blur->trigger();
    Settle();
    ASSERT_EQ(runner.runs, 1);
    EXPECT_FALSE(g_bEffectBusy);
    for (int i = 0; i < 3; ++i) {
        // Corner (8, 8) lies on the square's edge, next to transparent pixels, so after the blur
        // its alpha falls below 0xFF. Each image's history reaches a count of 2.
        EXPECT_LT(Pixel(*doc.GetImage(i), 8, 8) >> 24, 0xFFu) << i;
        EXPECT_EQ(doc.GetHistory(i)->nCount, 2) << i;
    }
    EXPECT_TRUE(doc.m_bModified);
    // Undo on the canvas reverts image 0, the current one, which is compared with the copy taken
    // before the blur.
    w->Canvas()->Area().Undo(false, false);
    EXPECT_EQ(Pixel(*doc.GetImage(0), 8, 8), Pixel(before[0], 8, 8));
}

// A message shown while an effect dialog runs (F1 there, with no help pages installed) leaves
// the tool windows and the menu disabled until the dialog itself ends. The dialog runs as the
// program runs it, modally in its own loop.
TEST_F(MainWindowEffectsTest, AMessageDuringAnEffectDialogKeepsTheInterfaceDisabled)
{
    // An empty temporary folder as the program folder leaves no help pages, so F1 in the dialog
    // brings up a message. The folder is reset after the run.
    qn::test::TempDir noHelp;
    SetProgramFolder(noHelp.path());
    auto w = OpenWindow();
    QWidget* tools = w->ColorToolbar();
    QWidget* menu = qn::ui::FindControl(w.get(), kIdMenuPlaceholder);
    ASSERT_TRUE(tools && menu);
    bool pressed = false, answered = false, closed = false;
    int ticks = 0;
    bool toolsAfterMessage = true, menuAfterMessage = true;
    QTimer driver;
    driver.setInterval(20);
    // Polled every 20 ms from whichever event loop is running. A message box is answered first. On
    // the effect dialog, the first tick queues F1, and the tick after the answer records whether
    // the tools and menu are enabled, then cancels. After 3000 ticks, about a minute, the dialog
    // is cancelled regardless.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = dynamic_cast<CMessageDlg*>(modal)) {
            answered = true;
            box->EndDialog(IDOK);
            return;
        }
        auto* effect = dynamic_cast<CEffectDlg*>(modal);
        if (!effect || closed)
            return;
        if (++ticks > 3000) { // no message came: the dialog is closed all the same
            closed = true;
            effect->OnCancel();
        } else if (!pressed) {
            pressed = true;
            // Pressed from the dialog's own loop: the message's loop then runs inside it.
            QMetaObject::invokeMethod(
                effect, [effect] { QTest::keyClick(effect, Qt::Key_F1); }, Qt::QueuedConnection);
        } else if (answered) {
            toolsAfterMessage = tools->isEnabled();
            menuAfterMessage = menu->isEnabled();
            closed = true;
            effect->OnCancel();
        }
    });
    driver.start();
    // Blocks in the dialog's own modal loop until the timer cancels it.
    w->RunEffect(kCmdBlurEffect);
    driver.stop();
    SetProgramFolder({});
    EXPECT_TRUE(answered);
    EXPECT_FALSE(toolsAfterMessage);
    EXPECT_FALSE(menuAfterMessage);
    EXPECT_TRUE(tools->isEnabled());
    EXPECT_TRUE(menu->isEnabled());
}

TEST_F(MainWindowEffectsTest, CancelledBlurLeavesEveryImageAndNoUndoStep)
{
    auto w = OpenWithThreeImages();
    CQuindelDlg& doc = w->Document();
    // This is the corner pixel of image 1, which is selected but not current, to show that the
    // cancelled blur left it unchanged.
    const uint32_t corner = Pixel(*doc.GetImage(1), 8, 8);
    ActingRunner runner([](QDialog& dialog) {
        auto& blur = dynamic_cast<CBlurDlg&>(dialog);
        blur.OnCommand(CBlurDlg::kIdLock);
        blur.LevelSlider()->SetRangeAndPos(0, kBlurLevelMax, 255);
        Settle();
        blur.OnCommand(qn::ui::kIdCancel);
    });
    w->RunEffect(kCmdBlurEffect);
    EXPECT_EQ(Pixel(*doc.GetImage(1), 8, 8), corner);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(doc.GetHistory(i)->CanUndo()) << i;
}

TEST_F(MainWindowEffectsTest, OneEffectAtATimeAndAHeldKeyOpensItsDialogOnce)
{
    auto w = OpenWithThreeImages();
    CQuindelDlgWidget* window = w.get();
    // While the dialog is open, a second request through RunEffect and one through the F7 key must
    // not open another dialog, so runs stays 1.
    ActingRunner runner([window](QDialog& dialog) {
        // Asked again while open, by the menu's dispatch and by the key: nothing happens.
        window->RunEffect(kCmdBlurEffect);
        QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
        window->TranslateAccelerator(f7);
        static_cast<CEffectDlg&>(dialog).OnCommand(qn::ui::kIdCancel);
    });
    QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
    EXPECT_TRUE(w->TranslateAccelerator(f7));
    EXPECT_EQ(runner.runs, 1);
    // The last argument marks the event as auto-repeated, as from a held key. It is still consumed
    // but opens no dialog.
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier, QString(), true);
    EXPECT_TRUE(w->TranslateAccelerator(repeated));
    EXPECT_EQ(runner.runs, 1);
    EXPECT_TRUE(qn::ui::FindControl(w.get(), kIdMenuPlaceholder)->isEnabled());
}

TEST_F(MainWindowEffectsTest, AnIdWithoutAnEffectStillRefreshesTheSizeAndLeavesTheWindowEnabled)
{
    auto w = OpenWindow();
    // F6 is a command with no effect. The size button still refreshes to the new 16 by 8 image,
    // and nothing is left busy or disabled.
    w->Document().GetCurrentImage()->Create(16, 8, false);
    QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    EXPECT_TRUE(w->TranslateAccelerator(f6));
    EXPECT_EQ(w->Button(kIdSizeButton)->text(), "16 x 8");
    EXPECT_FALSE(g_bEffectBusy);
    EXPECT_TRUE(qn::ui::FindControl(w.get(), kIdMenuPlaceholder)->isEnabled());
}

TEST_F(MainWindowEffectsTest, TheEffectsButtonRunsTheItemChosenFromItsMenu)
{
    auto w = OpenWithThreeImages();
    CButtonST* button = w->Button(kIdEffectsButton);
    ASSERT_NE(button, nullptr);
    CQuindelDlg& doc = w->Document();
    // The button's menu result is preset, and OnCommand acts on it as the chosen item.
    button->m_nMenuResult = kCmdFlipHorizontal;
    w->OnCommand(kIdEffectsButton);
    // A horizontal flip sends x to width minus 1 minus x, so in a 32-pixel row the white corner
    // moves from 8 to 23. The square's red edge takes its place at (8, 8).
    EXPECT_EQ(Pixel(*doc.GetImage(0), 23, 8), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(*doc.GetImage(0), 8, 8), 0xFFFF0000u);
    EXPECT_EQ(doc.GetHistory(0)->nCount, 2);
}

// The colour format's 16 colours: the dialog shows them at once, the depth still the old one;
// Cancel leaves the image, its history, its depth and the modified flag as they were, Apply one
// step and depth 4.
TEST_F(MainWindowEffectsTest, SixteenColoursShowAtOnceAndCancelLeavesNothingToRedo)
{
    auto w = OpenWindow();
    CQuindelDlg& doc = w->Document();
    PaintSquare(*doc.GetCurrentImage(), 0xFF80FF80);
    doc.m_bModified = false;
    const CUndoHistory* history = doc.GetHistory(0);
    CPaintDib reduced;
    // The same 16-colour reduction is run outside the dialog to get the pixel the preview should
    // show. The assertion makes sure the reduction really changes that pixel.
    ReduceTo16Colors(*doc.GetCurrentImage(), reduced, false);
    const uint32_t shown = Pixel(reduced, 10, 10);
    ASSERT_NE(shown, 0xFF80FF80u);
    // Cancel runs first and Apply second, on the same image and history. Apply is therefore
    // checked from the state Cancel must leave.
    for (bool apply : { false, true }) {
        ActingRunner runner([&, apply](QDialog& dialog) {
            EXPECT_EQ(Pixel(*doc.GetCurrentImage(), 10, 10), shown);
            EXPECT_EQ(doc.GetImageDepth(0), 32u) << "the depth changes on Apply, not before";
            static_cast<CEffectDlg&>(dialog).OnCommand(apply ? qn::ui::kIdOk : qn::ui::kIdCancel);
        });
        // Opens the 16-colour dialog through the runner, whose action presses OK or Cancel before
        // this call returns.
        doc.SetColorDepth(kCmdDepth4Dithered);
        ASSERT_EQ(runner.runs, 1);
        if (!apply) {
            EXPECT_EQ(Pixel(*doc.GetCurrentImage(), 10, 10), 0xFF80FF80u);
            EXPECT_EQ(doc.GetImageDepth(0), 32u);
            EXPECT_FALSE(history->CanUndo());
            EXPECT_FALSE(history->CanRedo());
            EXPECT_FALSE(doc.m_bModified);
        } else {
            EXPECT_EQ(Pixel(*doc.GetCurrentImage(), 10, 10), shown);
            EXPECT_EQ(doc.GetImageDepth(0), 4u);
            EXPECT_EQ(history->nCount, 2);
            EXPECT_TRUE(doc.m_bModified);
        }
    }
}

// Cancel over a floating layer puts back exactly what was there, the layer still afloat; a save
// with the layer afloat writes what the canvas shows.
TEST_F(MainWindowEffectsTest, SixteenColoursCancelledOverAFloatingLayerPutItBack)
{
    qn::test::TempDir dir;
    qn::test::FakeDocumentHost chooser;
    auto w = OpenWindow();
    CQuindelDlg& doc = w->Document();
    CImagePaintArea& area = w->Canvas()->Area();
    PaintSquare(*doc.GetCurrentImage(), 0xFF80FF80);
    // After Select all, the test requires a floating layer, so the dialog's preview and Cancel act
    // over a layer afloat.
    area.SelectAll();
    ASSERT_NE(area.FloatingLayer().GetPixels(), nullptr);
    doc.m_bModified = false;
    const CUndoHistory* history = doc.GetHistory(0);
    const int steps = history->nCount;
    const RECT selection = area.GetSelection();

    ActingRunner runner(
        [](QDialog& dialog) { static_cast<CEffectDlg&>(dialog).OnCommand(qn::ui::kIdCancel); });
    doc.SetColorDepth(kCmdDepth4Dithered);
    ASSERT_EQ(runner.runs, 1);
    EXPECT_EQ(area.GetTool(), TOOL_SELECT);
    ASSERT_TRUE(area.HasSelection()) << "the selection is still there";
    EXPECT_EQ(area.GetSelection(), selection);
    ASSERT_NE(area.FloatingLayer().GetPixels(), nullptr);
    // The layer still holds the painted square's colour at (10, 10) and the white corner at (8,
    // 8).
    EXPECT_EQ(Pixel(area.FloatingLayer(), 10, 10), 0xFF80FF80u);
    EXPECT_EQ(Pixel(area.FloatingLayer(), 8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(doc.GetImageDepth(0), 32u);
    EXPECT_FALSE(doc.m_bModified);
    EXPECT_EQ(history->nCount, steps);
    EXPECT_FALSE(history->CanRedo());

    // The save goes through the fake host, which answers the save dialog with this path. The file
    // read back must hold the layer's pixels, as the canvas shows them.
    const std::string path = (dir.path() / "floating.ico").string();
    chooser.saveChoice = { path, 1 };
    doc.SetFileChooser(&chooser);
    doc.DoSave(kCmdSaveObjectAs);
    doc.SetFileChooser(nullptr);
    SIconFileData saved;
    ASSERT_TRUE(ReadIconFileData(path, 16, saved));
    ASSERT_EQ(saved.images.size(), 1u);
    EXPECT_EQ(Pixel(saved.images[0].image, 10, 10), 0xFF80FF80u);
    EXPECT_EQ(Pixel(saved.images[0].image, 8, 8), 0xFFFFFFFFu);
}

} // namespace
