#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace qn::app {

// The "Quindel.export" request: another program of the same user puts a picture on the
// clipboard and asks the editor to take it as a new image. The request comes over a local
// socket in the user's private runtime folder, readable by the user alone, and carries
// nothing but its name: any other text closes the connection without effect.
// A plain Unix socket, so that the program loads no network library at start.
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
    // Takes what a client sent so far; the connection ends once the request's length has come.
    void Read(int fd, QSocketNotifier* notifier, std::string& received);

    std::function<void()> m_onRequest;
    std::string m_path;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_acceptNotifier;
};

} // namespace qn::app
