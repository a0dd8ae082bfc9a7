/*
 * Paints menus and menu bars through one Fusion-based proxy style that the whole program shares.
 * Each menu or bar item's option reaches DrawMenuItem, which works out an SItemLook from the
 * item's state once and then paints in layers: background, selection face, icon or check mark,
 * submenu arrow and text last, so each layer stays on top of the one before. Colours come from the
 * main window's interface colours while g_pMainDlg is set and from the SInterfaceColors defaults
 * before that. ApplyMenuStyle hands the style down through a menu's submenus.
 */
#include "ui/MenuStyle.h"

#include "ui/ButtonFace.h"
#include "ui/GdiPaint.h"
#include "ui/MainWindowPort.h"
#include "ui/SysColors.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QWidget>

using namespace qn::ui;

namespace {

// A right edge beyond any bar's width, so a '~' item's fill reaches as far as its painting is
// allowed to go.
constexpr int kMenuBarRest = 10000; // a '~' item paints the rest of the bar
// The pixel size asked of the main window's check and radio icons.
constexpr int kMarkSize = 16;

SInterfaceColors Colours()
{
    // The defaults apply until a main window has been published.
    return g_pMainDlg ? g_pMainDlg->InterfaceColors() : SInterfaceColors {};
}

// A right-pointing triangle in the column at the item's right end, where the system draws
// it beside owner-drawn items: it tells a submenu from a command.
void DrawSubmenuArrow(QPainter& dc, const RECT& item, COLORREF colour)
{
    constexpr int kHalfHeight = 4;
    // The middle of an icon-wide column at the right end, 2 pixels further left: a right edge of
    // 200 gives x 190.
    const int x = item.right - CMenuStyle::kIconSize / 2 - 2;
    const int y = item.top + (item.bottom - item.top) / 2;
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(Qt::NoPen);
    dc.setBrush(ToQColor(colour));
    // Points (x, y-4), (x+4, y) and (x, y+4) form a triangle 4 wide and 8 high that points right.
    const QPoint points[] = { { x, y - kHalfHeight }, { x + kHalfHeight, y }, { x, y + kHalfHeight } };
    dc.drawPolygon(points, 3);
    dc.restore();
}

// A '~' item of the bar paints the rest of its row in the bar's background. The bar clips each
// item's painting to the item, so the empty part of the row is painted here.
void FillBarRest(QPainter& dc, const QRect& area, const QMenuBar* bar)
{
    if (!bar)
        return;
    // Only the first visible '~' item counts; the loop ends after it even when its geometry is
    // invalid.
    for (QAction* action : bar->actions()) {
        if (!action->isVisible() || !action->text().startsWith(QLatin1Char('~')))
            continue;
        const QRect item = bar->actionGeometry(action);
        if (item.isValid())
            dc.fillRect(QRect(item.left(), item.top(), area.right() + 1 - item.left(), item.height()),
                ToQColor(CMenuStyle::MenuBarBackground()));
        return;
    }
}

} // namespace

void ApplyMenuStyle(QMenu* menu)
{
    if (!menu)
        return;
    menu->setStyle(&MenuStyle());
    // A menu that lists itself as its own submenu is not styled again.
    for (QAction* action : menu->actions())
        if (action->menu() && action->menu() != menu)
            ApplyMenuStyle(action->menu());
}

// Every element not handled below is drawn by the Fusion style.
CMenuStyle::CMenuStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

CMenuStyle& MenuStyle()
{
    // Made on the first call only; later calls return the same object.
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
    // The system menu colour offset by 16.
    return OffsetColor(GetSysColor(SysColor::Menu), 16);
}

COLORREF CMenuStyle::MenuBarBackground()
{
    // The main window's top colour offset by -8.
    return OffsetColor(Colours().top, -8);
}

void CMenuStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    // Menu panels and frames become a flat fill of the drop-down background in place of the base
    // style's drawing.
    if (element == PE_PanelMenu || element == PE_FrameMenu) {
        painter->fillRect(option->rect, ToQColor(DropDownBackground()));
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int CMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    // The bar's items lie side by side from its left edge, without gaps of the bar's own
    // colour between them.
    case PM_MenuBarItemSpacing:
    case PM_MenuBarHMargin:
    case PM_MenuBarVMargin:
    case PM_MenuBarPanelWidth:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void CMenuStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case CE_MenuItem:
    case CE_MenuBarItem:
        // An option that is not a menu-item option falls through to the base style.
        if (auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            // save and restore keep the pen, font and brush of one item from reaching the next.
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
        // The empty part of the bar takes the plain system menu colour; the run after a '~' item
        // is then painted over in the bar's background.
        painter->fillRect(option->rect, ToQColor(GetSysColor(SysColor::Menu)));
        FillBarRest(*painter, option->rect, qobject_cast<const QMenuBar*>(widget));
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// What the item's state makes of it, worked out once for the steps that draw it.
struct CMenuStyle::SItemLook
{
    RECT r {};
    COLORREF background = 0;
    bool menuBar = false;
    bool enabled = false;
    bool selected = false;
    bool hot = false;
    bool checked = false;
    bool showsImage = false;
    // The main window gives its own check and radio marks.
    bool programMarks = false;
};

CMenuStyle::SItemLook CMenuStyle::LookOf(const QStyleOptionMenuItem& item, bool menuBar)
{
    SItemLook look;
    look.r = ToRect(item.rect);
    look.background = menuBar ? MenuBarBackground() : DropDownBackground();
    look.menuBar = menuBar;
    look.enabled = item.state & State_Enabled;
    // On the bar the open item is the selected one and the one under the mouse is hot; a
    // disabled item is never shown selected.
    look.selected = look.enabled && (menuBar ? (item.state & State_Sunken) : (item.state & State_Selected));
    look.hot = menuBar && look.enabled && !look.selected && (item.state & State_Selected);
    // A checked flag on an item that is not checkable is ignored.
    look.checked = item.checkType != QStyleOptionMenuItem::NotCheckable && item.checked;
    look.showsImage = !item.icon.isNull();
    // The program's marks are used once the check icon exists, even while the radio icon is still
    // null.
    look.programMarks = g_pMainDlg && !g_pMainDlg->CheckIcon().isNull();
    return look;
}

void CMenuStyle::DrawMenuItem(const QStyleOptionMenuItem& item, QPainter& dc, bool menuBar) const
{
    const SItemLook look = LookOf(item, menuBar);
    const RECT& r = look.r;
    if (!menuBar)
        FillSolidRect(dc, RECT { r.left, r.top, r.left + 8 + kIconSize, r.bottom }, look.background);
    if (item.menuItemType == QStyleOptionMenuItem::Separator) {
        DrawSeparator(dc, look);
        return;
    }

    QString text = item.text;
    RECT fill = r;
    // The mark is the bar's, not the item's: the bar's overflow menu shows the item without it.
    if (text.startsWith(QLatin1Char('~'))) {
        text.remove(0, 1);
        // On the bar the fill runs to kMenuBarRest so that the row past the item is painted too;
        // in a drop-down only the '~' is dropped.
        if (menuBar)
            fill.right = kMenuBarRest;
    }
    FillSolidRect(dc, fill, look.background);
    DrawSelection(dc, look);
    if (!menuBar)
        DrawCheckOrPicture(item, dc, look);
    if (!menuBar && item.menuItemType == QStyleOptionMenuItem::SubMenu)
        DrawSubmenuArrow(dc, r,
            !look.enabled       ? GetSysColor(SysColor::GrayText)
                : look.selected ? 0xFFFFFF
                                : GetSysColor(SysColor::MenuText));
    if (!text.isEmpty())
        DrawItemText(item, dc, look, text);
}

void CMenuStyle::DrawSeparator(QPainter& dc, const SItemLook& look)
{
    const RECT& r = look.r;
    FillSolidRect(dc, RECT { r.left + 1, r.top, r.right, r.bottom }, look.background);
    const COLORREF shadow = GetSysColor(SysColor::ButtonShadow);
    // The blue byte of the COLORREF, which stores red in its lowest byte: a shadow with blue 160
    // gives an offset of (255 - 160) / 2 = 47.
    const int blue = static_cast<int>((shadow >> 16) & 0xFF);
    // A one-pixel line along the item's top, starting past the icon column at left + 23.
    FillSolidRect(dc, RECT { r.left + 1 + kIconSize + 6, r.top, r.right, r.top + 1 },
        OffsetColor(shadow, (255 - blue) / 2));
}

void CMenuStyle::DrawSelection(QPainter& dc, const SItemLook& look)
{
    const RECT& r = look.r;
    // The selection face is the controls colour offset by -64.
    const COLORREF face = OffsetColor(Colours().controls, -64);
    if (look.selected && !look.menuBar) {
        RECT area = r;
        // The face starts past the icon column when an icon or a check drawn by the base style
        // sits there, so the mark stays uncovered; with the program's own marks it spans the whole
        // item, e.g. left 0 becomes 22 in the first case.
        if (look.showsImage || (look.checked && !look.programMarks))
            area.left = r.left + 6 + kIconSize;
        DrawButtonFace(dc, area, face, -1, 2, 1.0);
    } else if (look.selected) {
        DrawButtonFace(dc, r, face, -1, 2, 1.0);
    } else if (look.hot) {
        // A hot bar item gets only an outline in the highlight and shadow colours, with no face.
        Draw3dRect(dc, r, GetSysColor(SysColor::ButtonHighlight), GetSysColor(SysColor::ButtonShadow));
    }
}

void CMenuStyle::DrawCheckOrPicture(
    const QStyleOptionMenuItem& item, QPainter& dc, const SItemLook& look) const
{
    const RECT& r = look.r;
    // A 16-pixel square 3 pixels in from the left and centred vertically: an item 22 high puts it
    // 3 pixels below the top.
    const QRect image(r.left + 3, r.top + (r.Height() - kIconSize) / 2, kIconSize, kIconSize);
    if (look.showsImage) {
        const QPixmap picture = item.icon.pixmap(QSize(kIconSize, kIconSize));
        if (look.enabled) {
            dc.drawPixmap(image.topLeft(), picture);
        } else {
            // Embossed: its shape in the highlight colour one pixel down and right, and in
            // the shadow colour in place.
            DrawShape(dc, image.topLeft() + QPoint(1, 1), picture, GetSysColor(SysColor::ButtonHighlight));
            DrawShape(dc, image.topLeft(), picture, GetSysColor(SysColor::ButtonShadow));
        }
        return;
    }
    // Without an icon, only a checked item gets a mark; an icon takes the mark's place even on a
    // checked item.
    if (!look.checked)
        return;
    const bool radio = item.checkType == QStyleOptionMenuItem::Exclusive;
    if (look.programMarks) {
        const QIcon radioIcon = g_pMainDlg->RadioIcon();
        // Exclusive items use the radio icon when the main window has one, and the check icon
        // otherwise.
        const QIcon mark = radio && !radioIcon.isNull() ? radioIcon : g_pMainDlg->CheckIcon();
        const int cx = image.left() + image.width() / 2, cy = image.top() + image.height() / 2;
        // Placed 8 left and 7 up from the square's centre: a square at (3, 3) has its centre at
        // (11, 11), so the mark goes to (3, 4).
        dc.drawPixmap(cx - 8, cy - 7, mark.pixmap(kMarkSize, kMarkSize));
    } else {
        QStyleOptionMenuItem mark = item;
        mark.rect = image;
        // The selected state is cleared so the base style draws the check as it would on an
        // unselected item.
        mark.state = item.state & ~State_Selected;
        // The base class is called directly, which skips this class's drawPrimitive override.
        QProxyStyle::drawPrimitive(PE_IndicatorMenuCheckMark, &mark, &dc, nullptr);
    }
}

void CMenuStyle::DrawItemText(
    const QStyleOptionMenuItem& item, QPainter& dc, const SItemLook& look, const QString& text)
{
    const RECT& r = look.r;
    const SInterfaceColors colours = Colours();
    QFont font = item.font;
    // The main window's font replaces the option's while that window has a widget; boldness still
    // follows the option's own font or the default-item type.
    if (QWidget* main = g_pMainDlg ? g_pMainDlg->MainWindow() : nullptr)
        font = main->font();
    // A drop-down's default item (what its button runs) stands out in bold.
    font.setBold(item.menuItemType == QStyleOptionMenuItem::DefaultItem || item.font.bold());
    dc.setFont(font);
    COLORREF textColour = GetSysColor(SysColor::MenuText);
    // Bar text in an inactive window is black instead of the menu text colour.
    if (look.menuBar && !(item.state & State_Active))
        textColour = 0x000000;
    if (look.selected)
        textColour = 0xFFFFFF;
    QRect textRect = look.menuBar
        ? item.rect
        : QRect(QPoint(r.left + 12 + kIconSize, r.top), QPoint(r.right - 1, r.bottom - 1));
    QString label = text, shortcut;
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    // A tab separates the label from the shortcut, and the shortcut is right-aligned in the same
    // rectangle; losing kIconSize on the right keeps both clear of the submenu arrow.
    if (tab >= 0) {
        label = text.left(tab);
        shortcut = text.mid(tab + 1);
        textRect.setRight(textRect.right() - kIconSize);
    }
    // TextShowMnemonic underlines the letter after an '&' instead of showing the '&'.
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic
        | (look.menuBar ? Qt::AlignHCenter : Qt::AlignLeft);
    const int shortcutFlags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine;
    auto draw = [&](const QRect& at, COLORREF colour) {
        dc.setPen(ToQColor(colour));
        dc.drawText(at, flags, label);
        if (!shortcut.isEmpty())
            dc.drawText(at, shortcutFlags, shortcut);
    };
    // The text is drawn nine times in a dark shade of the controls colour, at each offset from -1
    // to 1 in both directions, then once in white, which leaves white text with a one-pixel dark
    // outline.
    if (look.enabled && look.selected) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                draw(textRect.translated(dx, dy), OffsetColor(colours.controls, -96));
        draw(textRect, 0xFFFFFF);
    } else if (!look.enabled && !look.selected) {
        // Disabled text is embossed: the highlight colour one pixel down and right, then gray text
        // in place.
        draw(textRect.translated(1, 1), GetSysColor(SysColor::ButtonHighlight));
        draw(textRect, GetSysColor(SysColor::GrayText));
    } else if (!look.enabled) {
        draw(textRect, colours.controls);
    } else {
        // Plain enabled text, in the menu text colour or black on an inactive bar.
        draw(textRect, textColour);
    }
}
