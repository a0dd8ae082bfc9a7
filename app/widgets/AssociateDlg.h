#pragma once

// The file associations dialog: the user ticks the types the program is to open by default and
// unticks those it is to give back (app/Associations.h does the work on OK).

#include "app/Associations.h"
#include "ui/ToolDlg.h"

#include <array>

class CButtonST;
class CTranspStatic;

class CAssociateDlg : public CToolDlg
{
    Q_OBJECT

public:
    static constexpr int kIdIcon = 1142;
    static constexpr int kIdHint = 1197;
    // Toggles and labels in kFileTypes order.
    static constexpr std::array<int, 8> kToggleIds { 1181, 1182, 1184, 1183, 1185, 1186, 1187, 1188 };
    static constexpr std::array<int, 8> kLabelIds { 1189, 1190, 1196, 1191, 1192, 1193, 1194, 1195 };

    // folders: where the user's desktop settings are.
    CAssociateDlg(SDesktopFolders folders, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;
    void OnCancel() override { reject(); }

    CButtonST* Toggle(size_t type) const { return m_toggles[type]; }
    // Makes room for the texts as they read (the desktop's names of the types, a language's
    // words): the columns widen and the explanation takes the lines it needs.
    void FitTexts();
    // After OK: whether the user's list of default programs took the choice.
    bool Written() const { return m_written; }

private:
    void ShowToggle(size_t type);

    SDesktopFolders m_folders;
    std::array<CButtonST*, 8> m_toggles {};
    bool m_written = false;
};
