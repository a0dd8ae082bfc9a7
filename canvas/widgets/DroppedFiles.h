#pragma once

// The files of a drop on a window. The toolkit reads what another program drops with a wait of
// five seconds for each question, so that a program that starts a drag and then never sends its
// files would freeze the window; on an X server the list is read here over a connection of the
// program's own (X11Selection.h), waiting CX11Selection::kAnswerWaitMs at most.

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CX11Selection;
class QDropEvent;

class CDroppedFiles : public QAbstractNativeEventFilter
{
public:
    CDroppedFiles();
    ~CDroppedFiles() override;
    CDroppedFiles(const CDroppedFiles&) = delete;
    CDroppedFiles& operator=(const CDroppedFiles&) = delete;

    // The local files the drop holds (addresses of other machines are left out); false when the
    // program they were dragged from did not answer, and then SilentSeconds() says how long it
    // was waited for.
    bool Read(const QDropEvent& event, std::vector<std::string>& paths);
    int SilentSeconds() const { return m_silentSeconds; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    std::unique_ptr<CX11Selection> m_x11;
    uint32_t m_xdndDrop = 0;
    // The server's time of the last drop, by which its source tells this drop from others.
    uint32_t m_dropTime = 0;
    int m_silentSeconds = 0;
};

// The local files of a text/uri-list (RFC 2483: one address a line, "#" lines are comments).
std::vector<std::string> LocalFilesOfUriList(const std::string& list);
