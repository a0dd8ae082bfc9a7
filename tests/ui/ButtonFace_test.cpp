/*
 * Checks DrawButtonFace and the colour helpers it is tested alongside, the byte form of a button
 * style, and the loading of interface settings from the settings store. The painting tests set the
 * global style, background and toolbar colour, paint one face onto a magenta canvas, and read grey
 * levels from single pixels. The fixture resets the interface globals before and after each test,
 * so a style set in one test does not leak into the next.
 */
#include "platform/AppProfile.h"
#include "testutil/TempSettings.h"
#include "ui/ButtonFace.h"
#include "ui/ButtonStyle.h"
#include "ui/GdiPaint.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <vector>

using namespace qn::ui;

namespace {

class ButtonFaceTest : public ::testing::Test
{
protected:
    // These tests assign g_buttonsStyle, g_buttonsBackground and g_toolbarColor directly, so the
    // reset on both sides keeps each test's starting point the same.
    void SetUp() override { ResetInterfaceSettings(); }
    void TearDown() override { ResetInterfaceSettings(); }

    // A face painted on a canvas of the given colour; the canvas is the rectangle plus nothing.
    QImage Paint(
        int width, int height, COLORREF base, int fill, int state, double fade, QColor canvas = Qt::magenta)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(canvas);
        QPainter painter(&image);
        DrawButtonFace(painter, RECT { 0, 0, width, height }, base, fill, state, fade);
        return image;
    }

    // Reads only the red channel; for the grey bases used here it equals the grey level.
    static int Grey(const QImage& image, int x, int y) { return image.pixelColor(x, y).red(); }
    static COLORREF Ref(const QImage& image, int x, int y) { return ToColorRef(image.pixelColor(x, y)); }
};

// Mid grey, 128 in each channel.
constexpr COLORREF kGrey128 = 0x808080;

} // namespace

TEST_F(ButtonFaceTest, ColourFunctions)
{
    // OffsetColor clamps each channel to the range 0 to 255.
    EXPECT_EQ(OffsetColor(0xFFFFFF, 24), 0xFFFFFFu);
    EXPECT_EQ(OffsetColor(0x000000, -24), 0u);
    // The top byte is dropped from the result: 0xFF102030 plus 16 gives 0x00203040.
    EXPECT_EQ(OffsetColor(0xFF102030, 16), 0x00203040u);
    EXPECT_EQ(OffsetColor(Rgb(250, 5, 100), 10), Rgb(255, 15, 110));
    EXPECT_EQ(BlendColor(Rgb(200, 0, 0), Rgb(100, 0, 10), 1.0), Rgb(200, 0, 0));
    EXPECT_EQ(BlendColor(Rgb(200, 0, 0), Rgb(100, 0, 10), 0.0), Rgb(100, 0, 10));
    // Halves come out low: 201 and 100 at 0.5 give 150, and 0 and 11 give 5.
    EXPECT_EQ(BlendColor(Rgb(201, 0, 0), Rgb(100, 0, 11), 0.5), Rgb(150, 0, 5));
}

TEST_F(ButtonFaceTest, FillArgumentSelectsTheGlobalStyleOnlyWhenNegative)
{
    g_buttonsStyle = g_buttonStylePresets[6].style; // "None": no rings
    g_buttonsBackground = 0;
    // A fill of -1 takes g_buttonsBackground, here 0. Below, an explicit fill of 0 ignores a
    // global value of 2, so both images must be plain grey.
    QImage global = Paint(20, 16, kGrey128, -1, 0, 0);
    g_buttonsBackground = 2;
    QImage own = Paint(20, 16, kGrey128, 0, 0, 0);
    for (const QImage* image : { &global, &own }) {
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(Ref(*image, x, y), kGrey128) << x << "," << y;
        }
    }
    // With the global background now 2, the same -1 gives a banded face whose top row is 128 + 24
    // = 152.
    QImage banded = Paint(20, 16, kGrey128, -1, 0, 0);
    EXPECT_EQ(Ref(banded, 0, 0), OffsetColor(kGrey128, 24));
}

