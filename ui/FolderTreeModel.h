#pragma once

#include <QAbstractItemModel>
#include <QFileSystemWatcher>
#include <QHash>
#include <QIcon>
#include <memory>
#include <string>
#include <vector>

// The folders of the file system as a tree under one top folder. Each item keeps its folder's
// path as the bytes the file system gave: a folder whose name is not UTF-8 is listed and
// chosen like any other, only its shown name is decoded. A folder's subfolders are read when
// first needed and read again when the folder changes on disk.
class CFolderTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit CFolderTreeModel(QObject* parent = nullptr);
    ~CFolderTreeModel() override;

    // A folder path in the form the model keeps: absolute, without "." and "..", without a
    // final separator ("/" for the root).
    static std::string FolderPath(const std::string& path);

    // The one top item: a folder (absolute, without a final separator; empty for the file
    // system's root), shown as text (empty: its name). Every item goes.
    void SetTop(const std::string& folder, const QString& text);
    void SetTopText(const QString& text);
    // What a folder read from now on lists: its subfolders at all, and the hidden ones among
    // them. Both at first.
    void SetListing(bool folders, bool hidden);
    QModelIndex Top() const;
    // The item of an absolute folder path, the folders on the way read as needed; invalid for
    // a path outside the top folder or no folder.
    QModelIndex IndexOfPath(const std::string& path);
    // The folder of an item, without a final separator ("/" for the root); empty for no item.
    std::string PathOf(const QModelIndex& item) const;
    // Reads an item's subfolders unless they were read already.
    void List(const QModelIndex& item);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& item, int role) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct SNode
    {
        std::string name;
        std::string path;
        SNode* parent = nullptr;
        std::vector<std::unique_ptr<SNode>> children;
        bool listed = false;
    };

    SNode* NodeOf(const QModelIndex& item) const;
    QModelIndex IndexOf(const SNode* node) const;
    void List(SNode* node);
    // The folder as it is on disk now: rows of folders gone are removed, new ones inserted.
    void Reread(SNode* node);
    void Unwatch(SNode* node);
    void OnFolderChanged(const QString& watched);

    SNode m_root; // invisible; its one child is the top folder
    QString m_topText;
    bool m_listFolders = true;
    bool m_listHidden = true;
    QIcon m_folderIcon;
    QFileSystemWatcher m_watcher;
    QHash<QString, SNode*> m_watched;
};
