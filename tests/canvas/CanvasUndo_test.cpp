#include "FakeCanvasHost.h"
#include "canvas/ImagePaintArea.h"

#include <gtest/gtest.h>

using qn::test::CanvasFixture;

namespace {

// Edit n paints pixel (0, 0) with the value n, so the image tells which edits it holds.
void Edit(CanvasFixture& f, uint32_t n)
{
    f.canvas.SetFirstColor(0xFF000000 | n);
    f.Stroke({ { 0, 0 } });
}

uint32_t Mark(const CanvasFixture& f)
{
    return f.At(0, 0) & 0x00FFFFFF;
}

int UndoAll(CanvasFixture& f)
{
    int steps = 0;
    while (f.history.CanUndo()) {
        f.canvas.Undo(true, false);
        ++steps;
    }
    return steps;
}

} // namespace

TEST(CanvasUndo, EveryEditCanBeUndoneUpToTheHistorySize)
{
    CanvasFixture f(4, 4, 0xFF000000);
    for (uint32_t n = 1; n <= 10; ++n)
        Edit(f, n);
    EXPECT_EQ(f.host.modifiedCalls, 10);
    EXPECT_TRUE(f.host.undoEnabled);
    EXPECT_EQ(UndoAll(f), 10);
    EXPECT_EQ(Mark(f), 0u);
    EXPECT_FALSE(f.host.undoEnabled);
    EXPECT_TRUE(f.host.redoEnabled);

    // The first undo also pushes the present image, so 60 edits allow 49 undos and
    // the oldest reachable image is the one before the 12th edit.
    CanvasFixture full(4, 4, 0xFF000000);
    for (uint32_t n = 1; n <= 60; ++n)
        Edit(full, n);
    EXPECT_EQ(UndoAll(full), 49);
    EXPECT_EQ(Mark(full), 11u);
}

TEST(CanvasUndo, RedoWalksForwardAndANewEditDropsIt)
{
    CanvasFixture f(4, 4, 0xFF000000);
    for (uint32_t n = 1; n <= 3; ++n)
        Edit(f, n);
    f.canvas.Undo(true, false);
    f.canvas.Undo(true, false);
    EXPECT_EQ(Mark(f), 1u);
    f.canvas.Redo(true);
    EXPECT_EQ(Mark(f), 2u);
    EXPECT_TRUE(f.host.redoEnabled);
    f.canvas.Redo(true);
    EXPECT_EQ(Mark(f), 3u);
    EXPECT_FALSE(f.host.redoEnabled);
    f.canvas.Redo(true);
    EXPECT_EQ(Mark(f), 3u);

    f.canvas.Undo(true, false);
    Edit(f, 7);
    EXPECT_FALSE(f.host.redoEnabled);
    f.canvas.Redo(true);
    EXPECT_EQ(Mark(f), 7u);
    f.canvas.Undo(true, false);
    EXPECT_EQ(Mark(f), 2u);
}

