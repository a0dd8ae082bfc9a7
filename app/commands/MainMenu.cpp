// The main menu bar and the image strip's context menu assembled from the pull-down
// tables, the lookup of every routed command, and the language keys of the items.

#include "app/CommandIds.h"
#include "app/commands/CommandStates.h"
#include "app/commands/MenuTable.h"

#include <unordered_map>

namespace qn::app {

// These are declared here because MenuTable.h does not list them; FindCommand adds their rows to
// its lookup.
std::span<const SMenuRow> HiddenImageRows();
std::span<const SMenuRow> HiddenHelpRows();
std::vector<SMenuRow> HiddenFamilyRows();

namespace {

void OnSortForWindowsXP(CMenuPort& port, int)
{
    port.SortForWindowsXP();
}
void OnOpenNothing(CMenuPort& port, int)
{
    port.ShowOpenDialog(kOpenModeNothing);
}
void OnSaveNothing(CMenuPort& port, int)
{
    port.DoSave(kCmdSaveNothing);
}

// These rows sit outside every pull-down. StripMenuRows takes the first one by index, so it must
// stay first. The other two have no label and are reached only through FindCommand.
constexpr SMenuRow kOtherRows[] = {
    { EMenuRow::Command, kCmdSortForWindowsXP, "Sort For Windows XP", OnSortForWindowsXP, rules::WithAddButton,
        EActivate::No },
    { EMenuRow::Command, kCmdOpenNothing, "", OnOpenNothing, nullptr, EActivate::No },
    { EMenuRow::Command, kCmdFileSaveNothing, "", OnSaveNothing, nullptr, EActivate::Before },
};

// Appends rows, giving the add-image pop-ups their family as body.
void AppendRows(std::vector<SMenuRow>& out, std::span<const SMenuRow> rows)
{
    // A family pop-up's body goes in right after its Popup row. The family itself goes through
    // AppendRows again, so a marked pop-up inside it would be expanded too.
    for (const SMenuRow& row : rows) {
        out.push_back(row);
        if (row.kind != EMenuRow::Popup)
            continue;
        if (row.id == kPopupAddImage)
            AppendRows(out, AddImageRows());
        else if (row.id == kPopupFromSelected)
            AppendRows(out, CreateFromSelectedRows());
    }
}

// Wraps a pull-down's rows in a Popup row and an End row, the nesting that MenuKey walks.
void AppendPullDown(std::vector<SMenuRow>& out, const char* title, std::span<const SMenuRow> rows)
{
    out.push_back(Popup(title));
    AppendRows(out, rows);
    out.push_back(End());
}

// Only command rows match, so a separator's 0 or a pop-up's family id never matches.
const SMenuRow* FindRow(std::span<const SMenuRow> rows, int id)
{
    for (const SMenuRow& row : rows)
        if (row.kind == EMenuRow::Command && row.id == id)
            return &row;
    return nullptr;
}

} // namespace

// Defined here for every menu that names it; it only forwards the id.
void handlers::RunCommandDialog(CMenuPort& port, int id)
{
    port.RunCommandDialog(id);
}

const std::vector<SMenuRow>& MainMenuRows()
{
    // Built once, on the first call; the pull-downs appear on the bar in this order.
    static const std::vector<SMenuRow> rows = [] {
        std::vector<SMenuRow> bar;
        AppendPullDown(bar, "File", FileMenuRows());
        AppendPullDown(bar, "Edit", EditMenuRows());
        AppendPullDown(bar, "Draw", DrawMenuRows());
        AppendPullDown(bar, "Effects", EffectsMenuRows());
        AppendPullDown(bar, "Object", ObjectMenuRows());
        AppendPullDown(bar, "Image", ImageMenuRows());
        AppendPullDown(bar, "View", ViewMenuRows());
        AppendPullDown(bar, "~Help", HelpMenuRows());
        return bar;
    }();
    return rows;
}

const std::vector<SMenuRow>& StripMenuRows()
{
    static const std::vector<SMenuRow> rows = [] {
        std::span<const SMenuRow> object = ObjectMenuRows();
        std::vector<SMenuRow> menu;
        // The copies keep the Object menu's handler, state rule and activation, so these strip
        // items behave like the menu's own.
        menu.push_back(*FindRow(object, kCmdCreateStandardFormats));
        menu.push_back(*FindRow(object, kCmdCompleteStandardFormats));
        menu.push_back(*FindRow(object, kCmdDuplicateImage));
        // Pushed directly, not through AppendRows, so the family body is added only once, in the
        // next line.
        menu.push_back({ EMenuRow::Popup, kPopupFromSelected, "Create image from selected", nullptr, nullptr,
            EActivate::No });
        AppendRows(menu, CreateFromSelectedRows());
        menu.push_back(End());
        menu.push_back(Separator());
        menu.push_back(*FindRow(object, kCmdDeleteImages));
        menu.push_back(Separator());
        menu.push_back(kOtherRows[0]);
        menu.push_back(Separator());
        // Only the label changes; the id, handler, rule and activation stay those of the File
        // item.
        SMenuRow saveCurrent = *FindRow(FileMenuRows(), kCmdFileSaveCurrentImage);
        saveCurrent.text = "Save only selected image ...\tCtrl+F2";
        menu.push_back(saveCurrent);
        return menu;
    }();
    return rows;
}

const SMenuRow* FindCommand(int id)
{
    // emplace keeps the first row added for an id, so the main menu wins over the strip:
    // kCmdFileSaveCurrentImage is found with the File menu's label. Rows without a handler are
    // left out entirely.
    static const std::unordered_map<int, SMenuRow> byId = [] {
        std::unordered_map<int, SMenuRow> map;
        auto add = [&map](std::span<const SMenuRow> rows) {
            for (const SMenuRow& row : rows)
                if (row.kind == EMenuRow::Command && row.handler)
                    map.emplace(row.id, row);
        };
        add(MainMenuRows());
        add(StripMenuRows());
        add(HiddenImageRows());
        add(HiddenHelpRows());
        add(HiddenFamilyRows());
        add(kOtherRows);
        // Every language command beyond the one the menu template holds.
        const SMenuRow* language = FindRow(EditMenuRows(), kCmdLanguageFirst);
        for (int n = 1; n < kLanguageCommands; ++n) {
            SMenuRow row = *language;
            row.id = kCmdLanguageFirst + n;
            row.text = "";
            map.emplace(row.id, row);
        }
        return map;
    }();
    auto found = byId.find(id);
    return found == byId.end() ? nullptr : &found->second;
}

// For example, the Image pull-down's Size pop-up gets "0+" followed by the id of kCmdImageSize32.
// A separator or End row gets an empty key.
std::string MenuKey(std::span<const SMenuRow> rows, size_t index)
{
    const SMenuRow& row = rows[index];
    if (row.kind == EMenuRow::Command)
        return std::to_string(row.id);
    if (row.kind != EMenuRow::Popup)
        return "";
    // A pop-up is keyed by the first command among its own items; every pop-up of these
    // menus starts with one, so the level stays 0.
    int depth = 0;
    // A Popup row raises the depth and an End row lowers it, so the commands of a nested pop-up
    // are skipped. The End met at depth 0 closes this pop-up and stops the search.
    for (size_t i = index + 1; i < rows.size(); ++i) {
        if (rows[i].kind == EMenuRow::Popup)
            ++depth;
        else if (rows[i].kind == EMenuRow::End && depth-- == 0)
            break;
        else if (rows[i].kind == EMenuRow::Command && depth == 0)
            return "0+" + std::to_string(rows[i].id);
    }
    // Reached when the pop-up holds no command at its own level, or when the rows run out.
    return "";
}

} // namespace qn::app
