/*
 * Reads the colour of one pixel through a replaceable sampler. The default grabs the whole screen
 * under the xcb platform. On other platforms, or when that grab yields nothing, it falls back to
 * having this program's own top-level window under the point paint that pixel. SetScreenSampler
 * installs another sampler behind a global pointer, and GetScreenSampler prefers that pointer over
 * the default.
 */
#include "ui/ScreenSampler.h"

#include "ui/GdiPaint.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace qn::ui {

namespace {

std::optional<COLORREF> PixelOf(const QPixmap& pixmap)
{
    if (pixmap.isNull())
        return std::nullopt;
    const QImage image = pixmap.toImage();
    if (image.isNull())
        return std::nullopt;
    // The grab is 1 x 1, so its only pixel is at 0,0. A null pixmap or image yields nothing.
    return ToColorRef(image.pixelColor(0, 0));
}

// Only this program's windows: the top-level window under the point paints itself into a
// one-pixel picture.
std::optional<COLORREF> OwnWindowPixel(QPoint global)
{
    QWidget* under = QApplication::widgetAt(global);
    // Nothing when the point is over no widget of this program, such as another program's window.
    if (!under)
        return std::nullopt;
    QWidget* window = under->window();
    return PixelOf(window->grab(QRect(window->mapFromGlobal(global), QSize(1, 1))));
}

class DesktopSampler : public ScreenSampler
{
public:
    std::optional<COLORREF> ColorAt(QPoint global) override
    {
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            if (QScreen* screen = QGuiApplication::screenAt(global)) {
                // Window 0 is the whole screen, addressed from the screen's own corner.
                const QPoint at = global - screen->geometry().topLeft();
                if (auto colour = PixelOf(screen->grabWindow(0, at.x(), at.y(), 1, 1)))
                    return colour;
            }
        }
        return OwnWindowPixel(global);
    }
};

DesktopSampler g_desktopSampler;
ScreenSampler* g_sampler = nullptr;

} // namespace

ScreenSampler& GetScreenSampler()
{
    return g_sampler ? *g_sampler : g_desktopSampler;
}

void SetScreenSampler(ScreenSampler* sampler)
{
    g_sampler = sampler;
}

} // namespace qn::ui
