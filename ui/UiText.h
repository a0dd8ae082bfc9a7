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

} // namespace qn::ui
