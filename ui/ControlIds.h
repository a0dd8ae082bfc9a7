#pragma once

// Control, command and timer identifiers shared by the window framework. Language files
// key control texts by these numbers and command routing dispatches on them, so they
// never change.

namespace qn::ui {

// Standard dialog commands.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// Controls every tool window's layout may carry.
constexpr int kIdCaption = 1019; // the caption strip, whose text is the window's title
constexpr int kIdCaptionButton = 1015; // its presence lets a double-click collapse the window
constexpr int kIdMenuStrip = 1169; // a strip under the caption that holds a menu bar
constexpr int kIdCloseButton = 1014;
constexpr int kIdHelpCommand = 29999; // the help button of every window
constexpr int kIdStatusBar = 0xE801; // a resizable dialog's optional status bar

// The message box.
constexpr int kIdMessageButton1 = 1138;
constexpr int kIdMessageButton2 = 1139;
constexpr int kIdMessageButton3 = 1140;
constexpr int kIdMessageText = 1141;
constexpr int kIdMessageIcon = 1142;
constexpr unsigned kIconMessageInformation = 373; // the picture beside a notice
constexpr unsigned kIconMessageWarning = 177; // beside a failure
constexpr int kMessageButtonsOk = 1;

// Timers.
constexpr int kTimerAutoHide = 666; // tool windows, 700 ms
constexpr int kAutoHideIntervalMs = 700;
constexpr int kTimerFade = 666; // owner-drawn buttons, every 30 ms
constexpr int kFadeIntervalMs = 30;
constexpr int kTimerLeavePoll = 10; // owner-drawn buttons, every 40 ms
constexpr int kLeavePollIntervalMs = 40;
constexpr int kTimerSliderRepeat = 666; // sliders, every 40 ms while an end button is held
constexpr int kSliderRepeatIntervalMs = 40;
constexpr int kTimerSliderDelay = 667; // sliders, 300 ms before the repeat starts
constexpr int kSliderDelayMs = 300;

// Commands of the edit context menu; the language file keys them by the main menu's commands.
constexpr int kIdEditUndo = 0xE12B;
constexpr int kIdEditCopy = 0xE122;
constexpr int kIdEditCut = 0xE123;
constexpr int kIdEditPaste = 0xE125;
constexpr int kMainMenuUndo = 32879;
constexpr int kMainMenuCopy = 32877;
constexpr int kMainMenuCut = 32934;
constexpr int kMainMenuPaste = 32878;

} // namespace qn::ui
