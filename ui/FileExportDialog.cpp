/*
 * Parses a '|'-separated list of types into file patterns and keeps a save dialog's file name in
 * step with the chosen type. ExportTypePatterns yields the patterns that ExportTypeOfName and
 * FollowTypeInName index in the order of the dialog's name filters; on each filter choice the
 * name's extension is replaced through ExportNameForType.
 */
#include "ui/FileExportDialog.h"

#include "ui/UiText.h"

#include <QFileDialog>
#include <QLineEdit>

namespace qn::ui {

std::vector<std::string> ExportTypePatterns(const std::string& typeList)
{
    std::vector<std::string> patterns;
    size_t start = 0;
    // An entry without a '(' followed by a ')' adds nothing, so the patterns after it move down
    // one index.
    while (start < typeList.size() && patterns.size() < kMaxExportTypes) {
        size_t end = typeList.find('|', start);
        if (end == std::string::npos)
            end = typeList.size();
        const std::string entry = typeList.substr(start, end - start);
        const size_t open = entry.find('(');
        const size_t close = open == std::string::npos ? std::string::npos : entry.find(')', open);
        if (close != std::string::npos)
            patterns.push_back(entry.substr(open + 1, close - open - 1));
        start = end + 1;
    }
    return patterns;
}

int ExportTypeOfName(const std::vector<std::string>& patterns, const std::string& fileName)
{
    // Example with patterns "*.ico", "*.cur": "pic.cur" has tail ".cur", which equals "*.cur"
    // without its first character, so 2 is returned.
    const size_t dot = fileName.find('.');
    if (dot == std::string::npos)
        return 1;
    const std::string tail = fileName.substr(dot);
    for (size_t i = 0; i < patterns.size(); ++i)
        if (!patterns[i].empty() && patterns[i].substr(1) == tail)
            return static_cast<int>(i) + 1;
    return 1;
}

std::string ExportNameForType(const std::string& name, const std::string& extension)
{
    const size_t slash = name.rfind('/');
    // The folder keeps its trailing slash: "dir/pic.ico" with ".cur" gives "dir/" + "pic" +
    // ".cur".
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    if (last.empty())
        return folder + "*" + extension;
    const size_t dot = last.find('.');
    return folder + (dot == std::string::npos ? last : last.substr(0, dot)) + extension;
}

void FollowTypeInName(QFileDialog& dialog, const std::vector<std::string>& patterns)
{
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog, [&dialog, patterns](const QString& filter) {
            const int index = static_cast<int>(dialog.nameFilters().indexOf(filter));
            // A pattern shorter than two characters, such as "*", has no extension to apply.
            if (index < 0 || index >= static_cast<int>(patterns.size()) || patterns[index].size() < 2)
                return;
            const std::string extension = patterns[index].substr(1);
            // The dialog's own name field, when it draws itself; a desktop's dialog keeps its own.
            if (auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit")) {
                const std::string name = FromQt(edit->text());
                edit->setText(ToQt(ExportNameForType(name, extension)));
            }
        });
}

} // namespace qn::ui
