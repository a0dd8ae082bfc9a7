#pragma once

#include "ui/MainWindowPort.h"
#include "ui/Ports.h"

#include <QDialog>
#include <QKeyEvent>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

// The main window as the framework sees it, installed for the life of the object.
class FakeMainWindow : public CMainWindowPort
{
public:
    FakeMainWindow() { g_pMainDlg = this; }
    ~FakeMainWindow() override { g_pMainDlg = nullptr; }

    QWidget* MainWindow() const override { return window; }
    SInterfaceColors InterfaceColors() const override { return colours; }
    std::array<QWidget*, kToolWindowSlots> ToolWindowSlots() const override { return toolWindows; }
    int ShowMessage(const std::string& text, unsigned, int) override
    {
        messages.push_back(text);
        return 1;
    }
    bool TranslateAccelerator(const QKeyEvent& key) override
    {
        if (key.key() != acceleratorKey)
            return false;
        ++accelerators;
        return true;
    }
    QIcon CheckIcon() const override { return checkIcon; }
    QIcon RadioIcon() const override { return radioIcon; }

    QWidget* window = nullptr;
    SInterfaceColors colours;
    std::array<QWidget*, kToolWindowSlots> toolWindows {};
    std::vector<std::string> messages;
    QIcon checkIcon, radioIcon;
    int acceleratorKey = 0;
    int accelerators = 0;
};

// Records the pages the framework opens instead of starting a browser.
class RecordingUrlOpener : public qn::ui::UrlOpener
{
public:
    RecordingUrlOpener() { qn::ui::SetUrlOpener(this); }
    ~RecordingUrlOpener() override { qn::ui::SetUrlOpener(nullptr); }
    bool OpenUrl(const QUrl& url) override
    {
        urls.push_back(url);
        return succeed;
    }
    std::vector<QUrl> urls;
    bool succeed = true;
};

// Runs a modal dialog by showing it and letting the test act on it, then answers its result.
class ScriptedRunner : public qn::ui::ModalRunner
{
public:
    explicit ScriptedRunner(std::function<void(QDialog&)> act)
        : m_act(std::move(act))
    {
        qn::ui::SetModalRunner(this);
    }
    ~ScriptedRunner() override { qn::ui::SetModalRunner(nullptr); }
    int RunModal(QDialog& dialog) override
    {
        dialog.setResult(0);
        dialog.show();
        m_act(dialog);
        ++runs;
        return dialog.result();
    }
    int runs = 0;

private:
    std::function<void(QDialog&)> m_act;
};
