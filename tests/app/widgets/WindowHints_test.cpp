// Every control of the tool windows and dialogs that a user can point at explains itself in
// the shipped English file, under the window's own section.

#include "app/CommandIds.h"
#include "app/Globals.h"
#include "app/widgets/InstallPhotoshopPluginDlg.h"
#include "app/widgets/MainWindowFixture.h"
#include "app/widgets/OptionsDlg.h"
#include "app/widgets/ToolWindows.h"
#include "effects/FakeEffectTarget.h"
#include "effects/widgets/BSCDlg.h"
#include "effects/widgets/HlsDlg.h"
#include "effects/widgets/KernelDlgs.h"
#include "effects/widgets/Rotate3dDlg.h"
#include "effects/widgets/ShadowDlg.h"
#include "effects/widgets/StoredEffectDlgs.h"
#include "support/IniFile.h"
#include "support/LanguageManager.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/IconSlider.h"
#include "ui/LanguageFolder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QComboBox>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

using namespace qn::app;

namespace {

// Checks that each control a user can point at in the program's dialogs and tool windows has a
// hint, and that hints and the minimise button's tooltip reach the widgets. HintedControls reads a
// section's hint ids from the English language file. Unhinted walks a window's child widgets and
// returns the ids of eligible controls that HintedControls did not list. The first test builds
// each dialog and each tool window and expects nothing unhinted. The other tests put language
// files in a LanguageFolder, select a language, refresh the open main window and read the
// tooltips.
std::set<int> HintedControls(const std::string& section)
{
    CIniFile file(std::string(QN_SOURCE_DIR) + "/res/langs/English.lng", false, false);
    std::set<int> hinted;
    // Keys are read as hint_0, hint_1 and so on until the first missing or empty one, so any
    // entries after a gap in the numbering are never seen.
    for (int n = 0;; ++n) {
        const std::string value = file.GetString(section.c_str(), ("hint_" + std::to_string(n)).c_str(), "");
        if (value.empty())
            break;
        // A value holds ids before its last comma and the text after it, e.g. "1066,1067,Effects
        // tip" keeps "1066,1067". A value with no comma is kept whole, and atoi then usually
        // yields 0, which Unhinted ignores.
        std::stringstream ids(value.substr(0, value.rfind(',')));
        for (std::string id; std::getline(ids, id, ',');)
            hinted.insert(std::atoi(id.c_str()));
    }
    return hinted;
}

// The controls a user can point at, OK and Cancel aside (their words say it all), that have
// no hint.
std::vector<int> Unhinted(const QWidget& window, const std::string& section)
{
    const std::set<int> hinted = HintedControls(section);
    std::vector<int> missing;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        const int id = qn::ui::ControlId(control);
        // Only buttons, sliders, icon sliders, combo boxes and item views count; labels and plain
        // containers are never reported.
        const bool pointable = qobject_cast<QAbstractButton*>(control)
            || qobject_cast<QAbstractSlider*>(control) || qobject_cast<CIconSlider*>(control)
            || qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractItemView*>(control);
        // isHidden reads the widget's own hidden flag rather than its visibility, so controls of a
        // window that was never shown still count.
        const bool shown = !control->isHidden();
        // Controls with an id of zero or below are skipped, as are OK and Cancel.
        if (id > 0 && id != qn::ui::kIdOk && id != qn::ui::kIdCancel && pointable && shown
            && !hinted.count(id))
            missing.push_back(id);
    }
    return missing;
}

using WindowHintsTest = MainWindowFixture;

