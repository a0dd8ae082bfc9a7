#pragma once

#include "platform/WinTypes.h"

#include <QIcon>
#include <array>
#include <string>

class QKeyEvent;
class QWidget;

// What the window framework needs of the main window. The main window implements it and
// publishes itself in g_pMainDlg; tests fake it.
struct SInterfaceColors
{
    COLORREF controls = 0xD2D2D2; // "Controls color"
    COLORREF onControls = 0xEBEBEB; // "On controls color"
    COLORREF top = 0xFCFCFC; // "Top color"
    COLORREF middle = 0xFCFCFC; // "Middle color"
    COLORREF bottom = 0xB9B9B9; // "Bottom color"
    COLORREF onToolbar = 0xEBEBEB; // "On toolbar color"; "Toolbar color" is g_toolbarColor
};

constexpr int kToolWindowSlots = 7;

class CMainWindowPort
{
public:
    virtual ~CMainWindowPort() = default;

    // The main window's widget; null while it has none.
    virtual QWidget* MainWindow() const = 0;
    virtual SInterfaceColors InterfaceColors() const = 0;
    // The tool windows in the order snapping examines them (effects toolbar, fill options,
    // library toolbar, colour toolbar, an always empty slot, tool options, library window);
    // null where a window does not exist.
    virtual std::array<QWidget*, kToolWindowSlots> ToolWindowSlots() const = 0;
    // The program's message box with keyed text: IDOK, IDCANCEL, IDYES or IDNO.
    virtual int ShowMessage(const std::string& text, unsigned iconId, int buttonSet) = 0;
    // A key pressed in a tool window goes through the main window's keyboard shortcuts first;
    // true when one of them took it.
    virtual bool TranslateAccelerator(const QKeyEvent&) { return false; }
    // The check and radio marks of menus; null icons until the main window loaded them.
    virtual QIcon CheckIcon() const { return {}; }
    virtual QIcon RadioIcon() const { return {}; }
};

extern CMainWindowPort* g_pMainDlg;

// The application name shown as the message box's title.
extern std::string g_strAppName;
