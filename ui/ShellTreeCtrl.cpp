/*
 * Shows a folder tree backed by a CFolderTreeModel and keeps a record per folder path that holds
 * the owner's value. As the model inserts rows they are announced to OnItemInserted, recursively.
 * Before the model removes rows or resets, they are forgotten children first through
 * OnItemDeleting. Collapsing without kKeepChildren forgets a folder's children and marks it in
 * m_discarded, so rows under it stay unannounced until it opens again. After SelectPath, inserts
 * and resizes queue a scroll back to the selection until the user clicks, scrolls, turns the wheel
 * or presses a key.
 */
#include "ui/ShellTreeCtrl.h"

#include "ui/FolderTreeModel.h"
#include "ui/UiText.h"

#include <QHeaderView>
#include <QScrollBar>
#include <filesystem>

CMFCShellTreeCtrlEx::CMFCShellTreeCtrlEx(QWidget* parent, uint32_t options)
    : QTreeView(parent)
    , m_model(new CFolderTreeModel(this))
    , m_options(options)
{
    setModel(m_model);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    setAutoScroll(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &CMFCShellTreeCtrlEx::OnRowsInserted);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CMFCShellTreeCtrlEx::ForgetRows);
    // Rows are forgotten before removal or reset, while their indexes still resolve to paths.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { ForgetAllRows(); });
    // Folders listed above the selected one push it down: it is kept in view until the user
    // moves the view.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &CMFCShellTreeCtrlEx::QueueReveal);
    connect(
        verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { m_revealSelection = false; });
    connect(this, &QTreeView::collapsed, this, &CMFCShellTreeCtrlEx::OnCollapsed);
    connect(this, &QTreeView::expanded, this, &CMFCShellTreeCtrlEx::OnExpanded);
    ShowRoot();
}

CMFCShellTreeCtrlEx::~CMFCShellTreeCtrlEx()
{
    // The model is a child of this view and is destroyed after this body runs, so its signals are
    // cut here to keep them from reaching the handlers of a view already being torn down.
    disconnect(m_model, nullptr, this, nullptr);
    setModel(nullptr);
}

std::string CMFCShellTreeCtrlEx::FolderOf(const QModelIndex& item) const
{
    // An invalid index, or one from another model, gives the empty path, which Announce never
    // records.
    return item.isValid() && item.model() == m_model ? m_model->PathOf(item) : std::string();
}

QString CMFCShellTreeCtrlEx::RootText() const
{
    if (m_rootFolder.empty())
        return {};
    return qn::ui::ToQt(
        m_showFullRootPath ? m_rootFolder : std::filesystem::path(m_rootFolder).filename().string());
}

void CMFCShellTreeCtrlEx::ShowRoot()
{
    // The start folder is told with what it holds once it stands.
    m_model->SetTop(m_rootFolder, RootText());
    const QModelIndex item = m_model->Top();
    Announce(item);
    expand(item);
}

bool CMFCShellTreeCtrlEx::SetRootFolder(const std::string& path, bool showFullPath, const uint32_t* options)
{
    std::string folder;
    if (!path.empty()) {
        std::error_code error;
        if (!std::filesystem::is_directory(path, error))
            return false;
        folder = CFolderTreeModel::FolderPath(path);
        // The file system's root counts as no start folder, so "/" and an empty path name the same
        // tree.
        if (folder == "/")
            folder.clear();
    }
    const bool textChanged = showFullPath != m_showFullRootPath;
    m_showFullRootPath = showFullPath;
    // When the folder is unchanged, only the top item's text is refreshed, and options are not
    // applied.
    if (folder == m_rootFolder) {
        if (textChanged)
            m_model->SetTopText(RootText());
        return true;
    }
    if (options)
        m_options = *options;
    // A new start folder fills the tree anew: every item it held goes.
    ForgetAllRows();
    // Old collapse marks are dropped so the new tree's folders are announced as they are listed.
    m_discarded.clear();
    collapseAll();
    m_rootFolder = folder;
    ShowRoot();
    setCurrentIndex(m_model->Top());
    return true;
}

void CMFCShellTreeCtrlEx::SetFlags(uint32_t enumFlags, bool refresh)
{
    m_enumFlags = enumFlags;
    m_model->SetListing((enumFlags & SHCONTF_FOLDERS) != 0, (enumFlags & SHCONTF_INCLUDEHIDDEN) != 0);
    if (!refresh)
        return;
    ForgetAllRows();
    m_discarded.clear();
    collapseAll();
    ShowRoot();
    setCurrentIndex(m_model->Top());
}

bool CMFCShellTreeCtrlEx::SelectPath(const std::string& path)
{
    const QModelIndex index = ItemOfPath(path);
    if (!index.isValid())
        return false;
    // Ancestors are expanded from the nearest one upward, and each expansion lists that folder
    // through OnExpanded.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    setCurrentIndex(index);
    scrollTo(index);
    // Set after scrolling so that later inserts above the folder bring it back into view through
    // QueueReveal.
    m_revealSelection = true;
    return true;
}

void CMFCShellTreeCtrlEx::QueueReveal()
{
    // At most one scroll is pending however many inserts arrive. The flag is checked again when it
    // runs, since the user may have taken over in the meantime.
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
    // A resize can push the selection out of view too.
    QueueReveal();
}

