/*
 * Tests for the menu style's painting of single items and of real menus, and its spread to
 * sub-menus. The fixture resets the interface settings, picks flat button faces and button style
 * preset 6, and sets the fake main window's colours. It gives check and radio marks distinct red
 * and blue icons, so a pixel probe tells them apart. Draw paints one item onto a magenta image, so
 * any pixel the style leaves unpainted stays magenta. Count tallies the pixels of one colour.
 */
#include "FakeMainWindow.h"
#include "tests/ui/MenuProbe.h"
#include "ui/ButtonFace.h"
#include "ui/ButtonST.h"
#include "ui/ButtonStyle.h"
#include "ui/GdiPaint.h"
#include "ui/MenuStyle.h"
#include "ui/SysColors.h"

#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <gtest/gtest.h>

using namespace qn::ui;

namespace {

class MenuStyleTest : public ::testing::Test
{
protected:
    MenuStyleTest()
    {
        ResetInterfaceSettings();
        g_buttonsBackground = 0; // flat faces: one colour to look for
        g_buttonsStyle = g_buttonStylePresets[6].style;
        fake.colours.controls = Rgb(200, 160, 120);
        fake.colours.top = Rgb(230, 230, 230);
        QPixmap red(16, 16), blue(16, 16);
        red.fill(Qt::red);
        blue.fill(Qt::blue);
        // The check mark is red and the radio mark blue, so CheckedItemsShowTheProgramsMarks can
        // tell them apart at (10,11).
        fake.checkIcon = QIcon(red);
        fake.radioIcon = QIcon(blue);
    }
    // Resets the settings again so the global button style and colours changed here do not carry
    // into other tests.
    ~MenuStyleTest() override { ResetInterfaceSettings(); }

    // The item is 160 wide inside a 200-pixel image, so columns 160 to 199 show whether the style
    // paints beyond the item.
    QImage Draw(QStyleOptionMenuItem item, bool menuBar = false, int imageWidth = 200)
    {
        QImage image(imageWidth, 22, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        MenuStyle().drawControl(menuBar ? QStyle::CE_MenuBarItem : QStyle::CE_MenuItem, &item, &painter);
        return image;
    }
    static QStyleOptionMenuItem Item(const QString& text, QStyle::State state)
    {
        QStyleOptionMenuItem item;
        item.rect = QRect(0, 0, 160, 22);
        item.text = text;
        item.state = state;
        item.menuItemType = QStyleOptionMenuItem::Normal;
        item.checkType = QStyleOptionMenuItem::NotCheckable;
        return item;
    }
    static int Count(const QImage& image, QColor colour)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    }

    FakeMainWindow fake;
};

} // namespace

TEST_F(MenuStyleTest, ASelectedItemIsAPressedFaceWithWhiteText)
{
    QImage image = Draw(Item("Open", QStyle::State_Enabled | QStyle::State_Selected));
    // The selected face is the controls colour offset by -64, here Rgb(136,96,56). Some pixels
    // also carry the -96 offset, next to the white text.
    EXPECT_EQ(image.pixelColor(150, 11), ToQColor(OffsetColor(fake.colours.controls, -64)));
    EXPECT_GT(Count(image, Qt::white), 0);
    EXPECT_GT(Count(image, ToQColor(OffsetColor(fake.colours.controls, -96))), 0);
}

// The default item of a button's drop-down is drawn in bold: more ink than the same text plain.
TEST_F(MenuStyleTest, TheDefaultItemIsBold)
{
    auto ink = [&](const QImage& image) {
        // Samples the background at (150,11), right of the text, and counts every differing pixel
        // left of x 150 as ink.
        const QColor background = image.pixelColor(150, 11);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < 150; ++x)
                n += image.pixelColor(x, y) != background;
        return n;
    };
    QStyleOptionMenuItem plain = Item("Open icon file", QStyle::State_Enabled);
    QStyleOptionMenuItem byDefault = plain;
    byDefault.menuItemType = QStyleOptionMenuItem::DefaultItem;
    // Bold must add more than a tenth of the plain item's ink (integer 11/10).
    EXPECT_GT(ink(Draw(byDefault)), ink(Draw(plain)) * 11 / 10);
    QStyleOptionMenuItem boldFont = plain;
    boldFont.font.setBold(true);
    // A bold font on a plain item has to give the same thickening as a default item.
    EXPECT_GT(ink(Draw(boldFont)), ink(Draw(plain)) * 11 / 10);
}

TEST_F(MenuStyleTest, ADisabledItemUnderTheMouseKeepsTheNormalLook)
{
    // Selected but not enabled: the background stays the drop-down colour instead of the pressed
    // face, and the text uses the colour the test expects for disabled items.
    QImage image = Draw(Item("Open", QStyle::State_Selected));
    EXPECT_EQ(image.pixelColor(150, 11), ToQColor(CMenuStyle::DropDownBackground()));
    EXPECT_GT(Count(image, ToQColor(0x6D6D6D)), 0);
}

