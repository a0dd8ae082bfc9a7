#pragma once

// What a canvas starts with when the main window opens: the remembered tool,
// pen size, brush colours with their alphas, the edit-area background and the
// painting switches. One function, so that anything replaying strokes outside
// the window starts from the very same canvas.

struct SMainWindowSettings;
class CImagePaintArea;

namespace qn::app {

void ApplySettingsToCanvas(const SMainWindowSettings& settings, CImagePaintArea& canvas);

} // namespace qn::app
