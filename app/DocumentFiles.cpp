// Opening and saving the document.

#include "app/CommandIds.h"
#include "app/QuindelDlg.h"

using namespace qn::app;

bool CQuindelDlg::LoadFile(const std::string&, bool)
{
    return false;
}

void CQuindelDlg::LoadFiles(const std::vector<std::string>& paths, bool append)
{
    for (const std::string& path : paths)
        LoadFile(path, append);
}

void CQuindelDlg::ShowOpenDialog(int) { }

void CQuindelDlg::OnDropFiles(const std::vector<std::string>& paths, bool ctrl)
{
    LoadFiles(paths, ctrl);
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
    return QuerySaveDocument();
}
