#pragma once

// The files or the text of a drop on a window. The toolkit reads what another program drops with a
// wait of five seconds for each question, so that a program that starts a drag and then never
// sends its files would freeze the window; on an X server they are read here over a connection of
// the program's own (X11Selection.h), waiting CX11Selection::kAnswerWaitMs at most.

#include "canvas/widgets/X11Selection.h"

#include <QAbstractNativeEventFilter>
#include <QDropEvent>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    // Whether a drag (or drop) comes from another program and is read here, not by the toolkit.
    bool FromOtherProgram(const QDropEvent& event) const { return m_x11 && !event.source(); }
    // The text another program drops (empty when it offers none, or does not answer: then
    // SilentSeconds() says so).
    QString OtherProgramText();
    int SilentSeconds() const { return m_silentSeconds; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    // Whether the source left the question unanswered, and then for how long it was waited for.
    bool Silent(CX11Selection::Answer answer, CX11Selection::Clock::time_point asked);

    std::unique_ptr<CX11Selection> m_x11;
    uint32_t m_xdndDrop = 0;
    // The server's time of the last drop, by which its source tells this drop from others.
    uint32_t m_dropTime = 0;
    int m_silentSeconds = 0;
};

// The local files of a text/uri-list (RFC 2483: one address a line, "#" lines are comments).
std::vector<std::string> LocalFilesOfUriList(const std::string& list);
