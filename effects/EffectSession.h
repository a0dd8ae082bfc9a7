#pragma once

// One effect dialog's hold on the document, from opening to Apply or Cancel.
// Opening keeps a snapshot of every image the effect works on; each preview
// starts again from it, so a result never builds on the previous preview;
// Apply leaves one undo step per image; Cancel puts back every image and depth.

#include "effects/EffectTarget.h"

#include <functional>
#include <vector>

// An effect's pixel work on one image, inside the image's clip rectangle.
using PixelEffect = std::function<void(CPaintDib& image)>;

struct SEffectOptions
{
    // The effect also works on every image of the strip's extra selection.
    bool selectedImages = false;
    // The canvas selection is merged and dropped at opening (Cancel brings it back).
    bool dropSelection = false;
    // Not 0: the depth the current image takes on Apply (it keeps its own while the session lasts).
    unsigned depth = 0;
};

class CEffectSession
{
public:
    CEffectSession(CEffectTarget& target, const SEffectOptions& options);
    // A session neither applied nor cancelled is cancelled.
    ~CEffectSession();
    CEffectSession(const CEffectSession&) = delete;
    CEffectSession& operator=(const CEffectSession&) = delete;

    // Every image back to its snapshot, then the effect once: on the floating
    // layer while one floats, else on the current image (a kept selection is
    // its clip rectangle), then on each selected image.
    void Preview(const PixelEffect& effect);
    // The canvas back to its snapshot, then the canvas's own turn.
    void PreviewRotation(double degrees, bool smooth);
    void Apply();
    void Cancel();

    // The current image and the selected images the session works on, each once.
    const std::vector<int>& Images() const { return m_indices; }

private:
    CEffectTarget& m_target;
    // The canvas as it was, and what previews start from (the same, unless
    // the selection was dropped).
    SCanvasState m_before;
    SCanvasState m_source;
    // m_indices[0] is the current image; m_snapshots and m_depths follow it,
    // m_snapshots[0] unused (the canvas states hold the current image).
    std::vector<int> m_indices;
    std::vector<CPaintDib> m_snapshots;
    std::vector<unsigned> m_depths;
    unsigned m_depth = 0;
    bool m_closed = false;
};
