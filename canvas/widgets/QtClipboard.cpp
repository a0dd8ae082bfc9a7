/*
 * Reads and writes one mode of the system clipboard: the clipboard proper or the selection. When
 * another program holds it on an X server, it is asked directly over a CX11Selection; otherwise
 * the toolkit's mime data is used. HasFormat and Data pick between the two paths through
 * OtherX11Holder, and both give nothing while the mode's silence count, shared by all readers, is
 * above zero. The toolkit's changed signal for the same mode clears that count and the cached
 * format list. BeginRead and EndRead bracket one paste, so that every question in between shares
 * one deadline.
 */
#include "canvas/widgets/QtClipboard.h"

#include "platform/SizeLimits.h"
#include "ui/DibImage.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <algorithm>

CQtClipboard::CQtClipboard(QClipboard* clipboard, QClipboard::Mode mode)
    : m_clipboard(clipboard ? clipboard : QGuiApplication::clipboard())
    , m_mode(mode)
{
    // Signals for the other mode are ignored. The lambda captures this, which is why the
    // destructor disconnects it.
    m_changed = QObject::connect(m_clipboard, &QClipboard::changed, [this](QClipboard::Mode changed) {
        if (changed != m_mode)
            return;
        s_silentSeconds[m_mode] = 0;
        m_x11Targets.reset();
    });
}

CQtClipboard::~CQtClipboard()
{
    QObject::disconnect(m_changed);
}

void CQtClipboard::BeginRead() const
{
    // One deadline for every question until EndRead, so a paste waits kAnswerWaitMs in all rather
    // than once per question.
    m_readEnds = CX11Selection::Clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
}

void CQtClipboard::EndRead() const
{
    m_readEnds.reset();
}

CX11Selection::Clock::time_point CQtClipboard::Deadline() const
{
    // A question outside a read (the paste buttons' look) is a read of its own.
    return m_readEnds ? *m_readEnds : CX11Selection::Clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
}

void CQtClipboard::Silent(CX11Selection::Clock::time_point asked) const
{
    const auto waited
        = std::chrono::duration_cast<std::chrono::milliseconds>(CX11Selection::Clock::now() - asked).count();
    // Rounded to the nearest second, at least 1: 200 ms gives 1, 1499 ms gives 1, and 1500 ms
    // gives 2.
    s_silentSeconds[m_mode] = int(std::max<int64_t>(1, (waited + 500) / 1000));
}

CX11Selection* CQtClipboard::OtherX11Holder() const
{
    // What this program put on the clipboard the toolkit gives from memory; asked over a second
    // connection, the toolkit would have to answer it while the window waits for the answer.
    const bool ours
        = m_mode == QClipboard::Selection ? m_clipboard->ownsSelection() : m_clipboard->ownsClipboard();
    if (ours || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    // Made once, on first need. If it cannot open, the toolkit path is used every time.
    if (!m_x11)
        m_x11 = std::make_unique<CX11Selection>(m_mode == QClipboard::Selection ? "PRIMARY" : "CLIPBOARD");
    return m_x11->IsOpen() ? m_x11.get() : nullptr;
}

const std::vector<std::string>* CQtClipboard::X11Targets() const
{
    if (SilentSeconds() > 0)
        return nullptr;
    // Asked once per holder, with m_x11 already made by OtherX11Holder. The cache lasts until the
    // changed signal drops it.
    if (!m_x11Targets) {
        const auto asked = CX11Selection::Clock::now();
        std::vector<std::string> names;
        if (m_x11->Targets(names, Deadline()) == CX11Selection::Answer::Silent) {
            Silent(asked);
            return nullptr;
        }
        m_x11Targets = std::move(names);
    }
    return &*m_x11Targets;
}

const QMimeData* CQtClipboard::Offered() const
{
    if (SilentSeconds() > 0)
        return nullptr;
    QElapsedTimer asked;
    asked.start();
    const QMimeData* data = m_clipboard->mimeData(m_mode);
    // A holder that answers names at least one format, and names them at once; the toolkit
    // gives up on one that does not answer and then reports none.
    if (data && data->formats().isEmpty() && asked.elapsed() >= kAnswerWaitMs) {
        s_silentSeconds[m_mode] = int(std::max<qint64>(1, (asked.elapsed() + 500) / 1000));
        return nullptr;
    }
    return data;
}

bool CQtClipboard::HasFormat(const std::string& mime) const
{
    if (OtherX11Holder()) {
        const std::vector<std::string>* targets = X11Targets();
        return targets && std::find(targets->begin(), targets->end(), mime) != targets->end();
    }
    const QMimeData* data = Offered();
    return data && data->hasFormat(QString::fromStdString(mime));
}

std::vector<uint8_t> CQtClipboard::Data(const std::string& mime) const
{
    if (CX11Selection* x11 = OtherX11Holder()) {
        // A silent holder is not asked for the data too.
        if (!X11Targets())
            return {};
        std::vector<uint8_t> bytes;
        const auto asked = CX11Selection::Clock::now();
        // The bytes are capped at kMaxPictureFileBytes, and only a Given answer returns them; any
        // other answer gives an empty vector.
        const CX11Selection::Answer answer = x11->Data(mime, bytes, kMaxPictureFileBytes, Deadline());
        if (answer == CX11Selection::Answer::Silent)
            Silent(asked);
        return answer == CX11Selection::Answer::Given ? bytes : std::vector<uint8_t> {};
    }
    const QMimeData* data = Offered();
    if (!data)
        return {};
    const QByteArray bytes = data->data(QString::fromStdString(mime));
    return { bytes.begin(), bytes.end() };
}

std::optional<QString> CQtClipboard::OtherProgramText() const
{
    CX11Selection* x11 = OtherX11Holder();
    if (!x11)
        return std::nullopt;
    // The format question and the text question share one deadline.
    BeginRead();
    QString text;
    if (const std::vector<std::string>* targets = X11Targets()) {
        std::string utf8;
        const auto asked = CX11Selection::Clock::now();
        if (x11->Text(utf8, Deadline(), 0, targets) == CX11Selection::Answer::Silent)
            Silent(asked);
        // With no format list, the text stays empty, and SilentSeconds tells silence apart from an
        // empty offer.
        text = QString::fromStdString(utf8);
    }
    EndRead();
    return text;
}

bool CQtClipboard::SetContents(const std::vector<ClipboardItem>& items, const CDib& picture)
{
    // Ownership passes to the clipboard at setMimeData, so the data is not deleted here.
    auto* data = new QMimeData;
    for (const ClipboardItem& item : items)
        data->setData(QString::fromStdString(item.mime),
            QByteArray(reinterpret_cast<const char*>(item.bytes.data()), qsizetype(item.bytes.size())));
    // A copy of its own: the clipboard keeps it after the picture is gone.
    data->setImageData(qn::ui::DibImage(picture).copy());
    m_clipboard->setMimeData(data); // the clipboard takes ownership
    return true;
}
