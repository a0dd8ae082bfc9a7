/*
 * Checks the picture dialog's helpers and its preview. ParseFileTypes splits a filter string into
 * named pattern lists, and FitPictureRect scales a picture into an area while keeping its
 * proportions. CPictureDialog shows a chosen file's picture with its width, height and size, and
 * leaves the facts empty when the file is not a picture. The preview checkbox must carry its off
 * state over to the next dialog.
 */
#include "image/Dib.h"
#include "testutil/TempDir.h"
#include "ui/PictureDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QGroupBox>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using qn::ui::SFileType;

TEST(PictureDialog, TypesComeInTextAndPatternPairs)
{
    struct Case
    {
        const char* filter;
        std::vector<SFileType> types;
    };
    // The patterns after a text are split on ';' with empty pieces dropped, and a text with no
    // pattern after it is dropped too. An empty field ends the list, just as the trailing '||' of
    // the first filter does, so "Icons||All|*" gives nothing.
    const Case cases[] = {
        { "Pictures (*.jpg, *.gif, *.bmp)|*.bmp;*.jpg;*.gif|All Files (*.*)|*.*||",
            { { "Pictures (*.jpg, *.gif, *.bmp)", { "*.bmp", "*.jpg", "*.gif" } },
                { "All Files (*.*)", { "*.*" } } } },
        { "Icons|*.ico", { { "Icons", { "*.ico" } } } },
        { "Icons|*.ico;;*.cur;|Lonely text", { { "Icons", { "*.ico", "*.cur" } } } },
        { "Icons||All|*", {} },
        { "", {} },
    };
    for (const Case& c : cases) {
        const auto types = qn::ui::ParseFileTypes(c.filter);
        EXPECT_TRUE(types == c.types) << c.filter;
    }
}

TEST(PictureDialog, PicturesFitTheirAreaWithTheirProportions)
{
    struct Case
    {
        QSize picture;
        QRect box;
        QRect fitted;
    };
    // The picture is scaled by the smaller of the two area-to-picture ratios and then centred. For
    // example, 200x100 into 160x160 scales by 0.8 to 160x80, leaving (160 - 80) / 2 = 40 above it,
    // and 3x1 into 100x100 gives a height and a top of 33. A zero width in either the picture or
    // the area gives an empty rectangle.
    const Case cases[] = {
        { { 200, 100 }, { 0, 0, 160, 160 }, { 0, 40, 160, 80 } },
        { { 100, 200 }, { 0, 0, 160, 160 }, { 40, 0, 80, 160 } },
        { { 10, 10 }, { 5, 5, 160, 100 }, { 35, 5, 100, 100 } }, // small ones grow too
        { { 3, 1 }, { 0, 0, 100, 100 }, { 0, 33, 100, 33 } },
        { { 0, 10 }, { 0, 0, 100, 100 }, {} },
        { { 10, 10 }, { 0, 0, 0, 100 }, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(qn::ui::FitPictureRect(c.picture, c.box), c.fitted)
            << c.picture.width() << "x" << c.picture.height();
}

TEST(PictureDialog, ThePreviewShowsTheChosenPictureAndItsSizes)
{
    qn::test::TempDir dir;
    CDib picture;
    ASSERT_TRUE(picture.Create(60, 40, false));
    picture.Fill(0xFF336699);
    const std::string bmp = (dir / "a.bmp").string();
    ASSERT_TRUE(picture.SaveBmp(bmp, 24, false));
    const std::string damaged = (dir / "b.jpg").string();
    // A .jpg name matches the picture filter, but the contents cannot be decoded.
    std::ofstream(damaged) << "not a picture";

    CPictureDialog dialog(true);
    ASSERT_EQ(dialog.nameFilters(),
        (QStringList {
            QStringLiteral("Pictures (*.jpg, *.gif, *.bmp)"), QStringLiteral("All Files (*.*)") }));
    auto* files = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    // The file model starts with the first type's patterns, in their filter order.
    EXPECT_EQ(files->nameFilters(), (QStringList { "*.bmp", "*.jpg", "*.gif" }));
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    // Choosing "All Files" and emitting textActivated, as a user's choice would, is what switches
    // the model's filter.
    types->setCurrentIndex(1);
    emit types->textActivated(types->currentText());
    EXPECT_EQ(files->nameFilters(), (QStringList { "*" })) << "every file, with or without a dot";
    auto* group = dialog.findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "Preview picture");

    auto facts = [&dialog] {
        return dialog.FactText(CPictureDialog::kIdWidth) + "|" + dialog.FactText(CPictureDialog::kIdHeight)
            + "|" + dialog.FactText(CPictureDialog::kIdSize);
    };
    dialog.OnSelectionChanged(bmp);
    // The size is shown in whole kilobytes: the file size divided by 1024 and rounded down.
    const auto kb = std::filesystem::file_size(bmp) / 1024;
    EXPECT_EQ(facts(), QStringLiteral("Width: 60 pixels|Height: 40 pixels|Size: %1 Kb").arg(kb));
    EXPECT_EQ(dialog.Preview()->Picture().size(), QSize(60, 40));
    // A damaged picture, a folder and a missing file each clear the picture and leave only the
    // fact labels.
    for (const std::string& none : { damaged, dir.path().string(), (dir / "missing.bmp").string() }) {
        dialog.OnSelectionChanged(none);
        EXPECT_EQ(facts(), "Width:|Height:|Size:") << none;
        EXPECT_TRUE(dialog.Preview()->Picture().isNull()) << none;
    }

    // Turned off, the preview stays off for the rest of the run.
    dialog.OnSelectionChanged(bmp);
    auto* show = dialog.findChild<QCheckBox*>();
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->text(), "Show preview");
    show->setChecked(false);
    // With the preview switched off, even the labels are cleared.
    EXPECT_EQ(facts(), "||");
    EXPECT_TRUE(dialog.Preview()->Picture().isNull());
    dialog.OnSelectionChanged(bmp);
    EXPECT_EQ(facts(), "||");
    CPictureDialog next(true);
    auto* nextShow = next.findChild<QCheckBox*>();
    EXPECT_FALSE(nextShow->isChecked());
    nextShow->setChecked(true);
    next.OnSelectionChanged(bmp);
    EXPECT_EQ(next.Preview()->Picture().size(), QSize(60, 40));
}
