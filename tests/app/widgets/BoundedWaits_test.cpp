// Every place the program waits for something outside it, each held by another process for
// longer than the program waits: the program gives up at its bound, says what it waited for,
// goes on, and loses nothing. The holder is still there when the program has gone on, so the
// wait cannot have ended because the other side let go.

#include "app/FileTypes.h"
#include "app/SessionBus.h"
#include "app/widgets/ExportServer.h"
#include "iconfiles/FirstIcon.h"
#include "iconfiles/IconSearch.h"
#include "iconfiles/IconWriter.h"
#include "image/Dib.h"
#include "platform/AppProfile.h"
#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/SettingsStore.h"
#include "support/WebGrab.h"
#include "testutil/HoldingProcess.h"
#include "testutil/InterruptedSave.h"
#include "testutil/TempDir.h"
#include "testutil/TempSettings.h"

#include <QFile>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace qn::test;

namespace {

// What one wait came to: whether the program went on, and the words it had for it.
struct SOutcome
{
    // A case sets this when the program's step had ended while the holder still held; several
    // cases also need the step to end well short of the held wait.
    bool wentOn = false;
    std::string said;
    // A case appends a note for each thing that did not survive, so the case passes only when
    // nothing was appended.
    std::string lost; // empty when nothing was lost
};

struct SWaitCase
{
    const char* what;
    // Sets up the holder and runs the program's wait while it holds; folder is the case's own.
    std::function<SOutcome(const std::filesystem::path& folder)> run;
    // Looked for as a substring of what was said; std::string::find of an empty text always
    // succeeds, so a case with no words is not checked on its message.
    const char* saysWhat; // words the program's message holds (empty: nothing to say)
};

// Reads the file in binary as one string; a file that cannot be opened reads as empty text.
std::string ReadWhole(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Another copy holds the settings' lock file while two settings are written. Both writes must
// return, the save result must name the wait, and the user must be told only once. Once the holder
// lets go, a third write must bring all three values to disk.
SOutcome SettingsWriteWhileAnotherCopyHoldsTheLock(const std::filesystem::path&)
{
    TempSettings settings;
    const std::filesystem::path lockFile = settings.file().parent_path() / ".settings.reg.lock";
    // The holder sits in an optional so that reset can release it partway through, before the
    // third write.
    std::optional<Holder> holder(std::in_place, [&] { return HoldFileLock(lockFile); });
    if (!holder->Holds())
        return { false, "the holder could not lock", "" };
    std::vector<std::string> told;
    SettingsStore::Instance().SetWaitListener([&](const std::string& reason) { told.push_back(reason); });
    WriteProfileString("Waits", "First", "kept");
    WriteProfileString("Waits", "Second", "kept too");
    SOutcome outcome;
    // The holder must still hold after both writes, which shows the writes gave up at their bound
    // and did not end because they got the lock.
    outcome.wentOn = holder->StillHolds();
    outcome.said = SettingsStore::Instance().LastSaveResult().reason;
    // Two writes are made under the lock but only one message may reach the user, so the second
    // write must not wait and warn again.
    if (told.size() != 1)
        outcome.lost = "the user was told " + std::to_string(told.size()) + " times";
    // The listener is cleared before `told`, which its lambda captures by reference, goes out of
    // scope.
    SettingsStore::Instance().SetWaitListener({});
    // Once the other copy lets go, the next write takes both changes to the file.
    holder.reset();
    WriteProfileString("Waits", "Third", "after");
    const std::string onDisk = ReadWhole(settings.file());
    for (const char* name : { "First", "Second", "Third" })
        if (onDisk.find(std::string("\"") + name + "\"") == std::string::npos)
            outcome.lost += std::string(name) + " is not on disk; ";
    return outcome;
}

using Clock = std::chrono::steady_clock;

// Whether a wait ended well short of what waiting for the holder would have cost.
bool WellShortOf(Clock::time_point started, std::chrono::milliseconds heldWait)
{
    // The cut is half the held wait. For example, four later writes that each waited a full bound
    // would take 4 bounds, so together they must end in under 2.
    return Clock::now() - started < heldWait / 2;
}

// A green icon of 16 pixels at file.
bool WriteGreenIcon(const std::filesystem::path& file)
{
    CDib image;
    image.Create(16, 16, true);
    image.Fill(0xFF00FF00);
    const CDib* images[] = { &image };
    const uint32_t depths[] = { 32 };
    return WriteIconFile(file.string(), images, depths, 1, 1, -1, -1, {});
}

// For a holder: file held as a save in place of the program holds it (as another copy stopped in
// the middle of such a save).
bool HoldAsASave(const std::filesystem::path& file)
{
    // The descriptor is deliberately left open, so any lock LockForWritingInPlace takes through it
    // stays with the holding process.
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    return fd >= 0 && LockForWritingInPlace(fd) == WriteLock::Held;
}

// Another program locks the settings file itself, as a save in place would. The first write waits,
// gives up and tells the user once, and the four writes after it must not wait again. Every value
// must reach the file, and the file must still be the one its hard link names.
SOutcome SettingsWrittenWhileAnotherProgramLocksTheFileSavedInPlace(const std::filesystem::path& folder)
{
    TempSettings settings;
    WriteProfileString("Waits", "Before", "kept");
    // A second name: the settings are written into the file itself, which the holder locks.
    std::filesystem::create_hard_link(settings.file(), folder / "second name.reg");
    std::optional<Holder> holder(std::in_place, [&] { return HoldFileLock(settings.file()); });
    if (!holder->Holds())
        return { false, "the holder could not lock", "" };
    std::vector<std::string> told;
    SettingsStore::Instance().SetWaitListener([&](const std::string& reason) { told.push_back(reason); });
    WriteProfileString("Waits", "First", "kept");
    // The later changes do not wait for the holder again.
    const Clock::time_point later = Clock::now();
    for (int n = 0; n < 4; ++n)
        WriteProfileString("Waits", ("Later " + std::to_string(n)).c_str(), "kept too");
    SOutcome outcome;
    outcome.wentOn = holder->StillHolds() && WellShortOf(later, 4 * kWriteLockWait);
    outcome.said = told.empty() ? "" : told.front();
    if (told.size() != 1)
        outcome.lost = "the user was told " + std::to_string(told.size()) + " times; ";
    SettingsStore::Instance().SetWaitListener({});
    holder.reset();
    WriteProfileString("Waits", "After", "after");
    const std::string onDisk = ReadWhole(settings.file());
    for (const char* name : { "Before", "First", "Later 3", "After" })
        if (onDisk.find(std::string("\"") + name + "\"") == std::string::npos)
            outcome.lost += std::string(name) + " is not on disk; ";
    // If a new file had been renamed over the settings, this second name would still hold the old
    // contents and would differ from onDisk.
    if (ReadWhole(folder / "second name.reg") != onDisk)
        outcome.lost += "the file's second name no longer names it";
    return outcome;
}

// Three icons are each held as a save in progress, and the first image is read from each, as the
// recent menus do. Together the reads must end under half of one kOwnWriteLockWait and give no
// picture. Once the holders are gone, the first file must give its 16-pixel image again.
SOutcome RecentMenuPictureOfFilesASaveHolds(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (int n = 0; n < 3; ++n) {
        files.push_back(folder / ("held" + std::to_string(n) + ".ico"));
        if (!WriteGreenIcon(files.back()))
            return { false, "no icon written", "" };
    }
    std::vector<std::unique_ptr<Holder>> holders;
    for (const auto& file : files) {
        holders.push_back(std::make_unique<Holder>([&] { return HoldAsASave(file); }));
        if (!holders.back()->Holds())
            return { false, "the holder could not lock", "" };
    }
    const Clock::time_point started = Clock::now();
    int pictured = 0;
    for (const auto& file : files) {
        CDib image;
        pictured += ReadFirstIconImage(file.string(), image);
    }
    SOutcome outcome;
    // Three reads finishing in under half of one bound means no read waited out the program's own
    // write-lock wait.
    outcome.wentOn = WellShortOf(started, kOwnWriteLockWait) && holders.back()->StillHolds();
    outcome.said = std::to_string(pictured) + " pictured";
    holders.clear();
    // Once the save lets go, the picture is there.
    CDib image;
    // The same read after the holders are cleared must give the 16-pixel picture, which shows the
    // held file was kept.
    if (!ReadFirstIconImage(files.front().string(), image) || image.GetWidth() != 16)
        outcome.lost = "no picture once the save let go";
    return outcome;
}

// A search over a folder whose only icon is held as a save is stopped right after it starts. It
// must end in under half of kOwnWriteLockWait and report nothing, while the holder still holds.
SOutcome SearchStoppedWhileItWaitsForAFileASaveHolds(const std::filesystem::path& folder)
{
    const std::filesystem::path file = folder / "held.ico";
    if (!WriteGreenIcon(file))
        return { false, "no icon written", "" };
    Holder holder([&] { return HoldAsASave(file); });
    if (!holder.Holds())
        return { false, "the holder could not lock", "" };
    SIconSearchQuery query;
    query.root = folder.string();
    query.masks = "*.ico";
    size_t found = 0;
    // std::jthread hands its own stop_token to the lambda, so request_stop reaches the search's
    // Run loop.
    std::jthread scan([&](std::stop_token stop) {
        CIconSearch(query, stop, [&](std::unique_ptr<CIconInfo>) { ++found; }).Run();
    });
    // Timing starts once the thread has started, so the measured time is how long the search takes
    // to notice the stop and end.
    const Clock::time_point stopped = Clock::now();
    scan.request_stop();
    scan.join();
    return { WellShortOf(stopped, kOwnWriteLockWait) && holder.StillHolds(), std::to_string(found) + " found",
        "" };
}

// A setting is still pending at exit while another copy holds the lock. WritePendingAtExit must
// give up and say that the next start will write it. Opening the store again after the holder lets
// go stands in for that next start and must put the value in the file.
SOutcome SettingsLeftAtTheEndWhileAnotherCopyHoldsTheLock(const std::filesystem::path&)
{
    TempSettings settings;
    const std::filesystem::path lockFile = settings.file().parent_path() / ".settings.reg.lock";
    std::optional<Holder> holder(std::in_place, [&] { return HoldFileLock(lockFile); });
    if (!holder->Holds())
        return { false, "the holder could not lock", "" };
    WriteProfileString("Waits", "At the end", "kept");
    const IoResult atExit = SettingsStore::Instance().WritePendingAtExit();
    SOutcome outcome { holder->StillHolds(), atExit.reason, "" };
    // The next start, once the other copy has let go, writes them into the file.
    holder.reset();
    SettingsStore::Instance().Open(settings.file());
    if (ReadWhole(settings.file()).find("\"At the end\"=\"kept\"") == std::string::npos)
        outcome.lost = "the change is not in the file after the next start";
    return outcome;
}

// The file is locked by another process, and the program's lock for writing in place must answer
// Busy without changing the file's four bytes.
SOutcome WriteInPlaceWhileAnotherProgramLocksTheFile(const std::filesystem::path& folder)
{
    const std::filesystem::path file = folder / "held.ico";
    std::ofstream(file) << "icon";
    Holder holder([&] { return HoldFileLock(file); });
    if (!holder.Holds())
        return { false, "the holder could not lock", "" };
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    const WriteLock lock = LockForWritingInPlace(fd);
    ::close(fd);
    SOutcome outcome;
    outcome.wentOn = holder.StillHolds();
    outcome.said = lock == WriteLock::Busy ? "busy" : "taken";
    if (ReadWhole(file) != "icon")
        outcome.lost = "the file changed";
    return outcome;
}

// Both flags make WriteFileAtomically behave as it does where files get their name at once.
// g_lockHolder then identifies the process that locked the new file first. The save must still end
// with the new contents on disk.
SOutcome SaveWhoseNewFileAnotherProgramLocks(const std::filesystem::path& folder)
{
    // Where files are made with a name at once, another program may open and lock the save's new
    // file before the save locks it.
    const std::filesystem::path file = folder / "saved.ico";
    g_noUnnamedFiles = true;
    g_lockElsewhereFirst = true;
    const IoResult saved = WriteFileAtomically(file, "new icon");
    g_noUnnamedFiles = false;
    SOutcome outcome;
    // waitpid with WNOHANG returns 0 only while the child has not ended, so this checks that the
    // locking process is still alive.
    outcome.wentOn = g_lockHolder > 0 && ::waitpid(g_lockHolder, nullptr, WNOHANG) == 0;
    outcome.said = saved ? "saved" : saved.reason;
    if (ReadWhole(file) != "new icon")
        outcome.lost = "the file does not hold what was saved";
    // The locking process is killed and reaped so it does not outlive the case.
    if (g_lockHolder > 0) {
        ::kill(g_lockHolder, SIGKILL);
        ::waitpid(g_lockHolder, nullptr, 0);
    }
    g_lockHolder = -1;
    return outcome;
}

// Another copy's socket listens with a backlog of 0, and its queue is filled by connections nobody
// accepts. The program's export server must return without listening and leave the other copy's
// socket file in place.
SOutcome ExportSocketWhoseListenerTakesNoConnection(const std::filesystem::path& folder)
{
    const std::filesystem::path runtime = folder / "runtime";
    std::filesystem::create_directory(runtime);
    // The runtime folder is owner-only and set before SocketPath is asked, so the holder and the
    // server use the same path.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string path = QFile::encodeName(qn::app::CExportServer::SocketPath()).toStdString();
    // A listener with no room in its queue, filled by connections nobody takes.
    Holder holder([&] {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(fd, 0) != 0)
            return false;
        // Nonblocking connects are made until one fails. The holder counts as holding only when
        // that failure is EAGAIN, meaning the queue is full; if all 64 connects get in, the set-up
        // fails.
        for (int i = 0; i < 64; ++i) {
            const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                return errno == EAGAIN;
        }
        return false;
    });
    if (!holder.Holds())
        return { false, "the holder could not fill its queue", "" };
    SOutcome outcome;
    {
        // The server exists only inside this block, so its destructor has run before the socket
        // file is checked.
        qn::app::CExportServer server([] {});
        outcome.wentOn = holder.StillHolds() && !server.IsListening();
    }
    if (!std::filesystem::is_socket(path))
        outcome.lost = "the other copy's socket went";
    ::unsetenv("XDG_RUNTIME_DIR");
    return outcome;
}

// A fake update-mime-database that never ends is placed first on PATH. RemoveDesktopFiles must
// give up at its 10-second bound, say so on stderr, and still remove the MIME package. The tool
// must still be running afterwards, and it is then killed.
SOutcome DesktopCacheToolThatDoesNotEnd(const std::filesystem::path& folder)
{
    // A cache tool that never ends, first on the search path.
    const std::filesystem::path tools = folder / "tools";
    std::filesystem::create_directory(tools);
    const std::filesystem::path started = folder / "tool process";
    // Because of `exec`, the shell's process number carries over to sleep, so the number written
    // to the file is the process that must still be running.
    std::ofstream(tools / "update-mime-database")
        << "#!/bin/sh\necho $$ > '" << started.string() << "'\nexec sleep 600\n";
    std::filesystem::permissions(tools / "update-mime-database", std::filesystem::perms::owner_all);
    // Putting the tools folder first makes the fake tool be found before any real one.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (tools.string() + ":" + oldPath).c_str(), 1);
    SDesktopFolders desktop { folder / "data", folder / "config" };
    std::filesystem::create_directories(desktop.dataHome / "mime" / "packages");
    std::ofstream(desktop.MimePackage()) << "<mime-info/>";
    ::testing::internal::CaptureStderr();
    RemoveDesktopFiles(desktop);
    SOutcome outcome;
    outcome.said = ::testing::internal::GetCapturedStderr();
    ::setenv("PATH", oldPath.c_str(), 1);
    // If the file is missing or empty, atoi gives 0, which fails the tool > 0 test rather than
    // pointing at a wrong process.
    const pid_t tool = std::atoi(ReadWhole(started).c_str());
    outcome.wentOn = tool > 0 && ::waitpid(tool, nullptr, WNOHANG) == 0;
    if (std::filesystem::exists(desktop.MimePackage()))
        outcome.lost = "the description was not removed";
    if (tool > 0) {
        ::kill(tool, SIGKILL);
        ::waitpid(tool, nullptr, 0);
    }
    return outcome;
}

// A loopback listener takes the download's connection into its queue and never answers. With a 500
// timeout, DownloadToString must fail, report a timeout in its status text and leave the output
// string as it was.
SOutcome DownloadFromAServerThatNeverAnswers(const std::filesystem::path&)
{
    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left 0 so bind picks a free one, and getsockname reads it back for the URL.
    socklen_t length = sizeof address;
    if (::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listening, 4) != 0
        || ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return { false, "no loopback server", "" };
    // The system takes the connection into the server's queue; the server never says a word.
    Holder holder([] { return true; });
    ::close(listening);
    CWebGrab grab;
    grab.SetTimeout(500);
    std::string text = "kept";
    const bool done = grab.DownloadToString(
        "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/version.txt", text, "QuindelNemi");
    SOutcome outcome;
    outcome.wentOn = !done && holder.StillHolds();
    outcome.said = grab.GetStatusText();
    // "kept" marks the string's value before the call, so any change to it shows that a failed
    // download overwrote it.
    if (text != "kept")
        outcome.lost = "the text was overwritten";
    return outcome;
}

// A local socket at path that takes connections (the holder's own descriptor, fd).
bool ListenAt(const std::filesystem::path& path, int& fd)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // snprintf cuts the path to fit sun_path and always ends it with a NUL.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // A backlog of 4 lets the probe connect even before anything accepts.
    return fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::listen(fd, 4) == 0;
}

