#include "app/widgets/ExportServer.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qn::app {

namespace {

constexpr const char* kSocketName = "quindel-nemi-export";
// A client that says nothing is dropped after this long.
constexpr int kRequestTimeoutMs = 2000;
constexpr int kBacklog = 4;

bool AddressOf(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int NewSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// Whether a running copy listens on the path. The probe never waits: a listener whose queue is
// full (a copy that stopped taking connections) counts as there, since a blocking connect would
// wait for it for ever.
bool SomeoneListens(const sockaddr_un& address)
{
    const int probe = NewSocket();
    if (probe < 0)
        return false;
    const bool connected = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const bool listens = connected || errno == EAGAIN;
    ::close(probe);
    return listens;
}

} // namespace

QString CExportServer::SocketPath()
{
    // The runtime folder is the user's own (mode 0700); without one the socket is not offered.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(kSocketName);
}

CExportServer::CExportServer(std::function<void()> onRequest)
    : m_onRequest(std::move(onRequest))
{
    const std::string path = QFile::encodeName(SocketPath()).toStdString();
    sockaddr_un address;
    if (!AddressOf(path, address))
        return;
    int fd = NewSocket();
    if (fd < 0)
        return;
    auto bindTo = [&] { return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0; };
    bool bound = bindTo();
    if (!bound && errno == EADDRINUSE) {
        // A socket left by a copy that ended without closing it; one that answers belongs to a
        // running copy and is left alone.
        struct stat info;
        if (SomeoneListens(address) || ::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
            ::close(fd);
            return;
        }
        ::unlink(path.c_str());
        bound = bindTo();
    }
    if (!bound || ::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, kBacklog) != 0) {
        if (bound)
            ::unlink(path.c_str());
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_path = path;
    m_acceptNotifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_acceptNotifier.get(), &QSocketNotifier::activated, this, &CExportServer::Accept);
}

CExportServer::~CExportServer()
{
    m_acceptNotifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
}

bool CExportServer::IsListening() const
{
    return m_fd >= 0;
}

void CExportServer::Accept()
{
    for (;;) {
        const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0)
            return;
        // The notifier is the connection: it owns the descriptor's end and goes with it.
        auto* notifier = new QSocketNotifier(client, QSocketNotifier::Read, this);
        auto received = std::make_shared<std::string>();
        connect(notifier, &QSocketNotifier::activated, this,
            [this, client, notifier, received] { Read(client, notifier, *received); });
        connect(notifier, &QObject::destroyed, [client] { ::close(client); });
        QTimer::singleShot(kRequestTimeoutMs, notifier, [notifier] {
            notifier->setEnabled(false);
            notifier->deleteLater();
        });
    }
}

void CExportServer::Read(int fd, QSocketNotifier* notifier, std::string& received)
{
    if (!notifier->isEnabled())
        return;
    const size_t length = std::strlen(kRequest);
    char buffer[64];
    const ssize_t got = ::recv(fd, buffer, std::min(sizeof buffer, length - received.size()), 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got > 0)
        received.append(buffer, size_t(got));
    // Text that can no longer become the request ends the connection at once.
    if (got > 0 && received.size() < length && std::strncmp(received.data(), kRequest, received.size()) == 0)
        return;
    notifier->setEnabled(false);
    notifier->deleteLater();
    if (received == kRequest && m_onRequest)
        m_onRequest();
}

} // namespace qn::app
