#pragma once

// The main window's modeless windows, held by their place in the order that
// snapping examines them. The owner creates nothing itself: each window is
// handed over once it is built, and from then on the owner shows, hides and
// toggles it (keeping "Show" in the window's own section where it has one),
// moves it with the main window, enables it with the interface, refreshes it
// after a language or colour change and destroys it with the main window.

#include "ui/MainWindowPort.h"

#include <array>
#include <memory>
#include <string>

class CToolDlg;
class QRect;

namespace qn::app {

enum class EToolWindow {
    EffectsToolbar,
    FillOptions,
    LibraryToolbar,
    ColorToolbar,
    // Kept empty: snapping looks at it and finds nothing.
    Unused,
    ToolOptions,
    LibraryWindow,
    // Past the slots that snapping examines: nothing of the program makes it.
    Navigator,
};
constexpr int kToolWindowCount = kToolWindowSlots + 1;

class CToolWindows
{
public:
    CToolWindows();
    ~CToolWindows();
    CToolWindows(const CToolWindows&) = delete;
    CToolWindows& operator=(const CToolWindows&) = delete;

    // Takes the window over, destroying the one the slot held; null empties the slot.
    void Set(EToolWindow slot, std::unique_ptr<CToolDlg> window);
    CToolDlg* Get(EToolWindow slot) const;
    // The windows that snapping examines, in its order.
    std::array<QWidget*, kToolWindowSlots> Slots() const;

    bool IsVisible(EToolWindow slot) const;
    // Shows or hides it; a window that keeps "Show" stores 1 or 0 in its section.
    void Show(EToolWindow slot, bool show);
    void Toggle(EToolWindow slot);
    // The main window was shown or hidden: the windows follow, those that keep
    // "Show" only when it is not 0 and they were not asked to give way.
    void FollowMainWindow(bool shown);
    // The window stays hidden while the main window shows, for this session or until it is shown;
    // "Show" is left as it is, so a later start on a larger screen shows it again.
    void GiveWay(EToolWindow slot);
    // The main window went from `before` to `after`: each window moves by the edges
    // its snap position ties it to.
    void MoveWith(const QRect& before, const QRect& after);
    void EnableAll(bool enable);
    // Language or interface colours changed.
    void RefreshAll();
    // The main window closes: every window goes while the main window is still there, so
    // that each stores its place relative to it.
    void DestroyAll();

private:
    std::array<std::unique_ptr<CToolDlg>, kToolWindowCount> m_windows;
    std::array<bool, kToolWindowCount> m_givingWay {};
};

// Whether a slot's window keeps its visibility as "Show" in its profile section.
bool KeepsShowValue(EToolWindow slot);
// Whether the user ever showed or hid the window of that section from the main menu or its own
// button.
bool ShowChosen(const std::string& section);

} // namespace qn::app
