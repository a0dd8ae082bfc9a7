#include "ui/ShellTreeCtrl.h"

#include "ui/UiText.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStyle>

namespace {

// Every item is a folder and shows the one folder picture: nothing is looked up per folder, so
// expanding a slow, removable or network folder reads no more than its list of folders.
class CFolderIconProvider : public QAbstractFileIconProvider
{
public:
    CFolderIconProvider()
        : m_folder(QApplication::style()->standardIcon(QStyle::SP_DirIcon))
    {
    }
    QIcon icon(IconType) const override { return m_folder; }
    QIcon icon(const QFileInfo&) const override { return m_folder; }

private:
    QIcon m_folder;
};

} // namespace

CMFCShellTreeCtrlEx::CMFCShellTreeCtrlEx(QWidget* parent)
    : QTreeView(parent)
    , m_model(new QFileSystemModel(this))
    , m_icons(std::make_unique<CFolderIconProvider>())
{
    m_model->setIconProvider(m_icons.get());
    m_model->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::Drives);
    // Folders that the user cannot read are still shown, greyed by the view when they fail.
    m_model->setReadOnly(true);
    m_model->setRootPath(QDir::rootPath());
    setModel(m_model);
    for (int column = 1; column < m_model->columnCount(); ++column)
        hideColumn(column);
    header()->hide();
    setRootIndex(m_model->index(QDir::rootPath()).parent());
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    setAutoScroll(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

bool CMFCShellTreeCtrlEx::SelectPath(const std::string& path)
{
    const QFileInfo info(qn::ui::ToQt(path));
    if (!info.isDir())
        return false;
    const QModelIndex index = m_model->index(info.absoluteFilePath());
    if (!index.isValid())
        return false;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    setCurrentIndex(index);
    scrollTo(index);
    return true;
}

std::string CMFCShellTreeCtrlEx::GetItemPath(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    std::string path = qn::ui::FromQt(m_model->filePath(index));
    if (path.empty())
        return {};
    if (path.back() != '/')
        path += '/';
    return path;
}

void CMFCShellTreeCtrlEx::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (current.isValid())
        emit FolderSelected(m_model->filePath(current));
}

CMFCShellTreeCtrlEx::~CMFCShellTreeCtrlEx()
{
    // The model asks the provider for icons to the end: it goes first.
    setModel(nullptr);
    delete m_model;
}
