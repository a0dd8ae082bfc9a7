// Opening and saving the document: the readers and writers it needs come
// with the icon files as values; until then nothing is read or written.

#include "app/CommandIds.h"
#include "app/QuindelDlg.h"

using namespace qn::app;

bool CQuindelDlg::LoadFile(const std::string&, bool)
{
    return false;
}

void CQuindelDlg::LoadFiles(const std::vector<std::string>& paths, bool append)
{
    // Starts as append, so that without appending only the first file that loads replaces the
    // document and every later one joins it.
    bool replaced = append;
    for (const std::string& path : paths)
        if (LoadFile(path, replaced))
            replaced = true;
}

void CQuindelDlg::ShowOpenDialog(int) { }

void CQuindelDlg::OpenFromIconDialog(const std::string& path)
{
    // A false answer from the host shows the message instead of opening anything.
    if (!m_host.OpenFromIconDialog(path))
        ShowMessage("search_not_available", "Sorry, the icon search window is not available in this version.",
            kIconWarning, kButtonsOk, {});
}

void CQuindelDlg::OnDropFiles(const std::vector<std::string>& paths, bool ctrl)
{
    // Holding ctrl appends the dropped files rather than replacing the document.
    LoadFiles(paths, ctrl);
}

bool CQuindelDlg::AskSaveFirst()
{
    const int answer = ShowMessage(
        "save_icon", "Icon have been modified. Save file?", kIconQuestion, kButtonsYesNoCancel, {});
    if (answer == IDYES) {
        DoSave(kCmdSaveObject);
        // Yes lets the caller go on only if m_bModified is clear after DoSave.
        return !m_bModified;
    }
    // No lets the caller go on; Cancel or any other answer stops it.
    return answer == IDNO;
}

void CQuindelDlg::DoSave(int) { }

bool CQuindelDlg::SaveObjectAs()
{
    return false;
}

bool CQuindelDlg::WriteDocument(bool, bool)
{
    return false;
}

bool CQuindelDlg::SaveCurrentImage()
{
    return false;
}

void CQuindelDlg::ExportImagesBySize(bool, bool, bool) { }

bool CQuindelDlg::QueryExit()
{
    // Exit is refused when the user cancels or the save leaves the document modified.
    if (m_bModified && !AskSaveFirst())
        return false;
    m_bModified = false;
    return true;
}
