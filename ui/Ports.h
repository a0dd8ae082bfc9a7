#pragma once

#include "platform/WinTypes.h"

#include <QPoint>
#include <functional>

class QDialog;
class QUrl;
class QWidget;

// Ways out of the window framework that tests replace: opening a web page or help page,
// running a dialog modally, and choosing a colour in the colour popup.
namespace qn::ui {

class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual bool OpenUrl(const QUrl& url) = 0;
    // Opens url and calls failed, on the UI thread and perhaps only later, when no program
    // took it (no browser installed). By default OpenUrl's answer decides at once.
    virtual void OpenUrlOrReport(const QUrl& url, const std::function<void()>& failed)
    {
        if (!OpenUrl(url))
            failed();
    }
};

class ModalRunner
{
public:
    virtual ~ModalRunner() = default;
    // Runs the dialog until it ends and answers its result code.
    virtual int RunModal(QDialog& dialog) = 0;
};

// What a colour chooser answers when the user dismissed it.
constexpr COLORREF kNoColour = 0xFFFFFFFF;

class ColourPicker
{
public:
    virtual ~ColourPicker() = default;
    // Opens the colour popup with its top-left corner at `at` (global coordinates) for owner,
    // showing colour; answers the colour chosen, or kNoColour.
    virtual COLORREF PickColour(QWidget* owner, QPoint at, COLORREF colour) = 0;
};

// The installed port, or the default (the desktop's browser; QDialog::exec).
UrlOpener& GetUrlOpener();
ModalRunner& GetModalRunner();
ColourPicker& GetColourPicker();
// null restores the default. The caller keeps ownership.
void SetUrlOpener(UrlOpener* opener);
void SetModalRunner(ModalRunner* runner);
void SetColourPicker(ColourPicker* picker);

} // namespace qn::ui
