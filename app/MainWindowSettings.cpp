#include "app/MainWindowSettings.h"

#include "image/ColorValue.h"
#include "platform/AppProfile.h"
#include "platform/SettingsStore.h"

namespace {

constexpr const char* kProgram = "";

uint8_t LowByte(int value)
{
    return static_cast<uint8_t>(value & 0xFF);
}

uint32_t Word(const char* name, uint32_t fallback)
{
    return static_cast<uint32_t>(GetProfileInt(kProgram, name, static_cast<int>(fallback)));
}

void WriteWord(const char* name, uint32_t value)
{
    WriteProfileInt(kProgram, name, static_cast<int>(value));
}

} // namespace

int ClampLastTool(int stored)
{
    const int tool = stored - kFirstToolButton;
    return IsTool(tool) && kTools[size_t(tool)].button != 0 ? stored : kDefaultToolButton;
}

SPaintSettings SMainWindowSettings::DefaultPaint()
{
    SPaintSettings paint;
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
    return (color & 0x00FFFFFF) | (uint32_t(255 - transparency) << 24);
}

} // namespace

SMainWindowSettings SMainWindowSettings::Read()
{
    SMainWindowSettings s;
    s.lastWorkingFolder = GetProfileString(kProgram, "Last working folder", "");
    SPaintSettings& paint = s.paint;
    const int transparency = LowByte(GetProfileInt(kProgram, "Transparency", 0));
    const int transparency2 = LowByte(GetProfileInt(kProgram, "Transparency 2", 255));
    paint.penSize = LowByte(GetProfileInt(kProgram, "Pen size", paint.penSize));
    paint.fillKind = LowByte(GetProfileInt(kProgram, "Grad using", paint.fillKind));
    paint.antiAliasing = GetProfileInt(kProgram, "Anti-aliasing", 1) != 0;
    paint.transparentMode = GetProfileInt(kProgram, "Transparent mode", 1) != 0;
    s.x = GetProfileInt(kProgram, "X", s.x);
    s.y = GetProfileInt(kProgram, "Y", s.y);
    s.width = GetProfileInt(kProgram, "Width", s.width);
    s.height = GetProfileInt(kProgram, "Height", s.height);
    s.lastTool = ClampLastTool(GetProfileInt(kProgram, "Last tool", s.lastTool));
    paint.firstColor = WithTransparency(Word("Last color", paint.firstColor), transparency);
    paint.background = Word("Transp color", paint.background);
    paint.secondColor = WithTransparency(Word("Last color 2", SwapRedBlue(paint.background)), transparency2);
    s.zoom = GetProfileInt(kProgram, "Zoom", s.zoom);
    s.showGrid = GetProfileInt(kProgram, "Show grid", 0) != 0;
    paint.lockedChannels = Word("Locked channels", paint.lockedChannels);
    s.matteColor = Word("Matte color", s.matteColor);
    // Taken as stored: the document brings it into the alpha slider's range.
    s.alphaLevel = GetProfileInt(kProgram, "Alpha level", s.alphaLevel);
    s.previewColor = Word("Preview color", s.previewColor);
    paint.antiAliasingLevel = GetProfileInt(kProgram, "Anti-aliasing level", paint.antiAliasingLevel);
    return s;
}

void SMainWindowSettings::Write() const
{
    SettingsStore::Batch batch;
    WriteProfileInt(kProgram, "X", x);
    WriteProfileInt(kProgram, "Y", y);
    WriteProfileInt(kProgram, "Width", width);
    WriteProfileInt(kProgram, "Height", height);
    WriteProfileInt(kProgram, "Anti-aliasing level", paint.antiAliasingLevel);
    WriteProfileString(kProgram, "Language", language);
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

bool TakeFirstLaunch()
{
    if (GetProfileInt(kProgram, "First launch", 1) == 0)
        return false;
    WriteProfileInt(kProgram, "First launch", 0);
    return true;
}
