/*
 * Picture open and save dialog built on Qt's non-native file dialog. The classic filter string is
 * parsed into file types whose patterns go straight to the dialog's file model, and a preview
 * column is added to the dialog's grid. Each change of the current file decodes the picture into a
 * CDib, shows a scaled copy and its width, height and file size. Whether the preview shows is a
 * static switch shared by every dialog of the run.
 */
#include "ui/PictureDialog.h"

#include "image/Dib.h"
#include "ui/ControlId.h"
#include "ui/DibImage.h"
#include "ui/UiText.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace qn::ui {

std::vector<SFileType> ParseFileTypes(const std::string& filter)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // Splits on '|'; a filter ending "||" leaves one empty last piece, so "A|x|B|y||" gives A, x,
    // B, y and an empty piece.
    while (start < filter.size()) {
        size_t end = filter.find('|', start);
        if (end == std::string::npos)
            end = filter.size();
        pieces.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    std::vector<SFileType> types;
    // Pieces are taken in pairs; the first pair with an empty text or empty patterns ends the
    // list, and an odd last piece is dropped.
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
        if (pieces[i].empty() || pieces[i + 1].empty())
            break;
        SFileType type { pieces[i], {} };
        size_t at = 0;
        const std::string& patterns = pieces[i + 1];
        // Going up to the size lets the last pattern end at the string's end; empty patterns from
        // ";;" are skipped.
        while (at <= patterns.size()) {
            size_t end = patterns.find(';', at);
            if (end == std::string::npos)
                end = patterns.size();
            if (end > at)
                type.patterns.push_back(patterns.substr(at, end - at));
            at = end + 1;
        }
        types.push_back(std::move(type));
    }
    return types;
}

QRect FitPictureRect(QSize picture, const QRect& box)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    const qint64 pw = picture.width(), ph = picture.height();
    const qint64 bw = box.width(), bh = box.height();
    // Comparing the cross products in 64 bits picks the side that fills without dividing. Example:
    // a 400×200 picture in a 160×160 box fills the width, gets height (32000 + 200) / 400 = 80 and
    // sits 40 pixels down.
    if (pw * bh >= ph * bw) {
        const int height = static_cast<int>((ph * bw + pw / 2) / pw);
        return QRect(box.left(), box.top() + (box.height() - height) / 2, box.width(), height);
    }
    const int width = static_cast<int>((pw * bh + ph / 2) / ph);
    return QRect(box.left() + (box.width() - width) / 2, box.top(), width, box.height());
}

} // namespace qn::ui

namespace {

constexpr const char* kPicturesFilter
    = "Pictures (*.jpg, *.gif, *.bmp)|*.bmp;*.jpg;*.gif|All Files (*.*)|*.*||";
constexpr int kPreviewSide = 160;

} // namespace

void CPicturePreview::SetPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void CPicturePreview::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.fillRect(rect(), palette().window());
    if (m_picture.isNull())
        return;
    dc.setRenderHint(QPainter::SmoothPixmapTransform);
    dc.drawImage(qn::ui::FitPictureRect(m_picture.size(), rect()), m_picture);
}

bool CPictureDialog::s_showPreview = true;

CPictureDialog::CPictureDialog(bool open, QWidget* parent)
    : CPictureDialog(open, "", "", kPicturesFilter, parent)
{
}

CPictureDialog::CPictureDialog(bool open, const std::string& defaultExtension, const std::string& fileName,
    const std::string& filter, QWidget* parent)
    : QFileDialog(parent)
    , m_types(qn::ui::ParseFileTypes(filter))
{
    // The preview lives in the dialog's own layout.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!defaultExtension.empty())
        setDefaultSuffix(qn::ui::ToQt(defaultExtension));
    QStringList texts;
    for (const qn::ui::SFileType& type : m_types)
        texts << qn::ui::ToQt(type.text);
    // The first type's patterns are applied at once, before any filterSelected arrives.
    if (!texts.isEmpty()) {
        setNameFilters(texts);
        UseType(0);
    }
    // The dialog reads the patterns out of a type's text, where ours are given beside it.
    connect(this, &QFileDialog::filterSelected, this,
        [this](const QString& text) { UseType(static_cast<int>(nameFilters().indexOf(text))); });
    if (!fileName.empty())
        selectFile(qn::ui::ToQt(fileName));
    AddPreview();
    connect(this, &QFileDialog::currentChanged, this,
        [this](const QString& path) { OnSelectionChanged(QFile::encodeName(path).toStdString()); });
}

