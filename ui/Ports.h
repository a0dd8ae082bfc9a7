#pragma once

class QDialog;
class QUrl;

// Ways out of the window framework that tests replace: opening a web page or help page, and
// running a dialog modally.
namespace qn::ui {

class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual bool OpenUrl(const QUrl& url) = 0;
};

class ModalRunner
{
public:
    virtual ~ModalRunner() = default;
    // Runs the dialog until it ends and answers its result code.
    virtual int RunModal(QDialog& dialog) = 0;
};

// The installed port, or the default (the desktop's browser; QDialog::exec).
UrlOpener& GetUrlOpener();
ModalRunner& GetModalRunner();
// null restores the default. The caller keeps ownership.
void SetUrlOpener(UrlOpener* opener);
void SetModalRunner(ModalRunner* runner);

} // namespace qn::ui
