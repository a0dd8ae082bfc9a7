// The program: its globals, the settings work before any window, then the main window,
// whose end ends the program.

#include "app/FileTypes.h"
#include "app/Globals.h"
#include "app/QuindelDlg.h"
#include "app/SessionBus.h"
#include "app/Startup.h"
#include "app/widgets/ProgramIcons.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "canvas/widgets/TextFieldPaste.h"
#include "iconfiles/widgets/LibraryDlg.h"
#include "platform/ProgramPath.h"
#include "platform/SettingsStore.h"
#include "platform/TextRasterizer.h"
#include "support/LanguageManager.h"
#include "ui/ButtonStyle.h"
#include "ui/ColourPopupXP.h"
#include "ui/DialogUnits.h"
#include "ui/MainWindowPort.h"
#include "ui/ProgramStyle.h"

#include <QApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

namespace {

SWorkArea PrimaryWorkArea()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    QRect r = screen->availableGeometry();
    return { r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), r.isValid() };
}

// How much larger than at the default font the windows are laid out at the desktop's font.
SLayoutScale DesktopLayoutScale()
{
    const qn::ui::CDialogUnits units = qn::ui::CDialogUnits::OfFont(QApplication::font());
    return { units.BaseX() / qn::ui::kDialogBaseUnitX, units.BaseY() / qn::ui::kDialogBaseUnitY };
}

// A desktop cache tool, started on its own without a shell and left to run: a missing tool only
// means the desktop notices the files later.
void StartQuietly(const std::vector<std::string>& command)
{
    QProcess process;
    process.setProgram(QString::fromStdString(command.front()));
    QStringList arguments;
    for (size_t i = 1; i < command.size(); ++i)
        arguments << QString::fromStdString(command[i]);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.startDetached();
}

// On a desktop, the accessibility bridge connects to the session bus when the first control
// gets its text: a handshake of several round trips, which the window would wait for before it
// can appear. Connecting from a thread of its own while the window is made leaves the bridge a
// connection that is there or on its way. Where there is no bus address, or no bridge (the
// offscreen and minimal platforms), nothing is started: looking for a bus is not ours to do.
std::jthread ConnectSessionBusMeanwhile()
{
    const QString platform = QGuiApplication::platformName();
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || platform == QLatin1String("offscreen")
        || platform == QLatin1String("minimal"))
        return {};
    // A bus that takes connections and never answers would hold the window for the bus library's
    // half minute: it is greeted first, and one silent for kSessionBusWait is not used. An empty
    // address makes the library fail at once, where a missing one would start a bus of its own.
    const std::string address = qgetenv("DBUS_SESSION_BUS_ADDRESS").toStdString();
    const BusAnswer answer = ProbeSessionBus(address);
    if (answer == BusAnswer::Silent || answer == BusAnswer::HelloUnanswered) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
        std::fprintf(stderr, "The session bus (%s) did not answer %s for %lld seconds: the program goes on without it.\n",
            address.c_str(), answer == BusAnswer::Silent ? "its greeting" : "the first call (Hello) of a client",
            static_cast<long long>(kSessionBusWait.count() / 1000));
        return {};
    }
    return std::jthread([] { QDBusConnection::sessionBus(); });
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
    // Installed before any window: a paste into a text field asks the clipboard with an end.
    CTextFieldPaste textFieldPaste;
    application.installEventFilter(&textFieldPaste);
    // Joined as main ends, before the application goes.
    const std::jthread sessionBus = ConnectSessionBusMeanwhile();
    QApplication::setApplicationName(QString::fromStdString(g_appName));
    QApplication::setDesktopFileName("quindel-nemi");
    qn::ui::InstallProgramStyle();
    ResetInterfaceSettings();
    const std::string exePath = ProgramFile().string();
    // What the start sets (a first start's defaults, settings of older versions moved, the
    // first launch taken) reaches the file in one write once the window is up, not in a
    // write of its own each before the window can appear.
    std::optional<SettingsStore::Batch> startSettings(std::in_place);
    // Only a first start places the library window's column by its width.
    const int libraryWidth = CQuindelApp::IsFirstRun() ? CLibraryDlg::LeastWidth() : 0;
    const CQuindelApp::Outcome outcome = CQuindelApp::PrepareSettings(
        args, PrimaryWorkArea(), exePath, desktop, DesktopLayoutScale(), libraryWidth);
    SetColourSection("Color toolbar");
    g_colourEyedropperCursorId = qn::app::kCursorEyedropper;
    g_colourEyedropperIconId = qn::app::kIconEyedropper;

    int result = 0;
    {
        CQuindelDlgWidget window(args, startFolder);
        textFieldPaste.SetSilentDropTold([&window](int seconds) { window.TellSilentDrop(seconds); });
        if (outcome == CQuindelApp::Outcome::FirstRun)
            window.AfterFirstPicture([&] { CQuindelApp::RegisterFileTypes(exePath, desktop, StartQuietly); });
        QObject::connect(&window, &QDialog::finished, &application, &QApplication::quit);
        window.show();
        startSettings.reset();
        result = application.exec();
        textFieldPaste.SetSilentDropTold({});
    }
    // The window stores its state as it goes; what another program's hold on the settings kept
    // from the file is written now, or kept for the next start.
    if (const IoResult pending = SettingsStore::Instance().WritePendingAtExit(); !pending)
        std::fprintf(stderr, "%s\n%s\n",
            g_languageManager.GetText(qn::app::kMessageSection, "settings_busy", "The settings could not be saved yet.")
                .c_str(),
            pending.reason.c_str());
    return result;
}
