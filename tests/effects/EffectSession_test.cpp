/*
 * Checks the session that previews an effect on the canvas, and optionally on selected images,
 * then applies or cancels it. Opening takes a snapshot of each image involved. Every preview
 * restores those snapshots before running the effect, so previews never stack. Apply leaves one
 * undo step per image holding its snapshot, and only then does a requested depth show. Cancel, or
 * a session destroyed while still open, brings back images, depths and a floating layer.
 * FakeEffectTarget records writes, refreshes, turns and undo steps so the tests can count them.
 */
#include "FakeEffectTarget.h"
#include "effects/Blur.h"
#include "effects/BrightnessContrast.h"
#include "effects/Dither.h"
#include "effects/EffectSession.h"
#include "effects/Opacity.h"

#include <gtest/gtest.h>

using namespace qn::test;

namespace {

constexpr int kSide = 8;

PixelEffect Blur(int level)
{
    return [level](CPaintDib& image) { BlurImage(image, { level, false }); };
}

PixelEffect Brighter(int brightness)
{
    return [brightness](CPaintDib& image) { AdjustBrightnessContrast(image, { brightness, 0, 0 }); };
}

// image with effect applied once.
CPaintDib Applied(const CPaintDib& image, const PixelEffect& effect)
{
    // Works on a copy, so the source stays usable as a reference.
    CPaintDib copy;
    CopyImage(image, copy);
    effect(copy);
    return copy;
}

// Four images, image 1 current, images 3 and 0 selected in that order.
struct SessionTest : ::testing::Test
{
    SessionTest()
    {
        // Each image starts as the Pattern numbered by its own index, which the tests below use as
        // the untouched content.
        doc.Make(4, kSide, kSide, 1);
        doc.selected = { 3, 0 };
    }
    FakeEffectTarget doc;
};

TEST_F(SessionTest, EveryPreviewStartsFromTheSnapshotTakenAtOpening)
{
    const CPaintDib canvas = Pattern(kSide, kSide, 1), first = Pattern(kSide, kSide, 0),
                    last = Pattern(kSide, kSide, 3);
    CEffectSession session(doc, { .selectedImages = true });
    // The current image comes first, then the selected ones in selection order.
    EXPECT_EQ(session.Images(), (std::vector<int> { 1, 3, 0 }));

    session.Preview(Blur(255));
    EXPECT_NE(FirstDifference(doc.canvas.image, canvas), "");
    EXPECT_EQ(FirstDifference(doc.images[3], Applied(last, Blur(255))), "");
    // Blur 0 brings every image back to its snapshot, which shows each preview starts over rather
    // than from the last one.
    session.Preview(Blur(0));
    EXPECT_EQ(FirstDifference(doc.canvas.image, canvas), "");
    EXPECT_EQ(FirstDifference(doc.images[0], first), "");
    EXPECT_EQ(FirstDifference(doc.images[3], last), "");

    session.Preview(Brighter(30));
    // Two previews of +30 equal one, not +60.
    session.Preview(Brighter(30));
    EXPECT_EQ(FirstDifference(doc.canvas.image, Applied(canvas, Brighter(30))), "");
    EXPECT_EQ(FirstDifference(doc.images[0], Applied(first, Brighter(30))), "");
    // Four previews, one refresh each.
    EXPECT_EQ(doc.refreshes, 4);
}

TEST_F(SessionTest, CancelPutsBackTheCanvasTheSelectedImagesAndTheirDepths)
{
    doc.depths = { 8, 32, 24, 4 };
    {
        CEffectSession session(doc, { .selectedImages = true, .depth = 4 });
        EXPECT_EQ(doc.depths[1], 32u) << "the new depth waits for Apply";
        session.Preview(Blur(200));
        // Cancel restores the depths noted at opening, so this change to image 3 is undone too.
        doc.depths[3] = 1; // a depth changed meanwhile comes back too
        session.Cancel();
        session.Preview(Blur(200)); // a closed session changes nothing
    }
    EXPECT_EQ(FirstDifference(doc.canvas.image, Pattern(kSide, kSide, 1)), "");
    EXPECT_EQ(FirstDifference(doc.images[0], Pattern(kSide, kSide, 0)), "");
    EXPECT_EQ(FirstDifference(doc.images[3], Pattern(kSide, kSide, 3)), "");
    // Image 2 was not selected, so it is never touched.
    EXPECT_EQ(FirstDifference(doc.images[2], Pattern(kSide, kSide, 2)), "");
    EXPECT_EQ(doc.depths, (std::vector<unsigned> { 8, 32, 24, 4 }));
    EXPECT_TRUE(doc.steps.empty());
}

TEST_F(SessionTest, ASessionLeftOpenIsCancelled)
{
    {
        CEffectSession session(doc, { .selectedImages = true });
        session.Preview(Blur(255));
    }
    EXPECT_EQ(FirstDifference(doc.canvas.image, Pattern(kSide, kSide, 1)), "");
    EXPECT_EQ(FirstDifference(doc.images[3], Pattern(kSide, kSide, 3)), "");
}

TEST_F(SessionTest, ApplyLeavesOneUndoStepPerImageHoldingItsSnapshot)
{
    doc.canvas.tool = 7;
    CEffectSession session(doc, { .selectedImages = true });
    session.Preview(Blur(255));
    session.Preview(Blur(0)); // even an unchanged image gets its step
    session.Apply();
    session.Cancel(); // after Apply, nothing to cancel
    // Three steps: the current image 1, then 3 and 0 in selection order.
    ASSERT_EQ(doc.steps.size(), 3u);
    EXPECT_EQ(doc.steps[0].index, 1);
    EXPECT_EQ(doc.steps[1].index, 3);
    EXPECT_EQ(doc.steps[2].index, 0);
    for (const auto& step : doc.steps) {
        EXPECT_EQ(FirstDifference(step.before.image, Pattern(kSide, kSide, step.index)), "") << step.index;
        EXPECT_EQ(step.before.tool, 7);
        // The snapshot held no selection, which kUnsetRectLeft marks.
        EXPECT_EQ(step.before.selection.left, kUnsetRectLeft);
    }
}

// The strip never lists the current image, but Home and End make another
// image current without emptying it.
TEST_F(SessionTest, ACurrentImageAlsoSelectedIsChangedAndKeptOnce)
{
    doc.selected = { 1, 2, 2 };
    CEffectSession session(doc, { .selectedImages = true });
    // The duplicate 2, and the current 1 in the selection list, each appear once.
    EXPECT_EQ(session.Images(), (std::vector<int> { 1, 2 }));
    session.Preview(Brighter(40));
    EXPECT_EQ(FirstDifference(doc.canvas.image, Applied(Pattern(kSide, kSide, 1), Brighter(40))), "");
    // The current image is changed through the canvas, so its slot in images gets no write. Image
    // 2 gets exactly one write although it is listed twice.
    EXPECT_EQ(doc.imageWrites[1], 0);
    EXPECT_EQ(doc.imageWrites[2], 1);
    session.Apply();
    ASSERT_EQ(doc.steps.size(), 2u);
    EXPECT_EQ(doc.steps[0].index, 1);
    EXPECT_EQ(doc.steps[1].index, 2);
}

TEST_F(SessionTest, WithoutSelectedImagesOnlyTheCanvasChanges)
{
    CEffectSession session(doc, {});
    session.Preview(Blur(255));
    session.Apply();
    EXPECT_EQ(doc.imageWrites, (std::vector<int> { 0, 0, 0, 0 }));
    ASSERT_EQ(doc.steps.size(), 1u);
}

TEST_F(SessionTest, AFloatingLayerIsTheOnlyPartOfTheCanvasThatChanges)
{
    doc.canvas.layer = Pattern(3, 3, 9);
    doc.canvas.selection = RECT { 2, 2, 5, 5 };
    doc.canvas.floating = true;
    CEffectSession session(doc, {});
    // Opacity -100 clears the layer's alpha while the image beneath stays as it was.
    session.Preview([](CPaintDib& image) { ChangeOpacity(image, -100); });
    EXPECT_EQ(FirstDifference(doc.canvas.image, Pattern(kSide, kSide, 1)), "");
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelAt(doc.canvas.layer, x, y) >> 24, 0u);
    session.Apply();
    ASSERT_EQ(doc.steps.size(), 1u);
    EXPECT_TRUE(doc.steps[0].before.floating);
    EXPECT_EQ(FirstDifference(doc.steps[0].before.layer, Pattern(3, 3, 9)), "");
    // The undo step keeps the floating state, the layer and its selection rectangle.
    EXPECT_EQ(doc.steps[0].before.selection, (RECT { 2, 2, 5, 5 }));
}

