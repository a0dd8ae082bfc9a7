#include "app/Globals.h"
#include "app/QuindelDlg.h"
#include "app/widgets/IconsViewWidget.h"
#include "app/widgets/MenuActions.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "testutil/TempDir.h"
#include "testutil/TempSettings.h"
#include "ui/ControlId.h"

#include <QMenuBar>
#include <filesystem>
#include <gtest/gtest.h>

using namespace qn::app;

namespace {

// The main window carries the menu bar over its placeholder and the strip in its place:
// a menu command reaches the document and the strip shows the new image.
TEST(MainWindowMenu, MenuBarCommandsReachTheDocumentAndTheStripFollows)
{
    qn::test::TempSettings settings;
    qn::test::TempDir runtime;
    InitProgramGlobals();
    std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path().string()));
    CQuindelDlgWidget window({ "quindel-nemi" }, "/home/user");
    window.show();

    QMenuBar* bar = qn::ui::FindControl(&window, kIdMenuPlaceholder)->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(window.MainMenu(), bar) << "the bar, its items made as it is asked for";
    QAction* add16 = ActionOf(bar, 32941);
    ASSERT_NE(add16, nullptr);
    add16->trigger();
    EXPECT_EQ(window.Document().GetImageCount(), 2);
    EXPECT_EQ(window.Document().GetCurrentImage()->GetWidth(), 16);

    auto* strip = window.findChild<CIconsViewWidget*>();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->Model().VisibleCells().size(), 2u);
}

} // namespace
