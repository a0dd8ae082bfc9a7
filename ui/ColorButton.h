#pragma once

#include "ui/ButtonST.h"

#include <QCursor>

// The colour swatch of the tool windows and dialogs. A click opens the colour popup under the
// button; pressing the button and dragging the pointer out of it picks the screen colour under
// the pointer, live. Every change reaches the parent as a command with the button's identifier;
// the colour is the face colour.
class CColorButton : public CButtonST
{
    Q_OBJECT

public:
    explicit CColorButton(QWidget* parent = nullptr);

    // The face colour, with white text on a colour of luma 128 or less and black otherwise.
    void SetColor(COLORREF colour, bool redraw = true);

    // Whether the last change reported is a final choice (a click, a colour from the popup, a
    // screen pick released outside the button) and not a live update while dragging.
    bool IsFinalChoice() const { return m_nMenuResult != 0 || m_bPicked; }

    // Opens the colour popup; a colour chosen there becomes the face and is reported.
    void OnClicked();

    // Set after a screen pick released outside the button; cleared by a press and every move.
    bool m_bPicked = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    COLORREF m_pressColor = 0;
    // -1 from the press on, 1 after a release inside, 0 after a release outside.
    int m_dragState = 0;
};
