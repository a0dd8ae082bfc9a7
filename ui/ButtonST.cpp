/*
 * Implements an owner-drawn push button with hot tracking, an optional fade between its face and
 * hot face colours, a check state that looks pressed, an icon beside or above its caption, and an
 * optional drop-down menu. Mouse moves and leaves set m_hot and start fades; m_fadeTimer steps
 * m_fadeStep between 0 and kFadeSteps, and FaceColorInUse blends the two face colours from it.
 * paintEvent draws through a memory DC in a fixed order: face, icon, caption, arrow and separator,
 * then the focus frame. A left release in the arrow zone opens the menu and posts the chosen
 * command in place of a click.
 */
#include "ui/ButtonST.h"

#include "ui/ButtonStyle.h"
#include "ui/CommandTarget.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/GdiPaint.h"
#include "ui/IconResources.h"
#include "ui/MemDCEx.h"
#include "ui/MenuStyle.h"
#include "ui/SysColors.h"
#include "ui/Translate.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <optional>

using namespace qn::ui;

namespace {

// Added to a face colour to make its hot colour.
constexpr int kHotOffset = 25;
constexpr int kFaceOffset = 5;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

COLORREF DefaultFace(COLORREF setting, int offset)
{
    // kColorNotLoaded falls back to the system button face plus offset; any other setting is used
    // as it is.
    return setting == kColorNotLoaded ? OffsetColor(GetSysColor(SysColor::ButtonFace), offset) : setting;
}

int Channel(COLORREF c, int shift)
{
    return static_cast<int>((c >> shift) & 0xFF);
}

} // namespace

CButtonST::CButtonST(QWidget* parent)
    : QPushButton(parent)
{
    m_hotFaceColor = DefaultFace(g_onControlsColor, kHotOffset);
    m_faceColor = DefaultFace(g_controlsColor, kFaceOffset);
    m_textColor = m_hotTextColor = GetSysColor(SysColor::ButtonText);
    // Mouse tracking delivers moves with no button held, which drive the hot state; Qt's own hover
    // handling is off.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
    m_fadeTimer.setInterval(kFadeIntervalMs);
    // Each tick moves the fade one step until OnTimer stops the timer.
    connect(&m_fadeTimer, &QTimer::timeout, this, [this] { OnTimer(kTimerFade); });
    // Every press, by mouse or key, starts from the default command: only a release in the
    // arrow zone puts a menu choice in its place, so a key never repeats the last choice.
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (m_menu)
            m_nMenuResult = m_defaultCommand;
    });
}

void CButtonST::SetFaceColor(COLORREF colour, bool redraw)
{
    m_faceColor = colour;
    m_hotFaceColor = OffsetColor(colour, kHotOffset);
    // A face counts as dark when red is at most 142, green at most 111 and blue at most 249; it
    // gets white text, any other face black, both normal and hot.
    bool dark = Channel(colour, 0) * 350 < 50000 && Channel(colour, 8) * 450 < 50000
        && Channel(colour, 16) * 200 < 50000;
    m_textColor = m_hotTextColor = dark ? kWhite : kBlack;
    if (redraw)
        update();
}

void CButtonST::SetHotFaceColor(COLORREF colour, bool redraw)
{
    m_hotFaceColor = colour;
    if (redraw)
        update();
}

void CButtonST::SetTextColor(COLORREF colour, bool redraw)
{
    m_textColor = m_hotTextColor = colour;
    if (redraw)
        update();
}

void CButtonST::SetDefaultFaceColors(bool redraw)
{
    // Lightens the system face by 3 and 15; the text colours are left alone.
    m_faceColor = OffsetColor(GetSysColor(SysColor::ButtonFace), 3);
    m_hotFaceColor = OffsetColor(GetSysColor(SysColor::ButtonFace), 15);
    if (redraw)
        update();
}

void CButtonST::SetDefaultTextColor(bool redraw)
{
    m_textColor = GetSysColor(SysColor::ButtonText);
    if (redraw)
        update();
}

