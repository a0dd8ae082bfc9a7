/*
 * Drives CMessageDlg through RunMessageDlg with scripted keys, clicks and commands, and checks
 * several things: the answer the box returns, which buttons each button set shows, how the box
 * sizes itself around its text, and where its captions come from. Every test goes through Answer,
 * which hands the shown box to a script while RunMessageDlg runs and returns what the box ended
 * with. Scripts that only inspect the box end it themselves with EndDialog(IDOK), which makes IDOK
 * their answer.
 */
#include "FakeMainWindow.h"
#include "LanguageFolder.h"
#include "support/LanguageManager.h"
#include "testutil/TempSettings.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"
#include "ui/MessageDlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn::ui;

namespace {

// Settings written by these tests go to a temporary store that lives for the whole test program.
qn::test::TempSettings g_settings;

// The runner exists only during this call, and its callback casts whatever QDialog it receives to
// CMessageDlg, so it must only be handed message boxes. The text defaults to one short line, the
// second RunMessageDlg argument stays 0, and no owner is passed.
int Answer(int buttonSet, std::function<void(CMessageDlg&)> act, const std::string& text = "Save the icon?")
{
    ScriptedRunner runner([&](QDialog& dialog) { act(static_cast<CMessageDlg&>(dialog)); });
    return RunMessageDlg(text, 0, buttonSet, nullptr);
}

// Sends a press and a release to the box itself rather than to a focused child.
void Key(CMessageDlg& box, Qt::Key key)
{
    QTest::keyClick(&box, key);
}

} // namespace

TEST(MessageDlgTest, ButtonSetsAndTheirAnswers)
{
    // Each row covers one button set: the answer Enter gives, whether each of the three button
    // slots is visible, and what clicking each visible slot returns. Set 0, for example, shows
    // slots 1 and 2 as Yes and No and hides slot 0, so its results row holds 0 there.
    struct Case
    {
        int set;
        int enter;
        std::array<bool, 3> shown;
        std::array<int, 3> results;
    };
    for (Case c : { Case { 0, IDYES, { false, true, true }, { 0, IDYES, IDNO } },
             Case { 1, IDOK, { false, false, true }, { 0, 0, IDOK } },
             Case { 2, IDYES, { true, true, true }, { IDYES, IDNO, IDCANCEL } },
             Case { 3, IDOK, { false, true, true }, { 0, IDOK, IDCANCEL } },
             Case { 4, IDOK, { false, false, false }, { 0, 0, 0 } } }) {
        // Escape cancels under every set, even set 4 whose slots are all hidden, while Enter gives
        // the set's default answer, which is IDOK for set 4.
        EXPECT_EQ(Answer(c.set, [](CMessageDlg& box) { Key(box, Qt::Key_Return); }), c.enter) << c.set;
        EXPECT_EQ(Answer(c.set, [](CMessageDlg& box) { Key(box, Qt::Key_Escape); }), IDCANCEL) << c.set;
        // Only visible slots are clicked; a hidden slot's result entry is 0 and never read.
        for (int i = 0; i < 3; ++i) {
            if (!c.shown[static_cast<size_t>(i)])
                continue;
            int answer
                = Answer(c.set, [i](CMessageDlg& box) { QTest::mouseClick(box.Button(i), Qt::LeftButton); });
            EXPECT_EQ(answer, c.results[static_cast<size_t>(i)]) << c.set << " button " << i;
        }
        // Visibility is checked inside the script because the box exists only while it runs;
        // EndDialog(IDOK) then closes it without any key being sent.
        Answer(c.set, [&](CMessageDlg& box) {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(box.Button(i)->isVisible(), c.shown[static_cast<size_t>(i)])
                    << c.set << " button " << i;
            box.EndDialog(IDOK);
        });
    }
}

TEST(MessageDlgTest, EnterOnAFocusedButtonStillAnswersTheBox)
{
    // Return sent straight to the focused No button (slot 2 under set 0) still yields the box's
    // default IDYES rather than the focused button's IDNO.
    int answer = Answer(0, [](CMessageDlg& box) {
        box.Button(2)->setFocus();
        QTest::keyClick(box.Button(2), Qt::Key_Return);
    });
    EXPECT_EQ(answer, IDYES);
}

