#pragma once

// The buttons of the main window's tool column and its Undo and Redo buttons:
// their identifiers, their pictures and where each sits in the column.

#include <vector>

namespace qn::app {

constexpr int kIdUndoButton = 1020;
constexpr int kIdRedoButton = 1023;
constexpr int kIdToolSelect = 1009;
constexpr int kIdToolPen = 135;
constexpr int kIdToolLine = 138;
constexpr int kIdToolRect = 1022;
constexpr int kIdToolFilledRect = 1024;
constexpr int kIdToolEllipse = 136;
constexpr int kIdToolFilledEllipse = 137;
constexpr int kIdToolPolyline = 1027;
constexpr int kIdToolPolygon = 1028;
constexpr int kIdToolFill = 133;
constexpr int kIdToolReplaceColors = 142;
constexpr int kIdToolText = 1010;
constexpr int kIdToolBlur = 140;
constexpr int kIdToolEraser = 1011;
constexpr int kIdToolPickColor = 139;
constexpr int kIdAntiAliasingButton = 1013;
constexpr int kIdTransparentModeButton = 1012;
constexpr int kIdLockRed = 1031;
constexpr int kIdLockGreen = 1043;
constexpr int kIdLockBlue = 1032;
constexpr int kIdLockAlpha = 1036;
constexpr int kIdScreenCaptureButton = 1025;

constexpr unsigned kIconUndo = 134;
constexpr unsigned kIconRedo = 135;
constexpr unsigned kIconToolSelect = 137;
constexpr unsigned kIconToolPen = 138;
constexpr unsigned kIconToolLine = 139;
constexpr unsigned kIconToolRect = 140;
constexpr unsigned kIconToolFilledRect = 141;
constexpr unsigned kIconToolEllipse = 142;
constexpr unsigned kIconToolFilledEllipse = 143;
constexpr unsigned kIconToolPolyline = 144;
constexpr unsigned kIconToolPolygon = 145;
constexpr unsigned kIconToolFill = 146;
constexpr unsigned kIconToolPickColor = 147;
constexpr unsigned kIconToolText = 148;
constexpr unsigned kIconToolReplaceColors = 149;
constexpr unsigned kIconToolEraser = 150;
constexpr unsigned kIconToolBlur = 151;
constexpr unsigned kIconTransparentMode = 174;
constexpr unsigned kIconAntiAliasing = 175;
constexpr unsigned kIconLockRed = 322;
constexpr unsigned kIconLockGreen = 323;
constexpr unsigned kIconLockBlue = 324;
constexpr unsigned kIconLockAlpha = 325;
constexpr unsigned kIconScreenCapture = 173;

struct SToolColumnButton
{
    int id;
    unsigned icon;
    int row;
    int column; // 0 or 1
};

// Registers the pictures of the buttons below and of Undo and Redo.
void RegisterToolButtonIcons();
const std::vector<SToolColumnButton>& ToolColumnButtons();
// The button of a tool; 0 for a tool without one (the hotspot).
int ToolButtonOf(int tool);

} // namespace qn::app
