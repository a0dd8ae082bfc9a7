// Every window at the size it first opens with and at its smallest: each label, field, button,
// switch, caption, menu-bar item and slider value shows its whole English text or picture inside
// its control, and each control lies inside its window. The test runs at the default desktop font
// and at larger ones (the build runs it again with another QT_FONT_DPI), where the windows grow
// with their font.

#include "app/MainWindowReadouts.h"
#include "app/widgets/ProgramWindowCatalogue.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/DialogUnits.h"
#include "ui/IconSlider.h"
#include "ui/ResizableDialog.h"
#include "ui/ToolDlg.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QTextLayout>
#include <QToolButton>
#include <cmath>
#include <optional>
#include <sstream>

using namespace qn::test;

namespace {

using ProgramWindowFitTest = ProgramWindowsFixture;

std::string Describe(const QWidget* w, const QString& text)
{
    std::ostringstream out;
    out << w->metaObject()->className() << " " << qn::ui::ControlId(w) << " \"" << text.toStdString() << "\"";
    return out.str();
}

std::string SizeText(QSize s)
{
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

// The room a line of text takes: its advance and the font's height.
QSize LineSize(const QFontMetrics& fm, const QString& text)
{
    return QSize(fm.horizontalAdvance(text), fm.height());
}

bool Holds(QSize room, QSize need)
{
    return need.width() <= room.width() && need.height() <= room.height();
}

// Where the text's ink lies when it is drawn into room with these flags, lines broken as the
// painter breaks them; empty when a word is wider than the room (it cannot show whole).
std::optional<QRect> InkRect(
    const QFontMetrics& fm, const QFont& font, const QString& text, QRect room, int flags)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode((flags & Qt::TextWordWrap) ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    std::vector<std::pair<QString, qreal>> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        if (line.naturalTextWidth() > room.width())
            return std::nullopt;
        lines.emplace_back(text.mid(line.textStart(), line.textLength()).trimmed(), line.naturalTextWidth());
    }
    layout.endLayout();
    const int height = static_cast<int>(lines.size()) * fm.lineSpacing() - fm.leading();
    int top = room.top();
    if (flags & Qt::AlignVCenter)
        top += (room.height() - height) / 2;
    else if (flags & Qt::AlignBottom)
        top += room.height() - height;
    QRect ink;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].first.isEmpty())
            continue;
        const int baseline = top + static_cast<int>(i) * fm.lineSpacing() + fm.ascent();
        const QRect glyphs = fm.tightBoundingRect(lines[i].first);
        const int width = static_cast<int>(std::ceil(lines[i].second));
        int left = room.left();
        if (flags & Qt::AlignHCenter)
            left += (room.width() - width) / 2;
        else if (flags & Qt::AlignRight)
            left += room.width() - width;
        ink |= QRect(left, baseline + glyphs.top(), width, glyphs.height());
    }
    return ink;
}

void CheckText(
    const QWidget& control, const QString& text, QRect room, int flags, std::vector<std::string>& faults)
{
    const std::optional<QRect> ink = InkRect(control.fontMetrics(), control.font(), text, room, flags);
    if (!ink)
        faults.push_back(Describe(&control, text) + ": a word is wider than " + std::to_string(room.width()));
    else if (!room.contains(*ink))
        faults.push_back(Describe(&control, text) + ": ink " + SizeText(ink->size()) + " at "
            + std::to_string(ink->x() - room.x()) + "," + std::to_string(ink->y() - room.y()) + " in "
            + SizeText(room.size()));
}

