#pragma once

// A picture preview (the animated cursor's, the import window's result): a button that shows
// the image it is pointed at over its background colour, or its own picture while it is
// pointed at nothing.

#include "platform/WinTypes.h"
#include "ui/ButtonST.h"

class CDib;

class CPreviewBitmap : public CButtonST
{
    Q_OBJECT

public:
    explicit CPreviewBitmap(QWidget* parent = nullptr);

    // Not owned; null shows the button's own picture.
    const CDib* m_pImage = nullptr;
    COLORREF m_backgroundColor = 0xD2D2D2;

protected:
    void paintEvent(QPaintEvent* event) override;
};
