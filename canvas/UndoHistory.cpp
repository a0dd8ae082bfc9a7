/*
 * Keeps each undo state's pixel snapshots together with their byte counts, and moves the history's
 * position over a fixed array of states. Push writes the state at the position, advances it and
 * releases what lay beyond; RestoreImage steps back and reads a snapshot out; CopyFrom rebuilds
 * another history's snapshots slot by slot through a plain image. Once the array is full, Push
 * rotates the oldest state to the top and reuses its slot.
 */
#include "canvas/UndoHistory.h"

#include <utility>

namespace {

// Returns the bytes now held: stride (counted in pixels) times height times four. A null source,
// or one without pixels, empties the snapshot and counts 0.
size_t StoreSnapshot(CPaintDib& snapshot, const CDib* source)
{
    if (!source || !source->GetPixels()) {
        snapshot.Destroy();
        return 0;
    }
    snapshot.StorePixels(source);
    return size_t(source->GetStride()) * size_t(source->GetHeight()) * sizeof(uint32_t);
}

} // namespace

void CUndoState::Store(const CDib* newImage, const CDib* newLayer)
{
    m_imageBytes = StoreSnapshot(image, newImage);
    m_layerBytes = StoreSnapshot(layer, newLayer);
}

void CUndoState::CopyPixelsFrom(const CUndoState& other)
{
    // A snapshot can only be read back by restoring it, so the copy goes
    // through a plain image.
    CPaintDib restored;
    other.image.RestorePixels(&restored);
    // The kept byte count, not the restored image, decides whether the other state had a snapshot;
    // with none, this state's snapshot is emptied.
    m_imageBytes = StoreSnapshot(image, other.m_imageBytes ? &restored : nullptr);
    restored.Destroy();
    other.layer.RestorePixels(&restored);
    m_layerBytes = StoreSnapshot(layer, other.m_layerBytes ? &restored : nullptr);
}

void CUndoState::Release()
{
    image.Destroy();
    layer.Destroy();
    m_imageBytes = m_layerBytes = 0;
}

void CUndoHistory::Reset()
{
    nCount = 1;
    nTotal = 1;
    for (CUndoState& state : m_states)
        state.Release();
}

void CUndoHistory::Push(
    const CDib* image, const CDib* layer, int tool, RECT selection, COLORREF background, unsigned depth)
{
    // With nCount 51 after 50 snapshots, the swaps carry state 1 up to slot 50 and shift 2..50
    // down to 1..49; nCount drops to 50 and Store overwrites the oldest in slot 50.
    if (nCount > MAX_UNDO_STATES) {
        // The oldest snapshot goes; swapping moves the pixel buffers without copying them.
        for (int i = 1; i < MAX_UNDO_STATES; ++i)
            std::swap(m_states[size_t(i)], m_states[size_t(i) + 1]);
        --nCount;
    }
    CUndoState& state = m_states[size_t(nCount)];
    state.tool = tool;
    state.selection = selection;
    state.background = background;
    state.depth = depth;
    state.Store(image, layer);
    ++nCount;
    for (int i = nCount; i < nTotal; ++i)
        m_states[size_t(i)].Release();
    nTotal = nCount;
}

void CUndoHistory::DiscardRedo()
{
    for (int i = nCount + 1; i <= nTotal && i < kUndoStates; ++i)
        m_states[size_t(i)].Release();
    nTotal = nCount;
}

void CUndoHistory::CopyFrom(const CUndoHistory& other)
{
    if (&other == this)
        return;
    nCount = other.nCount;
    nTotal = other.nTotal;
    for (size_t i = 0; i < m_states.size(); ++i) {
        const CUndoState& from = other.m_states[i];
        CUndoState& to = m_states[i];
        to.tool = from.tool;
        to.selection = from.selection;
        to.background = from.background;
        to.depth = from.depth;
        to.CopyPixelsFrom(from);
    }
}

void CUndoHistory::RestoreImage(CDib* dst, bool keepPosition)
{
    // Example: from nCount 3 the state in slot 2 is restored and nCount becomes 2.
    if (nCount < 2)
        return;
    --nCount;
    m_states[size_t(nCount)].image.RestorePixels(dst);
    if (keepPosition)
        ++nCount;
}

size_t CUndoHistory::PixelBytes() const
{
    size_t total = 0;
    for (const CUndoState& state : m_states)
        total += state.PixelBytes();
    return total;
}
