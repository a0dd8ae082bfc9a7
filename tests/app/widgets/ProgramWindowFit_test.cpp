// Every window at the size it first opens with and at its smallest: each label, field, button,
// switch, caption, menu-bar item and slider value shows its whole English text or picture inside
// its control, and each control lies inside its window. The test runs at the default desktop font
// and at larger ones (the build runs it again with another QT_FONT_DPI), where the windows grow
// with their font.

#include "app/MainWindowReadouts.h"
#include "app/Startup.h"
#include "app/widgets/ProgramWindowCatalogue.h"
#include "canvas/ImportFromImage.h"
#include "canvas/RgbViewFormat.h"
#include "canvas/widgets/ColorToolbar.h"
#include "iconfiles/IconInfo.h"
#include "iconfiles/IconSearchResults.h"
#include "platform/AppProfile.h"
#include "platform/SizeLimits.h"
#include "platform/WindowPlacement.h"
#include "support/LanguageManager.h"
#include "testutil/Wait.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/DialogUnits.h"
#include "ui/IconSlider.h"
#include "ui/ListCtrlEx.h"
#include "ui/ResizableDialog.h"
#include "ui/ToolDlg.h"
#include "ui/WindowSnap.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEngine>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <map>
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

// A field shows its whole text: a read-only one too, whose text the user cannot scroll.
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
    if (need.width() > roomSize.width())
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
            faults.push_back(Describe(&slider, QString::number(value))
                + ": the value does not fit the thumb of " + std::to_string(slider.m_thumbLength) + "x"
                + std::to_string(slider.height() - 2));
    }
    slider.setValue(was);
}

// Each column's heading and each row's text in it, within the column's width less the room the
// header and the list keep beside a text: the user reads a number or a name whole without
// widening the column (a path column wider than the list scrolls instead).
void CheckListColumns(const CListCtrlEx& list, std::vector<std::string>& faults)
{
    const QHeaderView* header = list.header();
    const int headerMargin = list.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int itemMargin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    for (int column = 0; column < list.columnCount(); ++column) {
        const int width = list.columnWidth(column);
        const QString heading = list.headerItem()->text(column);
        if (!header->isHidden()
            && header->fontMetrics().horizontalAdvance(heading) + 2 * headerMargin > width)
            faults.push_back(
                Describe(&list, heading) + ": heading wider than its column of " + std::to_string(width));
        for (int row = 0; row < list.topLevelItemCount(); ++row) {
            const QString text = list.topLevelItem(row)->text(column);
            if (list.fontMetrics().horizontalAdvance(text) + 2 * itemMargin > width)
                faults.push_back(
                    Describe(&list, text) + ": wider than its column of " + std::to_string(width));
        }
    }
}

// A bar item's title as the bar draws it: the '~' mark of the item that ends the bar and the '&'
// marks not shown.
QString ShownTitle(const QAction& action)
{
    QString title = action.text();
    if (title.startsWith(QLatin1Char('~')))
        title.remove(0, 1);
    title.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(QLatin1Char('&'));
    return title.replace(QLatin1String("\x01"), QLatin1String("&"));
}

