#pragma once

#include <QColor>
#include <QIcon>
#include <QPen>
#include <functional>

class QPainter;

// Resource numbers of the main window's pictures.
namespace qn::app {
constexpr unsigned kIconMain = 128;
constexpr unsigned kIconOpen = 130;
constexpr unsigned kIconSave = 131;
constexpr unsigned kIconCopy = 132;
constexpr unsigned kIconPaste = 133;
constexpr unsigned kIconPasteDisabled = 345;
constexpr unsigned kIconPasteAsNewDisabled = 346;
constexpr unsigned kIconSearch = 334;
constexpr unsigned kIconNew = 172;
constexpr unsigned kIconSupport = 336;
constexpr unsigned kIconPasteAsNew = 337;
constexpr unsigned kIconCollections = 363;
constexpr unsigned kIconAniPreview = 176;
constexpr unsigned kIconAddImage = 180;
constexpr unsigned kIconDeleteImage = 181;
constexpr unsigned kIconMoveUp = 182;
constexpr unsigned kIconMoveDown = 183;
constexpr unsigned kIconClose = 202;
constexpr unsigned kIconHelp = 203;
constexpr unsigned kIconMinimize = 204;
constexpr unsigned kIconCaption = 205;
constexpr unsigned kIconMenuCheck = 305;
constexpr unsigned kIconMenuRadio = 306;
constexpr unsigned kIconEyedropper = 365;
constexpr unsigned kCursorEyedropper = 366;

// The pictures' palette.
constexpr QColor kInk(40, 52, 64);
constexpr QColor kBlue(46, 110, 170);
constexpr QColor kGreen(52, 150, 70);
constexpr QColor kRed(196, 58, 48);
constexpr QColor kPaper(250, 250, 246);
constexpr QColor kFolder(232, 184, 72);

// A picture drawn on a 16-unit square, at 16 and 32 pixels so that it stays sharp on dense
// screens.
QIcon Glyph(const std::function<void(QPainter&)>& draw);
// The same picture faded to grey: a button's picture while the button is disabled.
QIcon FadedGlyph(const std::function<void(QPainter&)>& draw);
// The pictures' pen: round ends and joins.
QPen Pen(const QColor& colour, double width);

// The program icon at the usual window icon sizes.
QIcon ProgramIcon();
// Draws the main window's pictures and registers them under their numbers.
void RegisterProgramIcons();
// The colour windows' pictures: the row switches, the pin, the eyedropper and its cursors.
void RegisterColourArtwork();
// The tool panels' pictures.
void RegisterPanelIcons();
} // namespace qn::app
