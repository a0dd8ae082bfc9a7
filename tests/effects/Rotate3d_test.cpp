/*
 * Tests C3DImageScene, which turns a flat image into a textured quad, renders it at an
 * S3DPlacement and draws a 3D shadow of it, together with the stored rotate and shadow settings.
 * Rotated and Shadowed show the call order the scene needs: Create from the source, BuildQuad,
 * then BuildTexture or BuildShadowTexture, and only after that RenderRotated or RenderShadow into
 * a copy of a picture. Opaque gives every pixel its own colour, so a misplaced texel shows, and
 * Square gives a small silhouette whose shadow can be told apart from it. The settings tests run
 * under TempSettings, so each one starts from the defaults.
 */
#include "FakeEffectTarget.h"
#include "effects/Rotate3d.h"
#include "platform/AppProfile.h"
#include "testutil/TempSettings.h"

#include <gtest/gtest.h>

using namespace qn::test;

namespace {

constexpr int kSide = 32;

// Opaque everywhere, every pixel its own colour.
CPaintDib Opaque()
{
    CPaintDib image;
    image.Create(kSide, kSide, true);
    // Red steps by 8 per column and green by 8 per row, so no two of the 32 x 32 pixels share a
    // colour and neighbours differ by exactly 8.
    PaintWith(image, [](int x, int y) { return 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | 0x40u; });
    return image;
}

CPaintDib Rotated(const CPaintDib& source, const S3DPlacement& placement)
{
    C3DImageScene scene;
    EXPECT_TRUE(scene.Create(source));
    scene.BuildQuad();
    scene.BuildTexture();
    CPaintDib out;
    CopyImage(source, out);
    scene.RenderRotated(placement, out);
    return out;
}

TEST(Rotate3d, AFullyVisibleImageMakesATextureWithItsBorderAndAQuadAsLarge)
{
    C3DImageScene scene;
    ASSERT_TRUE(scene.Create(Opaque()));
    // A 32-pixel-wide box reports a half width of 15; the texture built from it is 72 wide, larger
    // than the image, and the quad's nodes run from -36 to 35 on each axis.
    EXPECT_EQ(scene.Box().Width(), 32);
    EXPECT_EQ(scene.Box().HalfWidth(), 15);
    scene.BuildQuad();
    scene.BuildTexture();
    ASSERT_EQ(scene.Scene().Textures().size(), 1u);
    EXPECT_EQ(scene.Scene().Textures()[0].width, 72);
    const auto& nodes = scene.Scene().Objects()[0].nodes;
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0].x, -36);
    EXPECT_EQ(nodes[1].x, 35);
    EXPECT_EQ(nodes[2].y, -36);
    EXPECT_EQ(nodes[0].y, 35);
}

TEST(Rotate3d, NoTurnGivesTheImageBackAndAHalfTurnAboutTheVerticalItsMirror)
{
    const CPaintDib source = Opaque();
    // An empty placement must give back the source unchanged.
    EXPECT_EQ(FirstDifference(Rotated(source, {}), source), "");
    S3DPlacement half;
    half.angleY = 180;
    CPaintDib mirror;
    CopyImage(source, mirror);
    // A half turn about the vertical sends column x to column 31 - x and leaves rows as they are.
    PaintWith(mirror, [&](int x, int y) { return PixelAt(source, kSide - 1 - x, y); });
    // The turned quad's texels fall half a pixel off the grid: each colour lies
    // within one step (8) of its mirror's, and only the outermost rim is partly covered.
    const CPaintDib turned = Rotated(source, half);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint32_t got = PixelAt(turned, x, y), want = PixelAt(mirror, x, y);
            // Each of the three low bytes is compared on its own, with a tolerance of 8 because
            // neighbouring columns differ by 8.
            for (int shift : { 0, 8, 16 })
                ASSERT_NEAR(int(got >> shift & 0xFF), int(want >> shift & 0xFF), 8) << x << ", " << y;
            // Full alpha is required only away from the rim, which the turned quad covers only in
            // part.
            if (x > 0 && x < kSide - 1 && y > 0 && y < kSide - 1) {
                ASSERT_EQ(got >> 24, 0xFFu) << x << ", " << y;
            }
        }
}

TEST(Rotate3d, HalfZoomDrawsAHalfSizePictureInTheMiddle)
{
    S3DPlacement small;
    small.zoom = 50;
    const CPaintDib out = Rotated(Opaque(), small);
    // At zoom 50 the picture shrinks about the centre: (2,2) and (29,29) fall outside it and stay
    // transparent, while (16,16) is still covered.
    EXPECT_EQ(PixelAt(out, 2, 2) >> 24, 0u);
    EXPECT_EQ(PixelAt(out, 29, 29) >> 24, 0u);
    EXPECT_EQ(PixelAt(out, 16, 16) >> 24, 0xFFu);
}

TEST(Rotate3d, AnImageWithNothingVisibleTurnsIntoNothing)
{
    CPaintDib empty;
    // Every pixel starts transparent, so no turn can bring any texel into view.
    empty.Create(kSide, kSide, true);
    S3DPlacement turned;
    turned.angleX = 30;
    const CPaintDib out = Rotated(empty, turned);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            ASSERT_EQ(PixelAt(out, x, y) >> 24, 0u) << x << ", " << y;
}

