#include "app/widgets/FileChooser.h"

#include "ui/FileExportDialog.h"
#include "ui/Ports.h"
#include "ui/UiText.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace qn::app {

namespace {

QStringList Split(const std::string& list)
{
    QStringList parts = qn::ui::ToQt(list).split('|');
    while (!parts.isEmpty() && parts.back().isEmpty())
        parts.removeLast();
    return parts;
}

} // namespace

QStringList NameFiltersFromFilter(const std::string& filter)
{
    QStringList parts = Split(filter), filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        QString name = parts[i];
        // A name that already shows its patterns keeps them once.
        if (!name.contains('('))
            name += " (" + patterns + ")";
        else
            name = name.left(name.indexOf('(')).trimmed() + " (" + patterns + ")";
        filters << name;
    }
    return filters;
}

QStringList NameFiltersFromTypeList(const std::string& typeList)
{
    return Split(typeList);
}

QString FirstExtension(const QString& nameFilter)
{
    static const QRegularExpression pattern(R"(\*(\.[A-Za-z0-9]+))");
    QRegularExpressionMatch match = pattern.match(nameFilter);
    return match.hasMatch() ? match.captured(1) : QString();
}

std::vector<std::string> CQtFileChooser::ChooseOpenFiles(const SFileRequest& request)
{
    QFileDialog dialog(m_parent, qn::ui::ToQt(request.title), qn::ui::ToQt(request.folder));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList filters = NameFiltersFromFilter(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(std::max(0, request.selectedType - 1)));
    }
    std::vector<std::string> files;
    if (qn::ui::GetModalRunner().RunModal(dialog) != QDialog::Accepted)
        return files;
    for (const QString& file : dialog.selectedFiles())
        files.push_back(qn::ui::FromQt(QFileInfo(file).absoluteFilePath()));
    return files;
}

SSaveChoice CQtFileChooser::ChooseSaveFile(const SFileRequest& request)
{
    QFileDialog dialog(m_parent, qn::ui::ToQt(request.title), qn::ui::ToQt(request.folder));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters = request.typeList.empty() ? NameFiltersFromFilter(request.filter)
                                                   : NameFiltersFromTypeList(request.typeList);
    dialog.setNameFilters(filters);
    int chosen
        = std::clamp(request.selectedType, 1, static_cast<int>(std::max<qsizetype>(1, filters.size())));
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters[chosen - 1]);
    // An export's name takes the extension of the type it opens on, and follows each type picked.
    const std::vector<std::string> patterns = qn::ui::ExportTypePatterns(request.typeList);
    std::string name = request.fileName;
    if (!name.empty() && chosen <= static_cast<int>(patterns.size()) && patterns[chosen - 1].size() > 1) {
        const QString extension = qn::ui::ToQt(patterns[chosen - 1].substr(1));
        if (!qn::ui::ToQt(name).endsWith(extension, Qt::CaseInsensitive))
            name = qn::ui::ExportNameForType(name, qn::ui::FromQt(extension));
    }
    if (!name.empty())
        dialog.selectFile(qn::ui::ToQt(name));
    if (!patterns.empty())
        qn::ui::FollowTypeInName(dialog, patterns);
    // The name takes the chosen type's extension when it has none of its own.
    auto followType = [&dialog](const QString& filter) {
        QString extension = FirstExtension(filter);
        dialog.setDefaultSuffix(extension.isEmpty() ? QString() : extension.mid(1));
    };
    if (!filters.isEmpty())
        followType(filters[chosen - 1]);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, followType);

    SSaveChoice choice;
    if (qn::ui::GetModalRunner().RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return choice;
    choice.path = qn::ui::FromQt(QFileInfo(dialog.selectedFiles().front()).absoluteFilePath());
    choice.type = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (choice.type < 1)
        choice.type = chosen;
    return choice;
}

} // namespace qn::app