// The key that ended the window before (its press went there) answers nothing here: neither
// its repeats while it is held nor its release; a press the box sees does.
TEST(MessageDlgTest, AKeyPressedInTheWindowBeforeAnswersNothing)
{
    // Return, Enter and Escape each go through the three checks below under set 2, whose default
    // is IDYES.
    for (Qt::Key key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape }) {
        // An auto-repeated press followed by a release, the events a key held down since before
        // the box opened would deliver.
        const auto held = [key](QWidget* to) {
            QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(to, &repeat);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(to, &release);
        };
        // The expected 0 shows the held key answered nothing, whether its events reach the box
        // here or the focused Cancel button next.
        EXPECT_EQ(Answer(2, [&](CMessageDlg& box) { held(&box); }), 0) << key;
        EXPECT_EQ(Answer(2,
                      [&](CMessageDlg& box) {
                          box.Button(2)->setFocus();
                          held(box.Button(2));
                      }),
            0)
            << key;
        EXPECT_EQ(Answer(2,
                      [&](CMessageDlg& box) {
                          held(&box);
                          // Once the held key is released, a fresh press and release does answer:
                          // Escape gives IDCANCEL, while Return and Enter give set 2's default
                          // IDYES.
                          Key(box, key);
                      }),
            key == Qt::Key_Escape ? IDCANCEL : IDYES)
            << key;
    }
}

TEST(MessageDlgTest, TheCaptionButtonCancelsOnlyABoxWithButtons)
{
    // Set 0 has buttons, so the caption command ends the box with IDCANCEL; set 4 has none, so the
    // box stays visible and the script ends it with IDOK.
    EXPECT_EQ(Answer(0, [](CMessageDlg& box) { box.OnCommand(kIdCaptionButton); }), IDCANCEL);
    EXPECT_EQ(Answer(4,
                  [](CMessageDlg& box) {
                      box.OnCommand(kIdCaptionButton);
                      EXPECT_TRUE(box.isVisible());
                      box.EndDialog(IDOK);
                  }),
        IDOK);
}

TEST(MessageDlgTest, AnUnknownButtonSetShowsOk)
{
    // The values -1, 5 and 99 lie outside sets 0 to 4, and each falls back to a single OK button
    // in slot 2.
    for (int set : { -1, 5, 99 }) {
        int answer = Answer(set, [](CMessageDlg& box) {
            EXPECT_TRUE(box.Button(2)->isVisible());
            QTest::mouseClick(box.Button(2), Qt::LeftButton);
        });
        EXPECT_EQ(answer, IDOK) << set;
    }
}

TEST(MessageDlgTest, WithoutButtonsTheBoxEndsBelowTheText)
{
    Answer(4, [](CMessageDlg& box) {
        // Slot 0 is hidden under set 4 but still placed, and the box ends 8 pixels below that
        // slot's top; with the slot at y = 100 the box would be 108 high.
        EXPECT_EQ(box.height(), box.Button(0)->y() + 8);
        box.EndDialog(IDOK);
    });
    // A text of several lines grows the box with it: the box ends as far below the text's last
    // line as below a text of one line.
    auto spaceBelowText = [](const std::string& text) {
        int space = 0;
        Answer(
            4,
            [&](CMessageDlg& box) {
                // QRect::bottom() is top + height - 1, so this counts the pixels from the text's
                // last row down to the box's bottom edge.
                space = box.height() - box.TextStatic()->geometry().bottom();
                box.EndDialog(IDOK);
            },
            text);
        return space;
    };
    // Both texts use set 4, so no buttons add height and only the text decides it.
    const int belowOneLine = spaceBelowText("Saving the library ...");
    EXPECT_GT(belowOneLine, 0);
    EXPECT_EQ(spaceBelowText("Saving the library with every one of its icons, each with all of its images, "
                             "into the file chosen for it, which may take a while when the library is large "
                             "and the disk is slow, so please wait until this notice closes by itself."),
        belowOneLine);
}

