/*
 * Names and numbers are kept in one X-macro list, QN_MAIN_WINDOW_IDS, grouped by where each is
 * raised: controls, key-only commands, the drop-down buttons and their menus, and each menu of the
 * menu bar. The list is expanded twice: once below to define the constants in qn::app, and once in
 * CommandIds.cpp, where the tool and effect lists join it to form the table that NamedIds returns.
 * After the list come numbers it does not hold: the resource numbers of the button menus, and the
 * bases from which recent-file modes and history items are counted by adding an index.
 */
#pragma once

// Every identifier of the main window, named once: its controls, its commands (menu items,
// button menus and keys) and the codes its buttons hand on. Language files key texts by these
// numbers and the routing dispatches on them, so they never change. The tools' commands and
// buttons are named with the tool table (canvas/Tools.h), which this header brings along.

#include "canvas/Tools.h"
#include "effects/EffectIds.h"

#include <span>

// Each entry is X(name, number), and the caller chooses X, so one list feeds every expansion and a
// name cannot get different numbers in the constants and in the named table. The order of entries
// carries no meaning: kIdSearchButton 1047 comes before kIdSizeText 1046, and kOpenModeNothing
// 32795 comes after kOpenModeSearch 32796. Controls sit from 1000 to 1208, and most menu commands
// lie between 32769 and 33102. Several actions have two numbers, such as the Save button's
// kCmdSaveObject 32784 and the File menu's kCmdFileSave 32884.
#define QN_MAIN_WINDOW_IDS(X)                                                                                \
    /* Controls of the main window. */                                                                       \
    X(kIdCanvas, 1000)                                                                                       \
    X(kIdTransparentModeButton, 1012)                                                                        \
    X(kIdAntiAliasingButton, 1013)                                                                           \
    X(kIdCloseButton, 1014)                                                                                  \
    X(kIdMinimizeButton, 1015)                                                                               \
    X(kIdHelpButton, 1016)                                                                                   \
    X(kIdOpenButton, 1017)                                                                                   \
    X(kIdSaveButton, 1018)                                                                                   \
    X(kIdUndoButton, 1020)                                                                                   \
    X(kIdCaptionIcon, 1021)                                                                                  \
    X(kIdRedoButton, 1023)                                                                                   \
    X(kIdScreenCaptureButton, 1025)                                                                          \
    X(kIdSizeButton, 1026)                                                                                   \
    X(kIdDepthButton, 1029)                                                                                  \
    X(kIdEffectsButton, 1030)                                                                                \
    X(kIdLockRed, 1031)                                                                                      \
    X(kIdLockBlue, 1032)                                                                                     \
    X(kIdAddButton, 1033)                                                                                    \
    X(kIdDeleteButton, 1034)                                                                                 \
    X(kIdPenSizeSlider, 1035)                                                                                \
    X(kIdLockAlpha, 1036)                                                                                    \
    X(kIdMoveUpButton, 1037)                                                                                 \
    X(kIdMoveDownButton, 1038)                                                                               \
    X(kIdCopyButton, 1039)                                                                                   \
    X(kIdStripSlider, 1040)                                                                                  \
    X(kIdImageStrip, 1041)                                                                                   \
    X(kIdPasteButton, 1042)                                                                                  \
    X(kIdLockGreen, 1043)                                                                                    \
    X(kIdPositionText, 1044)                                                                                 \
    X(kIdNewIconButton, 1045)                                                                                \
    X(kIdSearchButton, 1047)                                                                                 \
    X(kIdSizeText, 1046)                                                                                     \
    X(kIdColourText, 1048)                                                                                   \
    X(kIdSpeedSlider, 1049)                                                                                  \
    X(kIdSupportButton, 1051)                                                                                \
    X(kIdIconCollectionsButton, 1052)                                                                        \
    X(kIdTypeButton, 1082)                                                                                   \
    X(kIdRateSlider, 1092)                                                                                   \
    X(kIdRateEdit, 1093)                                                                                     \
    X(kIdAniPreview, 1094)                                                                                   \
    X(kIdAlphaSlider, 1095)                                                                                  \
    X(kIdPenSizeLabel, 1163)                                                                                 \
    X(kIdZoomList, 1166)                                                                                     \
    X(kIdMenuPlaceholder, 1169)                                                                              \
    X(kIdMatteButton, 1198)                                                                                  \
    X(kIdPasteAsNewButton, 1208)                                                                             \
    /* Commands only the main window's keys raise. */                                                        \
    X(kCmdKeyGradientFill, 109)                                                                              \
    X(kCmdKeyDuplicate, 110)                                                                                 \
    X(kCmdKeyMaxZoom, 111)                                                                                   \
    X(kCmdKeySelectAll, 112)                                                                                 \
    X(kCmdKeyRemoveSelection, 113)                                                                           \
    X(kCmdKeyBrightnessEffect, 1066)                                                                         \
    X(kCmdKeyNoEffect, 1067)                                                                                 \
    X(kCmdKeyBlurEffect, 1068)                                                                               \
    X(kCmdKeyLastImage, 1097)                                                                                \
    X(kCmdKeyFirstImage, 1098)                                                                               \
    X(kCmdKeyAddVertex, 32769)                                                                               \
    X(kCmdKeyRemoveVertex, 32770)                                                                            \
    X(kCmdKeyEndFigure, 32771)                                                                               \
    X(kCmdKeyDelete, 32814)                                                                                  \
    X(kCmdKeyOptions, 32856)                                                                                 \
    X(kCmdKeyClearAll, 33067)                                                                                \
    /* Open button (1017): its open modes, which F3, Ctrl+F3 and Alt+F3 raise too. */                        \
    X(kOpenModeDialog, 107)                                                                                  \
    X(kOpenModeSearch, 32796)                                                                                \
    X(kOpenModeNothing, 32795)                                                                               \
    /* Save button (1018) and its menu; F2, Ctrl+F2 and Alt+F2 raise the first three. */                     \
    X(kCmdSaveObject, 32784)                                                                                 \
    X(kCmdSaveCurrentImage, 32785)                                                                           \
    X(kCmdSaveNothing, 32819)                                                                                \
    X(kCmdSaveObjectAs, 33076)                                                                               \
    X(kCmdExportPng, 33059)                                                                                  \
    X(kCmdExportGif, 33060)                                                                                  \
    X(kCmdExportPngGif, 33063)                                                                               \
    /* Image-size button (1026) and its menu; Shift+F1 to Shift+F4 raise the size codes. */                  \
    X(kCmdSize16, 32772)                                                                                     \
    X(kCmdSize32, 32773)                                                                                     \
    X(kCmdSizeShiftF3, 32774)                                                                                \
    X(kCmdSizeCustom, 32777)                                                                                 \
    X(kCmdSizeShiftF4, 32780)                                                                                \
    X(kCmdSize24, 32815)                                                                                     \
    X(kCmdSizeCode72, 32865)                                                                                 \
    X(kCmdSizeCode96, 32866)                                                                                 \
    X(kCmdSizeCode128, 32867)                                                                                \
    X(kCmdSizeCode256, 33054)                                                                                \
    /* Colour-depth button (1029) and its menu. */                                                           \
    X(kCmdDepth8, 32776)                                                                                     \
    X(kCmdDepth4Dithered, 32782)                                                                             \
    X(kCmdDepth24, 32783)                                                                                    \
    X(kCmdDepth1, 32818)                                                                                     \
    X(kCmdDepth32, 32857)                                                                                    \
    /* Document type button (1082) and its menu. */                                                          \
    X(kCmdTypeCursor, 32806)                                                                                 \
    X(kCmdTypeIcon, 32807)                                                                                   \
    X(kCmdAniProperties, 32808)                                                                              \
    X(kCmdTypeAniCursor, 32809)                                                                              \
    /* File menu. */                                                                                         \
    X(kCmdOpenObject, 32874)                                                                                 \
    X(kCmdSearchObject, 32875)                                                                               \
    X(kCmdOpenNothing, 32876)                                                                                \
    X(kCmdNewIcon, 32881)                                                                                    \
    X(kCmdNewCursor, 32882)                                                                                  \
    X(kCmdNewAniCursor, 32883)                                                                               \
    X(kCmdFileSave, 32884)                                                                                   \
    X(kCmdFileSaveCurrentImage, 32885)                                                                       \
    X(kCmdFileSaveNothing, 32886)                                                                            \
    X(kCmdOpenLibrary, 32924)                                                                                \
    X(kCmdSaveLibrary, 32925)                                                                                \
    X(kCmdSaveLibraryAs, 32926)                                                                              \
    X(kCmdNewLibrary, 32927)                                                                                 \
    X(kCmdFileSaveAs, 33077)                                                                                 \
    X(kHistoryIconsNone, 30000)                                                                              \
    X(kHistoryCursorsNone, 30100)                                                                            \
    X(kHistoryExecutablesNone, 30200)                                                                        \
    X(kHistoryLibrariesNone, 30400)                                                                          \
    X(kCmdAbout, 57664)                                                                                      \
    X(kCmdExit, 57665)                                                                                       \
    /* No menu item or key: the picture window that shows on Exit, on its own. */                            \
    X(kCmdShowSplash, 29998)                                                                                 \
    X(kCmdHelpIndex, 57670)                                                                                  \
    /* Edit menu. */                                                                                         \
    X(kCmdCopy, 32877)                                                                                       \
    X(kCmdPaste, 32878)                                                                                      \
    X(kCmdUndo, 32879)                                                                                       \
    X(kCmdRedo, 32880)                                                                                       \
    X(kCmdClearAll, 32922)                                                                                   \
    X(kCmdCut, 32934)                                                                                        \
    X(kCmdOptions, 32970)                                                                                    \
    X(kCmdAssociations, 33040)                                                                               \
    X(kCmdInstallPlugin, 33045)                                                                              \
    X(kCmdFillByFirstColor, 32986)                                                                           \
    X(kCmdSelectAll, 32987)                                                                                  \
    X(kCmdRemoveSelection, 32988)                                                                            \
    X(kCmdPasteAsNewImage, 33020)                                                                            \
    X(kCmdLanguageFirst, 33300)                                                                              \
    /* Draw menu (its tools are in canvas/Tools.h). */                                                       \
    X(kCmdAntiAliasing, 32904)                                                                               \
    X(kCmdTransparentMode, 32905)                                                                            \
    X(kCmdFirstBrushColor, 32976)                                                                            \
    X(kCmdSecondBrushColor, 32977)                                                                           \
    X(kCmdTranspFirstColor, 32978)                                                                           \
    X(kCmdTranspSecondColor, 32979)                                                                          \
    X(kCmdSolidFill, 32983)                                                                                  \
    X(kCmdGradientFill, 32984)                                                                               \
    X(kCmdLockRed, 33041)                                                                                    \
    X(kCmdLockGreen, 33042)                                                                                  \
    X(kCmdLockBlue, 33043)                                                                                   \
    X(kCmdLockAlpha, 33044)                                                                                  \
    /* Object menu. */                                                                                       \
    X(kCmdLibraryAddIcon, 32928)                                                                             \
    X(kCmdLibraryDeleteIcon, 32929)                                                                          \
    X(kCmdDuplicateImage, 32935)                                                                             \
    X(kCmdIcon, 32936)                                                                                       \
    X(kCmdCursor, 32937)                                                                                     \
    X(kCmdAniCursor, 32938)                                                                                  \
    X(kCmdAniCursorProperties, 32940)                                                                        \
    X(kCmdDeleteImages, 32953)                                                                               \
    X(kCmdAniPreview, 32989)                                                                                 \
    X(kCmdCreateStandardFormats, 33019)                                                                      \
    X(kCmdCreate32BitFormats, 33058)                                                                         \
    X(kCmdCreate8BitFormats, 33061)                                                                          \
    X(kCmdCreateAllFormats, 33062)                                                                           \
    X(kCmdSortForWindowsXP, 33065)                                                                           \
    X(kCmdCompleteStandardFormats, 33075)                                                                    \
    /* Object menu: Add image (also the add button's menu) and Create image from selected, by side and depth. */\
    X(kCmdAdd16x16x32, 32941)                                                                                \
    X(kCmdAdd32x32x32, 32942)                                                                                \
    X(kCmdAdd48x48x32, 32943)                                                                                \
    X(kCmdAdd16x16x8, 32944)                                                                                 \
    X(kCmdAdd32x32x8, 32945)                                                                                 \
    X(kCmdAdd48x48x8, 32946)                                                                                 \
    X(kCmdAdd16x16x4, 32947)                                                                                 \
    X(kCmdAdd32x32x4, 32948)                                                                                 \
    X(kCmdAdd48x48x4, 32949)                                                                                 \
    X(kCmdAdd16x16x24, 32950)                                                                                \
    X(kCmdAdd32x32x24, 32951)                                                                                \
    X(kCmdAdd48x48x24, 32952)                                                                                \
    X(kCmdAdd24x24x32, 33033)                                                                                \
    X(kCmdAdd24x24x8, 33034)                                                                                 \
    X(kCmdAdd24x24x4, 33035)                                                                                 \
    X(kCmdAdd24x24x24, 33036)                                                                                \
    X(kCmdAdd64x64x32, 33082)                                                                                \
    X(kCmdAdd96x96x32, 33083)                                                                                \
    X(kCmdAdd128x128x32, 33084)                                                                              \
    X(kCmdAdd256x256x32, 33085)                                                                              \
    X(kCmdAdd64x64x8, 33086)                                                                                 \
    X(kCmdAdd96x96x8, 33087)                                                                                 \
    X(kCmdAdd128x128x8, 33088)                                                                               \
    X(kCmdAdd256x256x8, 33089)                                                                               \
    X(kCmdCreate16x16x32, 33007)                                                                             \
    X(kCmdCreate32x32x32, 33008)                                                                             \
    X(kCmdCreate48x48x32, 33009)                                                                             \
    X(kCmdCreate16x16x8, 33010)                                                                              \
    X(kCmdCreate32x32x8, 33011)                                                                              \
    X(kCmdCreate48x48x8, 33012)                                                                              \
    X(kCmdCreate16x16x4, 33013)                                                                              \
    X(kCmdCreate32x32x4, 33014)                                                                              \
    X(kCmdCreate48x48x4, 33015)                                                                              \
    X(kCmdCreate16x16x24, 33016)                                                                             \
    X(kCmdCreate32x32x24, 33017)                                                                             \
    X(kCmdCreate48x48x24, 33018)                                                                             \
    X(kCmdCreate24x24x32, 33028)                                                                             \
    X(kCmdCreate24x24x8, 33029)                                                                              \
    X(kCmdCreate24x24x4, 33030)                                                                              \
    X(kCmdCreate24x24x24, 33031)                                                                             \
    X(kCmdCreate64x64x8, 33090)                                                                              \
    X(kCmdCreate96x96x8, 33091)                                                                              \
    X(kCmdCreate128x128x8, 33092)                                                                            \
    X(kCmdCreate64x64x32, 33094)                                                                             \
    X(kCmdCreate96x96x32, 33095)                                                                             \
    X(kCmdCreate128x128x32, 33096)                                                                           \
    /* Image menu. */                                                                                        \
    X(kCmdMoveUp, 32954)                                                                                     \
    X(kCmdMoveDown, 32955)                                                                                   \
    X(kCmdImageSize16, 32957)                                                                                \
    X(kCmdImageSize32, 32958)                                                                                \
    X(kCmdImageSize48, 32959)                                                                                \
    X(kCmdImageSize64, 32960)                                                                                \
    X(kCmdImageSize72, 32961)                                                                                \
    X(kCmdImageSize96, 32962)                                                                                \
    X(kCmdImageSize128, 32963)                                                                               \
    X(kCmdImageSizeCustom, 32964)                                                                            \
    X(kCmdImageDepth32, 32965)                                                                               \
    X(kCmdImageDepth24, 32966)                                                                               \
    X(kCmdImageDepth8, 32967)                                                                                \
    X(kCmdImageDepth4, 32968)                                                                                \
    X(kCmdImageDepth1, 32969)                                                                                \
    X(kCmdCrop, 33021)                                                                                       \
    X(kCmdImageSize24, 33032)                                                                                \
    X(kCmdImageSize256, 33055)                                                                               \
    /* View menu. */                                                                                         \
    X(kCmdEffectsToolbar, 32908)                                                                             \
    X(kCmdLibraryToolbar, 32909)                                                                             \
    X(kCmdNavigatorToolbar, 32910)                                                                           \
    X(kCmdMaxZoom, 32930)                                                                                    \
    X(kCmdFitToArea, 32931)                                                                                  \
    X(kCmdZoomIn, 32932)                                                                                     \
    X(kCmdZoomOut, 32933)                                                                                    \
    X(kCmdCanvasBackgroundColor, 32980)                                                                      \
    X(kCmdHistoryColors, 32981)                                                                              \
    X(kCmdStandardColors, 32982)                                                                             \
    X(kCmdStripColor, 32991)                                                                                 \
    X(kCmdGrid, 33039)                                                                                       \
    /* Help menu and the pages it reaches. */                                                                \
    X(kCmdHomePage, 32900)                                                                                   \
    X(kCmdTechnicalSupport, 32903)                                                                           \
    X(kCmdForum, 33026)                                                                                      \
    X(kCmdSiblingTool, 33053)                                                                                \
    X(kCmdIconCollections, 33078)                                                                            \
    X(kCmdCheckForUpdates, 33101)                                                                            \
    X(kCmdCheckUpdatesAtStartup, 33102)

