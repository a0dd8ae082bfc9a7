/*
 * Implements a lazily filled folder tree over std::filesystem, under an invisible root node whose
 * one child is the top folder. Views ask through canFetchMore and fetchMore, which call List to
 * read a node's subfolders once and register the folder with a QFileSystemWatcher; m_watched maps
 * each watched path back to its node so OnFolderChanged can reread just that node. Reread compares
 * the sorted listing on disk with the existing children and removes and inserts rows one at a
 * time, so open views keep their other rows. Indexes carry the SNode pointer, and Unwatch runs
 * before any subtree is dropped so no watch entry keeps a freed node.
 */
#include "ui/FolderTreeModel.h"

#include <QApplication>
#include <QCollator>
#include <QStyle>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

QString ShownName(const std::string& name)
{
    // Bytes that are not valid UTF-8 become replacement characters, so the shown name can differ
    // from the stored one.
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The path a watcher can take: one that names the folder again once encoded.
QString WatchablePath(const std::string& path)
{
    const QString text = ShownName(path);
    // A path whose bytes do not survive the round trip gives an empty string and is never watched.
    return text.toStdString() == path ? text : QString();
}

// Names in the order a file manager shows them: numbers by value, letters without case.
class CNameOrder
{
public:
    CNameOrder()
    {
        m_collator.setNumericMode(true);
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    bool operator()(const std::string& a, const std::string& b) const
    {
        const int order = m_collator.compare(ShownName(a), ShownName(b));
        // Names the collator finds equal (differing only in case) fall back to byte order, so two
        // distinct names never compare equal and binary_search in Reread finds the exact name.
        return order != 0 ? order < 0 : a < b;
    }

private:
    QCollator m_collator;
};

// The subfolders of a folder, sorted; none when it cannot be read. Hidden ones (a name
// beginning with a dot) only when asked.
std::vector<std::string> ReadSubfolders(const std::string& folder, bool hidden, const CNameOrder& order)
{
    std::vector<std::string> names;
    std::error_code error;
    // With skip_permission_denied and the error_code form, an unreadable folder gives no names
    // instead of throwing; an error while stepping ends the loop with what was read so far.
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code notFolder;
        std::string name = it->path().filename().string();
        // A failed type check counts as not a folder; directory_iterator never yields "." or "..",
        // so a name has at least one character.
        if (it->is_directory(notFolder) && (hidden || name.front() != '.'))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), order);
    return names;
}

std::string ChildPath(const std::string& folder, const std::string& name)
{
    // Avoids a double slash under the root: "/" and "usr" give "/usr", "/usr" and "lib" give
    // "/usr/lib".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

} // namespace

CFolderTreeModel::CFolderTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_folderIcon(QApplication::style()->standardIcon(QStyle::SP_DirIcon))
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &CFolderTreeModel::OnFolderChanged);
    // Starting with the root as top means the invisible root always has the one child that
    // IndexOfPath reads first.
    SetTop("", QString());
}

CFolderTreeModel::~CFolderTreeModel() = default;

