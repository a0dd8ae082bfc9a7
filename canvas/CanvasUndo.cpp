/*
 * Keeps the canvas image in step with an undo history. SaveUndoState and PushUndoState push
 * snapshots, Undo and Redo move the history's nCount cursor and hand the chosen state to
 * RestoreState, and TakeState copies in a state given from outside. Both restore paths end in
 * AfterRestore, which posts a notice when the tool or background changed, resets the clip
 * rectangle and refreshes the zoom after a resize. While the select tool holds a selection, the
 * unmerged base image and the floating layer are saved and restored as a pair, and
 * CompositeFloatingLayer merges them back into the image.
 */
#include "canvas/ImagePaintArea.h"

void CImagePaintArea::SaveUndoState()
{
    if (!m_image || !m_history)
        return;
    m_host->SetModified();
    // With no depth pointer the state records 0, which RestoreState reads as "leave the depth
    // alone".
    const unsigned depth = m_depth ? *m_depth : 0;
    // With a floating selection the base image and the layer are stored separately, so an undo can
    // rebuild both instead of a flattened picture.
    if (HasSelection() && m_tool == TOOL_SELECT)
        m_history->Push(&m_baseImage, &m_floatingLayer, m_tool, m_selection, m_paint.background, depth);
    else
        m_history->Push(m_image, nullptr, m_tool, m_selection, m_paint.background, depth);
    // After a new snapshot the host shows undo as available and redo as unavailable.
    m_host->EnableUndo(true);
    m_host->EnableRedo(false);
}

void CImagePaintArea::PushUndoState(
    const CDib& image, const CDib* layer, RECT selection, int tool, unsigned depth)
{
    if (!m_image || !m_history)
        return;
    m_host->SetModified();
    m_history->Push(
        &image, layer && layer->GetPixels() ? layer : nullptr, tool, selection, m_paint.background, depth);
    m_host->EnableUndo(true);
    m_host->EnableRedo(false);
}

void CImagePaintArea::Undo(bool redraw, bool keepPosition)
{
    // Undo needs at least two states: the one shown and one before it.
    if (!m_image || !m_history || m_history->nCount < 2)
        return;
    // The size is taken before anything is restored, so AfterRestore can tell a resize and refresh
    // the zoom.
    const int oldWidth = m_image->GetWidth(), oldHeight = m_image->GetHeight();
    // nCount equal to nTotal means nothing has been undone since the last push, so the picture on
    // screen has no stored copy yet.
    if (m_history->nCount == m_history->nTotal) {
        // The present becomes the redo target, just above the redo range end.
        SaveUndoState();
        --m_history->nCount;
        --m_history->nTotal;
    }
    // For example, nCount 5 steps to 4 and state 4 is restored.
    --m_history->nCount;
    RestoreState(m_history->State(m_history->nCount), oldWidth, oldHeight);
    if (redraw)
        m_host->UpdateNow();
    // keepPosition shows the earlier state but puts the cursor back where it was and leaves the
    // redo state untouched.
    if (keepPosition)
        ++m_history->nCount;
    else
        m_host->EnableRedo(true);
    // With fewer than two states at or below the cursor there is nothing left to step back to.
    if (m_history->nCount < 2)
        m_host->EnableUndo(false);
}

void CImagePaintArea::Redo(bool redraw)
{
    if (!m_image || !m_history || !m_history->CanRedo())
        return;
    const int oldWidth = m_image->GetWidth(), oldHeight = m_image->GetHeight();
    // Undo is enabled first, because the state being left now lies below the cursor.
    m_host->EnableUndo(true);
    ++m_history->nCount;
    RestoreState(m_history->State(m_history->nCount), oldWidth, oldHeight);
    if (redraw)
        m_host->Invalidate();
    if (!m_history->CanRedo())
        m_host->EnableRedo(false);
}

void CImagePaintArea::RestoreState(const CUndoState& state, int oldWidth, int oldHeight)
{
    // The old tool and background let AfterRestore decide whether the owner must be told.
    const int oldTool = m_tool;
    const COLORREF oldBackground = m_paint.background;
    m_selection = state.selection;
    m_tool = state.tool;
    SetBackgroundColor(state.background);
    // A colour-format change is undone with its pixels: the depth goes back with them, or
    // a save would reduce the restored colours again.
    if (m_depth && state.depth != 0)
        *m_depth = state.depth;
    // Without a floating selection the stored image replaces the canvas and any layer is dropped;
    // with one, the layer and the base are restored separately and the canvas gets the base as
    // well.
    if (!HasSelection() || m_tool != TOOL_SELECT) {
        state.image.RestorePixels(m_image);
        m_floatingLayer.Destroy();
    } else {
        // The old layer is destroyed first, so it never survives into a state that has none.
        m_floatingLayer.Destroy();
        state.layer.RestorePixels(&m_floatingLayer);
        state.image.RestorePixels(&m_baseImage);
        state.image.RestorePixels(m_image);
    }
    AfterRestore(oldTool, oldBackground, oldWidth, oldHeight);
}

