#include "canvas/ToolCursorArt.h"

#include "image/PaintOptions.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

constexpr uint32_t kInk = 0xFF000000;
constexpr uint32_t kPaper = 0xFFFFFFFF;
constexpr double kRootHalf = 0.70710678118654752;

// Shapes are placed on a grid of kToolCursorSide units, one unit per logical pixel. A unit
// cell is a whole device pixel block; continuous unit coordinates are pixel edges, so a
// shape lands where it would on a one-to-one screen.
class CursorSketch
{
public:
    CursorSketch(CPaintDib& image, int side)
        : m_image(image)
        , m_scale(side / double(kToolCursorSide))
        , m_pen(std::max(1, int(std::lround(m_scale))))
    {
    }

    int Pen() const { return m_pen; }
    int Cell(double unit) const { return int(std::lround(unit * m_scale)); }
    // The device pixel at the middle of unit cell (x, y).
    POINT CellCentre(int x, int y) const
    {
        return { int(std::floor((x + 0.5) * m_scale)), int(std::floor((y + 0.5) * m_scale)) };
    }

    // Unit cells [x0, x1) x [y0, y1), snapped to whole device pixels so lines stay sharp.
    void Bar(double x0, double y0, double x1, double y1, uint32_t colour = kInk)
    {
        m_image.FillRect(Cell(x0), Cell(y0), Cell(x1) - 1, Cell(y1) - 1, colour);
    }
    // Outline of a one-unit frame around unit cells [x0, x1) x [y0, y1).
    void Frame(double x0, double y0, double x1, double y1)
    {
        Bar(x0, y0, x1, y0 + 1);
        Bar(x0, y1 - 1, x1, y1);
        Bar(x0, y0, x0 + 1, y1);
        Bar(x1 - 1, y0, x1, y1);
    }
    void Ellipse(double x0, double y0, double x1, double y1)
    {
        m_image.DrawEllipse(Cell(x0), Cell(y0), Cell(x1) - 1, Cell(y1) - 1, kInk, m_pen);
    }
    void Disc(double x0, double y0, double x1, double y1)
    {
        m_image.FillEllipse(Cell(x0), Cell(y0), Cell(x1) - 1, Cell(y1) - 1, kInk);
    }
    // Points in continuous unit coordinates, as x, y pairs.
    void Polygon(std::initializer_list<double> units, uint32_t colour = kInk)
    {
        std::vector<double> points = Device(units);
        m_image.FillPolygon(int(points.size() / 2), points.data(), colour, 0);
    }
    void Polyline(std::initializer_list<double> units, int unitsWide, uint32_t colour = kInk)
    {
        std::vector<double> points = Device(units);
        m_image.DrawPolyline(int(points.size() / 2), points.data(), colour, m_pen * unitsWide, 0);
    }

private:
    // The painting library puts an integer coordinate on a pixel's centre.
    std::vector<double> Device(std::initializer_list<double> units) const
    {
        std::vector<double> points;
        for (double u : units)
            points.push_back(u * m_scale - 0.5);
        return points;
    }

    CPaintDib& m_image;
    double m_scale;
    int m_pen;
};

// A point of a tool held slanted toward the lower left: t units along its axis from the
// tip, w units across it (positive toward the lower right).
struct Slant
{
    double tipX, tipY;
    double X(double t, double w) const { return tipX + (t + w) * kRootHalf; }
    double Y(double t, double w) const { return tipY + (w - t) * kRootHalf; }
};

// Puts a white rim under the black ink, as wide as a line, so every shape shows on any
// background; partly covered edges get a partly covered rim.
void AddWhiteOutline(CPaintDib& image, int radius)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    uint32_t* pixels = image.GetPixels();
    const int stride = image.GetStride();
    std::vector<uint8_t> ink(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ink[size_t(y) * size_t(width) + size_t(x)]
                = uint8_t(pixels[size_t(y) * size_t(stride) + size_t(x)] >> 24);
    // A round brush, but one that still closes diagonal gaps at radius 1.
    const int reach = radius * radius + radius;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int rim = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (dx * dx + dy * dy <= reach && nx >= 0 && ny >= 0 && nx < width && ny < height)
                        rim = std::max(rim, int(ink[size_t(ny) * size_t(width) + size_t(nx)]));
                }
            }
            const int a = ink[size_t(y) * size_t(width) + size_t(x)];
            const int below = rim * (255 - a) / 255; // the rim's share that the ink leaves visible
            const int alpha = a + below;
            const uint32_t grey = alpha == 0 ? 0 : uint32_t(255 * below / alpha);
            pixels[size_t(y) * size_t(stride) + size_t(x)]
                = uint32_t(alpha) << 24 | grey << 16 | grey << 8 | grey;
        }
    }
}

// Crosshair tools share the cross, centred on the acting pixel; the tool's figure sits at
// the lower right, clear of the pixels being aimed at.
constexpr int kCrossCentre = 9;
constexpr int kCrossArm = 8;

void DrawCross(CursorSketch& s)
{
    const double c = kCrossCentre;
    s.Bar(c - kCrossArm, c, c + kCrossArm + 1, c + 1);
    s.Bar(c, c - kCrossArm, c + 1, c + kCrossArm + 1);
}