// What an own-drawn button leaves for its icon and its caption, as it paints them: the arrow
// strip of a menu off the right, the icon 4 pixels in from the left before a caption (centred
// without one), the caption less 5 pixels on the left and 4 on the right.
void CheckButtonST(const CButtonST& button, std::vector<std::string>& faults)
{
    QRect caption = button.rect();
    if (button.HasMenu() && !button.HasCornerArrow())
        caption.setRight(caption.right() - 13);
    const QString text = button.GetDrawText() ? button.text() : QString();
    const QSize icon = button.IconSize();
    if (icon.isValid()) {
        const int left = text.isEmpty() ? 0 : 4;
        if (!Holds(QSize(caption.width() - left, caption.height()), icon))
            faults.push_back(
                Describe(&button, text) + ": icon " + SizeText(icon) + " in " + SizeText(caption.size()));
        if (!text.isEmpty())
            caption.setLeft(caption.left() + icon.width() + 4);
    }
    if (text.isEmpty())
        return;
    // A caption longer than one character is shortened with an ellipsis where it does not fit
    // its room; a single character is drawn centred on it, over its edges if need be, so it has
    // only to stay on the button.
    caption.adjust(5, 0, -4, 0);
    if (text.size() > 1) {
        CheckText(button, text, caption, Qt::AlignVCenter | Qt::AlignHCenter, faults);
        return;
    }
    const QFontMetrics fm = button.fontMetrics();
    const QRect glyph = fm.tightBoundingRect(text);
    const int baseline = caption.top() + (caption.height() - fm.height()) / 2 + fm.ascent();
    const int left = caption.left() + (caption.width() - fm.horizontalAdvance(text)) / 2;
    const QRect ink(left + glyph.left(), baseline + glyph.top(), glyph.width(), glyph.height());
    if (!button.rect().adjusted(1, 1, -1, -1).contains(ink))
        faults.push_back(Describe(&button, text) + ": ink " + SizeText(ink.size()) + " at "
            + std::to_string(ink.x()) + "," + std::to_string(ink.y()) + " off the button's "
            + SizeText(button.size()));
}

void CheckLabel(const QLabel& label, std::vector<std::string>& faults)
{
    QRect room = label.contentsRect();
    const auto* statik = qobject_cast<const CTranspStatic*>(&label);
    int flags
        = statik ? statik->TextFlags() : int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    if (qobject_cast<const CCaptionControl*>(&label)) {
        room.adjust(5, 0, -5, 0); // the window paints its caption 5 pixels in from each side
        flags = Qt::AlignVCenter;
    }
    const QString text = statik ? statik->ShownText() : label.text();
    if (text.isEmpty() && statik && !statik->Icon().isNull()) {
        // Drawn at its first size from the top-left corner.
        const QList<QSize> sizes = statik->Icon().availableSizes();
        const QSize icon = sizes.isEmpty() ? QSize(32, 32) : sizes.first();
        if (!Holds(room.size(), icon))
            faults.push_back(
                Describe(&label, "") + ": icon " + SizeText(icon) + " in " + SizeText(room.size()));
        return;
    }
    if (text.isEmpty()) {
        const QPixmap picture = label.pixmap();
        if (!picture.isNull() && !Holds(room.size(), picture.deviceIndependentSize().toSize()))
            faults.push_back(Describe(&label, "") + ": picture " + SizeText(picture.size()) + " in "
                + SizeText(room.size()));
        return;
    }
    CheckText(label, text, room, flags, faults);
}

// A read-only field may be narrower than its text when it shows the text's start (a field the
// user types into scrolls with the cursor).
void CheckLineEdit(const QLineEdit& edit, std::vector<std::string>& faults)
{
    if (edit.text().isEmpty())
        return;
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth
        = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    QRect room = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    room = room.marginsRemoved(edit.textMargins());
    // The field keeps 2 pixels clear on each side of its text.
    const QSize roomSize(room.width() - 4, room.height());
    const QSize need = LineSize(edit.fontMetrics(), edit.displayText());
    if (need.height() > roomSize.height())
        faults.push_back(Describe(&edit, edit.text()) + ": text " + std::to_string(need.height())
            + " pixels high in " + std::to_string(roomSize.height()));
    if (need.width() > roomSize.width() && !(edit.isReadOnly() && edit.cursorPosition() == 0))
        faults.push_back(
            Describe(&edit, edit.text()) + ": needs " + SizeText(need) + ", has " + SizeText(roomSize));
}

void CheckCombo(const QComboBox& combo, std::vector<std::string>& faults)
{
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.currentText = combo.currentText();
    const QRect room
        = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    const QSize need = LineSize(combo.fontMetrics(), combo.currentText());
    // A typed list wider than the box shows its start, as a field does.
    if (combo.lineEdit() && combo.lineEdit()->cursorPosition() == 0 && need.height() <= room.height())
        return;
    if (!Holds(QSize(room.width() - (combo.isEditable() ? 4 : 0), room.height()), need))
        faults.push_back(Describe(&combo, combo.currentText()) + ": needs " + SizeText(need) + ", has "
            + SizeText(room.size()));
}