// A small opaque square in the middle of a transparent picture.
CPaintDib Square()
{
    CPaintDib image;
    image.Create(kSide, kSide, true);
    // Opaque white in the 8 x 8 block from 12 to 19 on each axis, transparent everywhere else.
    PaintWith(image, [](int x, int y) { return x >= 12 && x < 20 && y >= 12 && y < 20 ? 0xFFFFFFFFu : 0u; });
    return image;
}

CPaintDib Shadowed(const S3DShadowValues& values)
{
    C3DImageScene scene;
    EXPECT_TRUE(scene.Create(Square()));
    scene.BuildQuad();
    scene.BuildShadowTexture(values.color, values.blur);
    // The shadow is rendered onto a fresh Square, so the checks see shadow and silhouette
    // together.
    CPaintDib out = Square();
    scene.RenderShadow(values, out);
    return out;
}

TEST(Shadow3d, BehindTheImageOrOverIt)
{
    S3DShadowValues values;
    values.placement = {};
    values.blur = 0;
    values.transparency = 0;
    values.color = 0x0000FF;
    // Unturned, the silhouette lies exactly under the image.
    values.outside = true;
    // Behind the image and unturned, every shadow pixel lies under the square, so the picture must
    // not change.
    EXPECT_EQ(FirstDifference(Shadowed(values), Square()), "");
    values.outside = false;
    // Drawn over the image, the centre takes the shadow colour at full alpha; colour 0x0000FF
    // appears in the pixel word as 0xFFFF0000, with its bytes in reverse order.
    EXPECT_EQ(PixelAt(Shadowed(values), 15, 15), 0xFFFF0000u);
    // Fully transparent, the shadow over the image leaves it as it was.
    values.transparency = 100;
    EXPECT_EQ(FirstDifference(Shadowed(values), Square()), "");
}

TEST(Shadow3d, TheDefaultTiltKeepsTheLowerEdgeAndFallsBelowIt)
{
    S3DShadowValues values;
    values.blur = 0;
    values.transparency = 0;
    const CPaintDib out = Shadowed(values);
    // Turned by -100 degrees about the lower edge: it lies flat below the square, not above it.
    int below = 0, above = 0;
    // Counts pure black pixels, splitting them at row 20, the first row under the square.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (PixelAt(out, x, y) == 0xFF000000u)
                (y >= 20 ? below : above) += 1;
    EXPECT_GT(below, 0);
    EXPECT_EQ(above, 0);
    // The square's centre stays white, so the shadow is drawn behind it.
    EXPECT_EQ(PixelAt(out, 15, 15), 0xFFFFFFFFu);
}

TEST(Rotate3d, StoredValuesAreKeptAndBroughtIntoRange)
{
    TempSettings settings;
    EXPECT_EQ(Read3DRotateValues().perspective, 90);
    EXPECT_EQ(Read3DShadowValues().placement.angleX, -100);
    // Reading back clamps each out-of-range value: angles 400 and -400 to 180 and -180, posX 300
    // to 100, zoom 10 to 50 and perspective 500 to 100.
    S3DPlacement wild { 400, -400, 10, 300, -300, 10, 500 };
    Write3DRotateValues(wild);
    const S3DPlacement read = Read3DRotateValues();
    EXPECT_EQ(read.angleX, 180);
    EXPECT_EQ(read.angleY, -180);
    EXPECT_EQ(read.posX, 100);
    EXPECT_EQ(read.zoom, 50);
    EXPECT_EQ(read.perspective, 100);
    S3DShadowValues shadow;
    shadow.position = EShadowPosition::Rear;
    shadow.outside = false;
    shadow.color = 0x123456;
    Write3DShadowValues(shadow);
    EXPECT_EQ(Read3DShadowValues().position, EShadowPosition::Rear);
    EXPECT_FALSE(Read3DShadowValues().outside);
    EXPECT_EQ(Read3DShadowValues().color, 0x123456u);
}

TEST(Rotate3d, PresetsKeepTheirValuesInASubkeyOfTheDialogsSection)
{
    TempSettings settings;
    const S3DPlacement tilted { 10, 20, 30, 40, 50, 60, 70 };
    Write3DRotateValues(tilted, "Mine");
    S3DShadowValues shadow;
    shadow.blur = 77;
    shadow.color = 0x00ABCDEF;
    Write3DShadowValues(shadow, "Mine");
    // The values lie under "<section>\\<preset>"; the dialogs' own values are untouched.
    EXPECT_EQ(GetProfileInt("Effect 3D rotate dialog\\Mine", "Angle Y", 0), 20);
    EXPECT_EQ(GetProfileInt("Effect 3D shadow dialog\\Mine", "Blur", 0), 77);
    // The dialog's own section holds no Angle Y entry, so the fallback of -1 comes back.
    EXPECT_EQ(GetProfileInt(k3DRotateSection, "Angle Y", -1), -1);
    // Reads without a preset still see the defaults: angle 0 and blur 20.
    EXPECT_EQ(Read3DRotateValues().angleY, 0);
    EXPECT_EQ(Read3DShadowValues().blur, 20);

    const S3DPlacement read = Read3DRotateValues("Mine");
    EXPECT_EQ(read.angleX, 10);
    EXPECT_EQ(read.posY, 50);
    EXPECT_EQ(read.perspective, 70);
    EXPECT_EQ(Read3DShadowValues("Mine").blur, 77);
    EXPECT_EQ(Read3DShadowValues("Mine").color, 0x00ABCDEFu);
    // A preset that was never written falls back to the defaults, here zoom 100.
    EXPECT_EQ(Read3DRotateValues("Other").zoom, 100);
}

} // namespace
