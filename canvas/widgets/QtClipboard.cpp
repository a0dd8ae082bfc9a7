#include "canvas/widgets/QtClipboard.h"

#include "ui/DibImage.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <algorithm>

CQtClipboard::CQtClipboard(QClipboard* clipboard)
    : m_clipboard(clipboard ? clipboard : QGuiApplication::clipboard())
{
    m_changed = QObject::connect(m_clipboard, &QClipboard::dataChanged, [this] { m_silentSeconds = 0; });
}

CQtClipboard::~CQtClipboard()
{
    QObject::disconnect(m_changed);
}

const QMimeData* CQtClipboard::Offered() const
{
    if (m_silentSeconds > 0)
        return nullptr;
    QElapsedTimer asked;
    asked.start();
    const QMimeData* data = m_clipboard->mimeData();
    // A holder that answers names at least one format, and names them at once; the toolkit
    // gives up on one that does not answer and then reports none.
    if (data && data->formats().isEmpty() && asked.elapsed() >= kSilentHolderMs) {
        m_silentSeconds = int(std::max<qint64>(1, (asked.elapsed() + 500) / 1000));
        return nullptr;
    }
    return data;
}

bool CQtClipboard::HasFormat(const std::string& mime) const
{
    const QMimeData* data = Offered();
    return data && data->hasFormat(QString::fromStdString(mime));
}

std::vector<uint8_t> CQtClipboard::Data(const std::string& mime) const
{
    const QMimeData* data = Offered();
    if (!data)
        return {};
    const QByteArray bytes = data->data(QString::fromStdString(mime));
    return { bytes.begin(), bytes.end() };
}

bool CQtClipboard::HasPlatformPicture() const
{
    const QMimeData* data = Offered();
    return data && data->hasImage();
}

bool CQtClipboard::PlatformPicture(CDib* picture) const
{
    const QMimeData* data = Offered();
    if (!data || !data->hasImage())
        return false;
    // ARGB32 is straight alpha in blue, green, red, alpha bytes: our pixels.
    const QImage image = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull() || !picture->Create(image.width(), image.height(), false))
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        std::copy_n(row, image.width(), picture->GetPixels() + size_t(y) * size_t(picture->GetStride()));
    }
    return true;
}

bool CQtClipboard::SetContents(const std::vector<ClipboardItem>& items, const CDib& picture)
{
    auto* data = new QMimeData;
    for (const ClipboardItem& item : items)
        data->setData(QString::fromStdString(item.mime),
            QByteArray(reinterpret_cast<const char*>(item.bytes.data()), qsizetype(item.bytes.size())));
    // A copy of its own: the clipboard keeps it after the picture is gone.
    data->setImageData(qn::ui::DibImage(picture).copy());
    m_clipboard->setMimeData(data); // the clipboard takes ownership
    return true;
}
