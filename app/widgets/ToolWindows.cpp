/*
 * Keeps the main window's tool windows, one per slot and owning each, and shows, hides, moves,
 * enables, refreshes and destroys them together. For three slots, an explicit show or hide writes
 * a Show value into the window's profile section, and FollowMainWindow reads it back when the main
 * window shows or hides. GiveWay marks a window to stay hidden during that following until the
 * next explicit Show. MoveWith drags the windows along with the main window by the edge that their
 * snap position names.
 */
#include "app/widgets/ToolWindows.h"

#include "platform/AppProfile.h"
#include "ui/ToolDlg.h"

namespace qn::app {
namespace {

// Snap positions of a window docked below or to the right of the main window.
constexpr int kSnapBelow = 4;
constexpr int kSnapRight = 2;
// The profile value, under each window's section name (m_strName), that records whether the window
// is shown.
constexpr const char* kShowValue = "Show";

size_t Index(EToolWindow slot)
{
    return static_cast<size_t>(slot);
}

} // namespace

// Only these slots remember being shown; the others simply follow the main window.
bool KeepsShowValue(EToolWindow slot)
{
    return slot == EToolWindow::EffectsToolbar || slot == EToolWindow::LibraryToolbar
        || slot == EToolWindow::Navigator;
}

// Tells whether a Show value is stored at all, not what that value is: when it is unset, the two
// reads return their defaults, true and false, and so differ.
bool ShowChosen(const std::string& section)
{
    // A stored choice reads the same whatever the default.
    return ReadProfileFlag(section, kShowValue, true) == ReadProfileFlag(section, kShowValue, false);
}

CToolWindows::CToolWindows() = default;
CToolWindows::~CToolWindows() = default;

// Any window the slot held before is destroyed; for Unused, the given window is destroyed when the
// parameter goes out of scope.
void CToolWindows::Set(EToolWindow slot, std::unique_ptr<CToolDlg> window)
{
    if (slot != EToolWindow::Unused)
        m_windows[Index(slot)] = std::move(window);
}

CToolDlg* CToolWindows::Get(EToolWindow slot) const
{
    return m_windows[Index(slot)].get();
}

std::array<QWidget*, kToolWindowSlots> CToolWindows::Slots() const
{
    std::array<QWidget*, kToolWindowSlots> windows {};
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i] = m_windows[i].get();
    return windows;
}

bool CToolWindows::IsVisible(EToolWindow slot) const
{
    const CToolDlg* window = Get(slot);
    return window && window->isVisible();
}

void CToolWindows::Show(EToolWindow slot, bool show)
{
    CToolDlg* window = Get(slot);
    if (!window)
        return;
    // An explicit show or hide ends any giving way.
    m_givingWay[Index(slot)] = false;
    window->setVisible(show);
    if (KeepsShowValue(slot))
        WriteProfileInt(window->m_strName, kShowValue, show ? 1 : 0);
}

void CToolWindows::Toggle(EToolWindow slot)
{
    Show(slot, !IsVisible(slot));
}

void CToolWindows::GiveWay(EToolWindow slot)
{
    m_givingWay[Index(slot)] = true;
}

void CToolWindows::FollowMainWindow(bool shown)
{
    for (size_t i = 0; i < m_windows.size(); ++i) {
        CToolDlg* window = m_windows[i].get();
        if (!window)
            continue;
        const auto slot = static_cast<EToolWindow>(i);
        // A giving-way window stays hidden; otherwise a slot that keeps a Show value shows only
        // when that value is unset or nonzero.
        const bool keep = !m_givingWay[i]
            && (!KeepsShowValue(slot) || ReadProfileFlag(window->m_strName, kShowValue, true));
        // Windows that come with the main window leave the keyboard where it is.
        const bool quiet = window->testAttribute(Qt::WA_ShowWithoutActivating);
        // The window's own setting is restored afterwards, so only this showing avoids taking
        // activation.
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->setVisible(shown && keep);
        window->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    }
}

void CToolWindows::MoveWith(const QRect& before, const QRect& after)
{
    const int dLeft = after.left() - before.left(), dTop = after.top() - before.top();
    const int dRight = after.right() - before.right(), dBottom = after.bottom() - before.bottom();
    for (const auto& window : m_windows) {
        if (!window)
            continue;
        // A window snapped below follows the bottom edge, one snapped right follows the right
        // edge, and any other follows the top-left corner; for example, when the main window grows
        // 50 pixels taller, only the below-snapped windows move, by 50.
        QPoint offset(dLeft, dTop);
        if (window->m_nSnapPosition == kSnapBelow)
            offset = QPoint(dLeft, dBottom);
        else if (window->m_nSnapPosition == kSnapRight)
            offset = QPoint(dRight, dTop);
        window->move(window->pos() + offset);
    }
}

void CToolWindows::EnableAll(bool enable)
{
    for (const auto& window : m_windows)
        if (window)
            window->setEnabled(enable);
}

void CToolWindows::RefreshAll()
{
    for (const auto& window : m_windows) {
        if (window) {
            window->RefreshInterface();
            window->update();
        }
    }
}

void CToolWindows::DestroyAll()
{
    // The slots remain but are emptied; Get returns null for each of them afterwards.
    for (auto& window : m_windows)
        window.reset();
}

} // namespace qn::app
