#pragma once

#include "platform/WinTypes.h"
#include "ui/ButtonFace.h"

#include <QIcon>
#include <QPushButton>
#include <QTimer>
#include <span>
#include <string>
#include <utility>
#include <vector>

class QMenu;
class CLanguageManager;

// The push and toggle button of every window: painted in the interface colours and the
// buttons style, with an optional five-step fade between the normal and the hot face, an icon
// and a drop-down menu whose chosen command reaches the parent as a click of the button.
class CButtonST : public QPushButton
{
    Q_OBJECT

public:
    static constexpr int kFadeSteps = 5;
    static constexpr int kArrowStrip = 15; // width of the arrow zone along the right edge
    static constexpr int kArrowCorner = 11; // side of the arrow square in the corner

    explicit CButtonST(QWidget* parent = nullptr);

    static COLORREF OffsetColor(COLORREF colour, int delta) { return qn::ui::OffsetColor(colour, delta); }
    static COLORREF BlendColor(COLORREF c1, COLORREF c2, double t) { return qn::ui::BlendColor(c1, c2, t); }
    static void DrawButtonFace(
        QPainter& dc, const RECT& rect, COLORREF base, int fill, int state, double fade)
    {
        qn::ui::DrawButtonFace(dc, rect, base, fill, state, fade);
    }

    void SetFaceColor(COLORREF colour, bool redraw = true);
    void SetHotFaceColor(COLORREF colour, bool redraw = true);
    void SetTextColor(COLORREF colour, bool redraw = true);
    void SetHotTextColor(COLORREF colour, bool redraw = true);
    void SetDefaultFaceColors(bool redraw = true);
    void SetDefaultTextColor(bool redraw = true);
    void SetDefaultHotTextColor(bool redraw = true);
    COLORREF GetFaceColor() const { return m_faceColor; }
    COLORREF GetHotFaceColor() const { return m_hotFaceColor; }
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF GetHotTextColor() const { return m_hotTextColor; }

    void SetCheck(bool checked, bool redraw = true);
    bool GetCheck() const { return m_checked; }

    void SetIcon(unsigned iconId, unsigned disabledIconId = 0, int width = 0, int height = 0);
    void SetIconHandles(const QIcon& icon, const QIcon& disabledIcon, int width, int height);
    // The size the icon is drawn at; empty without one.
    QSize IconSize() const { return m_icon.isNull() ? QSize() : QSize(m_iconWidth, m_iconHeight); }

    // The menu stays the caller's. cornerArrow: the arrow zone is the square in the bottom-right
    // corner instead of a strip along the right edge.
    void SetMenu(QMenu* menu, unsigned defaultCommand, bool cornerArrow);
    // Opens the menu under the button, translated from the button's section when it has one, and
    // answers the chosen command, 0 when dismissed.
    virtual unsigned TrackMenu(QMenu* menu, QWidget* owner);
    // Translate the menus the button opens from this section.
    void SetMenuLanguage(CLanguageManager* manager, const std::string& section);
    // Caption drawn from the left instead of centred.
    void SetLeftAligned(bool left) { m_leftAligned = left; }
    // Icons the drop-down menu shows beside the items of these commands, pair by pair.
    void SetMenuIcons(std::span<const unsigned> commandIds, std::span<const unsigned> iconIds);
    // The cursor over the button: a cursor resource, or -1 for the usual one. False, and the
    // usual cursor, when the program has no such cursor.
    bool SetCursorResource(int cursorId);

    static constexpr int kIconLeft = 0; // left of the caption, or centred without one
    static constexpr int kIconAbove = 1;
    // Any other alignment is ignored.
    void SetIconAlign(int align);
    int GetIconAlign() const { return m_iconAlign; }
    // Whether the caption is drawn.
    void SetDrawText(bool draw);
    bool GetDrawText() const { return m_drawText; }
    // Whether a focus rectangle shows while the button has the focus.
    void SetFocusRectangle(bool draw) { m_focusRectangle = draw; }
    bool GetFocusRectangle() const { return m_focusRectangle; }

    // A rounded outline (corners 12 - inset wide and 6 - inset high): its top and left in the
    // first colour, its right and bottom in the second.
    static void DrawRoundFrame(QPainter& dc, const RECT& rect, COLORREF first, COLORREF second, int inset);

    // The command of the last click: the chosen menu command, or the default command.
    unsigned m_nMenuResult = 0;
    // The button reaches its window's command path when it is pressed, not when released.
    bool m_commandOnPress = false;

    // Event handlers, public so tests drive them.
    void OnTimer(int id);
    bool IsHot() const { return m_hot; }
    int FadeStep() const { return m_fadeStep; }
    bool FadeRunning() const { return m_fadeTimer.isActive(); }
    QRect ArrowZone() const;
    bool HasMenu() const { return m_menu != nullptr; }
    bool HasCornerArrow() const { return m_cornerArrow; }
    // The face colour in use (fade applied).
    COLORREF FaceColorInUse() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void StartFade(int direction);
    void BecomeCold();
    void DrawIconImage(QPainter& dc, QRect& caption, bool pressed, bool disabled) const;
    void DrawDropArrow(QPainter& dc, const QRect& r, COLORREF colour) const;
    void AttachMenuIcons(QMenu* menu) const;
    void DrawFocusRectangle(QPainter& dc) const;

    QIcon m_icon;
    QIcon m_disabledIcon;
    int m_iconWidth = 0;
    int m_iconHeight = 0;
    QMenu* m_menu = nullptr;
    unsigned m_defaultCommand = 0;
    bool m_cornerArrow = false;
    CLanguageManager* m_languageManager = nullptr;
    std::string m_languageSection;
    bool m_leftAligned = false;
    std::vector<std::pair<unsigned, QIcon>> m_menuIcons;
    int m_iconAlign = kIconLeft;
    bool m_drawText = true;
    bool m_focusRectangle = false;
    bool m_hot = false;
    bool m_checked = false;
    COLORREF m_faceColor = 0;
    COLORREF m_textColor = 0;
    COLORREF m_hotFaceColor = 0;
    COLORREF m_hotTextColor = 0;
    int m_fadeStep = 0;
    int m_fadeDirection = 0;
    QTimer m_fadeTimer;
};
