#pragma once

// The undo history of one document image. The document keeps one history per
// image slot; the canvas points at the current image's history and pushes a
// snapshot before every edit. A snapshot holds everything an edit can change:
// the pixels (for a floating selection, the base under it), the floating
// layer, the selection, the active tool, the background colour and the depth
// the image is saved with.

#include "image/PaintDib.h"
#include "platform/WinTypes.h"

#include <array>
#include <cstddef>

// Snapshots live in states 1..kMaxUndoStates; state 0 is never written, so the
// array has one slot more. The first undo also pushes the present image, so a
// full history offers kMaxUndoStates - 1 undo steps.
constexpr int MAX_UNDO_STATES = 50;
constexpr int kUndoStates = MAX_UNDO_STATES + 1;

class CUndoState
{
public:
    CPaintDib image; // pixel snapshot; empty when released
    CPaintDib layer; // pixel snapshot of the floating layer; empty when there is none
    RECT selection { kUnsetRectLeft, 0, 0, 0 };
    int tool = 0;
    COLORREF background = 0;
    // The image's depth label; 0 when the state was stored without one, and
    // restoring it then leaves the depth alone.
    unsigned depth = 0;

    void Store(const CDib* image, const CDib* layer);
    void CopyPixelsFrom(const CUndoState& other);
    void Release();
    bool HasImage() const { return m_imageBytes != 0; }
    bool HasLayer() const { return m_layerBytes != 0; }
    // Bytes of snapshot pixels the state holds (a snapshot answers size
    // queries as an empty image, so the count is kept beside it).
    size_t PixelBytes() const { return m_imageBytes + m_layerBytes; }

private:
    size_t m_imageBytes = 0;
    size_t m_layerBytes = 0;
};

class CUndoHistory
{
public:
    CUndoHistory() = default;
    CUndoHistory(const CUndoHistory&) = delete;
    CUndoHistory& operator=(const CUndoHistory&) = delete;

    void Reset();
    // Stores a snapshot at the position and advances it, discarding the redo
    // branch. A null image or layer leaves that part of the state empty.
    void Push(const CDib* image, const CDib* layer, int tool, RECT selection, COLORREF background,
        unsigned depth = 0);
    void CopyFrom(const CUndoHistory& other);
    // Steps back one state and restores its image into dst (position at least
    // 2); with keepPosition the position is advanced again, so the same
    // snapshot can be restored any number of times.
    void RestoreImage(CDib* dst, bool keepPosition);
    // Forgets the states a redo would bring back.
    void DiscardRedo();

    bool CanUndo() const { return nCount >= 2; }
    bool CanRedo() const { return nCount < nTotal; }
    const CUndoState& State(int index) const { return m_states[size_t(index)]; }
    CUndoState& State(int index) { return m_states[size_t(index)]; }
    // Bytes of snapshot pixels the history holds now.
    size_t PixelBytes() const;

    // 1 + the number of snapshots below the current one.
    int nCount = 1;
    // End of the redo range.
    int nTotal = 1;

private:
    std::array<CUndoState, kUndoStates> m_states;
};
