#include "effects/EffectSession.h"

#include <algorithm>

CEffectSession::CEffectSession(CEffectTarget& target, const SEffectOptions& options)
    : m_target(target)
{
    const int current = m_target.CurrentImage();
    m_indices.push_back(current);
    if (options.selectedImages) {
        // The strip never lists the current image, but Home and End change the
        // current image without emptying it: each image is worked on once.
        for (int index : m_target.SelectedImages())
            if (m_target.Image(index)
                && std::find(m_indices.begin(), m_indices.end(), index) == m_indices.end())
                m_indices.push_back(index);
    }
    m_snapshots.resize(m_indices.size());
    for (size_t k = 0; k < m_indices.size(); ++k) {
        m_depths.push_back(m_target.Depth(m_indices[k]));
        if (k > 0)
            CopyImage(*m_target.Image(m_indices[k]), m_snapshots[k]);
    }
    m_before = m_target.ReadCanvas();
    if (options.dropSelection) {
        m_target.DropSelection();
        m_source = m_target.ReadCanvas();
    } else {
        m_source = m_before.Copy();
    }
    m_depth = options.depth;
}

CEffectSession::~CEffectSession()
{
    if (!m_closed)
        Cancel();
}

void CEffectSession::Preview(const PixelEffect& effect)
{
    if (m_closed)
        return;
    SCanvasState canvas = m_source.Copy();
    if (!canvas.floating)
        effect(canvas.image);
    else if (canvas.layer.GetPixels())
        effect(canvas.layer);
    m_target.WriteCanvas(canvas);
    CPaintDib work;
    for (size_t k = 1; k < m_indices.size(); ++k) {
        CopyImage(m_snapshots[k], work);
        effect(work);
        m_target.WriteImage(m_indices[k], work);
    }
    m_target.Refresh();
}

void CEffectSession::PreviewRotation(double degrees, bool smooth)
{
    if (m_closed)
        return;
    m_target.WriteCanvas(m_source);
    m_target.RotateCanvas(degrees, smooth);
    m_target.Refresh();
}

void CEffectSession::Apply()
{
    if (m_closed)
        return;
    m_closed = true;
    // The undo steps bring back the depths the images had before, which a dither changed.
    m_before.depth = m_depths[0];
    m_target.PushUndoStep(m_indices[0], m_before);
    for (size_t k = 1; k < m_indices.size(); ++k) {
        SCanvasState before;
        CopyImage(m_snapshots[k], before.image);
        before.tool = m_before.tool;
        before.depth = m_depths[k];
        m_target.PushUndoStep(m_indices[k], before);
    }
    // The new depth shows only once it is chosen: the previews change pixels, not the depth.
    if (m_depth != 0 && m_target.Depth(m_indices[0]) != m_depth)
        m_target.SetDepth(m_indices[0], m_depth);
    m_target.Refresh();
}

void CEffectSession::Cancel()
{
    if (m_closed)
        return;
    m_closed = true;
    // Depths first: a depth shown anew may show the image anew on the canvas, which
    // would drop a floating layer put back before it.
    for (size_t k = 0; k < m_indices.size(); ++k)
        if (m_target.Depth(m_indices[k]) != m_depths[k])
            m_target.SetDepth(m_indices[k], m_depths[k]);
    m_target.WriteCanvas(m_before);
    for (size_t k = 1; k < m_indices.size(); ++k)
        m_target.WriteImage(m_indices[k], m_snapshots[k]);
    m_target.Refresh();
}
