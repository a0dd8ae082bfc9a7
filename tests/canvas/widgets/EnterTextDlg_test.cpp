/*
 * Tests CEnterTextDlg, the text panel for the text tool. Each edit of its box sets the canvas
 * paint settings' text. Its font comes from a replaceable chooser, m_chooseFont, and reaches both
 * the settings and the box. A preview switch shows the box in the chosen font or the window's own.
 * Text, font and preview state are stored in the profile, so a panel opened later on another
 * canvas restores them. A stored font that is damaged or has the wrong length falls back to the
 * canvas font, and stored heights are held to 4096 pixels either way.
 */
#include "canvas/widgets/EnterTextDlg.h"

#include "canvas/FakeCanvasHost.h"
#include "platform/AppProfile.h"
#include "tests/ui/MenuProbe.h"
#include "testutil/TempSettings.h"
#include "ui/ButtonST.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using qn::test::CanvasFixture;
using qn::test::TempSettings;

namespace {

// Profile section the panel reads from; the tests write a "Font" entry there to plant stored
// fonts.
constexpr const char* kSection = "Text properties dialog";

// Replaces m_chooseFont only when a chooser is given, so other tests keep the panel's own. The
// panel is shown and events are run before it is returned.
std::unique_ptr<CEnterTextDlg> Open(CImagePaintArea& canvas, CEnterTextDlg::FontChooser chooser = {})
{
    auto panel = std::make_unique<CEnterTextDlg>(nullptr, canvas);
    if (chooser)
        panel->m_chooseFont = std::move(chooser);
    panel->show();
    QApplication::processEvents();
    return panel;
}

LOGFONT Serif()
{
    LOGFONT font;
    // A negative height is read as a pixel size: -20 shows as pixelSize 20.
    font.lfHeight = -20;
    font.lfWeight = 700;
    font.SetFaceName("DejaVu Serif");
    return font;
}

} // namespace

TEST(EnterTextDlg, FreshPanelHandsItsTextToTheTool)
{
    TempSettings settings;
    CanvasFixture f;
    const LOGFONT canvasFont = f.canvas.GetPaintSettings().font;
    auto panel = Open(f.canvas);
    EXPECT_EQ(panel->TextEdit()->toPlainText(), "Text");
    EXPECT_TRUE(panel->PreviewOn());
    // Opening alone hands the default text to the tool, and the canvas font is kept unchanged.
    EXPECT_EQ(f.canvas.GetPaintSettings().text, "Text");
    EXPECT_EQ(f.canvas.GetPaintSettings().font.ToStored(), canvasFont.ToStored());
    EXPECT_EQ(panel->TextEdit()->font().family(), QString::fromStdString(canvasFont.FaceName()));

    // Every keystroke reaches the tool, line breaks included.
    panel->TextEdit()->selectAll();
    QTest::keyClicks(panel->TextEdit(), "ab");
    EXPECT_EQ(f.canvas.GetPaintSettings().text, "ab");
    QTest::keyClick(panel->TextEdit(), Qt::Key_Return);
    QTest::keyClicks(panel->TextEdit(), "c");
    EXPECT_EQ(f.canvas.GetPaintSettings().text, "ab\nc");
}

TEST(EnterTextDlg, FontDialogAndPreview)
{
    TempSettings settings;
    CanvasFixture f;
    const LOGFONT before = f.canvas.GetPaintSettings().font;
    // A chooser that returns an empty optional acts as a cancel: neither the canvas nor the panel
    // font changes.
    auto panel = Open(f.canvas, [](QWidget*, const LOGFONT&) { return std::optional<LOGFONT> {}; });
    QTest::mouseClick(panel->Button(CEnterTextDlg::kIdFont), Qt::LeftButton);
    EXPECT_EQ(f.canvas.GetPaintSettings().font.ToStored(), before.ToStored());
    EXPECT_EQ(panel->m_logFont.ToStored(), before.ToStored());

    panel->m_chooseFont = [](QWidget*, const LOGFONT&) { return std::optional<LOGFONT>(Serif()); };
    QTest::mouseClick(panel->Button(CEnterTextDlg::kIdFont), Qt::LeftButton);
    EXPECT_EQ(f.canvas.GetPaintSettings().font.FaceName(), "DejaVu Serif");
    // The bold serif at height -20 shows in the box at 20 pixels.
    EXPECT_EQ(panel->TextEdit()->font().pixelSize(), 20);

    // Off shows the text in the window's own font; on again in the chosen one.
    QTest::mouseClick(panel->Button(CEnterTextDlg::kIdPreview), Qt::LeftButton);
    EXPECT_FALSE(panel->PreviewOn());
    EXPECT_NE(panel->TextEdit()->font().family(), "DejaVu Serif");
    QTest::mouseClick(panel->Button(CEnterTextDlg::kIdPreview), Qt::LeftButton);
    EXPECT_EQ(panel->TextEdit()->font().family(), "DejaVu Serif");
}

