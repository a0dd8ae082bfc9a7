#pragma once

#include <string>
#include <utility>

class CLanguageManager;
class QMenu;
class QWidget;

// Windows translate themselves from their section of the current language file: the caption
// and the controls by identifier, combo box items and list headers by item lists, tool tips by
// numbered hint entries, menus by command identifier. Only texts the file holds are set, so
// nothing changes while no language is current.
namespace qn::ui {

// The text of a window under its identifier key: the decimal control identifier, "0" for a
// dialog.
std::string LookupWindowText(const CLanguageManager& lm, const std::string& section, const QWidget* window,
    const std::string& defaultText);

void TranslateDialog(const CLanguageManager& lm, const std::string& section, QWidget* dialog);
void TranslateWindow(const CLanguageManager& lm, const std::string& section, QWidget* window);
void TranslateControl(const CLanguageManager& lm, const std::string& section, QWidget* control);
void TranslateTooltips(const CLanguageManager& lm, const std::string& section, QWidget* dialog);
std::string LookupHintText(
    const CLanguageManager& lm, const std::string& section, int controlId, const std::string& defaultText);
// A QMenu or a QMenuBar.
void TranslateMenu(const CLanguageManager& lm, const std::string& section, QWidget* menu);
// The key material of a pop-up: (level, first command).
std::pair<int, int> FindFirstMenuCommand(const QMenu* menu);

} // namespace qn::ui

// Raised when a pop-up holds no command of its own; it only grows.
extern int g_menuLevelCounter;
