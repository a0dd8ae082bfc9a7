#pragma once

#include <QTreeView>
#include <memory>
#include <string>

class QAbstractFileIconProvider;
class QFileSystemModel;

// The folder tree of the windows that browse folders: every folder from the file system's root
// down, hidden ones included, enumerated as the user expands them. Only folders are listed,
// so an archive never shows as a folder.
class CMFCShellTreeCtrlEx : public QTreeView
{
    Q_OBJECT

public:
    explicit CMFCShellTreeCtrlEx(QWidget* parent = nullptr);
    ~CMFCShellTreeCtrlEx() override;

    // Expands down to path and makes it the selected folder; false when it is no folder.
    bool SelectPath(const std::string& path);
    // The folder of an item, ending with a separator; empty for no item.
    std::string GetItemPath(const QModelIndex& index) const;
    std::string GetSelectedPath() const { return GetItemPath(currentIndex()); }
    QFileSystemModel* Model() const { return m_model; }

signals:
    // The user or SelectPath chose another folder.
    void FolderSelected(const QString& path);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    QFileSystemModel* m_model;
    std::unique_ptr<QAbstractFileIconProvider> m_icons; // outlives the model's use of it
};
