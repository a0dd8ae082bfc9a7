/*
 * Sets window texts from a language section. TranslateDialog hands a window to TranslateWindow,
 * which sets the title and passes each direct child that is not a window of its own to
 * TranslateControl; that picks the combo, header or plain-text path by widget type. Tool tips and
 * hint lookups read the numbered "hint_n" entries in order and stop at the first empty one. Menus
 * are walked separately: pop-ups are keyed through FindFirstMenuCommand and the shared
 * g_menuLevelCounter, and plain items by command identifier.
 */
#include "ui/Translate.h"

#include "support/LanguageManager.h"
#include "support/TypedNumber.h"
#include "ui/ControlId.h"
#include "ui/UiText.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVariant>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

int g_menuLevelCounter = 0;

namespace qn::ui {

namespace {

// A control with identifier 1001 is looked up under "1001".
std::string WindowKey(const QWidget* window)
{
    return std::to_string(ControlId(window));
}

// Strips any character of chars from both ends, so "<3>" with "<> \t" gives "3"; a string made
// only of such characters gives an empty result.
std::string Trimmed(const std::string& s, const char* chars)
{
    size_t first = s.find_first_not_of(chars);
    if (first == std::string::npos)
        return {};
    size_t last = s.find_last_not_of(chars);
    return s.substr(first, last - first + 1);
}

void TranslateCombo(const CLanguageManager& lm, const std::string& section, QComboBox* combo)
{
    std::vector<std::string> items;
    lm.LookupTextList(section, WindowKey(combo), items);
    if (items.empty())
        return;
    size_t expected = items.size();
    const std::string& first = items.front();
    // A first item in angle brackets gives the expected count. When it reads as 0, the item stays
    // and counts as text. Example: a box of 3 items and the list "<3>", "a", "b", "c": the marker
    // is dropped, 3 = 3 = 3, and the items are replaced.
    if (first.size() >= 2 && first.front() == '<' && first.back() == '>') {
        std::string number = Trimmed(first, "<> \t");
        int count = ReadTypedNumber(number);
        if (count != 0) {
            expected = static_cast<size_t>(count);
            items.erase(items.begin());
        }
    }
    size_t current = static_cast<size_t>(combo->count());
    // A list that does not fit the box's items is ignored as a whole.
    if (expected != current || expected != items.size())
        return;
    // The selection is kept by index, so the item at the old position stays chosen.
    int selected = combo->currentIndex();
    combo->clear();
    for (const std::string& item : items)
        combo->addItem(ToQt(CLanguageManager::IsReference(item) ? lm.ResolveReference(item, "") : item));
    combo->setCurrentIndex(selected);
}

void TranslateHeaders(const CLanguageManager& lm, const std::string& section, QAbstractItemView* view)
{
    std::vector<std::string> items;
    lm.LookupTextList(section, WindowKey(view), items);
    QAbstractItemModel* model = view->model();
    if (items.empty() || !model)
        return;
    // Only columns that are both listed and present in the model get a header; extra list items or
    // columns are left alone.
    for (int column = 0; column < static_cast<int>(items.size()) && column < model->columnCount(); ++column) {
        const std::string& item = items[static_cast<size_t>(column)];
        std::string text = CLanguageManager::IsReference(item) ? lm.ResolveReference(item, "") : item;
        model->setHeaderData(column, Qt::Horizontal, ToQt(text));
    }
}

void SetControlText(QWidget* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control)) {
        // A language file's text is shown as written, never as markup.
        if (label->textFormat() == Qt::AutoText)
            label->setTextFormat(Qt::PlainText);
        // A label with a buddy keeps its mnemonic marks, so its shortcut still moves focus to the
        // buddy; any other label shows them stripped.
        label->setText(label->buddy() ? text : WithoutMnemonics(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    } else if (control->metaObject()->indexOfProperty("text") >= 0) {
        control->setProperty("text", text);
    }
}

} // namespace

std::string LookupWindowText(const CLanguageManager& lm, const std::string& section, const QWidget* window,
    const std::string& defaultText)
{
    if (!window)
        return defaultText;
    return lm.LookupText(section, WindowKey(window), defaultText);
}

void TranslateDialog(const CLanguageManager& lm, const std::string& section, QWidget* dialog)
{
    if (dialog)
        TranslateWindow(lm, section, dialog);
}

void TranslateWindow(const CLanguageManager& lm, const std::string& section, QWidget* window)
{
    if (!window)
        return;
    std::string caption = LookupWindowText(lm, section, window, "");
    if (!caption.empty())
        window->setWindowTitle(ToQt(caption));
    // Only the window's own controls: a child dialog translates its controls itself.
    for (QObject* object : window->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow())
            TranslateControl(lm, section, child);
    }
}

