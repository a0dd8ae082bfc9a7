// The program: its globals, the settings work before any window, then the main window,
// whose end ends the program.

#include "app/FileTypes.h"
#include "app/Globals.h"
#include "app/Startup.h"
#include "app/widgets/ProgramIcons.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "platform/ProgramPath.h"
#include "platform/TextRasterizer.h"
#include "ui/ButtonStyle.h"
#include "ui/ColourPopupXP.h"
#include "ui/MainWindowPort.h"
#include "ui/ProgramStyle.h"

#include <QApplication>
#include <QScreen>
#include <filesystem>

namespace {

SWorkArea PrimaryWorkArea()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    QRect r = screen->availableGeometry();
    return { r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), r.isValid() };
}

} // namespace

int main(int argc, char** argv)
{
    InitProgramGlobals();
    g_strAppName = g_appName;
    std::vector<std::string> args(argv, argv + argc);
    std::error_code ec;
    const std::string startFolder = std::filesystem::current_path(ec).string();
    const SDesktopFolders desktop = SDesktopFolders::FromEnvironment();

    // Uninstalling needs no window, nor a display.
    if (CQuindelApp::IsUninstallCommand(args)) {
        CQuindelApp::Uninstall(desktop);
        return 0;
    }

    // The program keeps its own menu bar in its window: no global menu service is asked for.
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    FontConfigurationWarmUp fonts;
    QApplication application(argc, argv);
    fonts.Wait();
    QApplication::setApplicationName(QString::fromStdString(g_appName));
    QApplication::setDesktopFileName("quindel-nemi");
    qn::ui::InstallProgramStyle();
    ResetInterfaceSettings();
    CQuindelApp::PrepareSettings(args, PrimaryWorkArea(), ProgramFile().string(), desktop);
    SetColourSection("Color toolbar");
    g_colourEyedropperCursorId = qn::app::kCursorEyedropper;
    g_colourEyedropperIconId = qn::app::kIconEyedropper;

    CQuindelDlgWidget window(args, startFolder);
    QObject::connect(&window, &QDialog::finished, &application, &QApplication::quit);
    window.show();
    return application.exec();
}