TEST(CanvasUndo, UndoingARotationRestoresTheSizeAndTheZoom)
{
    CanvasFixture f(16, 24, 0xFF000000);
    f.canvas.SetViewSize(200, 100);
    f.canvas.SetZoom(ZOOM_FIT);
    EXPECT_DOUBLE_EQ(f.canvas.GetScale(), 99.0 / 24);
    f.image.SetPixel(0, 0, 0xFFFF0000);
    f.canvas.SaveUndoState();
    f.image.Rotate(0);
    f.canvas.SetZoom(ZOOM_REFRESH);
    ASSERT_EQ(f.image.GetWidth(), 24);
    EXPECT_DOUBLE_EQ(f.canvas.GetScale(), 99.0 / 16);

    f.canvas.Undo(true, false);
    EXPECT_EQ(f.image.GetWidth(), 16);
    EXPECT_EQ(f.image.GetHeight(), 24);
    EXPECT_DOUBLE_EQ(f.canvas.GetScale(), 99.0 / 24);
    EXPECT_EQ(f.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(f.image.m_clipRect, (RECT { 0, 0, 16, 24 }));
    f.canvas.Redo(true);
    EXPECT_EQ(f.image.GetWidth(), 24);
    EXPECT_EQ(f.image.m_clipRect, (RECT { 0, 0, 24, 16 }));
}

TEST(CanvasUndo, AChangedToolOrBackgroundIsAnnounced)
{
    CanvasFixture f(4, 4);
    Edit(f, 1);
    f.canvas.Undo(true, false);
    EXPECT_TRUE(f.host.notices.empty());

    f.canvas.SetBackgroundColor(0x112233);
    Edit(f, 2); // recorded with the pen and the new background
    f.canvas.SetTool(TOOL_LINE);
    f.canvas.SetBackgroundColor(0x445566);
    f.canvas.Undo(true, false);
    EXPECT_EQ(f.canvas.GetTool(), TOOL_PEN);
    EXPECT_EQ(f.canvas.GetBackgroundColor(), 0x112233u);
    EXPECT_EQ(f.host.notices, std::vector<int> { kCanvasNoticeChanged });
}

TEST(CanvasUndo, UndoKeepingThePositionRestoresTheSameSnapshotEachTime)
{
    CanvasFixture f(4, 4, 0xFF000000);
    Edit(f, 1);
    Edit(f, 2);
    const int position = f.history.nCount;
    for (int i = 0; i < 3; ++i) {
        f.image.Fill(0xFF0000AA);
        f.canvas.Undo(false, true);
        EXPECT_EQ(Mark(f), 1u);
        EXPECT_EQ(f.history.nCount, position);
    }
}

namespace {

// What an effect dialog does with the canvas: takes whole states from outside and leaves one
// step of its own at the end.
TEST(CanvasUndo, AStateTakenFromOutsideReplacesImageLayerSelectionAndToolWithoutAStep)
{
    CanvasFixture f(8, 8, 0xFF102030);
    CPaintDib base, layer;
    base.Create(6, 5, false);
    base.Fill(0xFF0000FF);
    layer.Create(2, 2, false);
    layer.Fill(0xFFFF0000);
    const int steps = f.history.nCount;
    f.canvas.TakeState(base, &layer, RECT { 1, 1, 3, 3 }, TOOL_SELECT);
    EXPECT_EQ(f.history.nCount, steps);
    EXPECT_EQ(f.image.GetWidth(), 6);
    EXPECT_EQ(f.canvas.GetTool(), TOOL_SELECT);
    EXPECT_EQ(f.canvas.GetSelection(), (RECT { 1, 1, 3, 3 }));
    EXPECT_EQ(f.canvas.BaseImage().GetPixels()[0], 0xFF0000FFu);
    EXPECT_EQ(f.canvas.FloatingLayer().GetPixels()[0], 0xFFFF0000u);

    // Taken back whole: the layer goes with the selection, the clip is the whole image again.
    CPaintDib plain;
    plain.Create(8, 8, false);
    plain.Fill(0xFF102030);
    f.canvas.TakeState(plain, nullptr, RECT { kUnsetRectLeft, 0, 0, 0 }, TOOL_PEN);
    EXPECT_FALSE(f.canvas.HasSelection());
    EXPECT_EQ(f.canvas.FloatingLayer().GetPixels(), nullptr);
    EXPECT_EQ(f.image.m_clipRect, (RECT { 0, 0, 8, 8 }));
    EXPECT_EQ(f.At(7, 7), 0xFF102030u);
}

// A layer taken from outside (or brought back by Undo) is merged into the image only when the
// canvas is painted; dropping the selection before that must still keep what is shown.
TEST(CanvasUndo, DroppingALayerNotYetPaintedKeepsItInTheImage)
{
    CanvasFixture f(8, 8, 0xFF102030);
    CPaintDib base, layer;
    base.Create(8, 8, false);
    base.Fill(0xFF102030);
    base.FillRectSolid(1, 1, 2, 2, 0);
    layer.Create(2, 2, false);
    layer.Fill(0xFFFF0000);
    f.canvas.TakeState(base, &layer, RECT { 1, 1, 3, 3 }, TOOL_SELECT);
    f.canvas.RemoveSelection();
    EXPECT_FALSE(f.canvas.HasSelection());
    EXPECT_EQ(f.At(1, 1), 0xFFFF0000u);
    EXPECT_EQ(f.At(2, 2), 0xFFFF0000u);
    EXPECT_EQ(f.At(0, 0), 0xFF102030u);
}

TEST(CanvasUndo, AGivenStatePushedIsWhatUndoBringsBack)
{
    CanvasFixture f(4, 4, 0xFF000000);
    CPaintDib before;
    before.Create(4, 4, false);
    before.Fill(0xFF445566);
    f.canvas.PushUndoState(before, nullptr, RECT { kUnsetRectLeft, 0, 0, 0 }, TOOL_PEN, 0);
    EXPECT_TRUE(f.history.CanUndo());
    EXPECT_FALSE(f.history.CanRedo());
    f.canvas.Undo(true, false);
    EXPECT_EQ(f.At(2, 2), 0xFF445566u);
    f.canvas.Redo(true);
    EXPECT_EQ(f.At(2, 2), 0xFF000000u);
}

TEST(CanvasUndo, TheTurnWithoutItsStepTurnsAsTheRotateCommandDoes)
{
    CanvasFixture turned(6, 4), rotated(6, 4);
    for (CanvasFixture* f : { &turned, &rotated })
        f->image.SetPixel(0, 0, 0xFFFF0000);
    turned.canvas.TurnTarget(90.0, false);
    rotated.canvas.Rotate(90.0, false, 0);
    EXPECT_FALSE(turned.history.CanUndo());
    EXPECT_TRUE(rotated.history.CanUndo());
    ASSERT_EQ(turned.image.GetWidth(), 4);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(turned.At(x, y), rotated.At(x, y)) << x << ", " << y;
}

} // namespace
