#pragma once

#include <QRect>

class QFont;
class QWidget;

namespace qn::ui {

// The base units of the default desktop font (9-point Sans Serif) at 96 DPI.
constexpr int kDialogBaseUnitX = 6;
constexpr int kDialogBaseUnitY = 13;

// The dialog units of one font: its base units are 6 x 13 pixels at the default desktop font and
// 96 DPI, growing with the font's average character width and its height, so that a layout in
// these units holds its texts at any font. A smaller font keeps the default's units. x units are x * baseX / 4 pixels, y units
// y * baseY / 8.
class CDialogUnits
{
public:
    // The default font's units.
    CDialogUnits() = default;
    CDialogUnits(qreal baseX, qreal baseY)
        : m_baseX(baseX)
        , m_baseY(baseY)
    {
    }
    static CDialogUnits OfFont(const QFont& font);
    // The units of the font the window uses.
    static CDialogUnits Of(const QWidget* window);

    qreal BaseX() const { return m_baseX; }
    qreal BaseY() const { return m_baseY; }

    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;
    QRect Rect(int x, int y, int width, int height) const;
    QSize Size(int width, int height) const;

    // A length laid out in pixels at the default font, grown or shrunk as the units are.
    int ScaleX(int pixels) const;
    int ScaleY(int pixels) const;
    QRect ScaledRect(int x, int y, int width, int height) const;
    // A length in pixels at this font as the default font's pixels: what ScaleX and ScaleY take
    // back to it, for lengths kept in the settings independently of the font.
    int UnscaleX(int pixels) const;
    int UnscaleY(int pixels) const;

    bool operator==(const CDialogUnits&) const = default;

private:
    qreal m_baseX = kDialogBaseUnitX;
    qreal m_baseY = kDialogBaseUnitY;
};

} // namespace qn::ui
