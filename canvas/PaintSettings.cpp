#include "canvas/PaintSettings.h"

#include "image/PaintOptions.h"

LOGFONT DefaultTextFont()
{
    LOGFONT font;
    font.lfHeight = -11; // 8 points at 96 DPI
    font.SetFaceName("Liberation Sans");
    return font;
}

void ApplyPaintGlobals(const SPaintSettings& settings)
{
    g_antiAliasing = settings.antiAliasing;
    g_antiAliasingLevel = settings.antiAliasingLevel;
    g_transparentMode = settings.transparentMode;
    // The painting library guards only the alpha channel itself; the canvas guards the others.
    g_lockedChannels = settings.lockedChannels & 0xFF000000u;
    g_fitPatternToShape = settings.fitPatternToShape;
    if (settings.fillKind == 0 || !settings.fillPattern || !settings.fillPattern->CopyTo(&g_fillPattern))
        g_fillPattern.Destroy();
}