std::string CFolderTreeModel::FolderPath(const std::string& path)
{
    std::error_code error;
    // On error absolute gives an empty path and so an empty result; lexically_normal works without
    // the disk, e.g. "/a/b/../c/" becomes "/a/c/", which the loop trims to "/a/c".
    std::string folder = fs::absolute(path, error).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

void CFolderTreeModel::SetTop(const std::string& folder, const QString& text)
{
    beginResetModel();
    // The old tree's watch entries go before its nodes are freed.
    for (auto& child : m_root.children)
        Unwatch(child.get());
    m_root.children.clear();
    auto top = std::make_unique<SNode>();
    top->path = folder.empty() ? "/" : folder;
    top->name = folder.empty() ? "/" : fs::path(folder).filename().string();
    top->parent = &m_root;
    m_root.children.push_back(std::move(top));
    // The invisible root counts as listed so it is never read as a folder or offered for fetching.
    m_root.listed = true;
    m_topText = text;
    endResetModel();
}

void CFolderTreeModel::SetListing(bool folders, bool hidden)
{
    m_listFolders = folders;
    m_listHidden = hidden;
}

void CFolderTreeModel::SetTopText(const QString& text)
{
    m_topText = text;
    // Only the top's text changes; no rows move.
    emit dataChanged(Top(), Top(), { Qt::DisplayRole });
}

QModelIndex CFolderTreeModel::Top() const
{
    return index(0, 0);
}

QModelIndex CFolderTreeModel::IndexOfPath(const std::string& path)
{
    std::error_code error;
    // A path that is not an existing folder gives no item.
    if (path.empty() || !fs::is_directory(path, error))
        return {};
    const std::string wanted = FolderPath(path);
    SNode* node = m_root.children.front().get();
    if (wanted == node->path)
        return IndexOf(node);
    // The separator in the prefix keeps "/home/ab" from counting as inside "/home/a".
    const std::string above = node->path == "/" ? "/" : node->path + "/";
    if (wanted.compare(0, above.size(), above) != 0)
        return {};
    size_t from = above.size();
    // Walks one component at a time, e.g. top "/home" and "/home/a/b" visit "a" then "b"; node
    // becomes null when a component is missing even after rereading.
    while (node && from < wanted.size()) {
        const size_t end = std::min(wanted.find('/', from), wanted.size());
        const std::string name = wanted.substr(from, end - from);
        from = end + 1;
        auto find = [&] {
            const auto& children = node->children;
            auto it = std::find_if(
                children.begin(), children.end(), [&](const auto& c) { return c->name == name; });
            return it == children.end() ? nullptr : it->get();
        };
        // List does nothing for a folder read before, so only the first visit reads the disk.
        List(node);
        SNode* child = find();
        // Made since the folder was read, and the watcher has not told yet.
        if (!child) {
            Reread(node);
            child = find();
        }
        node = child;
    }
    return node ? IndexOf(node) : QModelIndex();
}

std::string CFolderTreeModel::PathOf(const QModelIndex& item) const
{
    const SNode* node = NodeOf(item);
    // The invisible root, an invalid index, has no path.
    return node && node != &m_root ? node->path : std::string();
}

void CFolderTreeModel::List(const QModelIndex& item)
{
    if (SNode* node = NodeOf(item); node && node != &m_root)
        List(node);
}

void CFolderTreeModel::List(SNode* node)
{
    if (node->listed)
        return;
    node->listed = true;
    // A folder the watcher cannot take is still listed, only not kept up to date.
    if (const QString watchable = WatchablePath(node->path);
        !watchable.isEmpty() && m_watcher.addPath(watchable))
        m_watched.insert(watchable, node);
    Reread(node);
}

void CFolderTreeModel::Reread(SNode* node)
{
    const CNameOrder order;
    // With folder listing off, a reread folder lists nothing and loses its existing children.
    const std::vector<std::string> names
        = m_listFolders ? ReadSubfolders(node->path, m_listHidden, order) : std::vector<std::string>();
    const QModelIndex parent = IndexOf(node);
    auto& children = node->children;
    // Removing from the last row up keeps the rows not yet visited at their numbers; each removed
    // subtree is unwatched before its nodes are freed.
    for (int row = static_cast<int>(children.size()) - 1; row >= 0; --row) {
        if (std::binary_search(names.begin(), names.end(), children[static_cast<size_t>(row)]->name, order))
            continue;
        beginRemoveRows(parent, row, row);
        Unwatch(children[static_cast<size_t>(row)].get());
        children.erase(children.begin() + row);
        endRemoveRows();
    }
    // What stays is in the same order as names: each new name goes in before the first that
    // follows it.
    size_t row = 0;
    for (const std::string& name : names) {
        // Example: children a, c and names a, b, c: a matches (row 1), b is inserted at row 1 (row
        // 2), c then matches children[2].
        if (row < children.size() && children[row]->name == name) {
            ++row;
            continue;
        }
        auto child = std::make_unique<SNode>();
        child->name = name;
        child->path = ChildPath(node->path, name);
        child->parent = node;
        beginInsertRows(parent, static_cast<int>(row), static_cast<int>(row));
        children.insert(children.begin() + static_cast<std::ptrdiff_t>(row), std::move(child));
        endInsertRows();
        ++row;
    }
}

void CFolderTreeModel::Unwatch(SNode* node)
{
    // Children first, over the whole subtree.
    for (auto& child : node->children)
        Unwatch(child.get());
    // Removed only when the hash maps this path to this very node; an unwatchable path gives an
    // empty key, which is never stored.
    if (const QString watchable = WatchablePath(node->path); m_watched.value(watchable) == node) {
        m_watcher.removePath(watchable);
        m_watched.remove(watchable);
    }
}

void CFolderTreeModel::OnFolderChanged(const QString& watched)
{
    // A path no longer in the hash gives null and is ignored.
    if (SNode* node = m_watched.value(watched))
        Reread(node);
}

CFolderTreeModel::SNode* CFolderTreeModel::NodeOf(const QModelIndex& item) const
{
    // An invalid index stands for the invisible root, as Qt uses it for the top level.
    if (!item.isValid())
        return const_cast<SNode*>(&m_root);
    // An index of another model gives null, which every caller treats as no item.
    return item.model() == this ? static_cast<SNode*>(item.internalPointer()) : nullptr;
}

QModelIndex CFolderTreeModel::IndexOf(const SNode* node) const
{
    // The invisible root has no parent and so no index.
    if (!node || !node->parent)
        return {};
    const auto& siblings = node->parent->children;
    // The row is found by searching the siblings, so it stays right after rows are inserted or
    // removed.
    const auto it = std::find_if(
        siblings.begin(), siblings.end(), [node](const auto& sibling) { return sibling.get() == node; });
    return createIndex(static_cast<int>(it - siblings.begin()), 0, const_cast<SNode*>(node));
}

QModelIndex CFolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const SNode* node = NodeOf(parent);
    if (!node || column != 0 || row < 0 || row >= static_cast<int>(node->children.size()))
        return {};
    return createIndex(row, 0, node->children[static_cast<size_t>(row)].get());
}

