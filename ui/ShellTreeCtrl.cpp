#include "ui/ShellTreeCtrl.h"

#include "ui/UiText.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QSortFilterProxyModel>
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

// Leaves only the start folder among the folders beside it, and names it as asked.
class CFolderTreeFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetRoot(const QString& root, const QString& rootText)
    {
        m_root = root;
        m_rootParent = root.isEmpty() ? QString() : QFileInfo(root).absolutePath();
        m_rootText = rootText;
        invalidateFilter();
    }
    QString FilePath(const QModelIndex& sourceIndex) const { return Folders()->filePath(sourceIndex); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && !m_rootText.isEmpty() && index.column() == 0
            && FilePath(mapToSource(index)) == m_root)
            return m_rootText;
        return QSortFilterProxyModel::data(index, role);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& sourceParent) const override
    {
        if (m_root.isEmpty() || FilePath(sourceParent) != m_rootParent)
            return true;
        return FilePath(Folders()->index(row, 0, sourceParent)) == m_root;
    }

private:
    const QFileSystemModel* Folders() const { return static_cast<const QFileSystemModel*>(sourceModel()); }

    QString m_root;
    QString m_rootParent;
    QString m_rootText;
};

CMFCShellTreeCtrlEx::CMFCShellTreeCtrlEx(QWidget* parent, uint32_t options)
    : QTreeView(parent)
    , m_model(new QFileSystemModel(this))
    , m_filter(new CFolderTreeFilter(this))
    , m_icons(std::make_unique<CFolderIconProvider>())
    , m_options(options)
{
    m_model->setIconProvider(m_icons.get());
    m_model->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::Drives);
    // Folders that the user cannot read are still shown, greyed by the view when they fail.
    m_model->setReadOnly(true);
    m_model->setRootPath(QDir::rootPath());
    m_filter->setSourceModel(m_model);
    setModel(m_filter);
    for (int column = 1; column < m_filter->columnCount(); ++column)
        hideColumn(column);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    setAutoScroll(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &CMFCShellTreeCtrlEx::OnRowsInserted);
    connect(m_filter, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CMFCShellTreeCtrlEx::ForgetRows);
    connect(m_filter, &QAbstractItemModel::modelAboutToBeReset, this, [this] { ForgetAllRows(); });
    // Folders listed above the selected one push it down: it is kept in view until the user
    // moves the view.
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &CMFCShellTreeCtrlEx::QueueReveal);
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, &CMFCShellTreeCtrlEx::QueueReveal);
    connect(
        verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { m_revealSelection = false; });
    connect(this, &QTreeView::collapsed, this, &CMFCShellTreeCtrlEx::OnCollapsed);
    connect(this, &QTreeView::expanded, this, &CMFCShellTreeCtrlEx::OnExpanded);
    ShowRoot();
}

CMFCShellTreeCtrlEx::~CMFCShellTreeCtrlEx()
{
    // The model asks the provider for icons to the end: it goes first.
    disconnect(m_filter, nullptr, this, nullptr);
    setModel(nullptr);
    delete m_filter;
    delete m_model;
}

QModelIndex CMFCShellTreeCtrlEx::ToSource(const QModelIndex& item) const
{
    return item.isValid() && item.model() == m_filter ? m_filter->mapToSource(item) : QModelIndex();
}

QString CMFCShellTreeCtrlEx::SourcePath(const QModelIndex& item) const
{
    const QModelIndex source = ToSource(item);
    return source.isValid() ? m_model->filePath(source) : QString();
}

void CMFCShellTreeCtrlEx::ShowRoot()
{
    const QString root = qn::ui::ToQt(m_rootFolder);
    const QString top = root.isEmpty() ? QDir::rootPath() : root;
    // The rows that come and go meanwhile are not the tree's yet: the start folder is told
    // with what it holds once it stands.
    m_refreshing = true;
    m_filter->SetRoot(root, m_showFullRootPath ? root : QString());
    setRootIndex(m_filter->mapFromSource(m_model->index(top).parent()));
    m_refreshing = false;
    const QModelIndex item = m_filter->mapFromSource(m_model->index(top));
    Announce(item);
    expand(item);
}

bool CMFCShellTreeCtrlEx::SetRootFolder(const std::string& path, bool showFullPath, const uint32_t* options)
{
    std::string folder;
    if (!path.empty()) {
        const QFileInfo info(qn::ui::ToQt(path));
        if (!info.isDir())
            return false;
        folder = qn::ui::FromQt(QDir::cleanPath(info.absoluteFilePath()));
        if (folder == "/")
            folder.clear();
    }
    const bool textChanged = showFullPath != m_showFullRootPath;
    m_showFullRootPath = showFullPath;
    if (folder == m_rootFolder) {
        if (textChanged)
            m_filter->SetRoot(
                qn::ui::ToQt(m_rootFolder), showFullPath ? qn::ui::ToQt(m_rootFolder) : QString());
        return true;
    }
    if (options)
        m_options = *options;
    // A new start folder fills the tree anew: every item it held goes.
    ForgetAllRows();
    m_discarded.clear();
    collapseAll();
    m_rootFolder = folder;
    ShowRoot();
    setCurrentIndex(
        m_filter->mapFromSource(m_model->index(folder.empty() ? QDir::rootPath() : qn::ui::ToQt(folder))));
    return true;
}

