/*
 * Gives a small icon for a recent-file menu entry by reading the file's first icon image, caching
 * one icon per path keyed by the file's size and modification time.
 */
#include "iconfiles/widgets/RecentFileIcon.h"

#include "iconfiles/FirstIcon.h"
#include "image/Dib.h"
#include "platform/DriveType.h"
#include "ui/DibImage.h"

#include <QPixmap>
#include <filesystem>
#include <map>
#include <utility>

QIcon RecentFileIcon(const std::string& path)
{
    // The mount table says where the file lives before anything touches it.
    if (IsSlowOrAbsentMedium(GetDriveKind(path)))
        return {};
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return {};
    const auto time = std::filesystem::last_write_time(path, error);
    if (error)
        return {};
    // For example, a 2048-byte file gives a stamp of 2048, a slash and its time count; a change in
    // either makes the function read the file again.
    const std::string stamp = std::to_string(size) + "/" + std::to_string(time.time_since_epoch().count());
    // Shared across all calls and never pruned; a failed read caches an empty icon under the
    // stamp, so the file is not tried again until it changes.
    static std::map<std::string, std::pair<std::string, QIcon>> known;
    auto& [knownStamp, icon] = known[path];
    if (knownStamp == stamp)
        return icon;
    knownStamp = stamp;
    icon = {};
    CDib image;
    if (ReadFirstIconImage(path, image))
        icon = QIcon(QPixmap::fromImage(qn::ui::DibImage(std::as_const(image))
                                            .scaled(kRecentFileIconSide, kRecentFileIconSide,
                                                Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return icon;
}
