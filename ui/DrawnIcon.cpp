/*
 * Builds a QIcon backed by an engine that draws each square side only on first demand. Every clone
 * of the engine holds the same Shared record through a shared_ptr, so a side drawn through any
 * copy of the icon is drawn once for all copies. Each query (pixmap, scaledPixmap, paint,
 * actualSize) first calls Prepared to pick and draw the fitting side, then hands the request to a
 * plain QIcon holding the pixmaps drawn so far.
 */
#include "ui/DrawnIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <algorithm>
#include <memory>

namespace qn::ui {

namespace {

class CDrawnIconEngine : public QIconEngine
{
public:
    struct Shared
    {
        std::vector<int> sides; // ascending
        std::function<QPixmap(int)> draw;
        // One flag per entry of sides, at the same index.
        std::vector<bool> drawn;
        QIcon icon; // the sides drawn so far
    };

    explicit CDrawnIconEngine(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared))
    {
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Prepared(size).pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The side is picked in device pixels (size times scale), while the inner icon gets the
        // logical size and the scale.
        return Prepared(size * scale).pixmap(size, scale, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The device pixel ratio turns the logical rect into device pixels, so a high-DPI screen
        // draws a larger side; a painter without a device counts as ratio 1.
        Prepared(rect.size() * scale).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Prepared(size).actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int side : m_shared->sides)
            sizes.append(QSize(side, side));
        return sizes;
    }
    QString key() const override { return QStringLiteral("qn-drawn"); }
    // The clone shares m_shared, so copies of the icon share the sides drawn.
    QIconEngine* clone() const override { return new CDrawnIconEngine(m_shared); }

private:
    // The side an icon holding every side would pick for this size: the smallest whose area
    // is not below the size's, else the largest. That side is drawn now if it was not yet.
    const QIcon& Prepared(const QSize& size)
    {
        Shared& s = *m_shared;
        const qint64 area = qint64(size.width()) * size.height();
        // The area is in qint64 so a large request cannot overflow. Example with sides 16, 32, 48:
        // a 40x40 request has area 1600; 256 and 1024 are below it, 2304 is not, so 48 is picked;
        // a 64x64 request finds none and keeps the default, 48.
        size_t pick = s.sides.size() - 1;
        for (size_t i = 0; i < s.sides.size(); ++i) {
            if (qint64(s.sides[i]) * s.sides[i] >= area) {
                pick = i;
                break;
            }
        }
        if (!s.drawn[pick]) {
            s.drawn[pick] = true;
            s.icon.addPixmap(s.draw(s.sides[pick]));
        }
        return s.icon;
    }

    std::shared_ptr<Shared> m_shared;
};

} // namespace

QIcon DrawnIcon(std::vector<int> sides, std::function<QPixmap(int side)> draw)
{
    if (sides.empty())
        return {};
    // Sorting makes the first fitting side in Prepared the smallest one; the empty case returns
    // above because Prepared indexes the last side.
    std::sort(sides.begin(), sides.end());
    auto shared = std::make_shared<CDrawnIconEngine::Shared>();
    shared->drawn.assign(sides.size(), false);
    shared->sides = std::move(sides);
    shared->draw = std::move(draw);
    return QIcon(new CDrawnIconEngine(std::move(shared)));
}

} // namespace qn::ui
