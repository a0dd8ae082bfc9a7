#pragma once

#include "platform/WinTypes.h"

#include <QProxyStyle>

class QMenu;
class QStyleOptionMenuItem;

// Menus in the interface colours: the highlighted item on a pressed button face, outlined white
// text, the program's own check and radio marks and the main window's font.
class CMenuStyle : public QProxyStyle
{
    Q_OBJECT

public:
    static constexpr int kIconSize = 16;

    CMenuStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
        const QWidget* widget = nullptr) const override;

    // Background of drop-down items and menu windows; of menu-bar items.
    static COLORREF DropDownBackground();
    static COLORREF MenuBarBackground();

private:
    struct SItemLook;

    void DrawMenuItem(const QStyleOptionMenuItem& item, QPainter& dc, bool menuBar) const;
    static SItemLook LookOf(const QStyleOptionMenuItem& item, bool menuBar);
    static void DrawSeparator(QPainter& dc, const SItemLook& look);
    static void DrawSelection(QPainter& dc, const SItemLook& look);
    void DrawCheckOrPicture(const QStyleOptionMenuItem& item, QPainter& dc, const SItemLook& look) const;
    static void DrawItemText(
        const QStyleOptionMenuItem& item, QPainter& dc, const SItemLook& look, const QString& text);
};

// The one menu style of the program, for menu.setStyle(&MenuStyle()).
CMenuStyle& MenuStyle();
// The menu and every sub-menu under it in that style: a widget's style does not pass to the
// sub-menus it opens.
void ApplyMenuStyle(QMenu* menu);
