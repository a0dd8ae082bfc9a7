#pragma once

#include "platform/WinTypes.h"

#include <QPoint>
#include <optional>

// Reading the colour of one pixel of the desktop. On X11 (and Xvfb) any pixel of any window
// can be read; where the display server keeps other programs' windows to themselves
// (Wayland), only the pixels of this program's own windows are known.
namespace qn::ui {

class ScreenSampler
{
public:
    virtual ~ScreenSampler() = default;
    // The colour at a point in global coordinates; nothing when it cannot be read.
    virtual std::optional<COLORREF> ColorAt(QPoint global) = 0;
};

// The installed sampler, or the default one for the platform Qt runs on.
ScreenSampler& GetScreenSampler();
// null restores the default. The caller keeps ownership.
void SetScreenSampler(ScreenSampler* sampler);

} // namespace qn::ui