void DrawPencil(CursorSketch& s)
{
    const Slant p { 2, 30 };
    s.Polygon({ p.X(0, 0), p.Y(0, 0), p.X(7, -3), p.Y(7, -3), p.X(7, 3), p.Y(7, 3) });
    s.Polygon(
        { p.X(8, -3), p.Y(8, -3), p.X(24, -3), p.Y(24, -3), p.X(24, 3), p.Y(24, 3), p.X(8, 3), p.Y(8, 3) });
    s.Polygon({ p.X(25, -3), p.Y(25, -3), p.X(28, -3), p.Y(28, -3), p.X(28, 3), p.Y(28, 3), p.X(25, 3),
        p.Y(25, 3) });
    s.Bar(2, 29, 3, 30); // the lead's point, whole, under the hotspot
}

void DrawPencilLights(CursorSketch& s)
{
    const Slant p { 2, 30 };
    s.Polyline({ p.X(11, 0), p.Y(11, 0), p.X(22, 0), p.Y(22, 0) }, 1, kPaper);
}

void DrawDropper(CursorSketch& s)
{
    const Slant p { 2, 30 };
    s.Polygon({ p.X(0, -0.8), p.Y(0, -0.8), p.X(13, -1.6), p.Y(13, -1.6), p.X(13, 1.6), p.Y(13, 1.6),
        p.X(0, 0.8), p.Y(0, 0.8) });
    s.Polygon({ p.X(13, -4), p.Y(13, -4), p.X(15.5, -4), p.Y(15.5, -4), p.X(15.5, 4), p.Y(15.5, 4),
        p.X(13, 4), p.Y(13, 4) });
    s.Polygon({ p.X(16.5, -2.8), p.Y(16.5, -2.8), p.X(24, -2.8), p.Y(24, -2.8), p.X(26.5, -1.6),
        p.Y(26.5, -1.6), p.X(27.3, 0), p.Y(27.3, 0), p.X(26.5, 1.6), p.Y(26.5, 1.6), p.X(24, 2.8),
        p.Y(24, 2.8), p.X(16.5, 2.8), p.Y(16.5, 2.8) });
    s.Bar(2, 29, 3, 30);
}

// A pail tipped toward the lower left, pouring a drop; the drop is where the fill starts.
void DrawPail(CursorSketch& s)
{
    const Slant lip { 10, 20 };
    s.Polygon({ lip.X(0, -7), lip.Y(0, -7), lip.X(12, -5.5), lip.Y(12, -5.5), lip.X(12, 5.5), lip.Y(12, 5.5),
        lip.X(0, 7), lip.Y(0, 7) });
    s.Polyline({ lip.X(-0.5, 0), lip.Y(-0.5, 0), 4.5, 25 }, 2);
    s.Disc(2, 25, 7, 30);
}

void DrawPailRim(CursorSketch& s)
{
    const Slant lip { 10, 20 };
    s.Polyline({ lip.X(2, -5.5), lip.Y(2, -5.5), lip.X(2, 5.5), lip.Y(2, 5.5) }, 1, kPaper);
}

} // namespace

bool DrawToolCursor(CanvasCursor cursor, int side, ToolCursorPicture& out)
{
    switch (cursor) {
    case CanvasCursor::Pen:
    case CanvasCursor::Fill:
    case CanvasCursor::Line:
    case CanvasCursor::Rectangle:
    case CanvasCursor::Ellipse:
    case CanvasCursor::PickColor:
    case CanvasCursor::Polyline:
        break;
    default:
        return false;
    }
    ArtworkPaintingScope options;
    out.image.Create(side, side, true);
    out.image.Fill(0);
    CursorSketch s(out.image, side);
    switch (cursor) {
    case CanvasCursor::Pen:
        DrawPencil(s);
        out.hotspot = s.CellCentre(2, 29);
        break;
    case CanvasCursor::PickColor:
        DrawDropper(s);
        out.hotspot = s.CellCentre(2, 29);
        break;
    case CanvasCursor::Fill:
        DrawPail(s);
        out.hotspot = s.CellCentre(4, 27);
        break;
    default:
        DrawCross(s);
        out.hotspot = s.CellCentre(kCrossCentre, kCrossCentre);
        break;
    }
    // Smoothing a one-pixel figure only greys it.
    g_antiAliasing = s.Pen() > 1;
    switch (cursor) {
    case CanvasCursor::Line:
        s.Polyline({ 19.5, 29.5, 29.5, 19.5 }, 1);
        break;
    case CanvasCursor::Rectangle:
        s.Frame(19, 20, 31, 30);
        break;
    case CanvasCursor::Ellipse:
        s.Ellipse(18, 20, 31, 30);
        break;
    case CanvasCursor::Polyline:
        s.Polyline({ 19.5, 29.5, 21.5, 20.5, 26.5, 26.5, 29.5, 19.5 }, 1);
        break;
    default:
        break;
    }
    AddWhiteOutline(out.image, s.Pen());
    if (cursor == CanvasCursor::Pen)
        DrawPencilLights(s);
    if (cursor == CanvasCursor::Fill)
        DrawPailRim(s);
    return true;
}
