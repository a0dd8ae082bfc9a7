#pragma once

// The program's message box as every core asks for it: its icons (resource
// numbers) and button sets. The answers are IDOK, IDCANCEL, IDYES and IDNO.

#include "platform/WinTypes.h"

constexpr unsigned kIconWarning = 177;
constexpr unsigned kIconQuestion = 178;
constexpr unsigned kIconHourglass = 179;
constexpr unsigned kIconInformation = 373;
// The stop sign of a failure that lost something, such as a picture that could not be loaded:
// the system's own error icon, which has no resource number of the program's, so it takes the
// system's icon number.
constexpr unsigned kIconError = 32513;
constexpr int kButtonsYesNo = 0;
constexpr int kButtonsOk = 1;
constexpr int kButtonsYesNoCancel = 2;
constexpr int kButtonsOkCancel = 3;
// A notice shown while work goes on; it closes when the work is done.
constexpr int kButtonsNone = 4;
