#include "app/CanvasSettings.h"

#include "app/MainWindowSettings.h"
#include "canvas/ImagePaintArea.h"

namespace qn::app {

void ApplySettingsToCanvas(const SMainWindowSettings& settings, CImagePaintArea& canvas)
{
    canvas.SetTool(ClampLastTool(settings.lastTool) - kFirstToolButton);
    canvas.SetPaintSettings(settings.paint);
}

} // namespace qn::app