void CButtonST::SetCheck(bool checked, bool redraw)
{
    m_checked = checked;
    if (g_fadeInterface && !isVisible()) {
        // Not on screen yet: there is nothing to fade from, and a fade would repaint the window
        // over and over as it first shows.
        m_fadeTimer.stop();
        m_fadeDirection = 0;
        // The step jumps straight to its end state, the hot end when checked.
        m_fadeStep = checked ? kFadeSteps : 0;
    } else if (g_fadeInterface) {
        // On screen, checking fades toward the hot face and unchecking fades back.
        StartFade(checked ? 1 : -1);
    }
    if (redraw)
        update();
}

void CButtonST::SetIcon(unsigned iconId, unsigned disabledIconId, int width, int height)
{
    QIcon icon = LoadIconResource(iconId);
    // Id 0 gives no disabled icon, so a disabled button etches the normal icon instead.
    QIcon disabled = disabledIconId ? LoadIconResource(disabledIconId) : QIcon();
    SetIconHandles(icon, disabled, width, height);
}

void CButtonST::SetIconHandles(const QIcon& icon, const QIcon& disabledIcon, int width, int height)
{
    m_icon = icon;
    m_disabledIcon = disabledIcon;
    m_iconWidth = width;
    m_iconHeight = height;
    // A zero or negative size takes the icon's first listed size, or 16 by 16.
    if (m_iconWidth <= 0 || m_iconHeight <= 0) {
        QList<QSize> sizes = icon.availableSizes();
        QSize size = sizes.isEmpty() ? QSize(16, 16) : sizes.first();
        m_iconWidth = size.width();
        m_iconHeight = size.height();
    }
    update();
}

void CButtonST::SetMenu(QMenu* menu, unsigned defaultCommand, bool cornerArrow)
{
    m_menu = menu;
    m_defaultCommand = defaultCommand;
    m_cornerArrow = cornerArrow;
    // A default of 0 selects no default action; if several actions match, the last one ends up as
    // the default.
    if (m_menu && defaultCommand) {
        for (QAction* action : m_menu->actions()) {
            if (CommandId(action) == static_cast<int>(defaultCommand))
                m_menu->setDefaultAction(action);
        }
    }
    update();
}

void CButtonST::SetMenuLanguage(CLanguageManager* manager, const std::string& section)
{
    m_languageManager = manager;
    m_languageSection = section;
}

// Each time, the menu is translated when a language manager is set, given its icons and style, and
// opened below the button's bottom-left corner.
unsigned CButtonST::TrackMenu(QMenu* menu, QWidget*)
{
    if (!menu)
        return 0;
    // Translated wherever it opens from: the arrow zone, or an owner asking from the face.
    if (m_languageManager)
        TranslateMenu(*m_languageManager, m_languageSection, menu);
    AttachMenuIcons(menu);
    ApplyMenuStyle(menu);
    QAction* chosen = menu->exec(mapToGlobal(rect().bottomLeft()));
    return static_cast<unsigned>(CommandId(chosen));
}

QRect CButtonST::ArrowZone() const
{
    // A corner arrow is a kArrowCorner square at the bottom-right; otherwise the zone is a
    // full-height strip kArrowStrip wide on the right.
    if (m_cornerArrow)
        return QRect(width() - kArrowCorner, height() - kArrowCorner, kArrowCorner, kArrowCorner);
    return QRect(width() - kArrowStrip, 0, kArrowStrip, height());
}

COLORREF CButtonST::FaceColorInUse() const
{
    if (g_fadeInterface) {
        // At step s of kFadeSteps each channel is (hot * s + face * (kFadeSteps - s)) /
        // kFadeSteps, so step 0 gives the plain face colour.
        auto mix = [this](int shift) {
            return (Channel(m_hotFaceColor, shift) * m_fadeStep
                       + Channel(m_faceColor, shift) * (kFadeSteps - m_fadeStep))
                / kFadeSteps;
        };
        return Rgb(mix(0), mix(8), mix(16));
    }
    // A checked button looks pressed unless the mouse is pressing it.
    return (m_hot || isDown() != m_checked) ? m_hotFaceColor : m_faceColor;
}

void CButtonST::StartFade(int direction)
{
    // Starting an already running timer restarts it; the step stays, so a reversed fade begins at
    // the current mix.
    m_fadeDirection = direction;
    m_fadeTimer.start();
}

