/*
 * Reads the files or the text of a drop. Drags from this program, and every drag when there is no
 * X11 connection, are read through the toolkit's QMimeData. On X11, a drag from another program is
 * asked for over a CX11Selection on XdndSelection, with a bounded wait. A native event filter
 * notes the time of each XdndDrop client message, so each question names that drop. Read and
 * OtherProgramText reset SilentSeconds first and set it again only when the source stays silent.
 */
#include "canvas/widgets/DroppedFiles.h"

#include "ui/UiText.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <xcb/xcb.h>

namespace {

// Far past any list of files a user drags, and short of what a program could make the window hold.
constexpr size_t kMaxUriListBytes = size_t(16) << 20;

std::string LocalFile(const QUrl& url)
{
    // Only files of this machine; a web address is not a file to open.
    return url.isLocalFile() ? qn::ui::FromQt(url.toLocalFile()) : std::string {};
}

} // namespace

std::vector<std::string> LocalFilesOfUriList(const std::string& list)
{
    std::vector<std::string> paths;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find('\n', at);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(at, end - at);
        at = end + 1;
        // Carriage returns and trailing NULs are cut before the URL is parsed.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0'))
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // Under strict parsing, a malformed line gives an invalid URL, which is not a local file
        // and so is skipped.
        const std::string path = LocalFile(QUrl::fromEncoded(QByteArray::fromStdString(line), QUrl::StrictMode));
        if (!path.empty())
            paths.push_back(path);
    }
    return paths;
}

CDroppedFiles::CDroppedFiles()
{
    // Other platforms keep m_x11 null, so FromOtherProgram is always false and the toolkit reads
    // every drop.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    m_x11 = std::make_unique<CX11Selection>("XdndSelection");
    // A connection that could not be opened is dropped, leaving the same toolkit-only path.
    if (!m_x11->IsOpen()) {
        m_x11.reset();
        return;
    }
    m_xdndDrop = m_x11->Atom("XdndDrop");
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CDroppedFiles::~CDroppedFiles()
{
    // The filter was installed only when m_x11 was kept, and it can be removed only while an
    // application object exists.
    if (m_x11 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CDroppedFiles::nativeEventFilter(const QByteArray& type, void* message, qintptr*)
{
    // Only looks: the toolkit goes on to hand the drop to the window.
    if (type != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit, which X sets on events sent by another client, is masked off so that sent
    // client messages match.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    // Only a 32-bit-format XdndDrop message is read, and its drop time is taken from the third
    // long.
    if (client->type == m_xdndDrop && client->format == 32)
        m_dropTime = client->data.data32[2];
    return false;
}

bool CDroppedFiles::Read(const QDropEvent& event, std::vector<std::string>& paths)
{
    paths.clear();
    m_silentSeconds = 0;
    const QMimeData* data = event.mimeData();
    // The formats come with the drag: looking at them asks nothing.
    if (!data || !data->hasUrls())
        return true;
    // A drag of this program's own the toolkit answers from memory.
    if (!FromOtherProgram(event)) {
        for (const QUrl& url : data->urls())
            if (std::string path = LocalFile(url); !path.empty())
                paths.push_back(path);
        return true;
    }
    const auto asked = CX11Selection::Clock::now();
    std::vector<uint8_t> bytes;
    // At most kMaxUriListBytes (16 MiB) are accepted, and the wait ends kAnswerWaitMs after the
    // question is asked.
    const CX11Selection::Answer answer = m_x11->Data("text/uri-list", bytes, kMaxUriListBytes,
        asked + std::chrono::milliseconds(CX11Selection::kAnswerWaitMs), m_dropTime);
    if (Silent(answer, asked))
        return false;
    // An answer other than Given or Silent still counts as read, with no paths.
    if (answer == CX11Selection::Answer::Given)
        paths = LocalFilesOfUriList(std::string(bytes.begin(), bytes.end()));
    return true;
}

QString CDroppedFiles::OtherProgramText()
{
    m_silentSeconds = 0;
    if (!m_x11)
        return {};
    const auto asked = CX11Selection::Clock::now();
    std::string utf8;
    const CX11Selection::Answer answer
        = m_x11->Text(utf8, asked + std::chrono::milliseconds(CX11Selection::kAnswerWaitMs), m_dropTime);
    return Silent(answer, asked) ? QString {} : QString::fromStdString(utf8);
}

bool CDroppedFiles::Silent(CX11Selection::Answer answer, CX11Selection::Clock::time_point asked)
{
    if (answer != CX11Selection::Answer::Silent)
        return false;
    const auto waited
        = std::chrono::duration_cast<std::chrono::milliseconds>(CX11Selection::Clock::now() - asked).count();
    // Rounded to whole seconds and at least 1: 4600 ms gives 5, and 300 ms gives 1.
    m_silentSeconds = int(std::max<int64_t>(1, (waited + 500) / 1000));
    return true;
}
