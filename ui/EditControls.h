#pragma once

#include <QLineEdit>
#include <QPoint>
#include <memory>
#include <string>

class QAction;
class QMenu;
class QPlainTextEdit;

// An edit field whose text the owner can change in code without that reaching the parent as a
// user's edit, and which reads its text as a number.
class CEditEx : public QLineEdit
{
    Q_OBJECT

public:
    explicit CEditEx(QWidget* parent = nullptr);

    std::string GetText() const;
    void SetText(const std::string& text);
    void SetInt(bool notify, int value);
    // format: a printf conversion for one double, from the program's own code.
    void SetDouble(bool notify, double value, const char* format);
    // The text read as a number the C library's way: leading blanks skipped, reading stops at
    // the first character that does not fit, 0 when nothing fits.
    double GetDouble() const;
    int GetInt() const;
    int GetRoundedInt() const;

    // True while the control's own change must not reach the parent.
    bool OnChangeReflect() const { return m_notify == 0; }

signals:
    // The user (or a notifying setter) changed the text.
    void Changed();

private:
    int m_notify = 1;
};

// An edit field whose context menu speaks the user's language: Undo, Copy, Cut and Paste with
// the main menu's translated texts. Shift+F10 and the menu key open it beside the field's corner.
class CNewEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CNewEdit(QWidget* parent = nullptr);

    // Gives a field that must be another kind of control (a CEditEx, a multi-line edit) the
    // same menu; the field owns what this adds.
    static void Attach(QLineEdit* edit);
    static void Attach(QPlainTextEdit* edit);

    // The menu as it opens: items by position Undo, separator, Copy, Cut, Paste.
    std::unique_ptr<QMenu> BuildContextMenu();
    // screen: where the menu opens; (-1, -1) = opened from the keyboard.
    void OnContextMenu(QPoint screen);

protected:
    bool event(QEvent* event) override;
    // Shows the menu and answers the chosen item, null when dismissed.
    virtual QAction* TrackPopupMenu(QMenu& menu, QPoint screen);
};
