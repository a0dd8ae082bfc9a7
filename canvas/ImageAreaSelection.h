#pragma once

// The picture view of the import window without the window: the picture at its
// own size, the selected area in picture pixels, and the arithmetic of drawing,
// moving and resizing that area with the mouse and of scrolling a picture larger
// than the view. The widget paints what this holds and feeds it mouse positions
// in client coordinates; every call that returns true wants the parent told that
// the selection changed.

#include "image/Dib.h"
#include "platform/IoResult.h"
#include "platform/SizeLimits.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <string>

// A zone of the selection: column and row 0, 1 or 2 each ((1, 1) inside, the
// others the handles), or (-1, -1) for none.
struct SAreaZone
{
    int column = -1;
    int row = -1;
    friend bool operator==(const SAreaZone&, const SAreaZone&) = default;
};

constexpr SAreaZone kZoneNone {};
constexpr SAreaZone kZoneInside { 1, 1 };

enum EAreaDrag : int { kAreaDragNone = 0, kAreaDragMove = 1, kAreaDragResize = 2 };

// Scrolling steps of the view, in pixels.
constexpr int kAreaLineStep = 1;
constexpr int kAreaPageStep = 40;
constexpr int kAreaWheelStep = 40;
// Scrolling to a selection leaves this much of the picture before it in view.
constexpr int kAreaScrollLead = 30;
// Auto-scroll while a drag is held outside the view.
constexpr int kAreaScrollTimer = 55;
constexpr int kAreaScrollIntervalMs = 50;

// The largest picture the view holds at its own size, the one limit of every picture taken
// whole (platform/SizeLimits.h), whether it comes from a file, a paste or a scanned folder. A
// larger one is read smaller, by a whole factor, where its reader can (PNG without interlacing,
// JPEG of one scan, lossy WebP), and refused with this limit named otherwise.
constexpr int64_t kMaxAreaPicturePixels = kMaxWholePicturePixels;

class CImageAreaSelection
{
public:
    CImageAreaSelection();

    // Pictures. Each selects the whole picture and scrolls to it; an empty
    // picture changes nothing.
    void SetImage(const CDib& image);
    // A picture without an alpha channel: it is shown opaque.
    void SetBitmap(const CDib& bitmap);
    // The picture's bit depth, or 0 with the reason; a failure empties the view
    // with clearOnFailure and leaves the old picture otherwise. A picture of more than
    // kMaxAreaPicturePixels is read smaller or refused.
    int LoadFile(const std::string& path, bool clearOnFailure, IoResult* result = nullptr);
    // Empties the view: no picture, nothing selected from it.
    void Clear();
    bool HasPicture() const { return m_picture.GetWidth() > 0; }
    const CDib& Picture() const { return m_picture; }
    // The picture over the checkerboard, made once per picture.
    const CDib& DisplayImage() const { return m_display; }

    RECT GetSelection() const { return m_selection; }
    // With a drag mode above 0, the rectangle is normalised as that drag with
    // that zone would be. Nothing happens without a picture.
    void SetSelection(RECT selection, int dragMode, SAreaZone zone, bool scrollTo);
    // 0 for no limit.
    void SetMaxSelectionSize(int width, int height);
    void SetMinSelectionSize(int width, int height);
    void SetViewOnly(bool viewOnly) { m_viewOnly = viewOnly; }
    bool IsViewOnly() const { return m_viewOnly; }
    void SetScrolling(bool scrolling);

    // The view's area without scroll bars, and the scroll bars' thickness; the
    // core decides which bars are needed. onlyIfResized skips an unchanged area.
    void UpdateLayout(SIZE area, int barThickness, bool onlyIfResized);
    SIZE ClientSize() const { return m_client; }
    bool HorizontalBar() const { return m_scrolling && m_scrollMaxX > 0; }
    bool VerticalBar() const { return m_scrolling && m_scrollMaxY > 0; }
    int ScrollX() const { return m_scrollX; }
    int ScrollY() const { return m_scrollY; }
    int ScrollMaxX() const { return m_scrollMaxX; }
    int ScrollMaxY() const { return m_scrollMaxY; }
    // Clamped to 0..the maximum.
    void ScrollTo(int x, int y);

    // Where the widget draws: the display image's shown part from SourceOffset
    // to DrawOrigin, of ShownSize; GetImageOrigin is picture pixel (0, 0).
    POINT DrawOrigin() const;
    POINT SourceOffset() const;
    SIZE ShownSize() const;
    POINT GetImageOrigin() const;

    SAreaZone HitTest(POINT point) const;
    // The zone whose cursor shows: a drag's own zone while it runs.
    SAreaZone CursorZone(POINT point, bool leftShift) const;

    bool OnLButtonDown(POINT point, bool leftShift);
    bool OnMouseMove(POINT point);
    bool OnLButtonUp();
    // Auto-scroll with the cursor outside the view; false when no drag runs
    // (the timer is then no longer needed).
    bool OnScrollTimer(POINT cursor);
    void OnMouseWheel(int delta, bool shift);

    // The selected part of the picture stretched, pixels averaged, onto target's
    // rectangle (0, 0, width, height); a target without pixels is made that size.
    // Nothing happens without a picture.
    void DrawSelectionTo(CDib* target, int width, int height) const;

    int DragMode() const { return m_dragMode; }
    // A drag has moved or resized the selection since it started.
    bool DragChanged() const { return m_dragChanged; }

private:
    int Margin() const { return m_viewOnly ? 0 : 1; }
    void NewPicture();
    void NormalizeSelection();
    bool WholePictureSelected() const;

    bool m_scrolling = true;
    bool m_viewOnly = false;
    CDib m_picture;
    CDib m_display;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    SIZE m_area {};
    int m_barThickness = 0;
    SIZE m_client {};
    RECT m_selection { 0, 0, 32, 32 };
    int m_scrollX = 0;
    int m_scrollY = 0;
    int m_scrollMaxX = 0;
    int m_scrollMaxY = 0;
    int m_maxWidth = 0;
    int m_maxHeight = 0;
    int m_minWidth = 1;
    int m_minHeight = 1;
    int m_dragMode = kAreaDragNone;
    SAreaZone m_hit {};
    POINT m_anchor {};
    bool m_dragChanged = false;
};

// What a status bar beside the view shows once a picture file is loaded.
struct SAreaStatusTexts
{
    std::string picture; // " 640x480x24"
    std::string fileSize; // " 12.5 KB"
    std::string path; // " " and the path
};
// The file's size is 0 when it cannot be read.
SAreaStatusTexts AreaStatusTexts(int width, int height, int depth, const std::string& path);
// A size in the largest unit that leaves more than 1024 of the next smaller one, with one
// decimal: kilobytes at least, so a small file reads " 0.5 KB".
std::string AreaFileSizeText(uint64_t bytes);
