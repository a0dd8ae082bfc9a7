/*
 * Reads and writes the main window's remembered settings through the profile calls, clamping each
 * value to a range. A missing value falls back to the defaults of a freshly constructed
 * SMainWindowSettings. Brush transparency is stored apart from the brush colour: Read merges it
 * into the colour's alpha and Write splits it out again. Every write in Write happens while one
 * SettingsStore::Batch is alive. TakeFirstLaunch answers true once, then writes the mark that
 * makes every later call answer false.
 */
#include "app/MainWindowSettings.h"

#include "app/QuindelDlg.h"
#include "canvas/ImagePaintArea.h"
#include "image/ColorValue.h"
#include "image/PaintOptions.h"
#include "platform/AppProfile.h"
#include "platform/SettingsStore.h"
#include "platform/WindowPlacement.h"

#include <limits>

namespace {

constexpr const char* kProgram = "";

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

// Byte settings keep the low byte of whatever number is stored.
int Byte(const char* name, int fallback)
{
    // Example: a stored 300 reads as 44, and a stored -1 reads as 255.
    return ReadProfileInt(kProgram, name, fallback, kIntMin, kIntMax) & 0xFF;
}

// Colour words and channel locks: every bit pattern is one.
uint32_t Word(const char* name, uint32_t fallback)
{
    // Reading across the whole int range and casting back lets words with the top bit set
    // round-trip with WriteWord: a stored -1 reads as 0xFFFFFFFF.
    return static_cast<uint32_t>(
        ReadProfileInt(kProgram, name, static_cast<int>(fallback), kIntMin, kIntMax));
}

int Coordinate(const char* name, int fallback)
{
    // Window positions may be negative, down to -kMaxWindowCoordinate, whereas the width and
    // height below start at 0.
    return ReadProfileInt(kProgram, name, fallback, -kMaxWindowCoordinate, kMaxWindowCoordinate);
}

void WriteWord(const char* name, uint32_t value)
{
    WriteProfileInt(kProgram, name, static_cast<int>(value));
}

} // namespace

// The stored number minus kFirstToolButton is the tool's index; it is kept only when it names a
// tool whose table entry has a button. Otherwise the pen's button number is answered.
int ClampLastTool(int stored)
{
    const int tool = stored - kFirstToolButton;
    return IsTool(tool) && kTools[size_t(tool)].button != 0 ? stored : kDefaultToolButton;
}

SPaintSettings SMainWindowSettings::DefaultPaint()
{
    SPaintSettings paint;
    // The first brush defaults to fully opaque; the background is a COLORREF with no alpha byte.
    paint.firstColor = 0xFF80FF80;
    paint.background = 0xD2CABF;
    // The background's colour, red and blue exchanged, fully transparent.
    paint.secondColor = SwapRedBlue(paint.background) & 0x00FFFFFF;
    return paint;
}

namespace {

// The settings keep how transparent each brush is beside its colour; the alpha is that.
uint32_t WithTransparency(uint32_t color, int transparency)
{
    // Example: transparency 0 gives alpha 0xFF, transparency 55 gives alpha 0xC8, and transparency
    // 255 gives alpha 0.
    return (color & 0x00FFFFFF) | (uint32_t(255 - transparency) << 24);
}

} // namespace