QModelIndex CFolderTreeModel::parent(const QModelIndex& child) const
{
    const SNode* node = NodeOf(child);
    // The top folder's parent is the invisible root, so it gets an invalid parent as a top-level
    // row.
    return node && node->parent != &m_root ? IndexOf(node->parent) : QModelIndex();
}

int CFolderTreeModel::rowCount(const QModelIndex& parent) const
{
    const SNode* node = NodeOf(parent);
    // Only column 0 has children.
    return node && (!parent.isValid() || parent.column() == 0) ? static_cast<int>(node->children.size()) : 0;
}

int CFolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant CFolderTreeModel::data(const QModelIndex& item, int role) const
{
    const SNode* node = NodeOf(item);
    if (!item.isValid() || !node)
        return {};
    if (role == Qt::DisplayRole)
        return node->parent == &m_root && !m_topText.isEmpty() ? m_topText : ShownName(node->name);
    if (role == Qt::DecorationRole)
        return m_folderIcon;
    return {};
}

// A folder not read yet may hold folders: it offers to open.
bool CFolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    const SNode* node = NodeOf(parent);
    return node && (!node->listed || !node->children.empty());
}

bool CFolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    const SNode* node = NodeOf(parent);
    // The invisible root is listed from SetTop on, so fetching is only offered for folders not yet
    // read.
    return node && !node->listed;
}

void CFolderTreeModel::fetchMore(const QModelIndex& parent)
{
    // List ignores the invisible root and indexes of other models.
    List(parent);
}
