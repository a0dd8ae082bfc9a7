#include "app/CanvasSettings.h"

#include "app/MainWindowSettings.h"
#include "canvas/ImagePaintArea.h"
#include "image/PaintOptions.h"

namespace qn::app {

void ApplySettingsToCanvas(const SMainWindowSettings& settings, CImagePaintArea& canvas)
{
    canvas.SetTool(ClampLastTool(settings.lastTool) - kFirstToolButton);
    canvas.SetPenSize(settings.penSize);
    canvas.SetFirstColor(settings.lastColor);
    canvas.SetBackgroundColor(settings.transpColor);
    canvas.SetSecondColor(settings.lastColor2);
    // The settings keep how transparent each brush is, the canvas how opaque.
    canvas.SetFirstAlpha(uint8_t(255 - (settings.transparency & 0xFF)));
    canvas.SetSecondAlpha(uint8_t(255 - (settings.transparency2 & 0xFF)));
    canvas.m_transparentMode = settings.transparentMode;
    g_antiAliasing = settings.antiAliasing;
    g_antiAliasingLevel = settings.antiAliasingLevel;
    g_lockedChannels = settings.lockedChannels & 0xFF000000u;
}

} // namespace qn::app
