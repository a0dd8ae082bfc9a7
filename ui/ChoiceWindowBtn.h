#pragma once

#include "ui/ButtonST.h"

#include <QFrame>
#include <string>
#include <vector>

class QListWidget;
class QListWidgetItem;
class CChoiceWindowBtn;

// The popup of a choice list button: a check-box list of its items under the button and,
// optionally, buttons that mark, unmark or invert them all.
class CChoiceWindow : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kListId = 1001;
    static constexpr int kMarkAllId = 1002;
    static constexpr int kUnmarkAllId = 1003;
    static constexpr int kInvertId = 1004;
    static constexpr int kBorder = 2;

    explicit CChoiceWindow(CChoiceWindowBtn* owner);

    // Fills the list from the owner's items and places the popup under the owner, within the
    // work area of the owner's screen.
    void FillAndLayout();
    // Copies the checks back into the owner and hides the popup.
    void Close();
    QListWidget* List() const { return m_list; }
    CButtonST* MarkButton(int id) const;
    void OnMarkAll();
    void OnUnmarkAll();
    void OnInvert();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SetAll(int how);

    CChoiceWindowBtn* m_owner;
    QListWidget* m_list;
    CButtonST* m_buttons[3] {};
    bool m_closing = false;
    QListWidgetItem* m_pressedItem = nullptr;
    Qt::CheckState m_pressedState = Qt::Unchecked;
};

// A drop-down filter button: named items, each checked or not, chosen in a popup. The caption
// carries " *" while any item is unchecked; each closing of the popup posts a command with the
// button's identifier, and Changed() tells whether a check changed.
class CChoiceWindowBtn : public CButtonST
{
    Q_OBJECT

public:
    struct SChoice
    {
        bool checked = false;
        std::string text;
    };

    explicit CChoiceWindowBtn(QWidget* parent = nullptr);

    void AddChoice(const std::string& text, bool checked);
    int GetChoiceCount() const { return static_cast<int>(m_choices.size()); }
    // False for an index out of range.
    bool GetChoiceCheck(int n) const;
    // An index out of range is refused with std::invalid_argument.
    void SetChoiceCheck(int n, bool checked);
    const std::string& GetChoiceText(int n) const { return m_choices.at(n).text; }
    void RemoveChoice(int n);
    void RemoveAllChoices();
    // Empty captions take the English defaults.
    void SetMarkButtons(
        bool show, const std::string& markAll, const std::string& unmarkAll, const std::string& invert);
    bool HasMarkButtons() const { return m_markButtons; }
    std::string MarkCaption(int i) const { return m_captions[i]; }
    void ClosePopup();
    // The popup's list.
    QListWidget* GetListCtrl() const;
    bool Changed() const { return m_changed; }
    // The caption mark follows the items; the button is enabled only while it has items.
    void UpdateState();
    void UpdateCaption();
    CChoiceWindow* Popup() const { return m_popup; }
    // What a click does: opens the popup, or closes an open one.
    void OnClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class CChoiceWindow;
    void OnPopupClosed(bool changed);

    std::vector<SChoice> m_choices;
    CChoiceWindow* m_popup = nullptr;
    bool m_enableByCount = true;
    bool m_markButtons = false;
    bool m_changed = false;
    std::string m_captions[3] = { "Mark all", "Unmark all", "Invert" };
};