void CButtonST::OnTimer(int id)
{
    if (id != kTimerFade)
        return;
    // A tick after the direction was cleared only stops the timer.
    if (m_fadeDirection == 0) {
        m_fadeTimer.stop();
        return;
    }
    // The step is clamped at both ends; the fade stops on the tick that passes a bound, one tick
    // after the end colour first shows.
    m_fadeStep += m_fadeDirection;
    if (m_fadeStep < 0) {
        m_fadeStep = 0;
        m_fadeDirection = 0;
        m_fadeTimer.stop();
    } else if (m_fadeStep > kFadeSteps) {
        m_fadeStep = kFadeSteps;
        m_fadeDirection = 0;
        m_fadeTimer.stop();
    }
    update();
}

void CButtonST::BecomeCold()
{
    m_hot = false;
    // A checked button keeps its hot face when the mouse leaves.
    if (g_fadeInterface) {
        if (!m_checked)
            StartFade(-1);
    } else {
        update();
    }
}

void CButtonST::mouseMoveEvent(QMouseEvent* event)
{
    QPushButton::mouseMoveEvent(event);
    // With the left button held, moves are ignored unless the button is already hot, so dragging
    // out still cools it; a disabled button never turns hot.
    if (((event->buttons() & Qt::LeftButton) && !m_hot) || !isEnabled())
        return;
    bool inside = rect().contains(event->position().toPoint());
    // A button with no parent widget never turns hot.
    if (!m_hot && inside && parentWidget()) {
        m_hot = true;
        if (g_fadeInterface)
            StartFade(1);
        else
            update();
    } else if (m_hot && !inside) {
        BecomeCold();
    }
}

void CButtonST::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    if (m_hot)
        BecomeCold();
}

void CButtonST::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    // Losing focus drops the hot state at once, with no fade.
    if (m_hot) {
        m_hot = false;
        update();
    }
}

void CButtonST::mouseReleaseEvent(QMouseEvent* event)
{
    // This release skips QPushButton, so no click is emitted; a choice of 0 posts nothing.
    if (m_menu && event->button() == Qt::LeftButton && ArrowZone().contains(event->position().toPoint())) {
        setDown(false);
        m_nMenuResult = TrackMenu(m_menu, nullptr);
        m_hot = false;
        update();
        if (m_nMenuResult != 0)
            PostCommand(this);
        return;
    }
    // Any other release clicks normally, with m_nMenuResult still holding the default set on
    // press.
    QPushButton::mouseReleaseEvent(event);
}

void CButtonST::DrawIconImage(QPainter& dc, QRect& caption, bool pressed, bool disabled) const
{
    // caption is narrowed in place so the text is laid out in the space the icon leaves.
    int w = m_iconWidth, h = m_iconHeight;
    bool hasCaption = m_drawText && !text().isEmpty();
    int x = caption.left() + (caption.width() - w) / 2;
    int y = caption.top() + (caption.height() - h) / 2;
    // With a caption, an icon above sits at the top and the caption starts below it; an icon on
    // the left sits 4 pixels in, and the caption starts 4 pixels past it. Without a caption the
    // icon is centred.
    if (m_iconAlign == kIconAbove) {
        if (hasCaption) {
            y = caption.top();
            caption.setTop(caption.top() + h);
        }
    } else if (hasCaption) {
        x = caption.left() + 4;
        caption.setLeft(caption.left() + w + 4);
    }
    // A pressed button shifts its content one pixel down and right.
    if (pressed) {
        ++x;
        ++y;
    }
    if (!disabled) {
        dc.drawPixmap(x, y, m_icon.pixmap(w, h));
    } else if (!m_disabledIcon.isNull()) {
        dc.drawPixmap(x, y, m_disabledIcon.pixmap(w, h));
    } else {
        // The icon's shape is drawn darker up-left, lighter down-right and mid-tone in place,
        // giving an etched look.
        QPixmap source = m_icon.pixmap(w, h);
        COLORREF face = FaceColorInUse();
        DrawShape(dc, QPoint(x - 1, y - 1), source, OffsetColor(face, -64));
        DrawShape(dc, QPoint(x + 1, y + 1), source, OffsetColor(face, 32));
        DrawShape(dc, QPoint(x, y), source, OffsetColor(face, -32));
    }
}

