#pragma once

// Hands a page to the desktop's opener program (xdg-open) and watches it: the opener runs as a
// child of its own, given the address as one argument (no shell reads it), and its exit status
// says whether any program took the page. A browser it starts is never ended by us, not even
// when the program quits.

#include <QString>
#include <functional>

class QUrl;

namespace qn::ui {

// Runs program with url and calls done on the UI thread once it ended: true when it exited
// with 0. A program that cannot be started answers false at once.
void LaunchUrlWith(const QString& program, const QUrl& url, std::function<void(bool opened)> done);

} // namespace qn::ui