TEST_F(WindowHintsTest, ToolWindowsAndDialogsExplainEveryControl)
{
    auto w = OpenWindow();
    qn::test::FakeEffectTarget target;
    struct SCase
    {
        const char* section;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    // Wraps each newly made dialog in a unique_ptr<QWidget>, so every case yields the same type
    // for std::function.
    auto dialog = [&](auto* made) { return std::unique_ptr<QWidget>(made); };
    const SCase cases[] = {
        { "Options", [&] { return dialog(new COptionsDlg({}, w.get())); } },
        { "Install_photoshop_plugin",
            [&] { return dialog(new CInstallPhotoshopPluginDlg({}, {}, {}, w.get())); } },
        { "BIC", [&] { return dialog(new CBSCDlg(w.get(), &target)); } },
        { "Shadow", [&] { return dialog(new CShadowDlg(w.get(), &target)); } },
        { "Bevel", [&] { return dialog(new CBossDlg(w.get(), &target)); } },
        { "HLS", [&] { return dialog(new CHLSDlg(w.get(), &target)); } },
        { "Colorize", [&] { return dialog(new CColorizeDlg(w.get(), &target)); } },
        { "Emboss", [&] { return dialog(new CEmbossDlg(w.get(), &target)); } },
        { "Aqua", [&] { return dialog(new CAquaDlg(w.get(), &target)); } },
        { "3D_rotate", [&] { return dialog(new C3DRotateDlg(w.get(), &target)); } },
        { "3D_shadow", [&] { return dialog(new C3DShadowDlg(w.get(), &target)); } },
    };
    for (const SCase& c : cases) {
        // Each window is built just before its check and destroyed at the end of its iteration.
        const std::unique_ptr<QWidget> window = c.make();
        EXPECT_EQ(Unhinted(*window, c.section), std::vector<int> {}) << c.section;
    }
    const std::pair<const char*, EToolWindow> toolWindows[] = {
        { "Effects", EToolWindow::EffectsToolbar },
        { "Colors", EToolWindow::ColorToolbar },
        { "Fill", EToolWindow::FillOptions },
        { "Libtools", EToolWindow::LibraryToolbar },
    };
    for (const auto& [section, slot] : toolWindows) {
        // ASSERT ends the test here, so a null slot is never dereferenced on the next line.
        ASSERT_NE(w->ToolWindows().Get(slot), nullptr) << section;
        EXPECT_EQ(Unhinted(*w->ToolWindows().Get(slot), section), std::vector<int> {}) << section;
    }
}

// The tool windows show the hints of their own language sections, also after a language change.
TEST_F(WindowHintsTest, ToolWindowsShowTheirOwnHintsAsTooltips)
{
    LanguageFolder folder;
    // Each section gives one hint: the control id before the comma, the tooltip after it.
    folder.Add("Tipsy", "[Colors]\nhint_0=1098,Rows tip\n[Fill]\nhint_0=1078,Gradient tip\n"
                        "[Effects]\nhint_0=1066,Effects tip\n");
    InitProgramGlobals();
    ASSERT_TRUE(g_languageManager.SelectLanguage("Tipsy"));
    auto w = OpenWindow();
    // The texts are applied to the already open window by refreshing it, so the tooltips come from
    // this refresh.
    w->RefreshInterface();
    const std::tuple<EToolWindow, int, const char*> cases[] = {
        { EToolWindow::ColorToolbar, 1098, "Rows tip" },
        { EToolWindow::FillOptions, 1078, "Gradient tip" },
        { EToolWindow::EffectsToolbar, 1066, "Effects tip" },
    };
    for (const auto& [slot, id, tip] : cases) {
        // Looks the control up by id inside the tool window in that slot.
        QWidget* control = qn::ui::FindControl(w->ToolWindows().Get(slot), id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_EQ(control->toolTip(), tip) << id;
    }
}

// The main window's minimise button says what it does, in the shipped English texts, and does
// it: the window is minimised, not rolled up to its caption as a tool window is.
TEST_F(WindowHintsTest, MainWindowMinimiseButtonSaysWhatItDoes)
{
    LanguageFolder folder;
    // Copies the shipped English file into the temporary folder, so the tooltip checked below is
    // the shipped text.
    std::filesystem::copy_file(
        std::string(QN_SOURCE_DIR) + "/res/langs/English.lng", folder.Path() / "English.lng");
    InitProgramGlobals();
    ASSERT_TRUE(g_languageManager.SelectLanguage("English"));
    auto w = OpenWindow();
    w->RefreshInterface();
    auto* button = qobject_cast<QAbstractButton*>(qn::ui::FindControl(w.get(), kIdMinimizeButton));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip().toStdString(), "Minimise the window");
    const int height = w->height();
    button->click();
    EXPECT_TRUE(w->isMinimized());
    // An unchanged height shows that the window was minimised rather than folded to its caption.
    EXPECT_EQ(w->height(), height) << "folded to its caption instead";
    // Restores the window after the minimise.
    w->showNormal();
}

} // namespace
