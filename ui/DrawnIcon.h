#pragma once

#include <QIcon>
#include <QPixmap>
#include <functional>
#include <vector>

namespace qn::ui {

// An icon whose picture is drawn by code at a few square sides, each side only when a
// pixmap of it is first asked for: a window that shows its pictures at 16 pixels never pays
// for the larger ones. It answers as an icon holding all those sides would.
QIcon DrawnIcon(std::vector<int> sides, std::function<QPixmap(int side)> draw);

} // namespace qn::ui