TEST(MessageDlgTest, BoxFitsItsText)
{
    // Set 1 shows only OK, so the size differences below come from the text alone.
    QSize oneLine, longText;
    int textHeight = 0;
    Answer(
        1,
        [&](CMessageDlg& box) {
            oneLine = box.size();
            textHeight = box.TextStatic()->height();
            box.EndDialog(IDOK);
        },
        "Short enough to fit on one line of the box....");
    Answer(
        1,
        [&](CMessageDlg& box) {
            longText = box.size();
            // A text long enough to wrap is left-aligned rather than centred, and it takes more
            // height than the one-line text.
            EXPECT_FALSE(box.TextStatic()->StaticStyle() & SS_CENTER);
            EXPECT_GT(box.TextStatic()->height(), textHeight);
            box.EndDialog(IDOK);
        },
        "The icon holds images that this file type cannot keep. Save it anyway and lose them, or keep "
        "working on it and choose another type of file to save it as, one that keeps every image?");
    EXPECT_GT(longText.height(), oneLine.height());
    // The long text wraps instead of widening the box past 330 pixels.
    EXPECT_LE(longText.width(), 330);
    QSize tiny;
    Answer(
        1,
        [&](CMessageDlg& box) {
            tiny = box.size();
            // A text the box was fitted to stands at the left of its place.
            EXPECT_FALSE(box.TextStatic()->StaticStyle() & SS_CENTER);
            box.EndDialog(IDOK);
        },
        "Hi");
    // Shrinks, but by no more than the distance from the text's left edge to the first button's.
    EXPECT_LT(tiny.width(), 330);
    // "Hi" would fit with room to spare, yet the width drops only from 330 to 309, the 21-pixel
    // limit named in the comment above.
    EXPECT_EQ(tiny.width(), 330 - 21);
}

// A word wider than the screen (a long file name) is broken where it must: the box stays within
// the screen's work area, and the whole word is there to read, on lines the text field holds.
TEST(MessageDlgTest, AWordWiderThanTheScreenIsBrokenToFitIt)
{
    // 253 W characters with no space, plus the folder and the extension, make one word wider than
    // any line of the box.
    const std::string name = "/home/user/" + std::string(253, 'W') + ".ico";
    const std::string message = "The file could not be saved:\n" + name + "\nIt may be write-protected.";
    Answer(
        1,
        [&](CMessageDlg& box) {
            const QRect work = box.screen()->availableGeometry();
            EXPECT_TRUE(work.contains(box.geometry())) << box.width() << " wide on " << work.width();
            EXPECT_TRUE(work.contains(box.Button(2)->geometry().translated(box.pos())));
            CTranspStatic& text = *box.TextStatic();
            QString shown = text.text();
            // Zero-width spaces (U+200B) mark the break points inserted into the long word;
            // removing them must give back the message unchanged.
            shown.remove(QChar(0x200B));
            EXPECT_EQ(shown.toStdString(), message);
            // A height of 100000 leaves the height effectively unbounded, so the bounding
            // rectangle shows what the text needs at the field's width with its own flags.
            const QRect needed = text.fontMetrics().boundingRect(
                QRect(0, 0, text.width(), 100000), text.TextFlags(), text.text());
            EXPECT_LE(needed.width(), text.width());
            EXPECT_LE(needed.height(), text.height());
            // Words that fit are not broken.
            EXPECT_TRUE(text.text().contains("write-protected."));
            EXPECT_TRUE(text.text().contains("could not be saved:"));
            box.EndDialog(IDOK);
        },
        message);
}

TEST(MessageDlgTest, CaptionsComeFromTheLanguageFile)
{
    std::array<std::string, 3> english;
    {
        // A box that is only constructed, never run, before any language is chosen, gives the
        // built-in English captions for set 2.
        CMessageDlg box("x", 0, 2);
        english = box.ButtonCaptions();
    }
    EXPECT_EQ(english, (std::array<std::string, 3> { "Yes", "No", "Cancel" }));
    LanguageFolder folder;
    // The language file's [Msg] section maps yes, no, ok and cancel to the captions a box shows.
    folder.Add("Deutsch", "[Msg]\nyes=Ja\nno=Nein\nok=OK\ncancel=Abbrechen\n");
    CLanguageManager saved("Quindel", 840);
    g_languageManager.EnumerateLanguages("Quindel", 840);
    ASSERT_TRUE(g_languageManager.SelectLanguage("Deutsch"));
    // Set 2 shows Yes, No and Cancel, so the ok entry goes unused here.
    CMessageDlg box("x", 0, 2);
    EXPECT_EQ(box.ButtonCaptions(), (std::array<std::string, 3> { "Ja", "Nein", "Abbrechen" }));
    // Clears the program folder and enumerates again, so the global manager no longer lists the
    // test folder's language.
    SetProgramFolder({});
    g_languageManager.EnumerateLanguages("Quindel", 840);
}