void CPictureDialog::UseType(int index)
{
    if (index < 0 || index >= static_cast<int>(m_types.size()))
        return;
    // The patterns go to the dialog's own file system model; without one the listing keeps the
    // dialog's defaults.
    auto* files = findChild<QFileSystemModel*>();
    if (!files)
        return;
    QStringList patterns;
    for (const std::string& pattern : m_types[index].patterns)
        patterns << (pattern == "*.*" ? QStringLiteral("*")
                                      : qn::ui::ToQt(pattern)); // names without a dot too
    files->setNameFilters(patterns);
}

void CPictureDialog::AddPreview()
{
    m_group = new QGroupBox(QStringLiteral("Preview picture"), this);
    m_showPreview = new QCheckBox(QStringLiteral("Show preview"), m_group);
    m_showPreview->setChecked(s_showPreview);
    m_preview = new CPicturePreview(m_group);
    m_preview->setMinimumSize(kPreviewSide, kPreviewSide);
    m_width = new QLabel(QStringLiteral("Width:"), m_group);
    m_height = new QLabel(QStringLiteral("Height:"), m_group);
    m_size = new QLabel(QStringLiteral("Size:"), m_group);
    qn::ui::SetControlId(m_group, kIdPreviewGroup);
    qn::ui::SetControlId(m_showPreview, kIdShowPreview);
    qn::ui::SetControlId(m_preview, kIdPicture);
    qn::ui::SetControlId(m_width, kIdWidth);
    qn::ui::SetControlId(m_height, kIdHeight);
    qn::ui::SetControlId(m_size, kIdSize);
    auto* column = new QVBoxLayout(m_group);
    column->addWidget(m_showPreview);
    column->addWidget(m_preview, 1);
    for (QLabel* fact : { m_width, m_height, m_size })
        column->addWidget(fact);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_group, 0, grid->columnCount(), grid->rowCount(), 1);
    connect(m_showPreview, &QCheckBox::toggled, this, &CPictureDialog::OnShowPreview);
}

void CPictureDialog::ClearPicture()
{
    m_preview->SetPicture(QImage());
}

void CPictureDialog::OnSelectionChanged(const std::string& path)
{
    if (!s_showPreview)
        return;
    // The preview is cleared first, so a file that fails to load leaves an empty picture and bare
    // captions.
    ClearPicture();
    const QFileInfo info(QFile::decodeName(path.c_str()));
    // The picture is decoded for the preview, which keeps a copy of its own.
    CDib picture;
    if (info.isFile() && picture.Load(path, false) != 0) {
        m_preview->SetPicture(qn::ui::DibImage(picture).copy());
        m_width->setText(QStringLiteral("Width: %1 pixels").arg(picture.GetWidth()));
        m_height->setText(QStringLiteral("Height: %1 pixels").arg(picture.GetHeight()));
        // The file size is in whole kilobytes, rounded down: 1536 bytes shows 1.
        m_size->setText(QStringLiteral("Size: %1 Kb").arg(info.size() / 1024));
        return;
    }
    m_width->setText(QStringLiteral("Width:"));
    m_height->setText(QStringLiteral("Height:"));
    m_size->setText(QStringLiteral("Size:"));
}

void CPictureDialog::OnShowPreview(bool on)
{
    // The switch is static, so the next dialog opens with the same choice.
    s_showPreview = on;
    if (!on) {
        ClearPicture();
        for (QLabel* fact : { m_width, m_height, m_size })
            fact->clear();
        return;
    }
    // Turning the preview on shows the first selected file again at once.
    const QStringList chosen = selectedFiles();
    if (!chosen.isEmpty())
        OnSelectionChanged(QFile::encodeName(chosen.front()).toStdString());
}

QString CPictureDialog::FactText(int id) const
{
    const QLabel* fact = id == kIdWidth ? m_width
        : id == kIdHeight               ? m_height
        : id == kIdSize                 ? m_size
                                        : nullptr;
    // An id other than the three fact ids answers an empty text.
    return fact ? fact->text() : QString();
}

void CPictureDialog::accept()
{
    // The preview's image is dropped before the dialog closes.
    ClearPicture();
    QFileDialog::accept();
}