// Answers every greeting on fd with a line, as a bus does.
void AnswerGreetings(int fd)
{
    // Whatever the first read brings is answered with the 19-byte rejection line, and the probe
    // must count that answer as a bus that speaks.
    for (;;) {
        const int client = ::accept(fd, nullptr, nullptr);
        char greeting[64];
        if (client >= 0 && ::read(client, greeting, sizeof greeting) > 0)
            (void)!::write(client, "REJECTED EXTERNAL\r\n", 19);
    }
}

// Lets every client in, as a bus does, and then never answers its first call.
void LetInAndFallSilent(int fd)
{
    std::vector<int> clients;
    for (;;) {
        const int client = ::accept(fd, nullptr, nullptr);
        char greeting[256];
        // The 37-byte reply is made of "OK " (3 bytes), a 32-character guid and CRLF (2 bytes),
        // which lets the client past the greeting.
        if (client >= 0 && ::read(client, greeting, sizeof greeting) > 0)
            (void)!::write(client, "OK 0123456789abcdef0123456789abcdef\r\n", 37);
        // The descriptors are kept and never closed, so the client sees an open connection that
        // stays silent instead of one that ends.
        clients.push_back(client);
    }
}

// The bus accepts the greeting and then never answers the first call, so the probe must report
// HelloUnanswered and return while the holder still runs.
SOutcome SessionBusThatNeverAnswersHello(const std::filesystem::path& folder)
{
    const std::filesystem::path bus = folder / "bus";
    int fd = -1;
    Holder holder([&] { return ListenAt(bus, fd); }, [&] { LetInAndFallSilent(fd); });
    if (!holder.Holds())
        return { false, "no bus socket", "" };
    const BusAnswer answer = ProbeSessionBus("unix:path=" + bus.string());
    return { holder.StillHolds(), answer == BusAnswer::HelloUnanswered ? "hello unanswered" : "answered",
        "" };
}