void TranslateControl(const CLanguageManager& lm, const std::string& section, QWidget* control)
{
    if (!control)
        return;
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        TranslateCombo(lm, section, combo);
        return;
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
        TranslateHeaders(lm, section, view);
        return;
    }
    std::string text = LookupWindowText(lm, section, control, "");
    if (!text.empty())
        SetControlText(control, ToQt(text));
}

void TranslateTooltips(const CLanguageManager& lm, const std::string& section, QWidget* dialog)
{
    if (!dialog)
        return;
    // An entry without a comma is skipped but does not end the scan.
    for (int n = 0;; ++n) {
        std::string value = lm.LookupText(section, "hint_" + std::to_string(n), "");
        if (value.empty())
            break;
        // The last comma splits the entry. What comes before it is a comma-separated list of
        // identifiers, and the rest, after leading blanks, is the tip. Example: "1001,1002,
        // Save\tCtrl+S" gives controls 1001 and 1002 the tip "Save (Ctrl+S)".
        size_t comma = value.rfind(',');
        if (comma == std::string::npos)
            continue;
        std::string ids = value.substr(0, comma);
        size_t textStart = value.find_first_not_of(' ', comma + 1);
        std::string text = textStart == std::string::npos ? std::string() : value.substr(textStart);
        if (CLanguageManager::IsReference(text))
            text = lm.ResolveReference(text, "");
        size_t tab = text.find('\t');
        // A tab at position 0 is left as it is. Otherwise the part after it goes in brackets, with
        // a blank before it unless the text already ends in one.
        if (tab != std::string::npos && tab > 0) {
            std::string before = text.substr(0, tab);
            std::string after = text.substr(tab + 1);
            text = before + (before.back() == ' ' ? "" : " ") + "(" + after + ")";
        }
        size_t start = 0;
        // Empty pieces, from doubled or trailing commas, are skipped.
        while (start <= ids.size()) {
            size_t end = ids.find(',', start);
            std::string piece = ids.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!piece.empty()) {
                // A number beyond the int range names no control (it must not wrap onto one).
                int id = ReadTypedNumber(piece);
                if (QWidget* control = FindControl(dialog, id))
                    control->setToolTip(PlainToolTip(ToQt(text)));
            }
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
}

std::string LookupHintText(
    const CLanguageManager& lm, const std::string& section, int controlId, const std::string& defaultText)
{
    // Here the first comma splits the entry, and strtol with base 0 reads the leading number, so
    // "0x3E9,Open" matches 1001. An entry without a comma is all text. The first match wins.
    for (int n = 0;; ++n) {
        std::string value = lm.LookupText(section, "hint_" + std::to_string(n), "");
        if (value.empty())
            return defaultText;
        size_t comma = value.find(',');
        std::string text = comma == std::string::npos ? value : value.substr(comma + 1);
        long number = std::strtol(value.c_str(), nullptr, 0);
        if (number == controlId)
            return CLanguageManager::IsReference(text) ? lm.ResolveReference(text, defaultText) : text;
    }
}

// Gives the counter's current value and the first positive command of an action without a submenu.
// When the pop-up has none, the counter rises by one and only its first submenu is searched; the
// result is (-1, -1) when nothing is found. Example: counter 0 and a first command 100 give (0,
// 100).
std::pair<int, int> FindFirstMenuCommand(const QMenu* menu)
{
    if (!menu)
        return { -1, -1 };
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (!action->menu() && CommandId(action) > 0)
            return { g_menuLevelCounter, CommandId(action) };
    }
    ++g_menuLevelCounter;
    for (QAction* action : actions) {
        if (action->menu())
            return FindFirstMenuCommand(action->menu());
    }
    return { -1, -1 };
}

void TranslateMenu(const CLanguageManager& lm, const std::string& section, QWidget* menu)
{
    if (!menu)
        return;
    for (int i = 0; i < menu->actions().size(); ++i) {
        QAction* action = menu->actions().at(i);
        if (QMenu* popup = action->menu()) {
            auto [level, id] = FindFirstMenuCommand(popup);
            // The key reads "level+command", for example "0+100". The pop-up's own items are
            // translated whether or not the entry itself got a text.
            std::string text = lm.LookupText(section, std::to_string(level) + "+" + std::to_string(id), "");
            if (!text.empty())
                action->setText(ToQt(text));
            TranslateMenu(lm, section, popup);
            continue;
        }
        int id = CommandId(action);
        std::string text = lm.LookupTextById(section, id, "");
        if (text.empty())
            continue;
        // An item that gets a text is shown as a normal item, even if it was a separator.
        action->setSeparator(false);
        action->setText(ToQt(text));
    }
}

} // namespace qn::ui
