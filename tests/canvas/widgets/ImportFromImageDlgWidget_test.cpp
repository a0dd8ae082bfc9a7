#include "canvas/widgets/ImageAreaSelectionWidget.h"
#include "canvas/widgets/ImportFromImageDlgWidget.h"
#include "platform/AppProfile.h"
#include "testutil/TempDir.h"
#include "testutil/TempSettings.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn::canvas::import_ids;

namespace {

CDib Picture(int w, int h)
{
    CDib dib;
    dib.Create(w, h, false);
    dib.Fill(0xFF336699);
    return dib;
}

QLineEdit* Edit(QWidget& dialog, int id)
{
    return qobject_cast<QLineEdit*>(qn::ui::FindControl(&dialog, id));
}

struct Fixture
{
    qn::test::TempSettings settings;
    std::string workingFolder = "/start/";
};

} // namespace

// Enter takes the result as the window shows it, the typed icon size included: it does not
// start a scan that the window does not show.
TEST(ImportFromImageDlgWidget, EnterInAPastedPictureMeansOk)
{
    Fixture f;
    const CDib picture = Picture(200, 150);
    CImportFromImageDlgWidget dialog({ &picture, {}, false }, f.workingFolder);
    dialog.show();
    QLineEdit* width = Edit(dialog, kIconWidth);
    ASSERT_TRUE(width);
    EXPECT_EQ(width->text(), "32");
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, "20");
    QTest::keyClick(width, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Result().GetWidth(), 20);
    EXPECT_EQ(dialog.Result().GetHeight(), 32);
    EXPECT_EQ(dialog.GetOpenAction(), kImportAddImage);
    EXPECT_EQ(GetProfileInt(kImportSection, "Icon size x", 0), 20);
}

TEST(ImportFromImageDlgWidget, CancelPutsTheWorkingFolderBackAndKeepsTheSettings)
{
    Fixture f;
    qn::test::TempDir dir;
    const std::string path = (dir / "picture.bmp").string();
    ASSERT_TRUE(Picture(60, 40).SaveBmp(path, 24, false));
    CImportFromImageDlgWidget dialog({ nullptr, path, false }, f.workingFolder);
    dialog.show();
    EXPECT_EQ(f.workingFolder, dir.path().string() + "/") << "the picture's folder while the window is open";
    EXPECT_EQ(dialog.Core().Area().Picture().GetWidth(), 60);
    EXPECT_EQ(Edit(dialog, kInfoEdit)->text(), "60x40, 24 bit(s)");
    EXPECT_EQ(Edit(dialog, kNameEdit)->text().toStdString(), path);
    // The filter chosen from the button's menu shows on the button.
    auto* filter = qobject_cast<CButtonST*>(qn::ui::FindControl(&dialog, kFilterButton));
    filter->m_nMenuResult = kCmdFilterOff;
    dialog.OnCommand(kFilterButton);
    EXPECT_EQ(filter->text(), "Filter off");
    dialog.OnCommand(kKeepProportionButton);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(f.workingFolder, "/start/");
    EXPECT_EQ(GetProfileString(kImportSection, "Bilinear level"), "0");
    EXPECT_EQ(GetProfileInt(kImportSection, "Save proportion", 1), 0);
}

TEST(ImportFromImageDlgWidget, ADrawnAreaIsCutIntoThePreview)
{
    Fixture f;
    const CDib picture = Picture(200, 150);
    CImportFromImageDlgWidget dialog({ &picture, {}, false }, f.workingFolder);
    dialog.show();
    CImageAreaSelectionWidget* view = dialog.AreaView();
    const POINT o = view->Area().GetImageOrigin();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(o.x + 10, o.y + 20));
    QTest::mouseMove(view, QPoint(o.x + 30, o.y + 30));
    QMouseEvent move(QEvent::MouseMove, QPointF(o.x + 50, o.y + 40),
        view->mapToGlobal(QPointF(o.x + 50, o.y + 40)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(o.x + 50, o.y + 40));
    EXPECT_EQ(Edit(dialog, kAreaX)->text(), "10");
    EXPECT_EQ(Edit(dialog, kAreaY)->text(), "20");
    EXPECT_EQ(Edit(dialog, kAreaWidth)->text(), "40");
    EXPECT_EQ(Edit(dialog, kAreaHeight)->text(), "20");
    EXPECT_EQ(dialog.Result().GetWidth(), 32);
    dialog.reject();
}