void CMFCShellTreeCtrlEx::mousePressEvent(QMouseEvent* event)
{
    // Any click ends the reveal, and so do a wheel turn and a key press in the two overrides
    // below.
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
    std::string path = FolderOf(index);
    if (path.empty())
        return {};
    // A separator is added unless present, so "/home/a" gives "/home/a/".
    if (path.back() != '/')
        path += '/';
    return path;
}

QModelIndex CMFCShellTreeCtrlEx::ItemOfPath(const std::string& path) const
{
    return m_model->IndexOfPath(path);
}

uint32_t CMFCShellTreeCtrlEx::GetItemUserData(const QModelIndex& item) const
{
    // Unrecorded folders read as 0, and SetItemUserData returns false for them instead of creating
    // a record.
    const auto record = m_records.find(FolderOf(item));
    return record == m_records.end() ? 0 : record->second;
}

bool CMFCShellTreeCtrlEx::SetItemUserData(const QModelIndex& item, uint32_t value)
{
    const auto record = m_records.find(FolderOf(item));
    if (record == m_records.end())
        return false;
    record->second = value;
    return true;
}

void CMFCShellTreeCtrlEx::OnItemInserted(const QModelIndex&, const std::string&) { }

void CMFCShellTreeCtrlEx::OnItemDeleting(const QModelIndex&, uint32_t) { }

void CMFCShellTreeCtrlEx::Announce(const QModelIndex& item)
{
    const std::string path = FolderOf(item);
    // Skips paths already recorded, so a row reached both by recursion and by rowsInserted is
    // announced once.
    if (path.empty() || m_records.contains(path))
        return;
    // The record exists before OnItemInserted runs, so a subclass can set the item's value from
    // inside it.
    m_records.emplace(path, 0);
    OnItemInserted(item, path);
    if (!m_rootFolder.empty() && (m_options & kExpandAll) && m_model->hasChildren(item)) {
        // Once the view has taken the row in.
        QMetaObject::invokeMethod(
            this, [this, folder = QPersistentModelIndex(item)] { expand(folder); }, Qt::QueuedConnection);
    }
    // A discarded folder's children wait until OnExpanded announces them.
    if (m_discarded.contains(path))
        return;
    for (int row = 0; row < m_model->rowCount(item); ++row)
        Announce(m_model->index(row, 0, item));
}

void CMFCShellTreeCtrlEx::OnRowsInserted(const QModelIndex& parent, int first, int last)
{
    // Rows listed under a discarded folder are announced by OnExpanded instead.
    if (m_discarded.contains(FolderOf(parent)))
        return;
    for (int row = first; row <= last; ++row)
        Announce(m_model->index(row, 0, parent));
}

void CMFCShellTreeCtrlEx::ForgetAllRows()
{
    // With no rows, last is -1 and nothing runs.
    ForgetRows(rootIndex(), 0, m_model->rowCount(rootIndex()) - 1);
}

void CMFCShellTreeCtrlEx::ForgetRows(const QModelIndex& parent, int first, int last)
{
    for (int row = first; row <= last; ++row)
        ForgetItem(m_model->index(row, 0, parent));
}

void CMFCShellTreeCtrlEx::ForgetItem(const QModelIndex& item)
{
    const std::string path = FolderOf(item);
    const auto record = m_records.find(path);
    // An unrecorded item is left alone, and so are its children.
    if (record == m_records.end())
        return;
    const uint32_t value = record->second;
    // Children are forgotten first, so OnItemDeleting hears of the deepest items before their
    // parents.
    ForgetRows(item, 0, m_model->rowCount(item) - 1);
    OnItemDeleting(item, value);
    m_records.erase(path);
    m_discarded.erase(path);
}

void CMFCShellTreeCtrlEx::OnCollapsed(const QModelIndex& item)
{
    // The selection never stays hidden: the collapsed folder takes it and is reported.
    for (QModelIndex up = currentIndex().parent(); up.isValid(); up = up.parent()) {
        // If the collapsed folder is an ancestor of the selection, it becomes current, which emits
        // FolderSelected.
        if (up == item) {
            setCurrentIndex(item);
            break;
        }
    }
    if (m_options & kKeepChildren)
        return;
    // Its children are listed anew when it opens again, every one of them closed.
    for (int row = 0; row < m_model->rowCount(item); ++row) {
        const QModelIndex child = m_model->index(row, 0, item);
        ForgetItem(child);
        // The rows stay in the model but lose their records, and any open ones are closed here.
        if (isExpanded(child))
            collapse(child);
    }
    m_discarded.insert(FolderOf(item));
}

void CMFCShellTreeCtrlEx::OnExpanded(const QModelIndex& item)
{
    // A folder that was never open lists its folders now, and they are told as they arrive.
    m_model->List(item);
    // A folder that was not discarded returns here, since its new rows arrive through
    // rowsInserted. A discarded one has its listed rows announced again.
    if (m_discarded.erase(FolderOf(item)) == 0)
        return;
    for (int row = 0; row < m_model->rowCount(item); ++row)
        Announce(m_model->index(row, 0, item));
}

void CMFCShellTreeCtrlEx::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    // Also emitted for changes made in code, such as those by SetRootFolder and OnCollapsed.
    if (current.isValid())
        emit FolderSelected(FolderOf(current));
}