void CheckSwitch(const QAbstractButton& button, QStyle::SubElement contents, std::vector<std::string>& faults)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    const QRect room = button.style()->subElementRect(contents, &option, &button);
    const QSize need = LineSize(button.fontMetrics(), button.text());
    if (!button.text().isEmpty() && !Holds(room.size(), need))
        faults.push_back(Describe(&button, button.text()) + ": needs " + SizeText(need) + ", has "
            + SizeText(room.size()));
}

// A slider that gives its thumb room for the value (a thumb along it, at least a base unit of its
// window's font high) shows the value there at both ends of its range.
void CheckSliderValue(CIconSlider& slider, std::vector<std::string>& faults)
{
    if (slider.orientation() != Qt::Horizontal || !slider.isEnabled()
        || slider.m_thumbLength < CIconSlider::kMinThumbLength || slider.minimum() == slider.maximum()
        || slider.height() - 2 < qn::ui::CDialogUnits::Of(slider.window()).BaseY())
        return;
    const QSignalBlocker quiet(slider);
    const int was = slider.value();
    for (int value : { slider.minimum(), slider.maximum() }) {
        slider.setValue(value);
        if (!slider.ValueTextShown())
            faults.push_back(Describe(&slider, QString::number(value)) + ": the value does not fit the thumb of "
                + std::to_string(slider.m_thumbLength) + "x" + std::to_string(slider.height() - 2));
    }
    slider.setValue(was);
}

// Every item of the bar stands on it (none is moved to the overflow menu) and holds its title as
// the bar draws it: the '~' mark of the item that ends the bar and the '&' marks not shown.
void CheckMenuBar(const QMenuBar& bar, std::vector<std::string>& faults)
{
    for (QAction* action : bar.actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        QString title = action->text();
        if (title.startsWith(QLatin1Char('~')))
            title.remove(0, 1);
        title.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(QLatin1Char('&'));
        title.replace(QLatin1String("\x01"), QLatin1String("&"));
        const QRect at = bar.actionGeometry(action);
        if (!at.isValid() || !bar.rect().contains(at))
            faults.push_back(Describe(&bar, title) + ": not on the bar of " + SizeText(bar.size()));
        else if (!Holds(at.size(), LineSize(bar.fontMetrics(), title)))
            faults.push_back(Describe(&bar, title) + ": needs " + SizeText(LineSize(bar.fontMetrics(), title))
                + ", has " + SizeText(at.size()));
    }
    const auto* overflow = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    if (overflow && overflow->isVisible())
        faults.push_back(Describe(&bar, "") + ": shows its overflow button");
}

// The controls of the window that show themselves now, checked against their own room and
// the window's.
std::vector<std::string> FitFaults(QDialog& window, int& measured)
{
    std::vector<std::string> faults;
    const QRect inside = window.rect();
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != &window)
            continue;
        // The parts of composite controls are measured with their control.
        QWidget* parent = w->parentWidget();
        if (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent))
            continue;
        if (parent == &window) {
            const QRect at = w->geometry();
            if (!inside.contains(at))
                faults.push_back(Describe(w, "") + ": at " + std::to_string(at.x()) + ","
                    + std::to_string(at.y()) + " " + SizeText(at.size()) + " outside the window's "
                    + SizeText(inside.size()));
        }
        ++measured;
        if (const auto* button = qobject_cast<CButtonST*>(w))
            CheckButtonST(*button, faults);
        else if (auto* slider = qobject_cast<CIconSlider*>(w))
            CheckSliderValue(*slider, faults);
        else if (const auto* bar = qobject_cast<QMenuBar*>(w))
            CheckMenuBar(*bar, faults);
        else if (const auto* check = qobject_cast<QCheckBox*>(w))
            CheckSwitch(*check, QStyle::SE_CheckBoxContents, faults);
        else if (const auto* radio = qobject_cast<QRadioButton*>(w))
            CheckSwitch(*radio, QStyle::SE_RadioButtonContents, faults);
        else if (const auto* push = qobject_cast<QPushButton*>(w))
            CheckSwitch(*push, QStyle::SE_PushButtonContents, faults);
        else if (const auto* label = qobject_cast<QLabel*>(w))
            CheckLabel(*label, faults);
        else if (const auto* edit = qobject_cast<QLineEdit*>(w))
            CheckLineEdit(*edit, faults);
        else if (const auto* combo = qobject_cast<QComboBox*>(w))
            CheckCombo(*combo, faults);
        else if (const auto* group = qobject_cast<QGroupBox*>(w)) {
            const QSize need = LineSize(group->fontMetrics(), group->title());
            if (need.width() > group->width() - 16)
                faults.push_back(Describe(group, group->title()) + ": title needs " + SizeText(need));
        }
    }
    return faults;
}

