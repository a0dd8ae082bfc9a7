#pragma once

#include "image/ColorValue.h"
#include "image/Dib.h"
#include "ui/ColorField.h"

#include <QPushButton>
#include <string>

// Picks a colour by position: a hue and saturation field, a lightness strip beside it and,
// optionally, two rows of recent and two rows of preset colours beneath. The left button sets
// the left colour (the control's colour), the right button the right colour; each change made
// with the mouse reaches the parent as a command with the control's identifier.
class CColorSelectorST : public QPushButton
{
    Q_OBJECT

public:
    explicit CColorSelectorST(QWidget* parent = nullptr);
    ~CColorSelectorST() override;

    void SetFieldOrientation(bool vertical, bool redraw);
    void SetColor(COLORREF colour, bool redraw, bool addToHistory);
    void SetColorValue(const CColorValue& value, bool redraw, bool addToHistory);
    void SetHls(double hue, double lightness, double saturation, bool redraw, bool addToHistory);
    void ShowHistoryRows(bool show);
    void ShowPresetRows(bool show);
    bool HistoryRowsShown() const { return m_showHistory; }
    bool PresetRowsShown() const { return m_showPresets; }
    // Sixteen colours shown and picked in the recent rows instead of the recent colours: this
    // control's own, or every control's that has none of its own (null: none). The caller keeps
    // them; picks still record into the shared recent colours.
    void SetHistoryArray(const COLORREF* history);
    static void SetSharedHistoryArray(const COLORREF* history);
    // The colours the recent rows show: the control's own, else the shared ones, else entries
    // 16 to 31 of the shared colours.
    const COLORREF* GetHistoryArray() const;
    // Reads the shared colours from the section, which also receives them when the control goes;
    // the left colour becomes the newest recent colour.
    void LoadHistory(const std::string& section);
    // Records the left colour among the recent colours while those rows are shown.
    void AddToHistory();
    CColorValue ColorFromPoint(int x, int y, int part, const CColorValue* base) const;
    SColorFieldGeometry Geometry() const;
    // Whether the last change made with the mouse set the right colour rather than the left.
    bool LastPickWasRight() const { return m_lastPickRight; }

    CColorValue m_leftColor;
    CColorValue m_rightColor;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Changed();
    void PaintRows(QPainter& dc) const;
    // The colour shown in cell (row, column) of the rows area.
    COLORREF RowColour(int row, int column) const;
    int RowKinds() const { return (m_showHistory ? 2 : 0) + (m_showPresets ? 2 : 0); }

    static const COLORREF* s_sharedHistory;

    const COLORREF* m_ownHistory = nullptr;
    std::string m_section;
    int m_stripWidth = 24;
    int m_rowHeight = 32;
    int m_dragPart = kPartNone;
    bool m_showHistory = false;
    bool m_showPresets = false;
    bool m_vertical = false;
    bool m_lastPickRight = false;
    CDib m_fieldImage;
};
