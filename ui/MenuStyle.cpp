#include "ui/MenuStyle.h"

#include "ui/ButtonFace.h"
#include "ui/GdiPaint.h"
#include "ui/MainWindowPort.h"
#include "ui/SysColors.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QWidget>

using namespace qn::ui;

namespace {

constexpr int kMenuBarRest = 10000; // a '~' item paints the rest of the bar
constexpr int kMarkSize = 16;

SInterfaceColors Colours()
{
    return g_pMainDlg ? g_pMainDlg->InterfaceColors() : SInterfaceColors {};
}

// A right-pointing triangle in the column at the item's right end, where the system draws
// it beside owner-drawn items: it tells a submenu from a command.
void DrawSubmenuArrow(QPainter& dc, const RECT& item, COLORREF colour)
{
    constexpr int kHalfHeight = 4;
    const int x = item.right - CMenuStyle::kIconSize / 2 - 2;
    const int y = item.top + (item.bottom - item.top) / 2;
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(Qt::NoPen);
    dc.setBrush(ToQColor(colour));
    const QPoint points[] = { { x, y - kHalfHeight }, { x + kHalfHeight, y }, { x, y + kHalfHeight } };
    dc.drawPolygon(points, 3);
    dc.restore();
}

} // namespace

CMenuStyle::CMenuStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

CMenuStyle& MenuStyle()
{
    static CMenuStyle* style = [] {
        auto* s = new CMenuStyle;
        // Lives as long as the application that uses it.
        s->setParent(qApp);
        return s;
    }();
    return *style;
}

COLORREF CMenuStyle::DropDownBackground()
{
    return OffsetColor(GetSysColor(SysColor::Menu), 16);
}

COLORREF CMenuStyle::MenuBarBackground()
{
    return OffsetColor(Colours().top, -8);
}

void CMenuStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (element == PE_PanelMenu || element == PE_FrameMenu) {
        painter->fillRect(option->rect, ToQColor(DropDownBackground()));
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void CMenuStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case CE_MenuItem:
    case CE_MenuBarItem:
        if (auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            painter->save();
            DrawMenuItem(*item, *painter, element == CE_MenuBarItem);
            painter->restore();
            return;
        }
        break;
    case CE_MenuEmptyArea:
    case CE_MenuTearoff:
    case CE_MenuScroller:
        painter->fillRect(option->rect, ToQColor(DropDownBackground()));
        return;
    case CE_MenuBarEmptyArea:
        painter->fillRect(option->rect, ToQColor(GetSysColor(SysColor::Menu)));
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void CMenuStyle::DrawMenuItem(const QStyleOptionMenuItem& item, QPainter& dc, bool menuBar) const
{
    SInterfaceColors colours = Colours();
    COLORREF background = menuBar ? MenuBarBackground() : DropDownBackground();
    bool enabled = item.state & State_Enabled;
    // On the bar the open item is the selected one and the one under the mouse is hot; a
    // disabled item is never shown selected.
    bool selected = enabled && (menuBar ? (item.state & State_Sunken) : (item.state & State_Selected));
    bool hot = menuBar && enabled && !selected && (item.state & State_Selected);
    RECT r = ToRect(item.rect);
    int iconWidth = kIconSize, iconHeight = kIconSize;

    if (!menuBar)
        FillSolidRect(dc, RECT { r.left, r.top, r.left + 8 + iconWidth, r.bottom }, background);

    if (item.menuItemType == QStyleOptionMenuItem::Separator) {
        FillSolidRect(dc, RECT { r.left + 1, r.top, r.right, r.bottom }, background);
        COLORREF shadow = GetSysColor(SysColor::ButtonShadow);
        int blue = static_cast<int>((shadow >> 16) & 0xFF);
        FillSolidRect(dc, RECT { r.left + 1 + iconWidth + 6, r.top, r.right, r.top + 1 },
            OffsetColor(shadow, (255 - blue) / 2));
        return;
    }

    QString text = item.text;
    RECT fill = r;
    if (menuBar && text.startsWith(QLatin1Char('~'))) {
        text.remove(0, 1);
        fill.right = kMenuBarRest;
    }
    FillSolidRect(dc, fill, background);

    bool checked = item.checkType != QStyleOptionMenuItem::NotCheckable && item.checked;
    bool showsImage = !item.icon.isNull();
    QIcon checkIcon = g_pMainDlg ? g_pMainDlg->CheckIcon() : QIcon();
    QIcon radioIcon = g_pMainDlg ? g_pMainDlg->RadioIcon() : QIcon();
    bool programMarks = !checkIcon.isNull();
    COLORREF face = OffsetColor(colours.controls, -64);
    if (selected && !menuBar) {
        RECT area = r;
        if (showsImage || (checked && !programMarks))
            area.left = r.left + 6 + iconWidth;
        DrawButtonFace(dc, area, face, -1, 2, 1.0);
    } else if (selected) {
        DrawButtonFace(dc, r, face, -1, 2, 1.0);
    } else if (hot) {
        Draw3dRect(dc, r, GetSysColor(SysColor::ButtonHighlight), GetSysColor(SysColor::ButtonShadow));
    }

    if (!menuBar) {
        QRect image(r.left + 3, r.top + (r.Height() - iconHeight) / 2, iconWidth, iconHeight);
        if (showsImage) {
            QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
            dc.drawPixmap(image.topLeft(), item.icon.pixmap(QSize(iconWidth, iconHeight), mode));
        } else if (checked) {
            bool radio = item.checkType == QStyleOptionMenuItem::Exclusive;
            if (programMarks) {
                QIcon mark = radio && !radioIcon.isNull() ? radioIcon : checkIcon;
                QPoint centre = image.center();
                int cx = image.left() + image.width() / 2, cy = image.top() + image.height() / 2;
                Q_UNUSED(centre);
                dc.drawPixmap(cx - 8, cy - 7, mark.pixmap(kMarkSize, kMarkSize));
            } else {
                QStyleOptionMenuItem mark = item;
                mark.rect = image;
                mark.state = item.state & ~State_Selected;
                QProxyStyle::drawPrimitive(PE_IndicatorMenuCheckMark, &mark, &dc, nullptr);
            }
        }
    }

    if (!menuBar && item.menuItemType == QStyleOptionMenuItem::SubMenu)
        DrawSubmenuArrow(dc, r,
            !enabled       ? GetSysColor(SysColor::GrayText)
                : selected ? 0xFFFFFF
                           : GetSysColor(SysColor::MenuText));
    if (text.isEmpty())
        return;
    if (QWidget* main = g_pMainDlg ? g_pMainDlg->MainWindow() : nullptr)
        dc.setFont(main->font());
    else
        dc.setFont(item.font);
    COLORREF textColour = GetSysColor(SysColor::MenuText);
    if (menuBar && !(item.state & State_Active))
        textColour = 0x000000;
    if (selected)
        textColour = 0xFFFFFF;
    QRect textRect = menuBar
        ? item.rect
        : QRect(QPoint(r.left + 12 + iconWidth, r.top), QPoint(r.right - 1, r.bottom - 1));
    QString label = text, shortcut;
    qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        label = text.left(tab);
        shortcut = text.mid(tab + 1);
        textRect.setRight(textRect.right() - iconWidth);
    }
    int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic
        | (menuBar ? Qt::AlignHCenter : Qt::AlignLeft);
    int shortcutFlags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine;
    auto draw = [&](const QRect& at, COLORREF colour) {
        dc.setPen(ToQColor(colour));
        dc.drawText(at, flags, label);
        if (!shortcut.isEmpty())
            dc.drawText(at, shortcutFlags, shortcut);
    };
    if (enabled && selected) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                draw(textRect.translated(dx, dy), OffsetColor(colours.controls, -96));
        draw(textRect, 0xFFFFFF);
    } else if (!enabled && !selected) {
        draw(textRect.translated(1, 1), GetSysColor(SysColor::ButtonHighlight));
        draw(textRect, GetSysColor(SysColor::GrayText));
    } else if (!enabled) {
        draw(textRect, colours.controls);
    } else {
        draw(textRect, textColour);
    }
}
