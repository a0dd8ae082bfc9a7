#pragma once

// The port through which an effect reaches the document, the canvas and the
// image strip. The main window implements it; tests fake it. Effects see
// images only as values: what the canvas shows is read and written whole, so
// an effect never learns how the canvas keeps its selection.

#include "image/PaintDib.h"
#include "platform/WinTypes.h"

#include <vector>

// What the canvas holds for the current image, shaped like one undo step.
struct SCanvasState
{
    // The current image; while a layer floats, the image under the layer.
    // Its clip rectangle is the kept selection, or the whole image.
    CPaintDib image;
    // The floating layer; no pixels when none floats.
    CPaintDib layer;
    RECT selection { kUnsetRectLeft, 0, 0, 0 };
    int tool = 0;
    // The select tool holds the selection: the layer floats over the image.
    bool floating = false;
    // The image's depth label; 0 when not known.
    unsigned depth = 0;

    SCanvasState Copy() const;
};

// Copies pixels and clip rectangle; an image without pixels empties the copy.
void CopyImage(const CDib& from, CPaintDib& to);

class CEffectTarget
{
public:
    virtual ~CEffectTarget() = default;

    // The document.
    virtual int CurrentImage() const = 0;
    // The strip's extra selection, in its own order.
    virtual std::vector<int> SelectedImages() const = 0;
    // Null for a slot that does not exist.
    virtual const CPaintDib* Image(int index) const = 0;
    virtual unsigned Depth(int index) const = 0;
    virtual void SetDepth(int index, unsigned depth) = 0;
    // Replaces a document image other than the current one.
    virtual void WriteImage(int index, const CDib& image) = 0;
    // Pushes before as the image's newest undo step and marks the document
    // modified; for the current image this is the canvas's own step (Undo
    // enabled, Redo disabled), floating layer and selection included.
    virtual void PushUndoStep(int index, const SCanvasState& before) = 0;

    // The canvas.
    virtual SCanvasState ReadCanvas() const = 0;
    // The canvas takes the state whole, as its own Undo takes a step back.
    virtual void WriteCanvas(const SCanvasState& state) = 0;
    // Drops the selection, a floating layer staying merged into the image,
    // without an undo step.
    virtual void DropSelection() = 0;
    // The canvas's own turn of its target (floating layer, selected area or
    // whole image), without the undo step the rotate command takes.
    virtual void RotateCanvas(double degrees, bool smooth) = 0;

    // Shows what changed: canvas, strip and readouts.
    virtual void Refresh() = 0;
};
