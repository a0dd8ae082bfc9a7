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
    return stored >= kFirstToolButton && stored <= kLastToolButton ? stored : kDefaultToolButton;
}

SMainWindowSettings SMainWindowSettings::Read()
{
    SMainWindowSettings s;
    s.lastWorkingFolder = GetProfileString(kProgram, "Last working folder", "");
    s.transparency = LowByte(GetProfileInt(kProgram, "Transparency", s.transparency));
    s.transparency2 = LowByte(GetProfileInt(kProgram, "Transparency 2", s.transparency2));
    s.penSize = LowByte(GetProfileInt(kProgram, "Pen size", s.penSize));
    s.gradUsing = LowByte(GetProfileInt(kProgram, "Grad using", s.gradUsing));
    s.antiAliasing = GetProfileInt(kProgram, "Anti-aliasing", 1) != 0;
    s.transparentMode = GetProfileInt(kProgram, "Transparent mode", 1) != 0;
    s.x = GetProfileInt(kProgram, "X", s.x);
    s.y = GetProfileInt(kProgram, "Y", s.y);
    s.width = GetProfileInt(kProgram, "Width", s.width);
    s.height = GetProfileInt(kProgram, "Height", s.height);
    s.lastTool = ClampLastTool(GetProfileInt(kProgram, "Last tool", s.lastTool));
    s.lastColor = Word("Last color", s.lastColor);
    s.transpColor = Word("Transp color", s.transpColor);
    s.lastColor2 = Word("Last color 2", SwapRedBlue(s.transpColor));
    s.zoom = GetProfileInt(kProgram, "Zoom", s.zoom);
    s.showGrid = GetProfileInt(kProgram, "Show grid", 0) != 0;
    s.lockedChannels = Word("Locked channels", s.lockedChannels);
    s.matteColor = Word("Matte color", s.matteColor);
    // One default for the threshold, whichever part of the window reads it first.
    s.alphaLevel = GetProfileInt(kProgram, "Alpha level", s.alphaLevel);
    s.previewColor = Word("Preview color", s.previewColor);
    s.antiAliasingLevel = GetProfileInt(kProgram, "Anti-aliasing level", s.antiAliasingLevel);
    return s;
}

void SMainWindowSettings::Write() const
{
    SettingsStore::Batch batch;
    WriteProfileInt(kProgram, "X", x);
    WriteProfileInt(kProgram, "Y", y);
    WriteProfileInt(kProgram, "Width", width);
    WriteProfileInt(kProgram, "Height", height);
    WriteProfileInt(kProgram, "Anti-aliasing level", antiAliasingLevel);
    WriteProfileString(kProgram, "Language", language);
    WriteProfileInt(kProgram, "Transparency", transparency);
    WriteProfileInt(kProgram, "Transparency 2", transparency2);
    WriteProfileInt(kProgram, "Pen size", penSize);
    WriteProfileInt(kProgram, "Grad using", gradUsing);
    WriteWord("Transp color", transpColor);
    WriteWord("Preview color", previewColor);
    WriteProfileInt(kProgram, "Last tool", lastTool);
    WriteWord("Last color", lastColor);
    WriteWord("Last color 2", lastColor2);
    WriteProfileString(kProgram, "Last working folder", lastWorkingFolder);
    WriteProfileInt(kProgram, "Anti-aliasing", antiAliasing ? 1 : 0);
    WriteProfileInt(kProgram, "Transparent mode", transparentMode ? 1 : 0);
    WriteProfileInt(kProgram, "Alpha level", alphaLevel);
    WriteProfileInt(kProgram, "Zoom", zoom);
    WriteProfileInt(kProgram, "Show grid", showGrid ? 1 : 0);
    WriteWord("Locked channels", lockedChannels);
    WriteWord("Matte color", matteColor);
}

bool TakeFirstLaunch()
{
    if (GetProfileInt(kProgram, "First launch", 1) == 0)
        return false;
    WriteProfileInt(kProgram, "First launch", 0);
    return true;
}
