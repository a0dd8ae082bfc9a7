#pragma once

// Command identifiers of the document's commands. Language files key menu texts by
// these numbers and the main window's routing dispatches on them, so they never change.

namespace qn::app {

// Add-image button (1033) and its menu.
constexpr int kCmdDuplicateImage = 32935;
constexpr int kCmdAdd16x16x32 = 32941;
constexpr int kCmdAdd32x32x32 = 32942;
constexpr int kCmdAdd48x48x32 = 32943;
constexpr int kCmdAdd16x16x8 = 32944;
constexpr int kCmdAdd32x32x8 = 32945;
constexpr int kCmdAdd48x48x8 = 32946;
constexpr int kCmdAdd16x16x4 = 32947;
constexpr int kCmdAdd32x32x4 = 32948;
constexpr int kCmdAdd48x48x4 = 32949;
constexpr int kCmdAdd16x16x24 = 32950;
constexpr int kCmdAdd32x32x24 = 32951;
constexpr int kCmdAdd48x48x24 = 32952;
constexpr int kCmdAdd64x64x32 = 33082;
constexpr int kCmdAdd96x96x32 = 33083;
constexpr int kCmdAdd128x128x32 = 33084;
constexpr int kCmdAdd256x256x32 = 33085;
constexpr int kCmdAdd64x64x8 = 33086;
constexpr int kCmdAdd96x96x8 = 33087;
constexpr int kCmdAdd128x128x8 = 33088;
constexpr int kCmdAdd256x256x8 = 33089;
constexpr int kMenuAddImage = 225;

// Image-size button (1026) and its menu.
constexpr int kCmdSize16 = 32772;
constexpr int kCmdSize24 = 32815;
constexpr int kCmdSize32 = 32773;
constexpr int kCmdSizeCustom = 32777;
constexpr int kCmdSizeShiftF3 = 32774;
constexpr int kCmdSizeShiftF4 = 32780;
constexpr int kMenuImageSize = 141;

// Colour-depth button (1029) and its menu.
constexpr int kCmdDepth32 = 32857;
constexpr int kCmdDepth24 = 32783;
constexpr int kCmdDepth8 = 32776;
constexpr int kCmdDepth4Dithered = 32782;
constexpr int kCmdDepth1 = 32818;
constexpr int kMenuColorDepth = 149;

// Format sets.
constexpr int kCmdCreateStandardFormats = 33019;
constexpr int kCmdCompleteStandardFormats = 33075;
constexpr int kCmdCreate32BitFormats = 33058;
constexpr int kCmdCreate8BitFormats = 33061;
constexpr int kCmdCreateAllFormats = 33062;
constexpr int kCmdSortForWindowsXP = 33065;

// Effects that change the canvas's target at once (the Effects menu and the effects panel).
constexpr int kCmdFlipHorizontal = 32894;
constexpr int kCmdFlipVertical = 32895;
constexpr int kCmdRotateClockwise = 32896;
constexpr int kCmdRotateCounterClockwise = 32897;
constexpr int kCmdRotateHalf = 32898;
constexpr int kCmdInvert = 33024;

// Document type button (1082) and its menu.
constexpr int kCmdTypeIcon = 32807;
constexpr int kCmdTypeCursor = 32806;
constexpr int kCmdTypeAniCursor = 32809;
constexpr int kCmdAniProperties = 32808;
constexpr int kMenuDocumentType = 211;

// Save button (1018) and its menu.
constexpr int kCmdSaveObject = 32784;
constexpr int kCmdSaveObjectAs = 33076;
constexpr int kCmdSaveCurrentImage = 32785;
constexpr int kCmdSaveNothing = 32819; // Alt+F2
constexpr int kCmdExportPng = 33059;
constexpr int kCmdExportGif = 33060;
constexpr int kCmdExportPngGif = 33063;
constexpr int kMenuSave = 177;

// Open button (1017): its open modes. Recent entries are 256 + i (icons), 512 + i
// (cursors) and 768 + i (executables).
constexpr int kOpenModeDialog = 107;
constexpr int kOpenModeSearch = 32796;
constexpr int kOpenModeNothing = 32795;
constexpr int kOpenModeRecentIcons = 256;
constexpr int kOpenModeRecentCursors = 512;
constexpr int kOpenModeRecentExecutables = 768;

} // namespace qn::app
