#pragma once

#include <QIcon>

// Resource numbers of the main window's pictures.
namespace qn::app {
constexpr unsigned kIconMain = 128;
constexpr unsigned kIconOpen = 130;
constexpr unsigned kIconSave = 131;
constexpr unsigned kIconNew = 172;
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

// The program icon at the usual window icon sizes.
QIcon ProgramIcon();
// Draws the main window's pictures and registers them under their numbers.
void RegisterProgramIcons();
} // namespace qn::app
