#pragma once

#include "ui/ToolDlg.h"

#include <array>
#include <set>
#include <string>

class CButtonST;
class QKeyEvent;
class CTranspStatic;

// The program's message box: a text beside an icon with up to three buttons from five fixed
// sets, fitted to its text, ending with the result code of the button pressed.
class CMessageDlg : public CToolDlg
{
    Q_OBJECT

public:
    // Button sets: 0 Yes/No, 1 OK, 2 Yes/No/Cancel, 3 OK/Cancel, 4 none. An index outside them
    // shows the OK set, so the box can always be answered.
    static constexpr int kButtonSets = 5;
    static constexpr int kFallbackButtonSet = 1;

    CMessageDlg(const std::string& text, unsigned iconId, int buttonSet, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;
    void OnCancel() override;

    const std::array<std::string, 3>& ButtonCaptions() const { return m_captions; }
    const std::array<int, 3>& ButtonResults() const { return m_results; }
    CButtonST* Button(int index) const { return m_buttons[static_cast<size_t>(index)]; }
    CTranspStatic* TextStatic() const { return m_text; }
    unsigned IconId() const { return m_iconId; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FitText();
    // The available area of the screen the box opens on; empty without a screen.
    QRect WorkArea() const;
    int EnterResult() const;
    // A key pressed in another window (the one whose end brought this box up) answers nothing
    // here: its repeats and its release are swallowed. True for such an event.
    bool KeyBeganElsewhere(const QKeyEvent& key);

    std::array<std::string, 3> m_captions;
    std::array<int, 3> m_results {};
    unsigned m_iconId;
    std::string m_message;
    CTranspStatic* m_icon;
    CTranspStatic* m_text;
    CButtonST* m_captionButton;
    std::array<CButtonST*, 3> m_buttons {};
    std::set<int> m_keysPressedHere;
};

// Runs the message box modally through the installed runner and answers its result
// (IDOK, IDCANCEL, IDYES or IDNO).
int RunMessageDlg(const std::string& text, unsigned iconId, int buttonSet, QWidget* parent);
