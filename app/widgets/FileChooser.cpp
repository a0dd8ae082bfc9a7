#include "app/widgets/FileChooser.h"

#include "app/FileTypes.h"
#include "platform/MessageBoxCodes.h"
#include "ui/FileExportDialog.h"
#include "ui/MessageDlg.h"
#include "ui/Ports.h"
#include "ui/UiText.h"

#include <QCoreApplication>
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

// The extension that the chosen entry writes: its own pattern's, else the request's default
// (an "All files" entry writes the dialog's one format).
std::string ChosenExtension(const SFileRequest& request, const QStringList& filters, int type)
{
    const QString extension
        = type >= 1 && type <= filters.size() ? FirstExtension(filters[type - 1]) : QString();
    return extension.isEmpty() ? request.defaultExtension : qn::ui::FromQt(extension);
}

// The desktop's words for the question, as Qt's own dialog asks it.
bool ConfirmReplace(QWidget* parent, const std::string& path)
{
    const QString question
        = QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
    return RunMessageDlg(qn::ui::FromQt(question.arg(QFileInfo(qn::ui::ToQt(path)).fileName())),
               kIconQuestion, kButtonsYesNo, parent)
        == IDYES;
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
    // Without a name it shows the type's pattern ("*.ico"), which follows the type picked too.
    const std::vector<std::string> patterns = qn::ui::ExportTypePatterns(request.typeList);
    std::string name = request.fileName;
    if (chosen <= static_cast<int>(patterns.size()) && patterns[chosen - 1].size() > 1) {
        const QString extension = qn::ui::ToQt(patterns[chosen - 1].substr(1));
        if (!qn::ui::ToQt(name).endsWith(extension, Qt::CaseInsensitive))
            name = qn::ui::ExportNameForType(name, qn::ui::FromQt(extension));
    }
    if (!name.empty())
        dialog.selectFile(qn::ui::ToQt(name));
    if (!patterns.empty())
        qn::ui::FollowTypeInName(dialog, patterns);

    // A desktop's dialog keeps the name as typed, whatever type was picked, and would ask about
    // replacing that name: the question is asked here, for the name the file gets.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);

    while (
        qn::ui::GetModalRunner().RunModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        // A pattern left in the name ("*.ico") names no file: the dialog stays for a name.
        if (QFileInfo(dialog.selectedFiles().front()).fileName().contains(QRegularExpression("[*?]")))
            continue;
        SSaveChoice choice;
        choice.type = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
        if (choice.type < 1)
            choice.type = chosen;
        choice.path
            = WrittenFilePath(qn::ui::FromQt(QFileInfo(dialog.selectedFiles().front()).absoluteFilePath()),
                ChosenExtension(request, filters, choice.type));
        if (!QFileInfo::exists(qn::ui::ToQt(choice.path)) || ConfirmReplace(m_parent, choice.path))
            return choice;
        // No: back to the dialog, as its own question does.
        dialog.selectFile(qn::ui::ToQt(choice.path));
    }
    return {};
}

} // namespace qn::app
