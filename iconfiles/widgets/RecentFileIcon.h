#pragma once

// The icon beside a recent file in a menu: the file's own first icon, small. Files on media
// that may be slow or absent (removable, network, optical, RAM drives) are not read at all,
// so building a menu never waits on them; they, files without a readable icon and files a save
// holds, get none.

#include <QIcon>
#include <string>

// Menus draw it at this side, in pixels.
constexpr int kRecentFileIconSide = 16;

// Read once per version of the file (its size and time of change), on the UI thread.
QIcon RecentFileIcon(const std::string& path);
