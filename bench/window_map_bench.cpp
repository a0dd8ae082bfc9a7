// Start-up as the user sees it: the whole program from its start to its main window being
// mapped on an X server, beside a bare Qt window of the same size started the same way in the
// same run. The two take turns, so a slower moment of the machine weighs on both; the target is
// the program within 1.5 times the bare window (the "ratio" counter), for a returning user and
// for a new user's first start alike. Both run in a desktop session of their own: the X server
// and a session bus, which every desktop has and which a program with text asks for at its first
// control (Qt's accessibility bridge; without a bus, the bus library runs dbus-launch to look for
// one, which a desktop never does).
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kMapTimeoutMs = 20000;
constexpr const char* kWidth = "549";
constexpr const char* kHeight = "521";

pid_t Spawn(const std::vector<std::string>& args, char** env)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), env) != 0)
        throw std::runtime_error("cannot start " + args[0]);
    return pid;
}

// A server that tells where it listens by writing one line to a file descriptor named in its
// arguments (argsFor(fd)): started, with that line.
struct SStartedServer
{
    pid_t pid = 0;
    std::string line;
};

SStartedServer StartServer(const std::function<std::vector<std::string>(const std::string& fd)>& argsFor)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("no pipe");
    const std::vector<std::string> args = argsFor(std::to_string(fds[1]));
    SStartedServer server { Spawn(args, environ), {} };
    close(fds[1]);
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        server.line += c;
    close(fds[0]);
    if (server.line.empty())
        throw std::runtime_error(args[0] + " did not start");
    return server;
}

// A private X server for the run, on the first free display number.
class XServer
{
public:
    XServer()
    {
        const SStartedServer server = StartServer([](const std::string& fd) {
            return std::vector<std::string> { "Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten",
                "tcp" };
        });
        m_pid = server.pid;
        m_display = ":" + server.line;
        m_connection = xcb_connect(m_display.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection))
            throw std::runtime_error("cannot reach Xvfb");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_pidAtom = Atom("_NET_WM_PID");
        xcb_flush(m_connection);
    }
    ~XServer()
    {
        xcb_disconnect(m_connection);
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }

    const std::string& Display() const { return m_display; }

    // Milliseconds from the start of the program to the map of its first top-level window.
    double TimeToMappedWindow(const std::vector<std::string>& args, char** env)
    {
        const Clock::time_point start = Clock::now();
        const pid_t pid = Spawn(args, env);
        double ms = -1;
        while (ms < 0) {
            xcb_generic_event_t* event = NextEvent(start);
            if (!event)
                break;
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (!map->override_redirect && PidOf(map->window) == uint32_t(pid))
                    ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
            free(event);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        if (ms < 0)
            throw std::runtime_error(args[0] + " mapped no window");
        return ms;
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    uint32_t PidOf(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        uint32_t pid = 0;
        if (reply && xcb_get_property_value_length(reply) == 4)
            std::memcpy(&pid, xcb_get_property_value(reply), 4);
        free(reply);
        return pid;
    }

    xcb_generic_event_t* NextEvent(Clock::time_point start)
    {
        for (;;) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
                return event;
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            if (waited.count() > kMapTimeoutMs || xcb_connection_has_error(m_connection))
                return nullptr;
            pollfd fd { xcb_get_file_descriptor(m_connection), POLLIN, 0 };
            poll(&fd, 1, 50);
        }
    }

    pid_t m_pid = 0;
    std::string m_display;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
};

// A private session bus for the run, as a desktop session has.
class SessionBus
{
public:
    SessionBus()
    {
        const SStartedServer server = StartServer([](const std::string& fd) {
            return std::vector<std::string> { "dbus-daemon", "--session", "--nofork", "--print-address=" + fd };
        });
        m_pid = server.pid;
        m_address = server.line;
    }
    ~SessionBus()
    {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }

    const std::string& Address() const { return m_address; }

private:
    pid_t m_pid = 0;
    std::string m_address;
};

