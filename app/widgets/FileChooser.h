#pragma once

#include "app/DocumentPorts.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace qn::app {

// "Name|*.a;*.b|Name|*.c||" as Qt's name filters: "Name (*.a *.b)", "Name (*.c)".
QStringList NameFiltersFromFilter(const std::string& filter);
// "Icon (*.ico)|Cursor (*.cur)|" as name filters, one per type.
QStringList NameFiltersFromTypeList(const std::string& typeList);
// The extension (with its dot) of a name filter's first pattern, or empty.
QString FirstExtension(const QString& nameFilter);

// The file dialogs of the document, run through the program's modal runner, so that
// tests answer them and the desktop's own dialog is used where it has one. A save ends with
// the name its type is written under, whichever dialog ran, and the question before an
// existing file is replaced is asked for that name.
class CQtFileChooser : public CFileChooser
{
public:
    explicit CQtFileChooser(QWidget* parent)
        : m_parent(parent)
    {
    }
    std::vector<std::string> ChooseOpenFiles(const SFileRequest& request) override;
    SSaveChoice ChooseSaveFile(const SFileRequest& request) override;

private:
    QWidget* m_parent;
};

} // namespace qn::app