TEST_F(SessionTest, AKeptSelectionLimitsTheChangeToItsArea)
{
    const RECT area { 1, 2, 4, 6 };
    doc.canvas.selection = area;
    // The clip rectangle, set to match the selection, is what limits the change.
    doc.canvas.image.m_clipRect = area;
    doc.canvas.image.Fill(0xFF102030);
    CEffectSession session(doc, {});
    // Brightness 100 turns each visible pixel inside the area white, while outside it the fill
    // colour stays.
    session.Preview(Brighter(100));
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            EXPECT_EQ(PixelAt(doc.canvas.image, x, y), PtInRect(area, { x, y }) ? 0xFFFFFFFFu : 0xFF102030u)
                << x << ", " << y;
}

TEST_F(SessionTest, TheRotationTurnsTheSnapshotNotThePreviousTurn)
{
    const CPaintDib wide = Pattern(6, 3, 5);
    CopyImage(wide, doc.canvas.image);
    CEffectSession session(doc, {});
    session.PreviewRotation(90, false);
    EXPECT_EQ(doc.canvas.image.GetWidth(), 3);
    session.PreviewRotation(0, true);
    // Both turns are recorded as given.
    EXPECT_EQ(doc.turns, (std::vector<double> { 90, 0 }));
    CPaintDib unturned;
    // The expected picture is the original wide image turned by 0. It shows the second preview
    // started from the snapshot, not from the 3-pixel-wide result of the first.
    ASSERT_TRUE(RotateFreeSmooth(wide, 0, 2, &unturned));
    EXPECT_EQ(FirstDifference(doc.canvas.image, unturned), "");
    session.Cancel();
    // Cancel brings back the original 6 x 3 image.
    EXPECT_EQ(FirstDifference(doc.canvas.image, wide), "");
}

