#pragma once

// The pictures of the library toolbar's and the library window's buttons,
// drawn at 16 and 32 pixels.

#include <QIcon>

enum class ELibraryGlyph { New, Open, Save, SaveAs, AddIcon, DeleteIcon, Minimized, Restored };

QIcon LibraryGlyph(ELibraryGlyph glyph);
