// The Help pull-down and the other pages and programs the menu host can open.

#include "app/commands/CommandStates.h"
#include "app/commands/MenuTable.h"

namespace qn::app {
namespace {

void OnHelpIndex(CMenuPort& port, int)
{
    port.ShowHelp("");
}
void OnIconCollections(CMenuPort& port, int)
{
    port.OpenSiteLink("$LNG/stock-icons/?discount=tbr_nemi");
}
void OnHomePage(CMenuPort& port, int)
{
    port.OpenSiteLink("$LNG/?discount=tbr_nemi");
}
void OnTechnicalSupport(CMenuPort& port, int)
{
    port.OpenSiteLink("$LNG/support/?discount=ico-qnd");
}
void OnForum(CMenuPort& port, int)
{
    port.OpenSiteLink("/forum/");
}
// Starting another program named by a setting would let whoever writes the settings
// choose what runs, so the command only ever shows its help topic.
void OnRunSiblingTool(CMenuPort& port, int)
{
    port.ShowHelp("hoskel.html");
}

constexpr EActivate kNo = EActivate::No;

// The window commands are enabled once the program has their windows.
constexpr SMenuRow kRows[] = {
    { EMenuRow::Command, kCmdHelpIndex, "Index\tF1", OnHelpIndex, nullptr, kNo },
    { EMenuRow::Command, kCmdIconCollections, "Icon collections (internet) ...", OnIconCollections, nullptr, kNo },
    Separator(),
    { EMenuRow::Command, kCmdHomePage, "Quindel Nemi home page (internet) ...", OnHomePage, nullptr, kNo },
    { EMenuRow::Command, kCmdTechnicalSupport, "Technical support (internet) ...", OnTechnicalSupport, nullptr, kNo },
    Separator(),
    { EMenuRow::Command, kCmdCheckForUpdates, "Check for Updates", handlers::RunCommandDialog, rules::WindowCommand,
        kNo },
    { EMenuRow::Command, kCmdCheckUpdatesAtStartup, "Check for Updates at Startup", handlers::RunCommandDialog,
        rules::CheckUpdateAtStartup, kNo },
    Separator(),
    { EMenuRow::Command, kCmdAbout, "About ...", handlers::RunCommandDialog, rules::WindowCommand, kNo },
};

constexpr SMenuRow kHiddenRows[] = {
    { EMenuRow::Command, kCmdForum, "", OnForum, nullptr, kNo },
    { EMenuRow::Command, kCmdSiblingTool, "", OnRunSiblingTool, nullptr, kNo },
};

} // namespace

std::span<const SMenuRow> HelpMenuRows()
{
    return kRows;
}
std::span<const SMenuRow> HiddenHelpRows()
{
    return kHiddenRows;
}

} // namespace qn::app
