// Return, Space and Esc on every control of every window, read from each window's focus chain:
// Return and Esc belong to the window (its OK and Cancel), never to a focused button; Space
// presses the focused button or switch; in a tool window, where the main window's keyboard
// table reaches, Return and Space are the main window's keys unless the focus is in a field.

#include "app/widgets/ProgramWindowCatalogue.h"
#include "ui/ControlId.h"
#include "ui/MainWindowShortcuts.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <sstream>

using namespace qn::test;

namespace {

using ProgramWindowKeysTest = ProgramWindowsFixture;

enum class ERoute { Window, MainWindowKeys, FocusedButton, Control };

const char* RouteName(ERoute route)
{
    constexpr const char* kNames[]
        = { "the window", "the main window's keys", "the focused button", "the control alone" };
    return kNames[static_cast<int>(route)];
}

// The main window as the framework sees it, counting the keys its keyboard table takes.
class CountingMainWindow : public CMainWindowPort
{
public:
    explicit CountingMainWindow(CMainWindowPort& real)
        : m_real(real)
        , m_before(g_pMainDlg)
    {
        g_pMainDlg = this;
    }
    ~CountingMainWindow() override { g_pMainDlg = m_before; }
    QWidget* MainWindow() const override { return m_real.MainWindow(); }
    SInterfaceColors InterfaceColors() const override { return m_real.InterfaceColors(); }
    std::array<QWidget*, kToolWindowSlots> ToolWindowSlots() const override
    {
        return m_real.ToolWindowSlots();
    }
    int ShowMessage(const std::string& text, unsigned iconId, int buttonSet) override
    {
        return m_real.ShowMessage(text, iconId, buttonSet);
    }
    bool TranslateAccelerator(const QKeyEvent& key) override
    {
        const bool taken = m_real.TranslateAccelerator(key);
        taken_ += taken ? 1 : 0;
        return taken;
    }
    QIcon CheckIcon() const override { return m_real.CheckIcon(); }
    QIcon RadioIcon() const override { return m_real.RadioIcon(); }
    int taken_ = 0;

private:
    CMainWindowPort& m_real;
    CMainWindowPort* m_before;
};

// Counts the presses of one key that reach the window itself.
class WindowKeyCounter : public QObject
{
public:
    WindowKeyCounter(QWidget& window, int key)
        : m_window(&window)
        , m_key(key)
    {
        window.installEventFilter(this);
    }
    ~WindowKeyCounter() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == m_key)
            ++count;
        return false;
    }
    int count = 0;

private:
    QPointer<QWidget> m_window;
    int m_key;
};

bool IsField(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// The controls of the window that take the focus, in the order Tab visits them.
std::vector<QWidget*> FocusChain(QDialog& window)
{
    std::vector<QWidget*> chain;
    for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain()) {
        if (w->window() == &window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy())
            chain.push_back(w);
        if (chain.size() > 500)
            break;
    }
    return chain;
}

std::string Describe(const QWidget* w)
{
    std::ostringstream text;
    text << w->metaObject()->className() << " " << qn::ui::ControlId(w);
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        text << " \"" << button->text().toStdString() << "\"";
    return text.str();
}

struct SKeyCase
{
    int key;
    const char* name;
};
constexpr SKeyCase kKeys[]
    = { { Qt::Key_Return, "Return" }, { Qt::Key_Space, "Space" }, { Qt::Key_Escape, "Esc" } };

// Where the rule sends the key pressed on the control.
ERoute ExpectedRoute(const QDialog& window, QWidget* control, int key)
{
    if (key == Qt::Key_Escape)
        return ERoute::Window;
    QKeyEvent press(
        QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    if (qn::ui::ControlClaimsKey(control, press))
        return ERoute::Control;
    if (!window.isModal() && !IsField(control))
        return ERoute::MainWindowKeys;
    if (key == Qt::Key_Return)
        return ERoute::Window;
    return qobject_cast<QAbstractButton*>(control) ? ERoute::FocusedButton : ERoute::Control;
}

void CloseOpenPopups()
{
    for (int i = 0; i < 5 && QApplication::activePopupWidget(); ++i) {
        QApplication::activePopupWidget()->close();
        SettleWindows();
    }
}

TEST_F(ProgramWindowKeysTest, ReturnSpaceAndEscOnEveryControlOfEveryWindow)
{
    auto main = OpenWindow();
    CountingMainWindow counting(*main);
    PopupCloser closeMenus;
    const std::vector<SProgramWindow> windows = ProgramWindows();
    ASSERT_GT(windows.size(), 20u);
    int checked = 0;
    for (const SProgramWindow& row : windows) {
        // The window closes on some keys; it opens again for the next control and key.
        size_t next = 0, total = 1;
        for (int opening = 0; next < total && opening < 400; ++opening) {
            row.open(*main, [&](QDialog& window) {
                window.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000)) << row.name;
                const std::vector<QWidget*> chain = FocusChain(window);
                total = chain.size() * std::size(kKeys);
                ASSERT_GT(chain.size(), 0u) << row.name << " has no control that takes the focus";
                while (next < total && window.isVisible()) {
                    QWidget* control = chain[next / std::size(kKeys)];
                    const SKeyCase& key = kKeys[next % std::size(kKeys)];
                    ++next;
                    if (!control->isVisible() || !control->isEnabled())
                        continue;
                    // A window that a key opened over this one has closed again.
                    if (!window.isActiveWindow()) {
                        window.activateWindow();
                        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000)) << row.name;
                    }
                    control->setFocus(Qt::TabFocusReason);
                    SettleWindows();
                    ASSERT_EQ(QApplication::focusWidget(), control) << row.name << ": " << Describe(control);
                    const ERoute expected = ExpectedRoute(window, control, key.key);
                    std::vector<const QObject*> clicked;
                    std::vector<QMetaObject::Connection> connections;
                    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
                        connections.push_back(QObject::connect(button, &QAbstractButton::clicked,
                            [&clicked, button] { clicked.push_back(button); }));
                    WindowKeyCounter reached(window, key.key);
                    const int takenBefore = counting.taken_;
                    const std::string what
                        = std::string(row.name) + ": " + key.name + " on " + Describe(control);
                    QPointer<QWidget> alive(control);
                    QTest::keyClick(control, static_cast<Qt::Key>(key.key));
                    SettleWindows();
                    CloseOpenPopups();
                    for (const auto& c : connections)
                        QObject::disconnect(c);
                    const bool mainTook = counting.taken_ > takenBefore;
                    const bool buttonClicked = !clicked.empty() && clicked.front() == alive.data();
                    ERoute seen = ERoute::Control;
                    if (mainTook)
                        seen = ERoute::MainWindowKeys;
                    else if (reached.count > 0)
                        seen = ERoute::Window;
                    else if (buttonClicked)
                        seen = ERoute::FocusedButton;
                    // Space on a control that has no use for it may pass on to the window,
                    // which has none either.
                    const bool same = seen == expected
                        || (expected == ERoute::Control && key.key == Qt::Key_Space
                            && seen == ERoute::Window);
                    EXPECT_TRUE(same)
                        << what << ": went to " << RouteName(seen) << ", not to " << RouteName(expected);
                    if (expected != ERoute::FocusedButton) {
                        EXPECT_TRUE(clicked.empty() || seen == ERoute::Window)
                            << what << ": a button clicked itself on the key";
                    }
                    ++checked;
                }
            });
        }
        EXPECT_EQ(next, total) << row.name << ": not every control and key was tried";
    }
    EXPECT_GT(checked, 300);
}

} // namespace
