#pragma once

// The image preview button (the animated cursor's, the import window's result): the image it
// is pointed at, at its real size, centred on a background colour the user can change (a right
// click offers five and the colour popup, a double click opens the popup), or a picture of its
// own on that colour while it is pointed at nothing. In navigator mode it shows the image as the save
// will keep it (its background alone without one), and pressing or dragging on it centres the
// canvas on the point under the mouse.

#include "image/PreviewPicture.h"
#include "platform/WinTypes.h"
#include "ui/ButtonST.h"

#include <QIcon>
#include <QSize>
#include <functional>

class CDib;

class CPreviewBitmap : public CButtonST
{
    Q_OBJECT

public:
    static constexpr int kUnknownIconSide = 32;
    // The context menu's commands.
    static constexpr int kCmdWhite = 33070;
    static constexpr int kCmdGray = 33071;
    static constexpr int kCmdDarkGray = 33072;
    static constexpr int kCmdBlack = 33073;
    static constexpr int kCmdBlue = 33074;
    static constexpr int kCmdCustomColor = 32990;

    explicit CPreviewBitmap(QWidget* parent = nullptr);

    // The image pixel under a client point; (0, 0) without an image.
    POINT ClientToImage(int x, int y) const;
    void PickBackgroundColour();
    // A command of the context menu.
    void OnMenuCommand(int id);

    // Not owned; null shows the picture below.
    const CDib* m_pImage = nullptr;
    // Shown in the middle while there is no image, at this size, or else at its own (32 x 32
    // when it tells none).
    QIcon m_noImageIcon;
    QSize m_noImageIconSize;
    COLORREF m_backgroundColor = 0xFFFFFF;
    bool m_bFrame = true;
    bool m_bDragging = false;
    bool m_bNavigator = false;
    bool m_bPickArmed = false;
    // In navigator mode: what the save keeps, and where the canvas is centred.
    unsigned m_currentDepth = 32;
    int m_alphaLevel = 128;
    uint32_t m_matteColor = 0xFFFFFFFF;
    std::function<void(POINT)> m_centreCanvasOn;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool HasImage() const;
    void CentreCanvasOn(QPoint client);
    void ShowContextMenu(QPoint at);
};
