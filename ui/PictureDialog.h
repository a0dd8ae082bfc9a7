#pragma once

#include <QFileDialog>
#include <QImage>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;

namespace qn::ui {

// One type of a file dialog's list: the text shown and the patterns it lists.
struct SFileType
{
    std::string text;
    std::vector<std::string> patterns;
    friend bool operator==(const SFileType&, const SFileType&) = default;
};

// The classic filter form "Pictures (*.jpg)|*.jpg;*.jpeg|All Files (*.*)|*.*||": text and
// patterns in turn, the patterns separated by ';'; a text without patterns adds no type.
std::vector<SFileType> ParseFileTypes(const std::string& filter);

// The picture's rectangle fitted into box: as large as fits with its proportions kept,
// centred along the other side; empty for an empty picture or box.
QRect FitPictureRect(QSize picture, const QRect& box);

} // namespace qn::ui

// Where the picture open dialog shows the chosen picture, fitted into its area.
class CPicturePreview : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

// An open (or save) dialog for pictures with a preview of the chosen file, its size in pixels
// and its file size. Whether the preview shows lasts for the whole run.
class CPictureDialog : public QFileDialog
{
    Q_OBJECT

public:
    static constexpr int kIdPicture = 6001;
    static constexpr int kIdWidth = 6002;
    static constexpr int kIdHeight = 6003;
    static constexpr int kIdSize = 6005;
    static constexpr int kIdShowPreview = 6006;
    static constexpr int kIdPreviewGroup = 6007;

    // Offers the pictures and all files.
    explicit CPictureDialog(bool open, QWidget* parent = nullptr);
    // The usual arguments: default extension (without its '.'), file name and the classic
    // filter form.
    CPictureDialog(bool open, const std::string& defaultExtension, const std::string& fileName,
        const std::string& filter, QWidget* parent = nullptr);

    // Shows the picture of a file and its facts (with the preview on); what cannot be decoded
    // shows none.
    void OnSelectionChanged(const std::string& path);
    void OnShowPreview(bool on);

    const std::vector<qn::ui::SFileType>& Types() const { return m_types; }
    CPicturePreview* Preview() const { return m_preview; }
    QString FactText(int id) const;

    void accept() override;

private:
    void AddPreview();
    void UseType(int index);
    void ClearPicture();

    static bool s_showPreview;

    std::vector<qn::ui::SFileType> m_types;
    QGroupBox* m_group = nullptr;
    QCheckBox* m_showPreview = nullptr;
    CPicturePreview* m_preview = nullptr;
    QLabel* m_width = nullptr;
    QLabel* m_height = nullptr;
    QLabel* m_size = nullptr;
};
