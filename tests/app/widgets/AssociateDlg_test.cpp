/*
 * Opens the file-type association dialog over temporary settings and a temporary folder and checks
 * that its explanation, type labels and OK and Cancel buttons all fit inside the window without
 * overlapping. It checks once as opened and once after two labels and the explanation have been
 * lengthened and FitTexts has laid them out again. A check that fails names the moment it failed
 * at ("opened" or "longer") and the label's text.
 */
#include "app/widgets/AssociateDlg.h"
#include "testutil/TempDir.h"
#include "testutil/TempSettings.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

// Every text of the dialog shows whole: no label reaches the next column or out of the
// window, and the explanation's lines all fit above the types.
void ExpectTextsFit(CAssociateDlg& dialog, const char* when)
{
    auto label = [&dialog](int id) { return qobject_cast<CTranspStatic*>(qn::ui::FindControl(&dialog, id)); };
    CTranspStatic* hint = label(CAssociateDlg::kIdHint);
    ASSERT_NE(hint, nullptr);
    // The explanation is wrapped at one pixel less than the label's width, using the label's own
    // text flags. The height of 10000 leaves room for every line, so the rectangle gives the full
    // height the wrapped text needs.
    const QRect lines = hint->fontMetrics().boundingRect(
        QRect(0, 0, hint->width() - 1, 10000), hint->TextFlags(), hint->text());
    EXPECT_LE(lines.height(), hint->height()) << when;
    EXPECT_LE(lines.width(), hint->width()) << when;
    // Starting from the dialog's height, the smallest top among the toggles becomes the line the
    // explanation's bottom must stay above.
    int topToggle = dialog.height();
    for (size_t i = 0; i < CAssociateDlg::kToggleIds.size(); ++i)
        topToggle = std::min(topToggle, dialog.Toggle(i)->y());
    EXPECT_LT(hint->geometry().bottom(), topToggle) << when;

    for (size_t i = 0; i < CAssociateDlg::kLabelIds.size(); ++i) {
        CTranspStatic* name = label(CAssociateDlg::kLabelIds[i]);
        const QString text = name->text();
        EXPECT_LE(name->fontMetrics().horizontalAdvance(text), name->width())
            << when << " " << text.toStdString();
        EXPECT_LE(name->geometry().right(), dialog.width()) << when << " " << text.toStdString();
        // The first four labels form the left column, so each must end before the fifth toggle,
        // which begins the right column.
        if (i < 4) {
            EXPECT_LT(name->geometry().right(), dialog.Toggle(4)->x()) << when << " " << text.toStdString();
        }
        // Each label must begin to the right of its own toggle, so the toggle's box never covers
        // the label's first letters.
        EXPECT_GT(name->x(), dialog.Toggle(i)->geometry().right()) << text.toStdString();
    }
    for (int id : { qn::ui::kIdOk, qn::ui::kIdCancel }) {
        const QRect button = qn::ui::FindControl(&dialog, id)->geometry();
        EXPECT_LE(button.right(), dialog.width()) << when;
        EXPECT_LE(button.bottom(), dialog.height()) << when;
    }
}

} // namespace

TEST(AssociateDlg, EveryTextShowsWhole)
{
    qn::test::TempSettings settings;
    qn::test::TempDir dir;
    CAssociateDlg dialog({ dir / "data", dir / "config" });
    dialog.show();
    ExpectTextsFit(dialog, "opened");
    // The types carry the program's own names, whatever the desktop calls them.
    const char* const names[] = { ".ico (Icon)", ".cur (Cursor)", ".icl (Icons library)", ".ani (Animated cursor)",
        ".bmp (Bitmap image)", ".jpg (JPEG image)", ".gif (GIF image)", ".png (PNG image)" };
    for (size_t i = 0; i < CAssociateDlg::kLabelIds.size(); ++i)
        EXPECT_EQ(qn::ui::FindControl(&dialog, CAssociateDlg::kLabelIds[i])->property("text").toString().toStdString(),
            names[i]);

    // Longer names than any desktop gives today still fit.
    auto* ani = qobject_cast<CTranspStatic*>(qn::ui::FindControl(&dialog, CAssociateDlg::kLabelIds[3]));
    ani->setText(".ani (Windows animated cursor, a name of some length)");
    auto* png = qobject_cast<CTranspStatic*>(qn::ui::FindControl(&dialog, CAssociateDlg::kLabelIds[7]));
    png->setText(".png (Portable Network Graphics picture)");
    auto* hint = qobject_cast<CTranspStatic*>(qn::ui::FindControl(&dialog, CAssociateDlg::kIdHint));
    // Tripling the explanation gives it more wrapped lines, which FitTexts must make room for
    // above the toggles.
    hint->setText(hint->text() + " " + hint->text() + " " + hint->text());
    dialog.FitTexts();
    ExpectTextsFit(dialog, "longer");
}
