#include "ui/DialogUnits.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace qn::ui {

namespace {

// The font the base units of 6 x 13 stand for: Qt's default desktop font, 9 points at 96 DPI.
constexpr const char* kDefaultFontFamily = "Sans Serif";
constexpr int kDefaultFontPixels = 12;

// The average width of the font's letters and the height of its lines, as a dialog's base units
// are measured.
QPointF Measure(const QFont& font)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetricsF metrics(font);
    return QPointF(metrics.horizontalAdvance(letters) / letters.size(), metrics.height());
}

QPointF DefaultFontMeasure()
{
    static const QPointF measure = [] {
        QFont font(QString::fromLatin1(kDefaultFontFamily));
        font.setPixelSize(kDefaultFontPixels);
        return Measure(font);
    }();
    return measure;
}

int Round(qreal value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

CDialogUnits CDialogUnits::OfFont(const QFont& font)
{
    // Windows are laid out on the interface thread only, and take few fonts between them.
    static QHash<QString, CDialogUnits> known;
    const QString key = font.key();
    if (auto it = known.constFind(key); it != known.constEnd())
        return *it;
    const QPointF reference = DefaultFontMeasure();
    const QPointF measure = Measure(font);
    CDialogUnits units;
    // A font smaller than the default keeps the default's units: the windows' pictures and the
    // style's paddings around a text do not shrink with the font, so a layout shrunk with it
    // would cut them (the menu bar would hide every menu behind its overflow button).
    if (reference.x() > 0 && reference.y() > 0 && measure.x() > 0 && measure.y() > 0)
        units = CDialogUnits(std::max<qreal>(kDialogBaseUnitX, kDialogBaseUnitX * measure.x() / reference.x()),
            std::max<qreal>(kDialogBaseUnitY, kDialogBaseUnitY * measure.y() / reference.y()));
    known.insert(key, units);
    return units;
}

CDialogUnits CDialogUnits::Of(const QWidget* window)
{
    return window ? OfFont(window->font()) : CDialogUnits();
}

int CDialogUnits::ToPixelsX(int units) const
{
    return Round(units * m_baseX / 4);
}

int CDialogUnits::ToPixelsY(int units) const
{
    return Round(units * m_baseY / 8);
}

QRect CDialogUnits::Rect(int x, int y, int width, int height) const
{
    const int left = ToPixelsX(x);
    const int top = ToPixelsY(y);
    return QRect(left, top, ToPixelsX(x + width) - left, ToPixelsY(y + height) - top);
}

QSize CDialogUnits::Size(int width, int height) const
{
    return QSize(ToPixelsX(width), ToPixelsY(height));
}

int CDialogUnits::ScaleX(int pixels) const
{
    return Round(pixels * m_baseX / kDialogBaseUnitX);
}

int CDialogUnits::ScaleY(int pixels) const
{
    return Round(pixels * m_baseY / kDialogBaseUnitY);
}

int CDialogUnits::UnscaleX(int pixels) const
{
    return Round(pixels * kDialogBaseUnitX / m_baseX);
}

int CDialogUnits::UnscaleY(int pixels) const
{
    return Round(pixels * kDialogBaseUnitY / m_baseY);
}

QRect CDialogUnits::ScaledRect(int x, int y, int width, int height) const
{
    const int left = ScaleX(x);
    const int top = ScaleY(y);
    return QRect(left, top, ScaleX(x + width) - left, ScaleY(y + height) - top);
}

} // namespace qn::ui
