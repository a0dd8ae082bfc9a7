#pragma once

#include "platform/WinTypes.h"

#include <QSlider>
#include <QTimer>
#include <algorithm>

// The slider of the tool windows and effect dialogs: a sunken channel, a step button with a
// chevron at each end and a thumb that carries the value. Every change of the position is
// posted to the parent as a command with the slider's identifier.
class CIconSlider : public QSlider
{
    Q_OBJECT

public:
    enum HotPart { HotThumb = 1, HotNear = 2, HotFar = 4 };
    static constexpr int kPageSize = 10;

    explicit CIconSlider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    void SetColors(COLORREF channel, COLORREF thumb, COLORREF thumbHot);
    void SetRangeAndPos(int min, int max, int pos);
    RECT GetThumbRect() const;

    // Event handlers, public so tests drive them.
    void OnTimer(int id);
    // -1 near the start, +1 near the end, 0 elsewhere; with apply the position moves by it.
    int StepFromPoint(QPoint point, bool apply);
    // While a click on the channel pages: one more page toward the point, unless the thumb has
    // reached it; whether it paged.
    bool PageFromPoint(QPoint point);
    int HotParts() const { return m_hotParts; }
    bool IsDragging() const { return m_dragging; }
    bool DelayTimerRunning() const { return m_delayTimer.isActive(); }
    bool RepeatTimerRunning() const { return m_repeatTimer.isActive(); }
    // Whether the value fits on the thumb and is drawn there.
    bool ValueTextShown() const;

    QString m_valueFormat = QStringLiteral("%d");
    COLORREF m_channelColor = 0xC0C0C0;
    COLORREF m_buttonHotColor = 0; // 0: the channel colour offset by +25
    COLORREF m_thumbColor = 0xC0C0C0;
    COLORREF m_thumbHotColor = 0; // 0: the thumb colour offset by +25
    // The thumb carries the value text: its length is the room the text gets, 36 pixels at the
    // default font, grown with the font of the window the slider is made in. A thumb shorter
    // than kMinThumbLength (0: no room for the text) is drawn and grabbed at that length.
    int m_thumbLength = 36;
    static constexpr int kMinThumbLength = 4;
    int m_buttonSize = 15;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool Vertical() const { return orientation() == Qt::Vertical; }
    int Along(QPoint p) const { return Vertical() ? p.y() : p.x(); }
    int Span() const { return Vertical() ? height() : width(); }
    int HitParts(QPoint p) const;
    int ThumbLength() const { return std::max(m_thumbLength, kMinThumbLength); }
    void Notify();
    QString ValueText() const;

    int m_dragOffset = 0;
    int m_pageDirection = 0; // -1 or +1 while a click on the channel pages
    int m_hotParts = 0;
    bool m_dragging = false;
    bool m_captured = false;
    QTimer m_delayTimer;
    QTimer m_repeatTimer;
};