void CButtonST::DrawDropArrow(QPainter& dc, const QRect& r, COLORREF colour) const
{
    QPolygon triangle;
    if (!m_cornerArrow) {
        int cx = r.left() + r.width() / 2, cy = r.top() + r.height() / 2;
        triangle << QPoint(cx - 3, cy - 2) << QPoint(cx, cy + 1) << QPoint(cx + 3, cy - 2);
    } else {
        int right = r.left() + r.width(), bottom = r.top() + r.height();
        triangle << QPoint(right - 1, bottom - 6) << QPoint(right - 1, bottom - 1)
                 << QPoint(right - 6, bottom - 1);
    }
    dc.setPen(ToQColor(colour));
    dc.setBrush(ToQColor(colour));
    dc.drawPolygon(triangle);
    dc.setBrush(Qt::NoBrush);
}

void CButtonST::paintEvent(QPaintEvent*)
{
    QPainter target(this);
    RECT item { 0, 0, width(), height() };
    CMemDCEx dc(&target, &item, true);
    bool disabled = !isEnabled();
    // Checking flips the pressed look, so a checked button that is being pressed looks raised.
    bool pressed = isDown() != m_checked;
    COLORREF face = FaceColorInUse();
    // A fill of -1 means g_buttonsBackground; only the hot state passes the fade amount.
    if (pressed)
        DrawButtonFace(dc, item, face, -1, 2, 0.0);
    else if (m_hot)
        DrawButtonFace(dc, item, face, -1, 1, m_fadeStep / static_cast<double>(kFadeSteps));
    else
        DrawButtonFace(dc, item, face, -1, 0, 0.0);

    QRect caption = rect();
    // 13 pixels are kept on the right for a strip arrow and its separator.
    if (m_menu && !m_cornerArrow)
        caption.setRight(caption.right() - 13);
    if (!m_icon.isNull())
        DrawIconImage(dc, caption, pressed, disabled);

    QString label = text();
    if (m_drawText && !label.isEmpty()) {
        if (pressed)
            caption.translate(1, 1);
        caption.adjust(5, 0, -4, 0);
        int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
        flags |= m_leftAligned ? Qt::AlignLeft : Qt::AlignHCenter;
        dc.setFont(font());
        // A single character is never elided; longer captions lose their end to an ellipsis to fit
        // the caption width.
        QString shown = label.size() > 1
            ? dc.fontMetrics().elidedText(label, Qt::ElideRight, caption.width(), flags)
            : label;
        if (!disabled) {
            dc.setPen(ToQColor((m_hot || pressed) ? m_hotTextColor : m_textColor));
            dc.drawText(caption, flags, shown);
        } else {
            dc.setPen(ToQColor(OffsetColor(face, 48)));
            dc.drawText(caption, flags, shown);
            dc.setPen(ToQColor(OffsetColor(face, -80)));
            dc.drawText(caption.translated(-1, -1), flags, shown);
        }
    }

    if (m_menu) {
        COLORREF light = OffsetColor(face, 32), dark = OffsetColor(face, -64);
        // The corners are inclusive: x runs from width - 15 to width - 3 and y from 2 to height -
        // 3.
        QRect arrow(QPoint(width() - 15, 2), QPoint(width() - 3, height() - 3));
        if (!disabled) {
            DrawDropArrow(dc, arrow, kBlack);
        } else {
            // Strip arrows are drawn dark at -1, light at +1 and mid-tone at 0; corner arrows at
            // -2, 0 and -1.
            int back = m_cornerArrow ? -2 : -1;
            arrow.translate(back, back);
            DrawDropArrow(dc, arrow, dark);
            arrow.translate(2, 2);
            DrawDropArrow(dc, arrow, light);
            arrow.translate(-1, -1);
            DrawDropArrow(dc, arrow, OffsetColor(face, -32));
        }
        if (!m_cornerArrow) {
            // The separator is a dark column at x - 1 and a light column at x, running from y 4 to
            // height - 5.
            int x = width() - 15;
            FillSolidRect(dc, RECT { x - 1, 2 + 2, x, height() - 2 - 3 }, dark);
            FillSolidRect(dc, RECT { x, 2 + 2, x + 1, height() - 2 - 3 }, light);
        }
    }
    if (m_focusRectangle && hasFocus())
        DrawFocusRectangle(dc);
}