// The smallest size the user can give the window.
QSize SmallestSize(QDialog& window)
{
    auto* dialog = dynamic_cast<CResizableDialog*>(&window);
    if (!dialog)
        return window.size();
    if (auto* tool = dynamic_cast<CToolDlg*>(dialog); tool && !tool->m_bResizable)
        return window.size();
    SIZE least {};
    bool inUse = false;
    dialog->GetMinTrackSize(least, inUse);
    if (!inUse)
        return window.size();
    return QSize(least.cx, least.cy).expandedTo(window.minimumSize());
}

TEST_F(ProgramWindowFitTest, EveryTextAndPictureShowsWholeAtTheFirstAndTheSmallestSize)
{
    auto main = OpenWindow();
    const std::vector<SProgramWindow> windows = ProgramWindows();
    ASSERT_GT(windows.size(), 20u);
    int measured = 0;
    for (const SProgramWindow& row : windows) {
        row.open(*main, [&](QDialog& window) {
            const QSize first = window.size();
            for (const auto& [what, size] :
                { std::pair { "first", first }, std::pair { "smallest", SmallestSize(window) } }) {
                window.resize(size);
                SettleWindows();
                int here = 0;
                for (const std::string& fault : FitFaults(window, here))
                    ADD_FAILURE() << row.name << " at its " << what << " size " << SizeText(window.size())
                                  << ": " << fault;
                EXPECT_GT(here, 0) << row.name;
                measured += here;
            }
            window.resize(first);
        });
    }
    EXPECT_GT(measured, 200);
}

// The texts the main window writes into its controls as the user works, each at its longest,
// fit at the window's first and smallest size.
TEST_F(ProgramWindowFitTest, TheMainWindowsReadoutsShowWholeAtTheirLongest)
{
    using namespace qn::app;
    auto main = OpenWindow();
    CDib largest;
    largest.Create(256, 256, true);
    std::vector<std::string> depths, types;
    for (unsigned depth : { 1u, 4u, 8u, 24u, 32u })
        depths.push_back(DepthLabelText(depth));
    for (int type : { 0, 1, 2 })
        types.push_back(DocumentTypeText(type));
    const std::vector<std::pair<int, std::vector<std::string>>> readouts {
        { kIdSizeButton, { ImageSizeText(largest) } },
        { kIdDepthButton, depths },
        { kIdTypeButton, types },
        { kIdPositionText, { "255, 255", "-, -" } },
        { kIdSizeText, { "256, 256", "-, -" } },
        { kIdColourText, { "255, 255, 255, 255", "-, -, -, -", "screen" } },
        { kIdRateEdit, { "60" } },
    };
    size_t rounds = 0;
    for (const auto& [id, texts] : readouts)
        rounds = std::max(rounds, texts.size());
    for (const QSize size : { main->size(), SmallestSize(*main) }) {
        main->resize(size);
        for (size_t round = 0; round < rounds; ++round) {
            for (const auto& [id, texts] : readouts) {
                const QString text = QString::fromStdString(texts[std::min(round, texts.size() - 1)]);
                QWidget* control = qn::ui::FindControl(main.get(), id);
                ASSERT_NE(control, nullptr) << id;
                if (auto* label = qobject_cast<QLabel*>(control))
                    label->setText(text);
                else if (auto* button = qobject_cast<QAbstractButton*>(control))
                    button->setText(text);
                else if (auto* edit = qobject_cast<QLineEdit*>(control))
                    edit->setText(text);
            }
            SettleWindows();
            int measured = 0;
            for (const std::string& fault : FitFaults(*main, measured))
                ADD_FAILURE() << "main window at " << SizeText(size) << ": " << fault;
        }
    }
}

} // namespace