SMainWindowSettings SMainWindowSettings::Read()
{
    SMainWindowSettings s;
    s.lastWorkingFolder = ReadProfileText(kProgram, "Last working folder", "");
    SPaintSettings& paint = s.paint;
    // Without stored values the first brush is opaque and the second brush fully transparent.
    const int transparency = Byte("Transparency", 0);
    const int transparency2 = Byte("Transparency 2", 255);
    // The pen size and fill kind fall back to DefaultPaint's values.
    paint.penSize = Byte("Pen size", paint.penSize);
    paint.fillKind = Byte("Grad using", paint.fillKind);
    paint.antiAliasing = ReadProfileFlag(kProgram, "Anti-aliasing", true);
    paint.transparentMode = ReadProfileFlag(kProgram, "Transparent mode", true);
    s.x = Coordinate("X", s.x);
    s.y = Coordinate("Y", s.y);
    s.width = ReadProfileInt(kProgram, "Width", s.width, 0, kMaxWindowCoordinate);
    s.height = ReadProfileInt(kProgram, "Height", s.height, 0, kMaxWindowCoordinate);
    // One past the tool buttons on either side stands for every number there: no tool, so the
    // default one.
    s.lastTool = ClampLastTool(ReadProfileInt(
        kProgram, "Last tool", s.lastTool, kFirstToolButton - 1, kFirstToolButton + kToolCount));
    // Any alpha stored with the colour is discarded; the separate transparency setting decides it.
    paint.firstColor = WithTransparency(Word("Last color", paint.firstColor), transparency);
    // The background must be read before the second colour, whose fallback is derived from it.
    paint.background = Word("Transp color", paint.background);
    paint.secondColor = WithTransparency(Word("Last color 2", SwapRedBlue(paint.background)), transparency2);
    // The zoom box's entry: the canvas's zoom level plus one.
    s.zoom = ReadProfileInt(kProgram, "Zoom", s.zoom, kZoomIntegerFit + 1, kMaxZoomLevel + 1);
    s.showGrid = ReadProfileFlag(kProgram, "Show grid", false);
    paint.lockedChannels = Word("Locked channels", paint.lockedChannels);
    s.matteColor = Word("Matte color", s.matteColor);
    // The alpha slider's range.
    s.alphaLevel = ReadProfileInt(
        kProgram, "Alpha level", s.alphaLevel, qn::app::kMinAlphaLevel, qn::app::kMaxAlphaLevel);
    s.previewColor = Word("Preview color", s.previewColor);
    paint.antiAliasingLevel = ReadProfileInt(kProgram, "Anti-aliasing level", paint.antiAliasingLevel,
        kMinAntiAliasingLevel, kMaxAntiAliasingLevel);
    return s;
}

void SMainWindowSettings::Write() const
{
    // The batch lives until the method returns, so every write below is made while it exists.
    SettingsStore::Batch batch;
    WriteProfileInt(kProgram, "X", x);
    WriteProfileInt(kProgram, "Y", y);
    WriteProfileInt(kProgram, "Width", width);
    WriteProfileInt(kProgram, "Height", height);
    WriteProfileInt(kProgram, "Anti-aliasing level", paint.antiAliasingLevel);
    WriteProfileString(kProgram, "Language", language);
    // The inverse of WithTransparency: alpha 0xC8 is written as 55. The colour words below are
    // written whole, alpha included, and Read masks that alpha off.
    WriteProfileInt(kProgram, "Transparency", 255 - int(paint.firstColor >> 24));
    WriteProfileInt(kProgram, "Transparency 2", 255 - int(paint.secondColor >> 24));
    WriteProfileInt(kProgram, "Pen size", paint.penSize);
    WriteProfileInt(kProgram, "Grad using", paint.fillKind);
    WriteWord("Transp color", paint.background);
    WriteWord("Preview color", previewColor);
    WriteProfileInt(kProgram, "Last tool", lastTool);
    WriteWord("Last color", paint.firstColor);
    WriteWord("Last color 2", paint.secondColor);
    WriteProfileString(kProgram, "Last working folder", lastWorkingFolder);
    WriteProfileInt(kProgram, "Anti-aliasing", paint.antiAliasing ? 1 : 0);
    WriteProfileInt(kProgram, "Transparent mode", paint.transparentMode ? 1 : 0);
    WriteProfileInt(kProgram, "Alpha level", alphaLevel);
    WriteProfileInt(kProgram, "Zoom", zoom);
    WriteProfileInt(kProgram, "Show grid", showGrid ? 1 : 0);
    WriteWord("Locked channels", paint.lockedChannels);
    WriteWord("Matte color", matteColor);
}

// A missing mark reads as true; writing 0 makes every later call answer false.
bool TakeFirstLaunch()
{
    if (!ReadProfileFlag(kProgram, "First launch", true))
        return false;
    WriteProfileInt(kProgram, "First launch", 0);
    return true;
}
