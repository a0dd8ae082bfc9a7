#include "app/CanvasSettings.h"

#include "app/MainWindowSettings.h"
#include "canvas/ImagePaintArea.h"

namespace qn::app {

void ApplySettingsToCanvas(const SMainWindowSettings& settings, CImagePaintArea& canvas)
{
    // The settings first: taking the select tool stores an undo state, which must not hold
    // the canvas's defaults instead of the user's background.
    canvas.SetPaintSettings(settings.paint);
    canvas.SetTool(ClampLastTool(settings.lastTool) - kFirstToolButton);
    // Taking the remembered tool is no edit: a canvas that starts has nothing to undo.
    if (CUndoHistory* history = canvas.GetHistory())
        history->Reset();
}

} // namespace qn::app
