/*
 * Copies images with their clip rectangles, emptying the copy when the source has no pixels or the
 * copy fails, and copies a whole canvas state field by field.
 */
#include "effects/EffectTarget.h"

void CopyImage(const CDib& from, CPaintDib& to)
{
    if (!from.GetPixels() || !from.CopyTo(&to)) {
        to.Destroy();
        return;
    }
    to.m_clipRect = from.m_clipRect;
}

SCanvasState SCanvasState::Copy() const
{
    SCanvasState copy;
    CopyImage(image, copy.image);
    CopyImage(layer, copy.layer);
    copy.selection = selection;
    copy.tool = tool;
    copy.floating = floating;
    copy.depth = depth;
    return copy;
}
