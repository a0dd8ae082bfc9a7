/*
 * Holds the published main-window interface, null until set, and the message-box title.
 */
#include "ui/MainWindowPort.h"

CMainWindowPort* g_pMainDlg = nullptr;
std::string g_strAppName = "Quindel Nemi";
