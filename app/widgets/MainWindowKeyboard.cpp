// The main window's keys: every key goes through the one keyboard table, so a key reaches
// its command once, whichever window of the program has the focus, and runs it there without
// making the main window active.

#include "app/commands/MenuTable.h"
#include "app/commands/WindowCommands.h"
#include "app/widgets/MainMenuBar.h"
#include "app/widgets/MainWindowMenuPort.h"
#include "app/widgets/QuindelDlgWidget.h"

#include <QKeyEvent>

using namespace qn::app;

bool CQuindelDlgWidget::TranslateAccelerator(const QKeyEvent& key)
{
    const int command = CommandOfKeyEvent(key);
    if (command == kCmdKeyBrightnessEffect || command == kCmdKeyNoEffect || command == kCmdKeyBlurEffect) {
        // A key held down opens its dialog once, not again as soon as the dialog closes.
        if (!key.isAutoRepeat())
            RunEffectKey(command);
        return true;
    }
    if (command == kCmdNone)
        return false;
    const bool held = m_menuPort->ActivationHeld();
    m_menuPort->HoldActivation(true);
    const bool routed = RouteWindowCommand(*m_menuPort, command);
    m_menuPort->HoldActivation(held);
    return routed;
}
