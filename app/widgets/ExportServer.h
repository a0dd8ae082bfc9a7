#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace qn::app {

// The "Quindel.export" request: another program of the same user puts a picture on the
// clipboard and asks the editor to take it as a new image. The request comes over a local
// socket in the user's private runtime folder, readable by the user alone, and carries
// nothing but its name: any other text closes the connection without effect.
class CExportServer : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* kRequest = "Quindel.export\n";
    // The socket's full path for this user.
    static QString SocketPath();

    explicit CExportServer(std::function<void()> onRequest);
    ~CExportServer() override;
    bool IsListening() const;

private:
    void Accept();
    void Read(QLocalSocket* socket);

    std::function<void()> m_onRequest;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace qn::app
