/*
 * Default ports for leaving the window framework: the desktop's URL opener, QDialog::exec and the
 * colour popup. Each Get answers the installed pointer when one is set and the static default
 * otherwise; Set only stores the raw pointer, and null falls back to the default.
 */
#include "ui/Ports.h"

#include "ui/ColourPopupXP.h"
#include "ui/UrlLauncher.h"

#include <QDesktopServices>
#include <QDialog>
#include <QStandardPaths>
#include <QUrl>

namespace qn::ui {

namespace {

class DesktopUrlOpener : public UrlOpener
{
public:
    bool OpenUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
    // The desktop's opener is started and watched: it ends with an error when no program
    // takes the page, which Qt's own call, once the opener has started, never learns.
    void OpenUrlOrReport(const QUrl& url, const std::function<void()>& failed) override
    {
        // Without xdg-open the base behaviour reports failure from QDesktopServices' answer alone.
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty()) {
            UrlOpener::OpenUrlOrReport(url, failed);
            return;
        }
        // failed is called only when the launch reports that the page was not opened.
        LaunchUrlWith(opener, url, [failed](bool opened) {
            if (!opened)
                failed();
        });
    }
};

class ExecRunner : public ModalRunner
{
public:
    int RunModal(QDialog& dialog) override { return dialog.exec(); }
};

class PopupPicker : public ColourPicker
{
public:
    COLORREF PickColour(QWidget* owner, QPoint at, COLORREF colour) override
    {
        CColourPopupXP popup(
            at, colour, 0, owner, "", g_colourCustomText, g_colourHistoryText, g_colourSection);
        return popup.PickModal();
    }
};

DesktopUrlOpener g_desktopOpener;
ExecRunner g_execRunner;
UrlOpener* g_urlOpener = nullptr;
ModalRunner* g_modalRunner = nullptr;
// The defaults are namespace-scope statics, so the Get functions can answer them before anything
// is installed.
PopupPicker g_popupPicker;
ColourPicker* g_colourPicker = nullptr;

} // namespace

UrlOpener& GetUrlOpener()
{
    return g_urlOpener ? *g_urlOpener : g_desktopOpener;
}
ModalRunner& GetModalRunner()
{
    return g_modalRunner ? *g_modalRunner : g_execRunner;
}
ColourPicker& GetColourPicker()
{
    return g_colourPicker ? *g_colourPicker : g_popupPicker;
}
void SetUrlOpener(UrlOpener* opener)
{
    g_urlOpener = opener;
}
void SetModalRunner(ModalRunner* runner)
{
    g_modalRunner = runner;
}

void SetColourPicker(ColourPicker* picker)
{
    g_colourPicker = picker;
}

} // namespace qn::ui
