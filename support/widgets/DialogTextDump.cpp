#include "support/widgets/DialogTextDump.h"

#include "platform/TextEncoding.h"
#include "support/IniFile.h"
#include "ui/ControlId.h"
#include "ui/UiText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

namespace {

// A control's text is read into a buffer of this size, terminator included.
constexpr size_t kTextBuffer = 1024;

// What the control shows as its text; a combo box shows its current item and a
// list none, as any other control.
QString controlText(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(w))
        return group->title();
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentText();
    const QVariant text = w->property("text");
    return text.typeId() == QMetaType::QString ? text.toString() : QString();
}

std::string clipped(std::string text)
{
    if (text.size() < kTextBuffer)
        return text;
    // Never cut inside a character.
    return text.substr(0, Utf8CharStart(text, kTextBuffer - 1));
}

} // namespace

void DumpDialogTexts(const std::string& fileName, const std::string& section, const QWidget* window)
{
    if (!window)
        return;
    CIniFile dump(fileName, false, false);
    for (const QObject* object : window->children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (!child || child->isWindow())
            continue;
        const std::string text = clipped(qn::ui::FromQt(controlText(child)));
        if (!text.empty())
            dump.WriteString(section, std::to_string(qn::ui::ControlId(child)), text);
    }
}