// Nothing accepts on this socket, so the connection sits in the queue and no greeting is answered.
// The probe must report Silent, and must also accept the address's extra guid key.
SOutcome SessionBusThatNeverAnswers(const std::filesystem::path& folder)
{
    const std::filesystem::path bus = folder / "bus";
    int fd = -1;
    Holder holder([&] { return ListenAt(bus, fd); });
    if (!holder.Holds())
        return { false, "no bus socket", "" };
    const BusAnswer answer = ProbeSessionBus("unix:path=" + bus.string() + ",guid=0123");
    return { holder.StillHolds(), answer == BusAnswer::Silent ? "silent" : "not silent", "" };
}

// The system's own bus daemon, running for the object's life; its address, once it listens.
class RealBus
{
public:
    // The parent reads the daemon's address as one line from a pipe the daemon prints to. If exec
    // fails, the child exits with 127 before printing, the read meets end of file, and Address
    // stays empty.
    explicit RealBus(const std::filesystem::path& socket)
    {
        int told[2];
        if (::pipe(told) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(told[0]);
            const std::string address = "--address=unix:path=" + socket.string();
            const std::string print = "--print-address=" + std::to_string(told[1]);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", address.c_str(),
                print.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(told[1]);
        char c = 0;
        // The parent's copy of the write end is closed first, so the read ends when the child
        // exits without printing instead of blocking.
        while (m_pid > 0 && ::read(told[0], &c, 1) == 1 && c != '\n')
            m_address += c;
        ::close(told[0]);
    }
    ~RealBus()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // Copying is deleted so only one object kills and reaps the daemon.
    RealBus(const RealBus&) = delete;
    RealBus& operator=(const RealBus&) = delete;

    const std::string& Address() const { return m_address; }

private:
    pid_t m_pid = -1;
    std::string m_address;
};

TEST(BoundedWaitsTest, SessionBusProbeTellsASpeakingBusFromASilentOne)
{
    TempDir folder;
    const std::filesystem::path speaking = folder / "speaking bus";
    int fd = -1;
    Holder holder([&] { return ListenAt(speaking, fd); }, [&] { AnswerGreetings(fd); });
    ASSERT_TRUE(holder.Holds());
    // A TCP bus that takes the connection into its queue and never says a word.
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in loopback {};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof loopback;
    ASSERT_TRUE(::bind(silent, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback) == 0
        && ::listen(silent, 4) == 0
        && ::getsockname(silent, reinterpret_cast<sockaddr*>(&loopback), &size) == 0);
    const int silentPort = ntohs(loopback.sin_port);
    // A bus that answers every step: the probe's own calls are ones it takes.
    const RealBus real(folder / "real-bus");
    ASSERT_FALSE(real.Address().empty());
    // Each address is listed with the answer the probe must give. "%20" must be read as a space,
    // since the socket was made at "speaking bus". When several addresses are joined by ";", the
    // first that answers decides. A missing path, abstract name or closed port means NotThere. A
    // host other than the local one, a nonce-tcp address, a broken "%2" escape and an empty
    // address are not probed.
    const struct
    {
        std::string address;
        BusAnswer expected;
    } cases[] = {
        { "unix:path=" + (folder / "speaking%20bus").string(), BusAnswer::Answers },
        { "unix:path=" + (folder / "speaking%20bus").string() + ";unix:path=/nowhere", BusAnswer::Answers },
        { "unix:path=" + (folder / "no bus").string(), BusAnswer::NotThere },
        { "unix:abstract=/quindel-nemi/no-bus-here", BusAnswer::NotThere },
        { "tcp:host=localhost,port=1", BusAnswer::NotThere },
        { "tcp:host=" + std::string("127.0.0.1,port=") + std::to_string(silentPort), BusAnswer::Silent },
        { "tcp:host=bus.example,port=1", BusAnswer::NotProbed },
        { "nonce-tcp:host=localhost,port=1", BusAnswer::NotProbed },
        { "unix:path=" + (folder / "broken%2").string(), BusAnswer::NotProbed },
        { "", BusAnswer::NotProbed },
        { real.Address(), BusAnswer::Answers },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProbeSessionBus(c.address), c.expected) << c.address;
    ::close(silent);
}

TEST(BoundedWaitsTest, EveryWaitEndsAtItsBoundAndSaysWhatItWaitedFor)
{
    const SWaitCase cases[] = {
        { "settings written while another copy holds their lock", SettingsWriteWhileAnotherCopyHoldsTheLock,
            "lock of the settings file" },
        { "a write in place while another program locks the file",
            WriteInPlaceWhileAnotherProgramLocksTheFile, "busy" },
        { "a save whose new file another program locks", SaveWhoseNewFileAnotherProgramLocks, "saved" },
        { "the export socket of a copy that takes no connection", ExportSocketWhoseListenerTakesNoConnection,
            "" },
        { "a desktop cache tool that does not end", DesktopCacheToolThatDoesNotEnd,
            "update-mime-database did not end within 10 seconds" },
        { "a download from a server that never answers", DownloadFromAServerThatNeverAnswers, "imed out" },
        { "a session bus that never answers", SessionBusThatNeverAnswers, "silent" },
        { "a session bus that lets the client in and never answers its first call",
            SessionBusThatNeverAnswersHello, "hello unanswered" },
        { "settings written while another program locks the settings file, saved in place",
            SettingsWrittenWhileAnotherProgramLocksTheFileSavedInPlace, "another program holds it locked" },
        { "the recent menus' pictures of files a save holds", RecentMenuPictureOfFilesASaveHolds,
            "0 pictured" },
        { "a search stopped while it waits for a file a save holds",
            SearchStoppedWhileItWaitsForAFileASaveHolds, "0 found" },
        { "settings left at the end while another copy holds their lock",
            SettingsLeftAtTheEndWhileAnotherCopyHoldsTheLock, "next start writes them into the settings" },
    };
    // Each case gets its own TempDir, which is removed at the end of its iteration.
    for (const SWaitCase& c : cases) {
        TempDir folder;
        const SOutcome outcome = c.run(folder.path());
        EXPECT_TRUE(outcome.wentOn) << c.what << ": " << outcome.said;
        // Matching a substring lets "imed out" fit both "Timed out" and "timed out".
        EXPECT_NE(outcome.said.find(c.saysWhat), std::string::npos) << c.what << " said: " << outcome.said;
        EXPECT_EQ(outcome.lost, "") << c.what;
    }
}

} // namespace
