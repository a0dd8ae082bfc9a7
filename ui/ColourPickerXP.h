#pragma once

#include "platform/WinTypes.h"

#include <QPointer>
#include <QPushButton>
#include <string>

class CColourPopupXP;
class QPainter;

// A drop-down colour button: its face shows the colour (in combo style as a swatch and its name
// in a drop-down list field), and a click, Down or F4 opens the colour popup under it without
// waiting for it. The popup's reports reach the parent with the picker's identifier, together
// with the opening and the closing of the popup; a colour accepted that differs from the old
// one also reaches the parent's command path as the picker's command.
class CColourPickerXP : public QPushButton
{
    Q_OBJECT

public:
    explicit CColourPickerXP(QWidget* parent = nullptr);
    ~CColourPickerXP() override;

    COLORREF GetColour() const { return m_colour; }
    void SetColour(COLORREF colour);
    COLORREF GetDefaultColour() const { return m_defaultColour; }
    // Kept to its red, green and blue.
    void SetDefaultColour(COLORREF colour);
    void SetDefaultText(const std::string& text);
    // The popup's settings section; empty: the program's one.
    void SetSection(const std::string& section) { m_section = section; }
    // Whether the colour under the pointer in the popup is shown at once.
    void SetTrackSelection(bool track) { m_trackSelection = track; }
    bool GetTrackSelection() const { return m_trackSelection; }
    // Drawn as a drop-down list, as tall as its text and 8 pixels.
    void SetComboStyle(bool combo);
    bool GetComboStyle() const { return m_comboStyle; }
    void SetShowArrow(bool show);
    bool GetShowArrow() const { return m_showArrow; }
    // The letters of the values shown, padded with blanks to three.
    void SetComponentLetters(const std::string& letters);
    void SetShowValues(bool show);
    bool GetShowValues() const { return m_showValues; }

    // The text the combo style writes beside the swatch.
    std::string ShownText() const;
    bool IsOpen() const { return !m_popup.isNull(); }
    bool IsHot() const { return m_hot; }
    // The open popup, or null.
    CColourPopupXP* Popup() const { return m_popup; }
    int ArrowWidth() const { return m_arrowWidth; }

    // Opens the popup under the button, as a click does.
    void OnClicked();

    // The arrow part along the right edge, as wide as a drop-down list's arrow.
    QRect ArrowRect() const;
    // Repaints the arrow part alone.
    virtual void RedrawArrow();
    // Directions of DrawArrow.
    enum EArrowDirection { kArrowDown = 0, kArrowUp, kArrowLeft, kArrowRight };
    // A triangle filled in the colour, its apex at the middle of the side it points to and its
    // base along the opposite side; any other direction draws nothing.
    static void DrawArrow(QPainter& dc, const QRect& r, int direction, COLORREF colour);

signals:
    // What the parent hears, each with the picker's identifier.
    void SelChange(COLORREF colour, int id);
    void DropDown(COLORREF colour, int id);
    void CloseUp(COLORREF colour, int id);
    void SelEndOk(COLORREF colour, int id);
    void SelEndCancel(COLORREF colour, int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void OnPopupSelChange(COLORREF colour);
    void OnPopupEndOk(COLORREF colour);
    void OnPopupEndCancel(COLORREF colour);
    // The popup has ended: it goes once its report is through.
    void Closed();
    void DrawFace(QPainter& dc, const QRect& all) const;
    void DrawSwatch(QPainter& dc, const QRect& swatch) const;

    COLORREF m_colour;
    COLORREF m_defaultColour;
    std::string m_defaultText = "Automatic";
    std::string m_section;
    std::string m_letters = "RGB";
    bool m_trackSelection = false;
    bool m_hot = false;
    bool m_comboStyle = false;
    bool m_showArrow = true;
    bool m_showValues = false;
    int m_arrowWidth = -1;
    QPointer<CColourPopupXP> m_popup;
};

// Dialog data exchange: which way a dialog's values and its controls meet.
struct CDataExchange
{
    QWidget* dialog = nullptr;
    // true: the controls' values go to the dialog's variables; false: the other way.
    bool saveAndValidate = false;
};

// The colour of the dialog's picker controlId and colour, one way or the other.
void DDX_ColourPicker(CDataExchange* exchange, int controlId, COLORREF& colour);
