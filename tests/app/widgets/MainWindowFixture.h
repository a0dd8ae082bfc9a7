#pragma once

// A main window on the offscreen platform, with settings and a runtime folder of the
// test's own, so that windows of different tests never meet.

#include "app/Globals.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "canvas/widgets/ColorToolbar.h"
#include "testutil/TempDir.h"
#include "testutil/TempSettings.h"
#include "ui/FakeMainWindow.h"

#include <QByteArray>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitProgramGlobals();
        std::filesystem::permissions(m_runtime.path(), std::filesystem::perms::owner_all);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(m_runtime.path().string()));
    }

    // prepare runs before the window shows: what its start-up work must already find.
    std::unique_ptr<CQuindelDlgWidget> OpenWindow(const std::function<void(CQuindelDlgWidget&)>& prepare = {})
    {
        auto window
            = std::make_unique<CQuindelDlgWidget>(std::vector<std::string> { "quindel-nemi" }, "/home/user");
        if (prepare)
            prepare(*window);
        window->show();
        // The window is up once its tool windows, which follow its first picture, are.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return window->ColorToolbar() && window->ColorToolbar()->isVisible(); }, 60000));
        return window;
    }

    // Exit as the user leaves: the questions answered as they come, the splash window closed.
    static bool Exit(CQuindelDlgWidget& window)
    {
        ScriptedRunner closeSplash([](QDialog& dialog) { dialog.done(1); });
        return window.OnExit();
    }

    qn::test::TempSettings m_settings;
    qn::test::TempDir m_runtime;
};
