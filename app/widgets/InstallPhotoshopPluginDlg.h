#pragma once

// The plug-in installer: lists the plug-in folders of other image editors that their settings
// name, lets the user pick one or browse to any folder, and copies the program's plug-in there
// (app/PluginInstaller.h does the finding and the copying).

#include "app/PluginInstaller.h"
#include "ui/ToolDlg.h"

#include <functional>
#include <string>

class CButtonST;
class CEditEx;
class CListCtrlEx;

class CInstallPhotoshopPluginDlg : public CToolDlg
{
    Q_OBJECT

public:
    static constexpr int kIdExplanation = 1197;
    static constexpr int kIdList = 1203;
    static constexpr int kIdLocationLabel = 1199;
    static constexpr int kIdFolder = 1004;
    static constexpr int kIdBrowse = 1202;
    static constexpr int kId64Bit = 1167;

    // What tells the user the plug-in is in place (the main window's message); it runs while
    // the installer is still open.
    using SuccessMessage = std::function<void(const std::string& text)>;

    // read: the editors' settings; programFolder: where the plug-in files lie.
    CInstallPhotoshopPluginDlg(RegistryValueReader read, std::filesystem::path programFolder,
        SuccessMessage announce, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    void OnCommand(int id) override;
    // Copies the plug-in; the dialog says so and then closes only when it is in place.
    void OnOK() override;
    void OnCancel() override;

    void OnBrowse();
    void OnToggle64Bit();
    void OnItemChangedList(int row);

    CListCtrlEx* List() const { return m_list; }
    CEditEx* Folder() const { return m_folder; }
    CButtonST* Bits64() const { return m_bits64; }

private:
    void Show64Bit(bool on);
    void OpenFolders(const std::string& chosen);

    RegistryValueReader m_read;
    std::filesystem::path m_programFolder;
    SuccessMessage m_announce;
    CListCtrlEx* m_list = nullptr;
    CEditEx* m_folder = nullptr;
    CButtonST* m_bits64 = nullptr;
};