// Unlike RestoreState, the background is kept and the current one is passed on, so only a tool
// change posts a notice.
void CImagePaintArea::TakeState(const CDib& image, const CDib* layer, RECT selection, int tool)
{
    if (!m_image)
        return;
    const int oldTool = m_tool;
    const int oldWidth = m_image->GetWidth(), oldHeight = m_image->GetHeight();
    m_selection = selection;
    m_tool = tool;
    m_floatingLayer.Destroy();
    image.CopyTo(m_image);
    // The base image is only filled when the taken state has a floating selection.
    if (HasSelection() && m_tool == TOOL_SELECT) {
        if (layer && layer->GetPixels())
            layer->CopyTo(&m_floatingLayer);
        image.CopyTo(&m_baseImage);
    }
    AfterRestore(oldTool, m_paint.background, oldWidth, oldHeight);
}

void CImagePaintArea::AfterRestore(int oldTool, COLORREF oldBackground, int oldWidth, int oldHeight)
{
    if (m_tool != oldTool || m_paint.background != oldBackground)
        m_host->PostCanvasNotice(kCanvasNoticeChanged);
    // Painting is clipped to the selection when there is one, otherwise to the whole image.
    m_image->m_clipRect
        = HasSelection() ? m_selection : RECT { 0, 0, m_image->GetWidth(), m_image->GetHeight() };
    MarkImageChanged();
    if (m_image->GetWidth() != oldWidth || m_image->GetHeight() != oldHeight)
        SetZoom(ZOOM_REFRESH);
}

namespace {

// While transparent mode is off, painting replaces pixels with the colour's
// own opacity, so an alpha lock would keep the eraser from erasing: during
// painting it holds only in transparent mode.
uint32_t EffectiveLockMask(uint32_t mask, bool transparentMode, bool alphaAlways)
{
    // Clearing the alpha byte turns an alpha-only lock such as 0xFF000000 into 0, so
    // SaveLockedChannels takes no copy.
    if (!transparentMode && !alphaAlways)
        mask &= 0x00FFFFFF;
    return mask;
}

} // namespace

void CImagePaintArea::SaveLockedChannels(bool alphaAlways)
{
    // The flag is cleared first, so a save that stops early makes the matching restore do nothing.
    m_hasLockedCopy = false;
    if (!m_image || !m_image->GetPixels())
        return;
    if (EffectiveLockMask(m_paint.lockedChannels, m_paint.transparentMode, alphaAlways) == 0)
        return;
    const uint32_t* pixels = m_image->GetPixels();
    // GetStride is used as a count of uint32_t elements per row, matching the pixel pointer's
    // type.
    m_lockedCopy.assign(pixels, pixels + size_t(m_image->GetStride()) * size_t(m_image->GetHeight()));
    m_hasLockedCopy = true;
}

void CImagePaintArea::RestoreLockedChannels(bool alphaAlways)
{
    if (!m_hasLockedCopy)
        return;
    // Clearing the flag before any check means each copy is restored at most once.
    m_hasLockedCopy = false;
    // If the buffer size changed while painting, the painted pixels are left as they are.
    if (!m_image || !m_image->GetPixels()
        || m_lockedCopy.size() != size_t(m_image->GetStride()) * size_t(m_image->GetHeight()))
        return;
    const uint32_t mask = EffectiveLockMask(m_paint.lockedChannels, m_paint.transparentMode, alphaAlways);
    uint32_t* pixels = m_image->GetPixels();
    for (size_t i = 0; i < m_lockedCopy.size(); ++i)
        pixels[i] = (pixels[i] & ~mask) | (m_lockedCopy[i] & mask);
}

void CImagePaintArea::RemoveSelection()
{
    // The vertex count is reset even when there is no selection to remove.
    m_vertexCount = 0;
    if (!HasSelection())
        return;
    // The image keeps what is shown: a layer restored by an undo or taken from
    // outside is merged into the image only when the canvas is painted.
    CompositeFloatingLayer();
    // Setting left to kUnsetRectLeft is what marks the selection as gone.
    m_selection.left = kUnsetRectLeft;
    if (m_image)
        m_image->m_clipRect = RECT { 0, 0, m_image->GetWidth(), m_image->GetHeight() };
    m_floatingLayer.Destroy();
}

void CImagePaintArea::CompositeFloatingLayer()
{
    if (!m_image || !HasSelection() || m_tool != TOOL_SELECT || !m_floatingLayer.GetPixels())
        return;
    // Copying the base first means the layer is drawn over the unmerged image, not over an earlier
    // merge; if the copy fails, the image stays as it was.
    if (!m_baseImage.CopyTo(m_image))
        return;
    // Transparent mode blends the layer at full strength; otherwise its pixels, alpha included,
    // replace those below.
    if (m_paint.transparentMode)
        m_image->AlphaBlendAt(&m_floatingLayer, m_selection.left, m_selection.top, 255);
    else
        m_image->CopyFrom(&m_floatingLayer, m_selection.left, m_selection.top);
}
