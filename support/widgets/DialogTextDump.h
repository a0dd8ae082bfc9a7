#pragma once

// Translator tool: the texts of a window's controls, written under their
// control identifiers into a section of an INI file, as the start of that
// window's section in a new language file.

#include <string>

class QWidget;

// Writes each direct control of window that shows a text ("%d" of its
// identifier = the text) into section of fileName, through the profile calls.
// The window's own caption is not written. Nothing happens for a null window.
void DumpDialogTexts(const std::string& fileName, const std::string& section, const QWidget* window);
