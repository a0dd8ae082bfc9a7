#pragma once

#include <QRect>

// Dialog layouts are written in dialog units of an 8-point dialog font, whose base units are
// 6 x 13 pixels at 96 DPI; Qt then scales the pixels for the screen.
namespace qn::ui {

constexpr int kDialogBaseUnitX = 6;
constexpr int kDialogBaseUnitY = 13;

int DluToPixelsX(int units);
int DluToPixelsY(int units);
QRect DluRect(int x, int y, int width, int height);

} // namespace qn::ui