namespace qn::app {

// Expanding with QN_DEFINE_ID makes each listed name a constant of qn::app with its number, as the
// constexpr sums below that read kHistoryIconsNone and its siblings require. The list macro itself
// is defined outside the namespace, since macros ignore namespaces, and only this expansion places
// the names inside qn::app. Only the main window's list is expanded here.
QN_MAIN_WINDOW_IDS(QN_DEFINE_ID)

// Menus of the drop-down buttons, by their resource numbers.
constexpr int kMenuImageSize = 141;
// These are numbered as resources, not commands: 141, 149, 177, 211 and 225 equal no identifier in
// the list above, so a menu number never coincides with a listed command or control.
constexpr int kMenuColorDepth = 149;
constexpr int kMenuSave = 177;
constexpr int kMenuDocumentType = 211;
constexpr int kMenuAddImage = 225;

// Recent entries are these + i: icons, cursors and executables (the Open button's menu), images.
constexpr int kOpenModeRecentIcons = 256;
// Each kind gets 256 numbers. Icon entry i is 256 + i, so icons end at 511 before cursors begin at
// 512, cursors end at 767 before executables begin at 768, and executables end at 1023 before
// images begin at 1024. kOpenModeDialog 107 lies below the first block.
constexpr int kOpenModeRecentCursors = 512;
// For example, the fourth recent executable, i = 3, is 771, and subtracting 768 gives the index
// back.
constexpr int kOpenModeRecentExecutables = 768;
// The images' block from 1024 upward has no following base among these constants, so nothing here
// bounds its end.
constexpr int kOpenModeRecentImages = 1024;

// History items are the list's first + n for entry n.
constexpr int kHistoryFirstIcon = kHistoryIconsNone + 1;
// Entry n of each history list is its none number plus one plus n: the first icon is 30001, and
// with the cursors' empty item at 30100, icon entries stay below it up to n = 98. The first cursor
// is 30101.
constexpr int kHistoryFirstCursor = kHistoryCursorsNone + 1;
// The executables' empty item is 30200, so the first executable is 30201 and entry n is 30201 + n,
// below the images' first item 30301 up to n = 99.
constexpr int kHistoryFirstExecutable = kHistoryExecutablesNone + 1;
// Given as a plain number because the list has no empty item for images. Image entry n is 30301 +
// n, and entries stay below the libraries' empty item 30400 up to n = 98.
constexpr int kHistoryFirstImage = 30301;
// The libraries' empty item is 30400, so library entry n is 30401 + n; no base follows it here.
constexpr int kHistoryFirstLibrary = kHistoryLibrariesNone + 1;

// Every name above with its identifier, the tools' and the effects' included, for the tables' tests.
struct SNamedId
{
    // The identifier's name spelled exactly as in its list entry, a string literal made by #name,
    // so it has static storage.
    const char* name;
    // The entry's number, the same value its constant has, since both come from one list entry.
    int id;
};
// Returns a span over a static table, valid for the whole program, in list order: the main
// window's entries first, then the tools', then the effects'.
std::span<const SNamedId> NamedIds();

} // namespace qn::app
