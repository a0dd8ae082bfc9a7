#include "app/widgets/ExportServer.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <cstring>

namespace qn::app {

namespace {

constexpr const char* kSocketName = "quindel-nemi-export";
// A client that says nothing is dropped after this long.
constexpr int kRequestTimeoutMs = 2000;

} // namespace

QString CExportServer::SocketPath()
{
    // The runtime folder is the user's own (mode 0700); without one the socket is not offered.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(kSocketName);
}

CExportServer::CExportServer(std::function<void()> onRequest)
    : m_onRequest(std::move(onRequest))
    , m_server(std::make_unique<QLocalServer>())
{
    QString path = SocketPath();
    if (path.isEmpty())
        return;
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        // A socket left by a copy that ended without closing it; one that answers belongs to a
        // running copy and is left alone.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(100))
            return;
        QLocalServer::removeServer(path);
        m_server->listen(path);
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &CExportServer::Accept);
}

CExportServer::~CExportServer()
{
    if (m_server)
        m_server->close();
}

bool CExportServer::IsListening() const
{
    return m_server && m_server->isListening();
}

void CExportServer::Accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void CExportServer::Read(QLocalSocket* socket)
{
    const qint64 length = static_cast<qint64>(std::strlen(kRequest));
    if (socket->bytesAvailable() < length)
        return;
    QByteArray text = socket->read(length);
    socket->disconnectFromServer();
    if (text == kRequest && m_onRequest)
        m_onRequest();
}

} // namespace qn::app