// Every item of the bar stands on it (none is moved to the overflow menu) and holds its title as
// the bar draws it.
void CheckMenuBar(const QMenuBar& bar, std::vector<std::string>& faults)
{
    for (QAction* action : bar.actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        const QString title = ShownTitle(*action);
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
        else if (const auto* list = qobject_cast<CListCtrlEx*>(w))
            CheckListColumns(*list, faults);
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

// A control and the texts the program writes into it as the user works, the longest of each
// kind among them.
struct SLaterText
{
    QWidget* control;
    std::vector<QString> texts;
    int row = -1, column = -1; // of a list
    // A read-only line that may show only its start, where what it is about stands.
    bool startShown = false;
};

void ShowText(const SLaterText& place, const QString& text)
{
    QWidget& control = *place.control;
    if (auto* list = qobject_cast<CListCtrlEx*>(&control)) {
        // A list the window fills as it scans gets the rows the place names.
        while (list->GetItemCount() <= place.row)
            list->InsertItem(list->GetItemCount(), "");
        list->SetItemText(place.row, place.column, text.toStdString());
    }
    else if (auto* label = qobject_cast<QLabel*>(&control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(&control))
        button->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
        edit->setText(text);
        if (place.startShown)
            edit->setCursorPosition(0);
    }
}

// Whether the fault is the width of a line that may show only its start, and does.
bool StartShownFault(const SLaterText& place, const std::string& fault)
{
    const auto* edit = qobject_cast<const QLineEdit*>(place.control);
    return place.startShown && edit && edit->isReadOnly() && edit->cursorPosition() == 0
        && fault.starts_with(Describe(edit, edit->text()) + ": needs ");
}

QString InfoText(uint32_t kind, int index, int width, int height, int bits, int hotspot)
{
    CIconInfo info;
    info.m_nKind = kind;
    info.m_nIndex = index;
    info.m_nWidth = width;
    info.m_nHeight = height;
    info.m_nBitCount = bits;
    info.m_nHotspotX = info.m_nHotspotY = hotspot;
    return QString::fromStdString(IconInfoText(info));
}

// The texts each window writes into its controls after it is made, by window.
std::map<std::string, std::function<std::vector<SLaterText>(QDialog&)>> LaterTexts()
{
    using qn::ui::FindControl;
    const std::vector<QString> scan { "Stop scanning", "Scan folder" };
    const QString white = QString::fromStdString(FormatRgbView(kDefaultRgbViewFormat, 255, 255, 255));
    return {
        { "icon search",
            [=](QDialog& window) {
                constexpr int kIndex = 0xFFFF, kSide = 256, kPicture = int(kMaxPictureSide);
                return std::vector<SLaterText> {
                    { FindControl(&window, CIconDialog::kIdInfo),
                        { InfoText(kIconKindCursor, kIndex, kSide, kSide, 32, kSide - 1),
                            InfoText(kIconKindIcon, kIndex, kSide, kSide, 32, -1),
                            InfoText(kIconKindPicture, 0, kPicture, kPicture, 32, -1) } },
                    { FindControl(&window, CIconDialog::kIdScan), scan },
                    // The counts of the files, objects and images found in a large tree of folders.
                    { FindControl(&window, CIconDialog::kIdFileList), { "99999" }, 0, 1 },
                    { FindControl(&window, CIconDialog::kIdFileList), { "99999" }, 1, 1 },
                    { FindControl(&window, CIconDialog::kIdFileList), { "99999" }, 2, 1 },
                };
            } },
        { "import from picture",
            [=](QDialog& window) {
                constexpr int kPicture = int(kMaxPictureSide);
                const QString size = QString::number(kPicture);
                return std::vector<SLaterText> {
                    { FindControl(&window, qn::canvas::import_ids::kInfoEdit),
                        { size + "x" + size + ", 32 bit(s)", "error" } },
                    { FindControl(&window, qn::canvas::import_ids::kScanButton), scan },
                    { FindControl(&window, qn::canvas::import_ids::kFilterButton),
                        { "Filter off", "Bilinear weak", "Bilinear normal", "Bilinear strong" } },
                    // The largest identifier of an executable's icon.
                    { FindControl(&window, qn::canvas::import_ids::kFileList), { "65535" }, 0, 1 },
                };
            } },
        { "library window",
            [](QDialog& window) {
                // Only where the screen leaves less room left of the main window than the line
                // needs does the window give way to that room, so as not to cover the main
                // window's tools: there the line shows its start, the image's number.
                const bool narrowed = window.minimumWidth() < CLibraryDlg::LeastWidth();
                return std::vector<SLaterText> {
                    { FindControl(&window, CLibraryDlg::kIdInfo), { "ID: 65535  x: 256  y: 256  bpp: 32" },
                        -1, -1, narrowed },
                };
            } },
        { "animated cursor properties",
            [](QDialog& window) {
                // Every frame of the longest animation at the longest rate a file can hold.
                return std::vector<SLaterText> {
                    { FindControl(&window, CCursorPropDlg::kIdFrames), { "Frames: 256" } },
                    { FindControl(&window, CCursorPropDlg::kIdDuration), { "Target duration: 1.09951e+12" } },
                };
            } },
        { "fill panel",
            [=](QDialog& window) {
                return std::vector<SLaterText> { { FindControl(&window, CFillPropDlg::kIdStopColor),
                    { white } } };
            } },
        { "colour toolbar",
            [=](QDialog& window) {
                const std::vector<QString> colours { white,
                    QString::fromStdString(g_languageManager.GetText("Colors", "transp", "Transp")) };
                return std::vector<SLaterText> {
                    { FindControl(&window, CColorToolbar::kIdFirstSwatch), colours },
                    { FindControl(&window, CColorToolbar::kIdSecondSwatch), colours },
                    { FindControl(&window, CColorToolbar::kIdBackgroundSwatch), { white } },
                };
            } },
    };
}

// The texts the windows write into their controls as the user works, each at its longest, fit
// at the window's first and smallest size.
TEST_F(ProgramWindowFitTest, TheTextsWindowsWriteLaterShowWholeAtTheirLongest)
{
    auto main = OpenWindow();
    const auto later = LaterTexts();
    size_t visited = 0;
    for (const SProgramWindow& row : ProgramWindows()) {
        const auto texts = later.find(row.name);
        if (texts == later.end())
            continue;
        ++visited;
        row.open(*main, [&](QDialog& window) {
            const std::vector<SLaterText> controls = texts->second(window);
            size_t rounds = 0;
            for (const SLaterText& control : controls) {
                ASSERT_NE(control.control, nullptr) << row.name;
                rounds = std::max(rounds, control.texts.size());
            }
            const QSize first = window.size();
            for (const QSize size : { first, SmallestSize(window) }) {
                window.resize(size);
                for (size_t round = 0; round < rounds; ++round) {
                    for (const SLaterText& control : controls)
                        ShowText(control, control.texts[std::min(round, control.texts.size() - 1)]);
                    SettleWindows();
                    int measured = 0;
                    std::vector<std::string> faults = FitFaults(window, measured);
                    // A list the window shows in another of its modes (the import's file list
                    // while it browses folders) holds its rows at the same font.
                    for (const SLaterText& control : controls)
                        if (const auto* list = qobject_cast<CListCtrlEx*>(control.control);
                            list && !list->isVisible())
                            CheckListColumns(*list, faults);
                    for (const std::string& fault : faults)
                        if (std::none_of(controls.begin(), controls.end(),
                                [&](const SLaterText& control) { return StartShownFault(control, fault); }))
                            ADD_FAILURE() << row.name << " at " << SizeText(size) << ": " << fault;
                }
            }
            window.resize(first);
        });
    }
    EXPECT_EQ(visited, later.size());
}

// What writes into the settings that the window, when it opens next, opens at size, where the
// window keeps a size of its own (a tool window the user sizes, or a dialog that keeps its
// placement); empty for a window that keeps none.
std::function<bool()> SizeWriter(QDialog& window, QSize size)
{
    const auto placement = [size](std::string section) {
        return [size, section] {
            SPlacement stored;
            stored.rect = RECT { 10, 10, 10 + size.width(), 10 + size.height() };
            return WriteProfileString(section, "Windows position", FormatPlacement(stored));
        };
    };
    if (dynamic_cast<CIconDialog*>(&window))
        return placement(CIconDialog::kSection);
    if (dynamic_cast<CImportFromImageDlgWidget*>(&window))
        return placement(kImportSection);
    if (dynamic_cast<CDstFolderDlg*>(&window))
        return placement("Select folder dialog");
    auto* tool = dynamic_cast<CToolDlg*>(&window);
    if (!tool || !tool->m_bResizable || tool->m_strName.empty() || dynamic_cast<CQuindelDlgWidget*>(&window))
        return {};
    return [size, name = tool->m_strName] {
        return WriteProfileInt(name, "Snap position", qn::ui::kSnapScreen) && WriteProfileInt(name, "X", 10)
            && WriteProfileInt(name, "Y", 10) && WriteProfileInt(name, "Width", size.width())
            && WriteProfileInt(name, "Height", size.height());
    };
}

// A window whose size was kept by a session at the default desktop font opens at that size where
// it holds every text at today's font, and grows to the least that does where it does not. A tool
// window keeps its size in the default font's pixels: it opens at that size grown with today's
// font, as the main window it stands beside does.
TEST_F(ProgramWindowFitTest, ASizeKeptAtTheDefaultFontGrowsToHoldEveryText)
{
    const std::vector<SProgramWindow> windows = ProgramWindows();
    std::map<std::string, QSize> stored;
    std::vector<std::function<bool()>> writers;
    {
        auto main = OpenWindow();
        for (const SProgramWindow& row : windows)
            row.open(*main, [&](QDialog& window) {
                // The size it would have had at the default font, which is as much smaller as the
                // window's units are larger than the default's.
                const qn::ui::CDialogUnits units = qn::ui::CDialogUnits::Of(&window);
                const QSize kept(qRound(window.width() * qn::ui::kDialogBaseUnitX / units.BaseX()),
                    qRound(window.height() * qn::ui::kDialogBaseUnitY / units.BaseY()));
                const auto* tool = dynamic_cast<CToolDlg*>(&window);
                if (std::function<bool()> writer = SizeWriter(window, kept)) {
                    stored[row.name] = tool ? QSize(units.ScaleX(kept.width()), units.ScaleY(kept.height())) : kept;
                    writers.push_back(std::move(writer));
                }
            });
        // Closing the program keeps the tool windows' places: the sizes are written after it.
    }
    for (const auto& write : writers)
        ASSERT_TRUE(write());
    ASSERT_GE(stored.size(), 6u);
    auto main = OpenWindow();
    for (const SProgramWindow& row : windows) {
        if (stored.count(row.name) == 0)
            continue;
        row.open(*main, [&](QDialog& window) {
            SettleWindows();
            const QSize least = SmallestSize(window);
            EXPECT_EQ(window.size(), stored[row.name].expandedTo(least))
                << row.name << " kept " << SizeText(stored[row.name]) << ", needs " << SizeText(least);
            int measured = 0;
            for (const std::string& fault : FitFaults(window, measured))
                ADD_FAILURE() << row.name << " at its kept size " << SizeText(window.size()) << ": " << fault;
        });
    }
}

// Where the main window and the tool windows stand at the start, the library window too once a
// library opens, each named.
std::vector<std::pair<std::string, QRect>> PlacedWindows(CQuindelDlgWidget& main)
{
    std::vector<std::pair<std::string, QRect>> placed { { "main window", main.frameGeometry() } };
    for (QWidget* window : main.ToolWindowSlots())
        if (window && window->isVisible())
            placed.emplace_back(window->metaObject()->className(), window->frameGeometry());
    return placed;
}

std::string RectText(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + SizeText(r.size());
}

// A first start, and a start after a session at the default desktop font, place the main window
// and its tool windows (the library window too, once a library opens) on the screen beside each
// other, at the font and scale they open with: none stands over another. On a screen too small
// for them all, the main window and the colour toolbar give up what they have over their least
// sizes, then the library and effects toolbars left of the main window start hidden; on a screen
// lower than the main window's least height and the row of panels, the panels cover the bottom of
// the windows above them by no more than the screen lacks.
TEST_F(ProgramWindowFitTest, AtTheFirstStartNoWindowStandsOverAnother)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QFont today = QApplication::font();
    const qn::ui::CDialogUnits units = qn::ui::CDialogUnits::OfFont(today);
    const SLayoutScale scale { units.BaseX() / qn::ui::kDialogBaseUnitX, units.BaseY() / qn::ui::kDialogBaseUnitY };
    const SWorkArea work { area.left(), area.top(), area.left() + area.width(), area.top() + area.height(), true };
    for (const bool afterDefaultFont : { false, true }) {
        SCOPED_TRACE(afterDefaultFont ? "after a session at the default font" : "first start");
        qn::test::TempSettings fresh;
        QPoint kept;
        if (afterDefaultFont) {
            // The session before ran at the default desktop font (9 points at 96 DPI) and kept
            // its windows' places and sizes as it closed.
            QFont standard = today;
            standard.setPixelSize(12);
            QApplication::setFont(standard);
            CQuindelApp::WriteFirstRunSettings(
                work, "/opt/quindel-nemi/quindel-nemi", {}, CLibraryDlg::LeastWidth());
            {
                auto earlier = OpenWindow();
                earlier->OnCommand(qn::app::kCmdNewLibrary);
                SettleWindows();
            }
            QApplication::setFont(today);
            kept = QPoint(ReadProfileInt("", "X", 0, -kMaxWindowCoordinate, kMaxWindowCoordinate),
                ReadProfileInt("", "Y", 0, -kMaxWindowCoordinate, kMaxWindowCoordinate));
        } else {
            CQuindelApp::WriteFirstRunSettings(
                work, "/opt/quindel-nemi/quindel-nemi", scale, CLibraryDlg::LeastWidth());
        }
        auto main = OpenWindow();
        main->OnCommand(qn::app::kCmdNewLibrary);
        SettleWindows();
        const auto placed = PlacedWindows(*main);
        const QRect mainAt = main->frameGeometry();
        const QSize mainLeast = SmallestSize(*main) + (mainAt.size() - main->size());
        const int leftColumn = units.ScaleX(180);
        const int colourLeast = CColorToolbar::LeastWidth(main.get());
        const int panelRow = units.ScaleY(kPanelRowHeight);
        // The colour toolbar is 170 pixels wide beside the large main window, 137 beside the
        // small, or what the screen leaves it.
        const auto colourAt = std::find_if(
            placed.begin(), placed.end(), [](const auto& p) { return p.first == "CColorToolbar"; });
        ASSERT_NE(colourAt, placed.end());
        const QRect arrangement(mainAt.left() - leftColumn, mainAt.top(),
            mainAt.width() + leftColumn + colourAt->second.width(), mainAt.height() + panelRow);
        const bool roomBeside = area.contains(arrangement);
        // A first start on a screen that holds the small arrangement at today's font (180 pixels
        // of the default font, 483 + 137 beside them, and 561 high) places the main window where
        // it does.
        if (!afterDefaultFont && area.width() >= units.ScaleX(800) && area.height() >= units.ScaleY(561)) {
            EXPECT_TRUE(roomBeside) << "main window at " << RectText(mainAt) << " on " << RectText(area);
        }
        // A main window kept by a session at another font stands where it was, or as little up
        // and left of it as the windows beside it need to stand on the screen with it.
        if (afterDefaultFont && area.width() >= arrangement.width()
            && area.height() >= arrangement.height()) {
            EXPECT_TRUE(roomBeside) << "main window at " << RectText(mainAt) << " on " << RectText(area);
            EXPECT_LE(mainAt.top(), kept.y());
            if (mainAt.top() < kept.y()) {
                EXPECT_EQ(arrangement.bottom(), area.bottom()) << "main window kept at " << kept.y();
            }
            if (mainAt.left() < kept.x()) {
                EXPECT_EQ(arrangement.right(), area.right()) << "main window kept at " << kept.x();
            }
        }
        // The library and effects toolbars start hidden only where the screen cannot hold them
        // beside the main window and the colour toolbar at their least widths.
        const int panelsWidth = units.ScaleX(209) + CFillPropDlg::Width(main.get());
        const bool columnHolds = leftColumn + std::max(mainLeast.width() + colourLeast, panelsWidth) <= area.width();
        const auto shown = [&](const char* name) {
            return std::any_of(placed.begin(), placed.end(), [&](const auto& p) { return p.first == name; });
        };
        EXPECT_EQ(shown("CLibraryTools"), columnHolds) << "least " << SizeText(mainLeast) << " on " << RectText(area);
        EXPECT_EQ(shown("CEffectsTools"), columnHolds);
        EXPECT_GE(placed.size(), columnHolds ? 6u : 4u);
        // What the screen lacks below the main window at its least height for the row of panels.
        const int lacking = std::max(0, mainLeast.height() + panelRow - area.height());
        const auto isPanel = [](const std::string& name) { return name == "CFillPropDlg" || name == "CPenOptDlg"; };
        for (size_t i = 0; i < placed.size(); ++i) {
            EXPECT_TRUE(area.contains(placed[i].second))
                << placed[i].first << " at " << RectText(placed[i].second) << " off the screen's " << RectText(area);
            // Offsets grown with the font are rounded each on its own: two windows may share the
            // one column or row of pixels where they meet, never more.
            const QRect inside = placed[i].second.adjusted(0, 0, -1, -1);
            for (size_t j = i + 1; j < placed.size(); ++j) {
                const QRect cross = inside.intersected(placed[j].second.adjusted(0, 0, -1, -1));
                if (cross.isEmpty())
                    continue;
                const std::string& a = placed[i].first;
                const std::string& b = placed[j].first;
                // The library window, opened by the user, stands in the column that gave way.
                if (!columnHolds && (a == "CLibraryDlg" || b == "CLibraryDlg"))
                    continue;
                if (isPanel(a) != isPanel(b) && cross.height() <= lacking + 1)
                    continue;
                ADD_FAILURE() << a << " at " << RectText(placed[i].second) << " and " << b << " at "
                              << RectText(placed[j].second) << " overlap";
            }
            // A library window narrower than its texts need takes all the room left of the main
            // window, and no less than the column's 180 pixels of the default font.
            if (columnHolds && placed[i].first == "CLibraryDlg"
                && placed[i].second.width() < CLibraryDlg::LeastWidth()) {
                EXPECT_GE(placed[i].second.width(), units.ScaleX(180));
                EXPECT_LE(placed[i].second.left() - area.left(), 2) << RectText(placed[i].second);
            }
        }
        if (!columnHolds) {
            // Toolbars that gave way keep their places for a larger screen, and the main menu
            // shows them, from then on as the user chose.
            const int libraryToolbarX
                = ReadProfileInt("Library toolbar", "X", 0, -kMaxWindowCoordinate, kMaxWindowCoordinate);
            main->OnCommand(qn::app::kCmdEffectsToolbar);
            SettleWindows();
            const auto now = PlacedWindows(*main);
            EXPECT_TRUE(std::any_of(now.begin(), now.end(), [](const auto& p) { return p.first == "CEffectsTools"; }));
            EXPECT_EQ(ReadProfileInt("Effects toolbar", "Show", -1, -1, 1), 1);
            main.reset();
            EXPECT_EQ(ReadProfileInt("Library toolbar", "X", 0, -kMaxWindowCoordinate, kMaxWindowCoordinate),
                libraryToolbarX);
        }
    }
}


// The texts painted on it, each as the painter hands it over: with the mnemonic marks a flag
// hides or underlines already taken out.
class CPaintedTexts : public QPaintDevice
{
public:
    explicit CPaintedTexts(QSize size)
        : m_size(size)
    {
    }
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QStringList& Texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / (10 * dpi);
        case PdmHeightMM:
            return m_size.height() * 254 / (10 * dpi);
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    struct SEngine : QPaintEngine
    {
        SEngine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override { }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
        void drawPath(const QPainterPath&) override { }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override { }
        void drawRects(const QRect*, int) override { }
        void drawRects(const QRectF*, int) override { }
        void drawLines(const QLine*, int) override { }
        void drawLines(const QLineF*, int) override { }
        void drawEllipse(const QRectF&) override { }
        void drawEllipse(const QRect&) override { }
        void drawPoints(const QPointF*, int) override { }
        void drawPoints(const QPoint*, int) override { }
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
    };
    QSize m_size;
    mutable SEngine m_engine;
};

// A menu bar too narrow for its items moves the last ones into the menu of its overflow button,
// which shows each title as the bar does: without the mark of the item that ends the bar, and
// with its mnemonic underlined rather than shown as an '&'.
TEST_F(ProgramWindowFitTest, TheMenuBarsOverflowMenuShowsItsTitlesWithoutMarks)
{
    auto main = OpenWindow();
    QMenuBar* bar = main->MainMenu();
    ASSERT_NE(bar, nullptr);
    QFont large = bar->font();
    large.setPointSizeF(large.pointSizeF() * 4);
    bar->setFont(large);
    SettleWindows();
    auto* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(overflow, nullptr);
    ASSERT_TRUE(overflow->isVisible()) << "the bar of " << SizeText(bar->size()) << " holds every item";
    QStringList expected;
    for (QAction* action : bar->actions()) {
        const QRect at = bar->actionGeometry(action);
        if (!action->isVisible() || action->isSeparator() || (at.isValid() && bar->rect().contains(at)))
            continue;
        expected << ShownTitle(*action);
    }
    ASSERT_FALSE(expected.isEmpty());
    // The overflow menu holds the program in its own loop while it is up: it is read, then
    // closed, from that loop.
    QStringList painted;
    bool shown = false;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        CPaintedTexts texts(menu->size());
        menu->render(&texts);
        painted = texts.Texts();
        shown = true;
        menu->close();
    });
    reader.start(20);
    overflow->click();
    ASSERT_TRUE(qn::test::WaitUntil([&] { return shown; }));
    for (const QString& title : expected)
        EXPECT_TRUE(painted.contains(title)) << title.toStdString() << " not among the painted texts \""
                                             << painted.join(QLatin1String("\", \"")).toStdString() << "\"";
    for (const QString& text : painted)
        EXPECT_FALSE(text.contains(QLatin1Char('~'))) << text.toStdString();
}

} // namespace
