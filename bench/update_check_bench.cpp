// The update check against the tests' loopback HTTPS server, which holds its answer for 2 s,
// run from the real main window on the offscreen platform. A 1 ms timer ticks on the UI
// thread; the longest gap between its ticks while the answer is held shows whether the
// check ever blocks the window. Target: every gap under 50 ms. Reported beside the same
// event loop with the window idle for as long, and with the time until the answer is shown.

#include "app/CommandIds.h"
#include "app/Globals.h"
#include "app/QuindelDlg.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "testutil/HttpsServer.h"
#include "testutil/TempDir.h"
#include "testutil/TempSettings.h"
#include "ui/FakeMainWindow.h"
#include "ui/MessageDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using namespace qn::app;

constexpr int kHoldMs = 2000;
// The window's own first events (first paint, its icons) are not the check's.
constexpr int kSettleMs = 500;
// Far beyond the hold plus a TLS handshake: a check this late has failed.
constexpr int kGiveUpMs = 15000;

// A main window with settings and a runtime folder of its own, its start-up check off.
struct SBenchWindow
{
    SBenchWindow()
    {
        InitProgramGlobals();
        std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path().string()));
        CQuindelDlg::CheckUpdateAtStartup(0);
        window
            = std::make_unique<CQuindelDlgWidget>(std::vector<std::string> { "quindel-nemi" }, "/home/user");
        window->show();
        QEventLoop settle;
        QTimer::singleShot(kSettleMs, &settle, &QEventLoop::quit);
        settle.exec();
    }

    qn::test::TempSettings settings;
    qn::test::TempDir runtime;
    std::unique_ptr<CQuindelDlgWidget> window;
};

// Runs the UI thread's event loop until `loop` quits, ticking every millisecond while
// `measuring` holds; answers the longest gap between two ticks in milliseconds.
double LongestGap(QEventLoop& loop, const std::function<bool()>& measuring)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!measuring())
            return;
        longest = std::max(longest, clock.nsecsElapsed() - last);
        last = clock.nsecsElapsed();
    });
    clock.start();
    ticker.start();
    loop.exec();
    return double(longest) / 1e6;
}

void BM_IdleEventLoop(benchmark::State& state)
{
    SBenchWindow bench;
    double longest = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer::singleShot(kHoldMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        longest = std::max(longest, LongestGap(loop, [] { return true; }));
    }
    state.counters["longest_gap_ms"] = longest;
}
BENCHMARK(BM_IdleEventLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_UpdateCheckWithHeldAnswer(benchmark::State& state)
{
    qn::test::HttpsServer server({ "--version-reply", "11.2", "--version-hold", std::to_string(kHoldMs) });
    if (!server.Running()) {
        state.SkipWithError("the loopback HTTPS server did not start");
        return;
    }
    SBenchWindow bench;
    bench.window->SetUpdateService(server.Url("/"), server.Authority());
    double longest = 0;
    double shownTotal = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer sinceCommand;
        qint64 shownAt = -1;
        std::string text;
        // The answer is declined, so that no browser opens.
        ScriptedRunner answer([&](QDialog& box) {
            shownAt = sinceCommand.elapsed();
            for (QLabel* label : box.findChildren<QLabel*>())
                text += label->text().toStdString();
            box.done(IDNO);
            loop.quit();
        });
        QTimer::singleShot(kGiveUpMs, &loop, &QEventLoop::quit);
        QTimer::singleShot(0, &loop, [&] {
            sinceCommand.start();
            bench.window->RunCommandDialog(kCmdCheckForUpdates);
        });
        longest = std::max(longest, LongestGap(loop, [&] { return shownAt < 0; }));
        if (shownAt < 0 || text.find("11.2") == std::string::npos) {
            state.SkipWithError("the check did not show the newer version");
            break;
        }
        shownTotal += double(shownAt);
        state.PauseTiming();
        while (bench.window->UpdateCheckRunning())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        state.ResumeTiming();
    }
    state.counters["longest_gap_ms"] = longest;
    state.counters["answer_shown_ms"] = shownTotal / double(state.iterations());
}
BENCHMARK(BM_UpdateCheckWithHeldAnswer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