TEST_F(MenuStyleTest, CheckedItemsShowTheProgramsMarks)
{
    QStyleOptionMenuItem check = Item("Grid", QStyle::State_Enabled);
    check.checkType = QStyleOptionMenuItem::NonExclusive;
    check.checked = true;
    EXPECT_EQ(Draw(check).pixelColor(10, 11), QColor(Qt::red));
    QStyleOptionMenuItem radio = check;
    radio.checkType = QStyleOptionMenuItem::Exclusive;
    EXPECT_EQ(Draw(radio).pixelColor(10, 11), QColor(Qt::blue));
}

TEST_F(MenuStyleTest, ATildeItemPaintsTheRestOfTheBar)
{
    QStyleOptionMenuItem item = Item("~Help", QStyle::State_Enabled | QStyle::State_Active);
    item.rect = QRect(0, 0, 60, 22);
    // x 290 lies far past the 60-pixel item, yet the '~' item on a bar fills it with the bar
    // background. The plain item below leaves it magenta.
    QImage image = Draw(item, true, 300);
    EXPECT_EQ(image.pixelColor(290, 11), ToQColor(CMenuStyle::MenuBarBackground()));
    QStyleOptionMenuItem plain = Item("Help", QStyle::State_Enabled);
    plain.rect = QRect(0, 0, 60, 22);
    EXPECT_EQ(Draw(plain, true, 300).pixelColor(290, 11), QColor(Qt::magenta));
}

// On a real bar, which paints each item inside its own place, the rest of the row after a '~'
// item takes the bar's background too; a bar without one keeps the menu colour there.
TEST_F(MenuStyleTest, OnTheBarTheRestOfTheRowAfterATildeItemTakesTheBarsBackground)
{
    for (const bool tilde : { true, false }) {
        QWidget window;
        window.resize(400, 60);
        auto* bar = new QMenuBar(&window);
        // A non-native bar, so Qt itself paints it with this style and grab sees the result.
        bar->setStyle(&MenuStyle());
        bar->setNativeMenuBar(false);
        bar->addMenu("File");
        bar->addMenu(tilde ? "~Help" : "Help");
        bar->setGeometry(0, 0, 400, 24);
        window.show();
        const QImage image = bar->grab().toImage();
        const QRect help = bar->actionGeometry(bar->actions()[1]);
        const QColor rest = image.pixelColor(390, help.center().y());
        EXPECT_EQ(rest, ToQColor(tilde ? CMenuStyle::MenuBarBackground() : GetSysColor(SysColor::Menu)))
            << tilde;
    }
}

// A sub-menu opened from a button's menu is drawn in the interface colours like its parent.
TEST_F(MenuStyleTest, SubMenusOfAButtonsMenuTakeTheMenuStyle)
{
    QWidget window;
    auto* button = new CButtonST(&window);
    button->setGeometry(0, 0, 80, 24);
    window.show();
    QMenu menu;
    QMenu* languages = menu.addMenu("Language");
    QMenu* deeper = languages->addMenu("More");
    deeper->addAction("English");
    // ReadContextMenu closes the menu, since nothing is chosen. By then the style must be set on
    // the menu and on both nested levels.
    qn::test::ReadContextMenu([&] { button->TrackMenu(&menu, &window); });
    EXPECT_EQ(menu.style(), &MenuStyle());
    EXPECT_EQ(languages->style(), &MenuStyle());
    EXPECT_EQ(deeper->style(), &MenuStyle());
}

TEST_F(MenuStyleTest, SeparatorLine)
{
    QStyleOptionMenuItem separator = Item("", QStyle::State_Enabled);
    separator.menuItemType = QStyleOptionMenuItem::Separator;
    QImage image = Draw(separator);
    // The line sits on the top row, y 0, in 0xA0A0A0 offset by (255 - 160) / 2 = 47. By y 5 the
    // separator shows only the drop-down background.
    EXPECT_EQ(image.pixelColor(100, 0), ToQColor(OffsetColor(0xA0A0A0, (255 - 0xA0) / 2)));
    EXPECT_EQ(image.pixelColor(100, 5), ToQColor(CMenuStyle::DropDownBackground()));
}

// An item that opens a submenu shows an arrow at its right end, so it does not look like a
// command; a command draws nothing there.
TEST_F(MenuStyleTest, ASubmenuItemShowsItsArrow)
{
    auto marked = [](const QImage& image) {
        // Counts pixels in columns 140 to 159, the right end of the 160-wide item, that differ
        // from the drop-down background.
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 140; x < 160; ++x)
                n += image.pixelColor(x, y) != ToQColor(CMenuStyle::DropDownBackground());
        return n;
    };
    QStyleOptionMenuItem submenu = Item("Language", QStyle::State_Enabled);
    submenu.menuItemType = QStyleOptionMenuItem::SubMenu;
    EXPECT_GT(marked(Draw(submenu)), 4);
    EXPECT_EQ(marked(Draw(Item("Language", QStyle::State_Enabled))), 0);
    // When the item is selected, its arrow is drawn in white on the pressed face.
    submenu.state |= QStyle::State_Selected;
    EXPECT_GT(Count(Draw(submenu).copy(140, 0, 20, 22), Qt::white), 4) << "white on the pressed face";
}