bool CMFCShellTreeCtrlEx::SelectPath(const std::string& path)
{
    const QModelIndex index = ItemOfPath(path);
    if (!index.isValid())
        return false;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    setCurrentIndex(index);
    scrollTo(index);
    m_revealSelection = true;
    return true;
}

void CMFCShellTreeCtrlEx::QueueReveal()
{
    if (!m_revealSelection || m_revealQueued)
        return;
    m_revealQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_revealQueued = false;
            if (m_revealSelection && currentIndex().isValid())
                scrollTo(currentIndex());
        },
        Qt::QueuedConnection);
}

void CMFCShellTreeCtrlEx::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    QueueReveal();
}

void CMFCShellTreeCtrlEx::mousePressEvent(QMouseEvent* event)
{
    m_revealSelection = false;
    QTreeView::mousePressEvent(event);
}

void CMFCShellTreeCtrlEx::wheelEvent(QWheelEvent* event)
{
    m_revealSelection = false;
    QTreeView::wheelEvent(event);
}

void CMFCShellTreeCtrlEx::keyPressEvent(QKeyEvent* event)
{
    m_revealSelection = false;
    QTreeView::keyPressEvent(event);
}

std::string CMFCShellTreeCtrlEx::GetItemPath(const QModelIndex& index) const
{
    std::string path = qn::ui::FromQt(SourcePath(index));
    if (path.empty())
        return {};
    if (path.back() != '/')
        path += '/';
    return path;
}

QModelIndex CMFCShellTreeCtrlEx::ItemOfPath(const std::string& path) const
{
    const QFileInfo info(qn::ui::ToQt(path));
    return info.isDir() ? m_filter->mapFromSource(m_model->index(info.absoluteFilePath())) : QModelIndex();
}

uint32_t CMFCShellTreeCtrlEx::GetItemUserData(const QModelIndex& item) const
{
    return m_records.value(SourcePath(item), 0);
}

bool CMFCShellTreeCtrlEx::SetItemUserData(const QModelIndex& item, uint32_t value)
{
    const auto record = m_records.find(SourcePath(item));
    if (record == m_records.end())
        return false;
    *record = value;
    return true;
}

void CMFCShellTreeCtrlEx::OnItemInserted(const QModelIndex&, const std::string&) { }

void CMFCShellTreeCtrlEx::OnItemDeleting(const QModelIndex&, uint32_t) { }

void CMFCShellTreeCtrlEx::Announce(const QModelIndex& item)
{
    const QString path = SourcePath(item);
    if (path.isEmpty() || m_records.contains(path))
        return;
    m_records.insert(path, 0);
    OnItemInserted(item, qn::ui::FromQt(path));
    if (!m_rootFolder.empty() && (m_options & kExpandAll) && m_filter->hasChildren(item)) {
        // Once the view has taken the row in.
        QMetaObject::invokeMethod(
            this, [this, folder = QPersistentModelIndex(item)] { expand(folder); }, Qt::QueuedConnection);
    }
    if (m_discarded.contains(path))
        return;
    for (int row = 0; row < m_filter->rowCount(item); ++row)
        Announce(m_filter->index(row, 0, item));
}

bool CMFCShellTreeCtrlEx::InTree(const QModelIndex& item) const
{
    const QModelIndex top = rootIndex();
    for (QModelIndex up = item; up.isValid(); up = up.parent())
        if (up == top)
            return true;
    return !top.isValid();
}

void CMFCShellTreeCtrlEx::OnRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (m_refreshing || !InTree(parent) || m_discarded.contains(SourcePath(parent)))
        return;
    for (int row = first; row <= last; ++row)
        Announce(m_filter->index(row, 0, parent));
}

void CMFCShellTreeCtrlEx::ForgetAllRows()
{
    ForgetRows(rootIndex(), 0, m_filter->rowCount(rootIndex()) - 1);
}

void CMFCShellTreeCtrlEx::ForgetRows(const QModelIndex& parent, int first, int last)
{
    for (int row = first; row <= last; ++row)
        ForgetItem(m_filter->index(row, 0, parent));
}

void CMFCShellTreeCtrlEx::ForgetItem(const QModelIndex& item)
{
    const QString path = SourcePath(item);
    if (!m_records.contains(path))
        return;
    ForgetRows(item, 0, m_filter->rowCount(item) - 1);
    OnItemDeleting(item, m_records.value(path));
    m_records.remove(path);
    m_discarded.remove(path);
}

void CMFCShellTreeCtrlEx::OnCollapsed(const QModelIndex& item)
{
    // The selection never stays hidden: the collapsed folder takes it and is reported.
    for (QModelIndex up = currentIndex().parent(); up.isValid(); up = up.parent()) {
        if (up == item) {
            setCurrentIndex(item);
            break;
        }
    }
    if (m_options & kKeepChildren)
        return;
    // Its children are listed anew when it opens again, every one of them closed.
    for (int row = 0; row < m_filter->rowCount(item); ++row) {
        const QModelIndex child = m_filter->index(row, 0, item);
        ForgetItem(child);
        if (isExpanded(child))
            collapse(child);
    }
    m_discarded.insert(SourcePath(item));
}

void CMFCShellTreeCtrlEx::OnExpanded(const QModelIndex& item)
{
    if (!m_discarded.remove(SourcePath(item)))
        return;
    for (int row = 0; row < m_filter->rowCount(item); ++row)
        Announce(m_filter->index(row, 0, item));
}

void CMFCShellTreeCtrlEx::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (current.isValid())
        emit FolderSelected(SourcePath(current));
}
