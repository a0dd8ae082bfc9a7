#include "canvas/widgets/QtClipboard.h"

#include "ui/DibImage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <algorithm>

CQtClipboard::CQtClipboard(QClipboard* clipboard)
    : m_clipboard(clipboard ? clipboard : QGuiApplication::clipboard())
{
}

bool CQtClipboard::HasFormat(const std::string& mime) const
{
    const QMimeData* data = m_clipboard->mimeData();
    return data && data->hasFormat(QString::fromStdString(mime));
}

std::vector<uint8_t> CQtClipboard::Data(const std::string& mime) const
{
    const QMimeData* data = m_clipboard->mimeData();
    if (!data)
        return {};
    const QByteArray bytes = data->data(QString::fromStdString(mime));
    return { bytes.begin(), bytes.end() };
}

bool CQtClipboard::HasPlatformPicture() const
{
    const QMimeData* data = m_clipboard->mimeData();
    return data && data->hasImage();
}

bool CQtClipboard::PlatformPicture(CDib* picture) const
{
    const QMimeData* data = m_clipboard->mimeData();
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