// The colour-depth command's 16-colour conversion, as its dialog drives it.
TEST_F(SessionTest, DitheringConvertsAtOnceAndCancelBringsBackImageSelectionAndDepth)
{
    doc.canvas.layer = Pattern(3, 3, 9);
    doc.canvas.selection = RECT { 1, 1, 4, 4 };
    doc.canvas.floating = true;
    const auto reduce
        = [](bool dither) { return [dither](CPaintDib& image) { ReduceTo16Colors(image, image, dither); }; };
    for (bool apply : { false, true }) {
        // A copy of the canvas state before each session, used for the comparisons after Cancel.
        SCanvasState before = doc.canvas.Copy();
        // With dropSelection, the floating layer is merged into the image at the first preview.
        CEffectSession session(doc, { .dropSelection = true, .depth = kDitherDepth });
        session.Preview(reduce(false)); // the dialog's first preview, as it opens
        EXPECT_FALSE(doc.canvas.floating);
        EXPECT_EQ(doc.depths[1], 32u) << "the depth shows 16 colours only after Apply";
        SCanvasState merged = before.Copy();
        // The expected merge puts the layer at its selection's top-left (1, 1) at full strength,
        // with the clip widened to the whole image.
        merged.image.AlphaBlendAt(&merged.layer, 1, 1, 255);
        merged.image.m_clipRect = { 0, 0, kSide, kSide };
        EXPECT_EQ(FirstDifference(doc.canvas.image, Applied(merged.image, reduce(false))), "");
        session.Preview(reduce(true));
        EXPECT_EQ(FirstDifference(doc.canvas.image, Applied(merged.image, reduce(true))), "");
        if (!apply) {
            session.Cancel();
            // Cancel brings back the unmerged image, the layer and its floating state.
            EXPECT_EQ(FirstDifference(doc.canvas.image, before.image), "");
            EXPECT_EQ(FirstDifference(doc.canvas.layer, before.layer), "");
            EXPECT_TRUE(doc.canvas.floating);
            EXPECT_EQ(doc.depths[1], 32u);
            EXPECT_TRUE(doc.steps.empty());
        } else {
            session.Apply();
            EXPECT_EQ(doc.depths[1], kDitherDepth);
            // The cancelled pass left no steps, so Apply's step is the only one.
            ASSERT_EQ(doc.steps.size(), 1u);
            EXPECT_TRUE(doc.steps[0].before.floating);
            EXPECT_EQ(doc.steps[0].before.depth, 32u) << "the undo step brings the depth back";
            EXPECT_EQ(FirstDifference(doc.steps[0].before.layer, before.layer), "");
        }
    }
}

} // namespace
