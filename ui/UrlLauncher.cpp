#include "ui/UrlLauncher.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qn::ui {

namespace {

// How often a child without a process descriptor is looked at.
constexpr int kPollIntervalMs = 250;

// Waits for one child to end without blocking the event loop: through a process descriptor
// that becomes readable when the child ends, or by looking now and then on a kernel without them.
class ChildWatch : public QObject
{
public:
    ChildWatch(pid_t pid, std::function<void(bool)> done)
        : QObject(QCoreApplication::instance())
        , m_pid(pid)
        , m_done(std::move(done))
    {
        m_descriptor = int(::syscall(SYS_pidfd_open, pid, 0));
        if (m_descriptor >= 0) {
            auto* notifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, [this] { Look(); });
        } else {
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this] { Look(); });
            timer->start(kPollIntervalMs);
        }
    }
    ~ChildWatch() override
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }

private:
    void Look()
    {
        if (m_ended)
            return;
        int status = 0;
        const pid_t got = ::waitpid(m_pid, &status, WNOHANG);
        if (got == 0 || (got < 0 && errno == EINTR))
            return;
        m_ended = true;
        // A child reaped elsewhere left no status: no failure is claimed that is not known.
        m_done(got < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        deleteLater();
    }

    pid_t m_pid;
    std::function<void(bool)> m_done;
    int m_descriptor = -1;
    bool m_ended = false;
};

} // namespace

void LaunchUrlWith(const QString& program, const QUrl& url, std::function<void(bool opened)> done)
{
    const QByteArray file = QFile::encodeName(program);
    const QByteArray address = url.toEncoded();
    char* argv[] = { const_cast<char*>(file.constData()), const_cast<char*>(address.constData()), nullptr };
    pid_t pid = 0;
    if (program.isEmpty() || ::posix_spawn(&pid, file.constData(), nullptr, nullptr, argv, environ) != 0) {
        done(false);
        return;
    }
    new ChildWatch(pid, std::move(done));
}

} // namespace qn::ui
