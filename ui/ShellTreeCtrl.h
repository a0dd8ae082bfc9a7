#pragma once

#include <QTreeView>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

class CFolderTreeModel;

// The folder tree of the windows that browse folders: every folder from the file system's root
// (or from a start folder) down, hidden ones included, enumerated as the user expands them.
// Only folders are listed, so an archive never shows as a folder. Paths are the file system's
// bytes, whether or not they are UTF-8. Each item may carry a value of its owner's; a subclass
// hears of every item that appears or goes.
class CMFCShellTreeCtrlEx : public QTreeView
{
    Q_OBJECT

public:
    // Collapsing keeps an item's children (and their values): expanding again lists only an
    // item that has none yet.
    static constexpr uint32_t kKeepChildren = 2;
    // With a start folder, every folder that appears is expanded at once.
    static constexpr uint32_t kExpandAll = 4;

    // What a folder's enumeration lists: folders, and hidden ones among them. A tree lists
    // folders only (so an archive never shows as one); files are never listed.
    static constexpr uint32_t SHCONTF_FOLDERS = 0x20;
    static constexpr uint32_t SHCONTF_INCLUDEHIDDEN = 0x80;

    explicit CMFCShellTreeCtrlEx(QWidget* parent = nullptr, uint32_t options = 0);
    ~CMFCShellTreeCtrlEx() override;

    // Expands down to path and makes it the selected folder; false when it is no folder or
    // lies outside the tree.
    bool SelectPath(const std::string& path);
    // The folder of an item, ending with a separator; empty for no item.
    std::string GetItemPath(const QModelIndex& index) const;
    std::string GetSelectedPath() const { return GetItemPath(currentIndex()); }
    // The item of a folder; invalid when the tree does not hold it.
    QModelIndex ItemOfPath(const std::string& path) const;
    CFolderTreeModel* Model() const { return m_model; }

    // Starts the tree at a folder (empty: the file system's root), shown by its whole path with
    // showFullPath; options, when given, replace the constructor's. The tree is filled anew
    // and its start folder selected when the folder changes. False, and the tree unchanged,
    // when the folder does not exist.
    bool SetRootFolder(const std::string& path, bool showFullPath, const uint32_t* options = nullptr);
    const std::string& RootFolder() const { return m_rootFolder; }
    uint32_t Options() const { return m_options; }

    // Folders read from now on are listed by these flags; with refresh the tree is filled anew
    // from its start folder.
    void SetFlags(uint32_t enumFlags, bool refresh);
    uint32_t Flags() const { return m_enumFlags; }

    // The owner's value of an item: 0 and false for no item.
    uint32_t GetItemUserData(const QModelIndex& item) const;
    bool SetItemUserData(const QModelIndex& item, uint32_t value);

signals:
    // The user or SelectPath chose another folder.
    void FolderSelected(const std::string& path);

protected:
    // After an item appeared in the tree, with its folder's full path.
    virtual void OnItemInserted(const QModelIndex& item, const std::string& path);
    // Before an item leaves the tree, with its value.
    virtual void OnItemDeleting(const QModelIndex& item, uint32_t userValue);

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnRowsInserted(const QModelIndex& parent, int first, int last);
    void Announce(const QModelIndex& item);
    void ForgetRows(const QModelIndex& parent, int first, int last);
    void ForgetAllRows();
    void ForgetItem(const QModelIndex& item);
    std::string FolderOf(const QModelIndex& item) const;
    void OnCollapsed(const QModelIndex& item);
    void OnExpanded(const QModelIndex& item);
    void ShowRoot();
    // The start folder's text: its name or its whole path; empty without a start folder.
    QString RootText() const;
    void QueueReveal();

    CFolderTreeModel* m_model;
    uint32_t m_options;
    uint32_t m_enumFlags = SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN;
    std::string m_rootFolder;
    bool m_showFullRootPath = false;
    // The value of every item the tree holds, by folder path: a path names a folder for as
    // long as it is listed, while rows come and go.
    std::unordered_map<std::string, uint32_t> m_records;
    // Folders collapsed without kKeepChildren: their children count as gone until they open.
    std::unordered_set<std::string> m_discarded;
    // The folder SelectPath chose is kept in view while folders above it are still listed.
    bool m_revealSelection = false;
    bool m_revealQueued = false;
};