TEST_F(ButtonFaceTest, BandedStyle2RowsOnTwelveRows)
{
    g_buttonsStyle = g_buttonStylePresets[6].style;
    QImage image = Paint(8, 12, kGrey128, 2, 0, 0);
    // Fill 2 on 12 rows: the top row is +24 and the next +16, the middle stays at the base, and
    // the last row is +24 again.
    std::vector<int> expected { 152, 144, 128, 128, 128, 128, 128, 128, 128, 128, 128, 152 };
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(Grey(image, 3, y), expected[y]) << "row " << y;
}

TEST_F(ButtonFaceTest, EveryBandedStyleCopesWithTinyFaces)
{
    g_buttonsStyle = g_buttonStylePresets[6].style;
    // Banded fills up to kFillLastBanded must still mark the top and bottom rows at 152 on faces 1
    // to 3 rows high. Fills past it draw nothing on the top row, which stays magenta.
    for (int style = 1; style <= 12; ++style) {
        for (int height : { 1, 2, 3 }) {
            QImage image = Paint(5, height, kGrey128, style, 0, 0);
            if (style <= kFillLastBanded) {
                EXPECT_EQ(Grey(image, 2, 0), 152) << style;
                EXPECT_EQ(Grey(image, 2, height - 1), 152) << style;
            } else {
                EXPECT_EQ(image.pixelColor(2, 0), QColor(Qt::magenta)) << style;
            }
        }
    }
    QImage zeroWidth(1, 1, QImage::Format_ARGB32);
    QPainter painter(&zeroWidth);
    // A face of zero width must be painted without fault; nothing is read back.
    DrawButtonFace(painter, RECT { 0, 0, 0, 10 }, kGrey128, 5, 1, 0.5);
}

TEST_F(ButtonFaceTest, DefaultPresetRingsAndFillRectangle)
{
    g_toolbarColor = Rgb(100, 100, 100);
    QImage image = Paint(20, 12, Rgb(200, 200, 200), 0, 0, 0);
    // Outer ring on the toolbar colour (-10, -10), middle on the base (-68, -68), no inner ring:
    // the fill starts two pixels in.
    EXPECT_EQ(Grey(image, 0, 0), 90);
    EXPECT_EQ(Grey(image, 19, 11), 90);
    EXPECT_EQ(Grey(image, 1, 1), 132);
    EXPECT_EQ(Grey(image, 18, 10), 132);
    EXPECT_EQ(Grey(image, 2, 2), 200);
    EXPECT_EQ(Grey(image, 17, 9), 200);
}

TEST_F(ButtonFaceTest, AKeptRingLeavesWhatWasUnderIt)
{
    // The ring offsets are in pairs: outer, middle, inner. kRingKept in the middle pair leaves the
    // canvas under that band, while the inner ring is 128 - 20 = 108 at x = 2.
    g_buttonsStyle.states[0].offsets = { 20, 20, kRingKept, 0, -20, -20 };
    QImage image = Paint(12, 12, kGrey128, 0, 0, 0);
    EXPECT_EQ(Grey(image, 0, 0), Grey(image, 11, 11)); // outer ring painted
    EXPECT_EQ(image.pixelColor(1, 5), QColor(Qt::magenta)); // kept band
    EXPECT_EQ(Grey(image, 2, 5), 108); // inner ring
    EXPECT_EQ(Grey(image, 3, 5), 128); // fill
}

TEST_F(ButtonFaceTest, HotStateFadesRingColoursButTestsPresenceOnItsOwnValues)
{
    g_toolbarColor = Rgb(100, 100, 100);
    g_buttonsStyle.states[0].offsets = { -40, -40, 0, 0, 0, 0 };
    g_buttonsStyle.states[1].offsets = { 40, 40, 0, 0, 0, 0 };
    // The hot state's outer ring is blended between the normal state on the toolbar colour and the
    // hot state. At fade 0 it is 100 - 40 = 60, at fade 1 it is 100 + 40 = 140, and at 0.5 it is
    // 100.
    EXPECT_EQ(Grey(Paint(10, 10, kGrey128, 0, 1, 0.0), 0, 0), 60);
    EXPECT_EQ(Grey(Paint(10, 10, kGrey128, 0, 1, 1.0), 0, 0), 140);
    EXPECT_EQ(Grey(Paint(10, 10, kGrey128, 0, 1, 0.5), 0, 0), 100);
    g_buttonsStyle.states[1].offsets = { 0, 0, 0, 0, 0, 0 };
    // The hot state has no outer ring, so the fill covers the border whatever the fade.
    EXPECT_EQ(Grey(Paint(10, 10, kGrey128, 0, 1, 0.0), 0, 0), 128);
}

