/*
 * Checks that each effect dialog's pointable controls carry a hint once the shipped English file
 * is the selected language. The fixture copies that file into a temporary folder, makes the folder
 * the program folder and enumerates the languages again. Its destructor clears the program folder
 * and enumerates once more, so later tests see the program's own languages. The test builds each
 * window, shows and settles it, then walks all its child widgets and counts those that must have a
 * tooltip.
 */
#include "effects/widgets/BSCDlg.h"
#include "effects/widgets/BlurDlg.h"
#include "effects/widgets/DitherDlg.h"
#include "effects/widgets/EffectDlgDriver.h"
#include "effects/widgets/OpacityDlg.h"
#include "effects/widgets/RotateDlg.h"
#include "effects/widgets/SetJpegDlg.h"
#include "effects/widgets/SetSizeDlg.h"
#include "platform/ProgramPath.h"
#include "support/LanguageManager.h"
#include "testutil/TempDir.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLineEdit>
#include <filesystem>
#include <functional>

using namespace qn::test;

namespace {

// The shipped English file is the current language, read from a program folder of the test's own.
struct EffectHintsTest : EffectDlgTest
{
    EffectHintsTest()
    {
        // The copy comes before the folder is set and the languages are enumerated, so the
        // enumeration finds English.lng there.
        std::filesystem::copy_file(std::string(QN_SOURCE_DIR) + "/res/langs/English.lng", folder.path() / "English.lng");
        SetProgramFolder(folder.path());
        g_languageManager.EnumerateLanguages("Quindel", 840);
    }
    ~EffectHintsTest() override
    {
        // The destructor body runs before the TempDir member is destroyed, so the folder is
        // cleared and the list rebuilt while the copied file still exists.
        SetProgramFolder({});
        g_languageManager.EnumerateLanguages("Quindel", 840);
    }
    TempDir folder;
};

// Every control the user can point at in the effect dialogs, OK and Cancel aside, shows what it
// does, from the dialog's own section of the shipped English file.
TEST_F(EffectHintsTest, EveryControlOfTheEffectDialogsShowsItsHint)
{
    // Without a selected language the hints could not come from the file, so the test stops here
    // rather than reporting every control.
    ASSERT_TRUE(g_languageManager.SelectLanguage("English"));
    const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> windows[] = {
        { "blur", [this] { return std::make_unique<CBlurDlg>(nullptr, &doc); } },
        { "brightness", [this] { return std::make_unique<CBSCDlg>(nullptr, &doc); } },
        { "opacity", [this] { return std::make_unique<COpacityDlg>(nullptr, &doc); } },
        { "rotate", [this] { return std::make_unique<CRotateDlg>(nullptr, &doc); } },
        { "dither", [this] { return std::make_unique<CDitherDlg>(nullptr, &doc); } },
        { "size", [] { return std::make_unique<CSetSizeDlg>(nullptr); } },
        { "jpeg", [] { return std::make_unique<CSetJpegDlg>(nullptr); } },
    };
    for (const auto& [name, make] : windows) {
        // The size and jpeg dialogs take no document, so each entry builds its own window instead
        // of going through Open.
        std::unique_ptr<QWidget> window = make();
        window->show();
        Settle();
        int controls = 0;
        for (QWidget* control : window->findChildren<QWidget*>()) {
            const int id = qn::ui::ControlId(control);
            // Buttons, Qt sliders, icon sliders and line edits count as pointable; labels and
            // layout widgets are skipped even when they carry an id.
            const bool pointable = qobject_cast<QAbstractButton*>(control) || qobject_cast<QAbstractSlider*>(control)
                || qobject_cast<CIconSlider*>(control) || qobject_cast<QLineEdit*>(control);
            // Controls hidden inside the shown window are skipped, as are OK and Cancel, whose
            // hints are not checked here.
            if (id <= 0 || id == qn::ui::kIdOk || id == qn::ui::kIdCancel || !pointable
                || !control->isVisibleTo(window.get()))
                continue;
            ++controls;
            EXPECT_FALSE(control->toolTip().isEmpty()) << name << ": control " << id;
        }
        // This fails a dialog whose controls were all skipped, which the tooltip checks alone
        // would let pass.
        EXPECT_GE(controls, 1) << name;
    }
}

} // namespace
