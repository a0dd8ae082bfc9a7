#pragma once

// A main window on the offscreen platform, with settings and a runtime folder of the
// test's own, so that windows of different tests never meet.

#include "app/Globals.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "testutil/TempDir.h"
#include "testutil/TempSettings.h"
#include "ui/FakeMainWindow.h"

#include <QByteArray>
#include <filesystem>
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

    std::unique_ptr<CQuindelDlgWidget> OpenWindow()
    {
        auto window
            = std::make_unique<CQuindelDlgWidget>(std::vector<std::string> { "quindel-nemi" }, "/home/user");
        window->show();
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
