#pragma once

#include "platform/WinTypes.h"
#include "ui/ColourPopupCells.h"
#include "ui/CommandTarget.h"

#include <QCursor>
#include <QDialog>
#include <QIcon>
#include <QPixmap>
#include <array>
#include <string>

class CColorSelectorST;
class CEditEx;
class QLabel;
class QPushButton;

// The eyedropper's cursor and the icon of its cell; the program sets its own at start.
extern int g_colourEyedropperCursorId;
extern int g_colourEyedropperIconId;

// The program's colour chooser: a borderless popup under its owner with the eyedropper, the
// recent colours, the named colours and a preview strip on the left, and a hue and saturation
// field with numeric and hexadecimal fields on the right. It reports the colour under the
// pointer while it is open and the final choice, keeps the recent colours and the numeric mode
// in its settings section, and answers the chosen colour to a modal caller.
// Its compact form is the palette alone, with a cell of the custom text below it that opens the
// colour dialog; the program's owners all use the expanded form.
class CColourPopupXP : public QDialog, public qn::ui::CommandTarget
{
    Q_OBJECT

public:
    // Builds the popup with its top-left corner at `at` (global coordinates) and shows it.
    CColourPopupXP(QPoint at, COLORREF colour, COLORREF defaultColour, QWidget* owner,
        const std::string& defaultText, const std::string& customText, const std::string& historyText,
        const std::string& section);
    // A popup without its window, expanded: Create shows it. Its owner connects to its
    // notifications in between, the first of which Create sends.
    CColourPopupXP();
    ~CColourPopupXP() override;

    // Before Create: the compact form (false) or the expanded one.
    void SetExpanded(bool expanded) { m_expanded = expanded; }
    bool IsExpanded() const { return m_expanded; }
    // What the first constructor does on a popup built by the second: the window at `at` for
    // owner, showing colour, shown; false when it exists already.
    bool Create(QPoint at, COLORREF colour, COLORREF defaultColour, QWidget* owner,
        const std::string& defaultText, const std::string& customText, const std::string& historyText,
        const std::string& section);

    // Runs until a colour is accepted or the popup is dismissed: the colour, or kNoColour.
    COLORREF PickModal();

    // The handlers, public so that tests drive them.
    void OnCommand(int id) override;
    void ChangeSelection(int index);
    void EndSelection(bool accept);
    void OnFieldChanged();
    void OnModeButton();
    void UpdateComponentEdits();
    void OnComponentChanged();
    void OnHexChanged();
    void OnCellKey(ECellKey key);
    void StartPicking();
    void SampleAt(QPoint global);
    void EndPicking(bool accept);

    int HotCell() const { return m_hotCell; }
    int ChosenCell() const { return m_chosenCell; }
    int ColourMode() const { return m_colourMode; }
    bool IsPicking() const { return m_picking; }
    bool HasEnded() const { return m_ended; }
    COLORREF CurrentColour() const { return m_currentColour; }
    const SPopupLayout& Layout() const { return m_layout; }
    SCellRules Rules() const;
    CColorSelectorST* Field() const { return m_field; }
    CEditEx* ComponentEdit(int i) const { return m_componentEdits[i]; }
    CEditEx* HexEdit() const { return m_hexEdit; }
    QPushButton* ModeButton() const { return m_modeButton; }
    QLabel* ComponentLabel(int i) const { return m_componentLabels[i]; }

signals:
    void SelChange(COLORREF colour);
    void SelEndOk(COLORREF colour);
    void SelEndCancel(COLORREF colour);

public slots:
    void reject() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The current colour while the pointer is over no cell.
    static constexpr COLORREF kNoCurrent = 0xFFFFFFFF;

    void Initialise();
    // The cells and the children from the owner's DPI and the popup's font and texts.
    void LayOut(const QWidget* owner);
    // Below the owner at `at`, or above it where the screen ends.
    void PlaceOnScreen(QPoint at, const QWidget* owner);
    void CreateChildren();
    void PlaceChildren();
    bool PreTranslateKey(QKeyEvent* event);
    void MoveTabFocus(bool backwards);
    void DrawCell(QPainter& dc, int index) const;
    // The field's colour into the field from a cell, keeping the popup open.
    void LoadCurrentIntoField();
    bool LeftShiftDown(const QMouseEvent* event) const;
    // The compact form's colour dialog over the custom colours of the section: true with the
    // colour taken as the current colour, false when it was cancelled.
    bool RunColourDialog();

    SPopupLayout m_layout;
    std::string m_defaultText;
    std::string m_customText;
    std::string m_historyCaption;
    std::string m_section;
    COLORREF m_initialColour = 0;
    COLORREF m_currentColour = 0;
    COLORREF m_defaultColour = 0;
    COLORREF m_pickStart = 0;
    int m_colourMode = 0;
    int m_hotCell = kCellNone;
    int m_chosenCell = kCellNone;
    bool m_expanded = true;
    bool m_picking = false;
    // The colour dialog is open: the popup does not end when it loses the focus to it.
    bool m_busy = false;
    bool m_ended = false;
    bool m_accepted = false;
    bool m_rightShiftDown = false;
    QCursor m_eyedropperCursor;
    QPixmap m_eyedropperIcon;
    QSize m_iconSize;
    CColorSelectorST* m_field = nullptr;
    QPushButton* m_modeButton = nullptr;
    QPushButton* m_okButton = nullptr;
    CEditEx* m_hexEdit = nullptr;
    QLabel* m_hexLabel = nullptr;
    std::array<CEditEx*, 3> m_componentEdits {};
    std::array<QLabel*, 3> m_componentLabels {};
};
