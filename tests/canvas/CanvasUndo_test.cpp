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
