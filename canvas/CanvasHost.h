#pragma once

// What the canvas needs of the window around it. The canvas widget and the
// main window implement it together; tests fake it. Every call is made on the
// user-interface thread.

#include "canvas/Tools.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <string>

// Notices the canvas posts to the main window (queued, never sent): code 0
// after it changed the tool or the colours itself (undo, redo, a pick), so the
// main window re-reads them; 0xFFFF after a hotspot was set, so the document
// takes the canvas's anchor point.
constexpr int kCanvasNoticeChanged = 0;
constexpr int kCanvasNoticeHotspot = 0xFFFF;

// The three status windows the canvas writes.
enum class CanvasStatus { Position = 0, Size = 1, Colour = 2 };

class CanvasHost
{
public:
    virtual ~CanvasHost() = default;

    // The document.
    virtual void SetModified() = 0;
    virtual void EnableUndo(bool enable) = 0;
    virtual void EnableRedo(bool enable) = 0;
    virtual void PostCanvasNotice(int code) = 0;

    // Settings of the main window that the tools read.
    virtual bool GridVisible() const = 0;
    virtual bool EffectDialogOpen() const = 0;

    // The canvas window.
    virtual void Invalidate() = 0; // repaint later
    virtual void UpdateNow() = 0; // the picture changed: repaint in the window's next pass
    virtual void RepaintLinkedWindows() = 0; // the image strip follows an edit
    virtual void ScrollBarsChanged() = 0;
    virtual void SetStatusText(CanvasStatus window, const std::string& text) = 0;
    virtual void SetCursor(CanvasCursor cursor) = 0;
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual bool HasCapture() const = 0;
    // The mouse position in the canvas's client coordinates (outside the
    // client area when the pointer is elsewhere).
    virtual POINT CursorPos() const = 0;
    virtual void SetTimer(int id, int milliseconds) = 0;
    virtual void KillTimer(int id) = 0;
};
