/*
 * A fake CanvasHost that stores every call from the canvas in public fields, and a fixture that
 * joins an image, an undo history and a canvas using that host. Counters and flags record
 * repaints, undo and redo state and notices; cursor position, grid and dialog state are answers
 * that tests set. Painting options and canvas globals are reset on construction and destruction,
 * so each test starts from the defaults and leaves them behind.
 */
#pragma once

#include "canvas/CanvasHost.h"
#include "canvas/ImagePaintArea.h"
#include "image/PaintOptions.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace qn::test {

// Records what the canvas asks of its window, and answers with settable values.
class FakeCanvasHost : public CanvasHost
{
public:
    void SetModified() override { ++modifiedCalls; }
    void EnableUndo(bool enable) override { undoEnabled = enable; }
    void EnableRedo(bool enable) override { redoEnabled = enable; }
    void PostCanvasNotice(int code) override { notices.push_back(code); }
    bool GridVisible() const override { return grid; }
    bool EffectDialogOpen() const override { return effectDialogOpen; }
    void Invalidate() override { ++invalidations; }
    void UpdateNow() override { ++immediateRepaints; }
    void RepaintLinkedWindows() override { ++linkedRepaints; }
    void ScrollBarsChanged() override { ++scrollBarChanges; }
    // Each CanvasStatus value indexes one of the three stored strings; a later call for the same
    // window replaces the text.
    void SetStatusText(CanvasStatus window, const std::string& text) override
    {
        status[size_t(window)] = text;
    }
    void SetCursor(CanvasCursor c) override { cursor = c; }
    void SetCapture() override { capture = true; }
    void ReleaseCapture() override { capture = false; }
    bool HasCapture() const override { return capture; }
    POINT CursorPos() const override { return cursorPos; }
    // Setting a timer id again replaces its interval; KillTimer erases the entry, so an empty map
    // means no timer is running.
    void SetTimer(int id, int ms) override { timers[id] = ms; }
    void KillTimer(int id) override { timers.erase(id); }

    int modifiedCalls = 0;
    bool undoEnabled = false;
    bool redoEnabled = false;
    std::vector<int> notices;
    bool grid = false;
    bool effectDialogOpen = false;
    int invalidations = 0;
    int immediateRepaints = 0;
    int linkedRepaints = 0;
    int scrollBarChanges = 0;
    std::array<std::string, 3> status;
    CanvasCursor cursor = CanvasCursor::Default;
    bool capture = false;
    // The cursor starts far outside any image, so the canvas sees a real position only once Stroke
    // sets one.
    POINT cursorPos { -1000, -1000 };
    std::map<int, int> timers;
};

// A canvas on a 32 x 32 image at zoom 1 in a view one pixel larger, so that
// client points are image points.
struct CanvasFixture
{
    CanvasFixture(int width = 32, int height = 32, uint32_t fill = 0xFFFFFFFF)
    {
        ResetPaintingOptions();
        ResetCanvasGlobals();
        image.Create(width, height, false);
        image.Fill(fill);
        canvas.SetViewSize(width + 1, height + 1);
        canvas.SetImage(&image, &history);
        canvas.SetZoom(1);
    }
    ~CanvasFixture()
    {
        ResetPaintingOptions();
        ResetCanvasGlobals();
    }

    uint32_t At(int x, int y) const
    {
        // Pixels are read row by row with the stride counted in pixels; the product is formed in
        // size_t so large images do not overflow int.
        return image.GetPixels()[size_t(y) * size_t(image.GetStride()) + size_t(x)];
    }

    // A whole stroke: press, moves through the points, release at the last.
    void Stroke(std::vector<POINT> points, bool right = false, unsigned flags = 0)
    {
        // The button bit goes with the press and each move but not with the release, which gets
        // only the extra flags. cursorPos is updated before each event so that CursorPos matches
        // the point passed in.
        const unsigned button = right ? kMouseRight : kMouseLeft;
        host.cursorPos = points.front();
        if (right)
            canvas.OnRButtonDown(button | flags, points.front());
        else
            canvas.OnLButtonDown(button | flags, points.front());
        for (size_t i = 1; i < points.size(); ++i) {
            host.cursorPos = points[i];
            canvas.OnMouseMove(button | flags, points[i]);
        }
        if (right)
            canvas.OnRButtonUp(flags, points.back());
        else
            canvas.OnLButtonUp(flags, points.back());
    }

    // Declaration order builds host, image and history before canvas, which receives &host, and
    // destroys canvas first.
    FakeCanvasHost host;
    CPaintDib image;
    CUndoHistory history;
    CImagePaintArea canvas { &host };
};

} // namespace qn::test
