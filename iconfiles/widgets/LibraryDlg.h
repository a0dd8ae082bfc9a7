#pragma once

// The icon library window: the open library's images as thumbnails grouped
// by icon, with a line about the chosen image. A double click opens that
// image's icon in the editor; the close button closes the library after its
// question. What the library holds and does is the session's; the window
// shows it again whenever the session says it changed.

#include "ui/ToolDlg.h"

#include <limits>

class CIconsListCtrlWidget;
class CLibrarySession;
class CButtonST;
class QLineEdit;

class CLibraryDlg : public CToolDlg
{
    Q_OBJECT

public:
    static constexpr int kIdGrid = 1047;
    static constexpr int kIdInfo = 1137;

    CLibraryDlg(CLibrarySession& session, QWidget* parent);
    // The width at today's font and language that shows the caption and the longest
    // information line whole: the window's least width, unless the screen leaves less room left
    // of the main window where the window stands there.
    static int LeastWidth();
    ~CLibraryDlg() override;

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void RefreshInterface() override;
    // The grid shows the library as it is now, with the session's chosen image.
    void ShowLibrary();
    void UpdateInfoText();
    void OnIconDoubleClicked();
    void OnMinimizeButton();
    // The button's glyph follows the window however it collapses or opens.
    void Minimize(bool minimize) override;

    CIconsListCtrlWidget* Grid() const { return m_grid; }
    QLineEdit* InfoLine() const { return m_editInfo; }

protected:
    void FitRoomLeftOfMainWindow(int room) override;

private:
    void HoldWholeTexts();
    void ShowMinimizeGlyph();

    CLibrarySession& m_session;
    CIconsListCtrlWidget* m_grid = nullptr;
    QLineEdit* m_editInfo = nullptr;
    // The room the screen leaves left of the main window where the window stands there.
    int m_roomLeftOfMain = std::numeric_limits<int>::max();
};
