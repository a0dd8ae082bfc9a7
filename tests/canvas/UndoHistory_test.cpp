/*
 * Exercises CUndoHistory, a bounded run of snapshots. Each snapshot holds an image, an optional
 * layer, the tool, the selection and the background colour. nCount is the current position and
 * nTotal is one past the last stored state. One push makes both 2, so state 0 stays empty and the
 * first snapshot is state 1. A push after stepping back cuts off the redo states. A full history
 * drops the oldest snapshot. RestoreImage either re-applies the current snapshot or steps back
 * one. CopyFrom gives an independent copy, and Reset empties the history.
 */
#include "canvas/UndoHistory.h"

#include <gtest/gtest.h>

namespace {

// An image whose every pixel holds the given value, so a restored image tells which snapshot it came from.
CPaintDib Marked(uint32_t value, int width = 4, int height = 4)
{
    CPaintDib dib;
    EXPECT_TRUE(dib.Create(width, height, false));
    // Alpha is forced to 0xFF so the mark lives only in the low 24 bits that MarkOf reads.
    dib.Fill(0xFF000000 | value);
    return dib;
}

uint32_t MarkOf(const CDib& dib)
{
    // An image with no pixels yields 0xFFFFFFFF, a value no mark can produce because MarkOf masks
    // real pixels to 24 bits.
    return dib.GetPixels() ? dib.GetPixels()[0] & 0x00FFFFFF : 0xFFFFFFFF;
}

constexpr RECT kNoSelection { kUnsetRectLeft, 0, 0, 0 };

void PushMarked(CUndoHistory& history, uint32_t value)
{
    const CPaintDib image = Marked(value);
    // Every snapshot pushed this way has no layer, tool 1 and background 0xC0C0C0.
    history.Push(&image, nullptr, 1, kNoSelection, 0xC0C0C0);
}

} // namespace

TEST(UndoHistory, PushAdvancesAndKeepsTheStateFields)
{
    CUndoHistory history;
    EXPECT_FALSE(history.CanUndo());
    const CPaintDib image = Marked(7, 3, 5);
    const CPaintDib layer = Marked(9, 2, 2);
    history.Push(&image, &layer, 4, RECT { 1, 2, 3, 4 }, 0x123456);
    EXPECT_EQ(history.nCount, 2);
    EXPECT_EQ(history.nTotal, 2);
    const CUndoState& state = history.State(1);
    EXPECT_EQ(state.tool, 4);
    EXPECT_EQ(state.selection, (RECT { 1, 2, 3, 4 }));
    EXPECT_EQ(state.background, 0x123456u);
    // The 3x5 image has 15 pixels and the 2x2 layer has 4, at 4 bytes each: 19 * 4 = 76 bytes.
    EXPECT_EQ(state.PixelBytes(), (15u + 4u) * 4u);

    CPaintDib restored;
    state.image.RestorePixels(&restored);
    EXPECT_EQ(restored.GetWidth(), 3);
    EXPECT_EQ(restored.GetHeight(), 5);
    EXPECT_EQ(MarkOf(restored), 7u);
}

TEST(UndoHistory, AFullHistoryDropsTheOldestSnapshot)
{
    CUndoHistory history;
    for (uint32_t i = 1; i <= 60; ++i)
        PushMarked(history, i);
    // Sixty pushes with room for MAX_UNDO_STATES snapshots: the first ten are dropped and both
    // counts stop at the cap plus the empty state 0.
    EXPECT_EQ(history.nCount, MAX_UNDO_STATES + 1);
    EXPECT_EQ(history.nTotal, MAX_UNDO_STATES + 1);
    // States 1..50 hold the snapshots of pushes 11..60, oldest first; state 0 is never written.
    for (int i = 1; i <= MAX_UNDO_STATES; ++i) {
        CPaintDib restored;
        history.State(i).image.RestorePixels(&restored);
        EXPECT_EQ(MarkOf(restored), uint32_t(i + 10)) << "state " << i;
    }
    EXPECT_EQ(history.State(0).PixelBytes(), 0u);
}

TEST(UndoHistory, APushAfterStepsBackDiscardsTheRedoBranch)
{
    CUndoHistory history;
    for (uint32_t i = 1; i <= 5; ++i)
        PushMarked(history, i);
    CPaintDib image = Marked(0);
    // Each step back with false lowers nCount by one: 6 after five pushes, then 5, then 4.
    history.RestoreImage(&image, false);
    history.RestoreImage(&image, false);
    EXPECT_EQ(history.nCount, 4);
    EXPECT_TRUE(history.CanRedo());
    // The push rewrites state 4 and ends the history there, so the old state 5 is freed and
    // reports no bytes.
    PushMarked(history, 99);
    EXPECT_EQ(history.nCount, 5);
    EXPECT_EQ(history.nTotal, 5);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.State(5).PixelBytes(), 0u);
}

TEST(UndoHistory, RestoreImageKeepingThePositionRestoresTheSameSnapshotAgain)
{
    CUndoHistory history;
    PushMarked(history, 1);
    PushMarked(history, 2);
    CPaintDib image = Marked(50);
    for (int i = 0; i < 3; ++i) {
        // The image is refilled with mark 0x33 before each restore, so a restore that did nothing
        // would show 0x33 instead of 2.
        image.Fill(0xFF000033);
        history.RestoreImage(&image, true);
        EXPECT_EQ(MarkOf(image), 2u);
        EXPECT_EQ(history.nCount, 3);
    }
    history.RestoreImage(&image, false);
    history.RestoreImage(&image, false);
    EXPECT_EQ(MarkOf(image), 1u);
    EXPECT_EQ(history.nCount, 1);
    image.Fill(0xFF000033);
    history.RestoreImage(&image, false); // nothing below the first snapshot
    // At position 1 there is nothing to step back to, so the image keeps the fill it had.
    EXPECT_EQ(MarkOf(image), 0x33u);
}

TEST(UndoHistory, CopyFromAndResetHandleEveryState)
{
    CUndoHistory source;
    const CPaintDib image = Marked(5, 2, 6);
    const CPaintDib layer = Marked(6, 1, 1);
    source.Push(&image, &layer, 0, RECT { 0, 0, 1, 1 }, 0xABCDEF);
    PushMarked(source, 8);

    CUndoHistory copy;
    copy.CopyFrom(source);
    // Resetting the source after copying shows that the copy restores from its own pixels.
    source.Reset();
    EXPECT_EQ(source.PixelBytes(), 0u);
    EXPECT_FALSE(source.CanUndo());

    EXPECT_EQ(copy.nCount, 3);
    EXPECT_EQ(copy.nTotal, 3);
    EXPECT_EQ(copy.State(1).background, 0xABCDEFu);
    EXPECT_EQ(copy.State(1).selection, (RECT { 0, 0, 1, 1 }));
    CPaintDib restored;
    copy.State(1).layer.RestorePixels(&restored);
    EXPECT_EQ(MarkOf(restored), 6u);
    copy.State(1).image.RestorePixels(&restored);
    EXPECT_EQ(restored.GetHeight(), 6);
    EXPECT_EQ(MarkOf(restored), 5u);
    // The second snapshot was pushed without a layer, so its layer holds no pixels.
    EXPECT_EQ(copy.State(2).layer.GetPixels(), nullptr);
    // The 2x6 image has 12 pixels, the 1x1 layer has 1 and the second 4x4 image has 16, at 4 bytes
    // each: 29 * 4 = 116 bytes.
    EXPECT_EQ(copy.PixelBytes(), (12u + 1u + 16u) * 4u);
}