// The programs' environment: the private display, the X platform, and a home of their own, so
// the program finds its settings of an earlier start as a returning user does.
class Environment
{
public:
    Environment(const std::string& display, const std::string& bus)
        : m_home(fs::temp_directory_path() / ("qn-map-bench-" + std::to_string(getpid())))
    {
        fs::create_directories(m_home / "runtime");
        fs::permissions(m_home / "runtime", fs::perms::owner_all);
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            for (const char* name : { "DISPLAY=", "DBUS_SESSION_BUS_ADDRESS=", "QT_QPA_PLATFORM=", "HOME=", "XDG_", "QUINDEL_", "WAYLAND_" }) {
                if (entry.rfind(name, 0) == 0)
                    goto skip;
            }
            m_entries.push_back(entry);
        skip:;
        }
        m_entries.push_back("DISPLAY=" + display);
        m_entries.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
        m_entries.push_back("QT_QPA_PLATFORM=xcb");
        m_entries.push_back("HOME=" + m_home.string());
        m_entries.push_back("XDG_CONFIG_HOME=" + (m_home / "config").string());
        m_entries.push_back("XDG_DATA_HOME=" + (m_home / "data").string());
        m_entries.push_back("XDG_CACHE_HOME=" + (m_home / "cache").string());
        m_entries.push_back("XDG_RUNTIME_DIR=" + (m_home / "runtime").string());
        for (std::string& entry : m_entries)
            m_pointers.push_back(entry.data());
        m_pointers.push_back(nullptr);
    }
    ~Environment()
    {
        std::error_code ec;
        fs::remove_all(m_home, ec);
    }
    char** Entries() { return m_pointers.data(); }
    // Back to a new user's home: no settings, data or caches of an earlier start.
    void ForgetEarlierStarts()
    {
        std::error_code ec;
        for (const char* folder : { "config", "data", "cache" })
            fs::remove_all(m_home / folder, ec);
    }

private:
    fs::path m_home;
    std::vector<std::string> m_entries;
    std::vector<char*> m_pointers;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Turns of the program and the bare window; firstStart: every start of the program is a new
// user's first, which writes the settings and registers the program.
void ProgramAgainstBareWindow(benchmark::State& state, bool firstStart)
{
    XServer server;
    SessionBus bus;
    Environment environment(server.Display(), bus.Address());
    const std::vector<std::string> program { QN_PROGRAM };
    const std::vector<std::string> bare { QN_BARE_WINDOW, kWidth, kHeight };
    // The first start writes the settings a returning user has; one more of each fills the caches.
    server.TimeToMappedWindow(program, environment.Entries());
    server.TimeToMappedWindow(program, environment.Entries());
    server.TimeToMappedWindow(bare, environment.Entries());
    std::vector<double> ours, floor;
    for (auto _ : state) {
        if (firstStart) {
            state.PauseTiming();
            environment.ForgetEarlierStarts();
            state.ResumeTiming();
        }
        const bool bareFirst = ours.size() % 2 == 0;
        if (bareFirst)
            floor.push_back(server.TimeToMappedWindow(bare, environment.Entries()));
        ours.push_back(server.TimeToMappedWindow(program, environment.Entries()));
        if (!bareFirst)
            floor.push_back(server.TimeToMappedWindow(bare, environment.Entries()));
        state.SetIterationTime(ours.back() / 1000.0);
    }
    state.counters["program_median_ms"] = Median(ours);
    state.counters["bare_median_ms"] = Median(floor);
    state.counters["ratio"] = Median(ours) / Median(floor);
}

void BM_ProgramAgainstBareWindowToMappedWindow(benchmark::State& state)
{
    ProgramAgainstBareWindow(state, false);
}
BENCHMARK(BM_ProgramAgainstBareWindowToMappedWindow)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

void BM_FirstStartAgainstBareWindowToMappedWindow(benchmark::State& state)
{
    ProgramAgainstBareWindow(state, true);
}
BENCHMARK(BM_FirstStartAgainstBareWindowToMappedWindow)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

} // namespace
