/*
 * Turns the three recent-file lists into the Open drop-down entries: two open commands, then a
 * separator before each list's group. Each group holds its list's files in list order, with ids
 * counting up from the list's base in kLists. Files past kDirectRecentFiles go under one overflow
 * item, and an empty list shows one greyed entry instead.
 */
#include "app/RecentMenu.h"

#include "app/CommandIds.h"

#include "support/HistoryList.h"
#include "support/LanguageManager.h"

namespace {

constexpr const char* kSection = "Main_open";

struct SListTexts
{
    int firstId;
    const char* emptyKey;
    const char* emptyText;
    const char* otherKey;
    const char* otherText;
};

// Order matters: EmptyRecentListText takes index 0, 1 or 2 into this array, and AppendList derives
// that index by pointer difference.
constexpr SListTexts kLists[] = {
    { 256, "no_icons", "-- no icons --", "other_icons", "Other icons" },
    { 512, "no_cursors", "-- no cursors --", "other_cursors", "Other cursors" },
    { 768, "no_exe", "-- no executables --", "other_exe", "Other executables" },
};

void AppendList(std::vector<SOpenMenuEntry>& menu, const CHistoryList& list, const SListTexts& texts,
    const CLanguageManager& language)
{
    using Kind = SOpenMenuEntry::Kind;
    SOpenMenuEntry overflow { Kind::Overflow, 0, language.GetText(kSection, texts.otherKey, texts.otherText),
        {}, {} };
    for (int i = 0; i < list.GetCount(); ++i) {
        // Ids count from the list's base, so the third cursor file (i = 2) gets 514; the text is
        // shortened while path keeps the full one.
        SOpenMenuEntry file { Kind::File, texts.firstId + i, ShortenPath(list.GetAt(i)), list.GetAt(i), {} };
        (i < kDirectRecentFiles ? menu : overflow.children).push_back(std::move(file));
    }
    // Added only when the list has more than kDirectRecentFiles files, so five files give four
    // direct items and an overflow holding one.
    if (!overflow.children.empty())
        menu.push_back(std::move(overflow));
    if (list.GetCount() == 0)
        menu.push_back({ Kind::Empty, 0, EmptyRecentListText(int(&texts - kLists), language), {}, {} });
}

} // namespace

std::string EmptyRecentListText(int list, const CLanguageManager& language)
{
    // list indexes kLists directly, so it must be 0, 1 or 2.
    const SListTexts& texts = kLists[static_cast<size_t>(list)];
    return language.GetText(kSection, texts.emptyKey, texts.emptyText);
}

std::vector<SOpenMenuEntry> BuildOpenMenuEntries(const CHistoryList& icons, const CHistoryList& cursors,
    const CHistoryList& executables, const CLanguageManager& language)
{
    using Kind = SOpenMenuEntry::Kind;
    std::vector<SOpenMenuEntry> menu;
    menu.push_back({ Kind::Command, qn::app::kOpenModeDialog, "Open object ...\tF3", {}, {} });
    menu.push_back({ Kind::Command, qn::app::kOpenModeSearch, "Search object ...\tCtrl+F3", {}, {} });
    menu.push_back({ Kind::Separator, 0, {}, {}, {} });
    AppendList(menu, icons, kLists[0], language);
    menu.push_back({ Kind::Separator, 0, {}, {}, {} });
    AppendList(menu, cursors, kLists[1], language);
    menu.push_back({ Kind::Separator, 0, {}, {}, {} });
    AppendList(menu, executables, kLists[2], language);
    return menu;
}
