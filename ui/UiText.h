#pragma once

#include <QString>
#include <string>

// Texts cross from the cores (UTF-8, CR for a line break) to Qt here.
namespace qn::ui {

QString ToQt(const std::string& text);
std::string FromQt(const QString& text);
// A label shows no mnemonic: "&x" becomes "x" and "&&" one "&". Buttons and menu items
// understand the same marks as Qt already.
QString WithoutMnemonics(const QString& text);
// A tool tip that shows text as it is: Qt takes a tip that looks like markup for rich text
// (a file named "a<b>c.ico" would lose its "<b>"), so such a text is escaped and its blanks
// and line breaks kept. Every tip of outside text (file names, language files) goes through it.
QString PlainToolTip(const QString& text);

} // namespace qn::ui