TEST(EnterTextDlg, ReopeningRestoresTextFontAndPreview)
{
    TempSettings settings;
    CanvasFixture f;
    {
        // This panel is destroyed at the block's end, so what follows reads only what it stored.
        auto panel = Open(f.canvas, [](QWidget*, const LOGFONT&) { return std::optional<LOGFONT>(Serif()); });
        panel->TextEdit()->setPlainText("Hello\nthere");
        QTest::mouseClick(panel->Button(CEnterTextDlg::kIdFont), Qt::LeftButton);
        QTest::mouseClick(panel->Button(CEnterTextDlg::kIdPreview), Qt::LeftButton);
    }
    // A different canvas ensures the restored values come from the profile, not from the canvas
    // the first panel changed.
    CanvasFixture other;
    auto panel = Open(other.canvas);
    EXPECT_EQ(panel->TextEdit()->toPlainText(), "Hello\nthere");
    EXPECT_FALSE(panel->PreviewOn());
    EXPECT_EQ(other.canvas.GetPaintSettings().text, "Hello\nthere");
    EXPECT_EQ(other.canvas.GetPaintSettings().font.ToStored(), Serif().ToStored());
}

TEST(EnterTextDlg, DamagedStoredFontGivesTheCanvasFont)
{
    TempSettings settings;
    CanvasFixture f;
    const LOGFONT canvasFont = f.canvas.GetPaintSettings().font;
    auto stored = Serif().ToStored();
    std::fill(stored.begin() + 28, stored.end(), uint8_t('x')); // the name never ends
    WriteProfileBinary(kSection, "Font", stored);
    EXPECT_EQ(Open(f.canvas)->m_logFont.ToStored(), canvasFont.ToStored());
    // A 70-byte entry has the wrong length for a stored font, so it also falls back.
    const std::vector<uint8_t> longer(70, 0);
    WriteProfileBinary(kSection, "Font", longer);
    EXPECT_EQ(Open(f.canvas)->m_logFont.ToStored(), canvasFont.ToStored());
}

TEST(EnterTextDlg, StoredFontHeightsOfAnySizeShowWithinTheScreensSizes)
{
    // The stored height is read back held to 4096 pixels either way (INT_MIN has no positive
    // counterpart), and the panel's preview shows it.
    const struct {
        int32_t height;
        int32_t read;
        int pixels;
    } cases[] = {
        { std::numeric_limits<int32_t>::min(), -4096, 4096 },
        { std::numeric_limits<int32_t>::max(), 4096, 4096 },
        { -std::numeric_limits<int32_t>::max(), -4096, 4096 },
        { -20, -20, 20 },
        { 1, 1, 1 },
    };
    // Guards that the loop below runs at least once.
    ASSERT_GT(std::size(cases), 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        // Each case gets fresh settings and a fresh canvas, so no stored font leaks into the next
        // one.
        TempSettings settings;
        CanvasFixture f;
        LOGFONT stored = Serif();
        stored.lfHeight = c.height;
        WriteProfileBinary(kSection, "Font", stored.ToStored());
        auto panel = Open(f.canvas);
        EXPECT_EQ(panel->m_logFont.lfHeight, c.read);
        ASSERT_TRUE(panel->PreviewOn());
        EXPECT_EQ(panel->TextEdit()->font().pixelSize(), c.pixels);
    }
}

TEST(EnterTextDlg, TheTextBoxOffersTheEditMenuInTheMenusWords)
{
    TempSettings settings;
    CanvasFixture f;
    auto panel = Open(f.canvas);
    QPlainTextEdit* box = panel->TextEdit();
    const qn::test::SOpenedMenu menu = qn::test::ReadKeyboardMenu(box);
    // Items are joined by "|", and "-" marks a separator.
    EXPECT_EQ(menu.items, "Undo|-|Copy|Cut|Paste");

    // What the menu does reaches the tool like typing.
    QApplication::clipboard()->setText("pasted");
    box->selectAll();
    // Passing an item's name triggers it; the paste then reaches the tool just like typed text.
    qn::test::ReadKeyboardMenu(box, "Paste");
    EXPECT_EQ(f.canvas.GetPaintSettings().text, "pasted");
}