TEST_F(ButtonFaceTest, StoredStyleRoundTripsAndOtherLengthsAreRejected)
{
    for (const SButtonStylePreset& preset : g_buttonStylePresets) {
        // Every preset must survive a conversion to bytes and back unchanged.
        auto bytes = ButtonStyleToBytes(preset.style);
        auto back = ButtonStyleFromBytes(bytes.data(), bytes.size());
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, preset.style) << preset.name;
    }
    auto bytes = ButtonStyleToBytes(g_buttonStylePresets[0].style);
    // An offset of -10 is stored as a 4-byte little-endian integer, so its first byte is 0xF6 and
    // its fourth 0xFF.
    EXPECT_EQ(bytes[0], 0xF6); // -10 little-endian
    EXPECT_EQ(bytes[3], 0xFF);
    // One byte short of a whole style gives no style, and so does a null pointer with length 0
    // below.
    EXPECT_FALSE(ButtonStyleFromBytes(bytes.data(), 71));
    // A longer value gives its first 72 bytes, whatever follows them.
    std::vector<uint8_t> longer(bytes.begin(), bytes.end());
    longer.insert(longer.end(), { 0x01, 0x02, 0x03, 0x04 });
    EXPECT_TRUE(ButtonStyleFromBytes(longer.data(), longer.size()) == g_buttonStylePresets[0].style);
    EXPECT_FALSE(ButtonStyleFromBytes(nullptr, 0));
}

TEST_F(ButtonFaceTest, InterfaceSettingsAreReadFromTheProgramKey)
{
    // The settings file starts empty, so this first load shows the defaults.
    qn::test::TempSettings settings;
    LoadInterfaceSettings();
    EXPECT_EQ(g_buttonsStyle, g_buttonStylePresets[0].style);
    EXPECT_EQ(g_buttonsBackground, 5);
    EXPECT_EQ(g_controlsColor, 0xD2D2D2u);
    EXPECT_EQ(g_onControlsColor, 0xEBEBEBu);

    auto bytes = ButtonStyleToBytes(g_buttonStylePresets[7].style);
    WriteProfileBinary("", "Buttons style", bytes);
    WriteProfileInt("", "Buttons background", 8);
    WriteProfileInt("", "Fade interface", 0);
    WriteProfileInt("", "Controls color", 0xF1D8C0);
    LoadInterfaceSettings();
    EXPECT_EQ(g_buttonsStyle, g_buttonStylePresets[7].style);
    EXPECT_EQ(g_buttonsBackground, 8);
    EXPECT_EQ(g_fadeInterface, 0);
    EXPECT_EQ(g_controlsColor, 0xF1D8C0u);

    // A longer value gives its first 72 bytes; a shorter one holds no whole style, and the
    // style in use stays.
    std::vector<uint8_t> longer(bytes.begin(), bytes.end());
    // 28 more bytes of 0x55 after the style: only the first 72 bytes are read, so preset 7 comes
    // back.
    longer.insert(longer.end(), 28, 0x55);
    WriteProfileBinary("", "Buttons style", longer);
    g_buttonsStyle = g_buttonStylePresets[2].style;
    LoadInterfaceSettings();
    EXPECT_EQ(g_buttonsStyle, g_buttonStylePresets[7].style);
    // With only 40 bytes stored, loading keeps the style set just before, preset 2.
    WriteProfileBinary("", "Buttons style", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40));
    g_buttonsStyle = g_buttonStylePresets[2].style;
    LoadInterfaceSettings();
    EXPECT_EQ(g_buttonsStyle, g_buttonStylePresets[2].style);
}