void CButtonST::SetHotTextColor(COLORREF colour, bool redraw)
{
    m_hotTextColor = colour;
    if (redraw)
        update();
}

void CButtonST::SetDefaultHotTextColor(bool redraw)
{
    m_hotTextColor = GetSysColor(SysColor::ButtonText);
    if (redraw)
        update();
}

void CButtonST::SetMenuIcons(std::span<const unsigned> commandIds, std::span<const unsigned> iconIds)
{
    m_menuIcons.clear();
    // Pairs are matched by index; the surplus of the longer span is ignored.
    for (size_t i = 0; i < std::min(commandIds.size(), iconIds.size()); ++i)
        m_menuIcons.emplace_back(commandIds[i], LoadIconResource(iconIds[i]));
}

void CButtonST::AttachMenuIcons(QMenu* menu) const
{
    // When two entries share a command, the later icon is the one set.
    for (const auto& [command, icon] : m_menuIcons) {
        for (QAction* action : menu->actions()) {
            if (CommandId(action) == static_cast<int>(command))
                action->setIcon(icon);
        }
    }
}

bool CButtonST::SetCursorResource(int cursorId)
{
    unsetCursor();
    // -1 means the default cursor; any other negative id, or an unknown one, returns false with
    // the default cursor already restored.
    if (cursorId == -1)
        return true;
    const std::optional<QCursor> cursor
        = cursorId < 0 ? std::nullopt : FindCursorResource(unsigned(cursorId));
    if (!cursor)
        return false;
    setCursor(*cursor);
    return true;
}

void CButtonST::SetIconAlign(int align)
{
    // Any other value is ignored.
    if (align != kIconLeft && align != kIconAbove)
        return;
    m_iconAlign = align;
    update();
}

void CButtonST::SetDrawText(bool draw)
{
    // Nothing is repainted until the next paint.
    m_drawText = draw;
}

// A dotted frame, every other pixel of the outline in the text colour.
void CButtonST::DrawFocusRectangle(QPainter& dc) const
{
    // The frame is inset 2 pixels and, for strip menus, leaves out the arrow strip; a frame with
    // no room draws nothing.
    QRect r = rect().adjusted(2, 2, -2, -2);
    if (m_menu && !m_cornerArrow)
        r.setRight(r.right() - kArrowStrip);
    if (r.width() < 1 || r.height() < 1)
        return;
    const QColor colour = ToQColor(m_textColor);
    for (int x = r.left(); x <= r.right(); x += 2) {
        dc.fillRect(x, r.top(), 1, 1, colour);
        dc.fillRect(x, r.bottom(), 1, 1, colour);
    }
    for (int y = r.top(); y <= r.bottom(); y += 2) {
        dc.fillRect(r.left(), y, 1, 1, colour);
        dc.fillRect(r.right(), y, 1, 1, colour);
    }
}

void CButtonST::DrawRoundFrame(QPainter& dc, const RECT& rect, COLORREF first, COLORREF second, int inset)
{
    // The outline a one-pixel pen draws inside the rectangle, right and bottom edges excluded.
    const QRectF outline(rect.left + 0.5, rect.top + 0.5, rect.Width() - 1, rect.Height() - 1);
    // Radii shrink with inset; e.g. inset 0 gives 6 by 3 and inset 2 gives 5 by 2.
    const double rx = (12 - inset) / 2.0, ry = (6 - inset) / 2.0;
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setBrush(Qt::NoBrush);
    dc.setPen(QPen(ToQColor(first), 1));
    dc.drawRoundedRect(outline, rx, ry);
    // The outline is drawn in first and then redrawn in second, clipped to the right half and the
    // bottom half, so the top-left keeps first and the right and bottom sides take second.
    const int midX = (rect.left + rect.right) / 2, midY = (rect.top + rect.bottom) / 2;
    QRegion lowerRight(midX, rect.top + 1, rect.right - midX, rect.Height() - 1);
    lowerRight += QRegion(rect.left + 1, midY, rect.Width() - 1, rect.bottom - midY);
    dc.setClipRegion(lowerRight, Qt::IntersectClip);
    dc.setPen(QPen(ToQColor(second), 1));
    dc.drawRoundedRect(outline, rx, ry);
    // Restoring removes the clip and the render hint.
    dc.restore();
}
