#include "MainWindowFixture.h"
#include "app/QuindelDlg.h"
#include "app/widgets/IconsViewWidget.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "platform/AppProfile.h"
#include "ui/ControlId.h"
#include "ui/FakeMainWindow.h"
#include "ui/IconSlider.h"

#include <QApplication>
#include <QColorDialog>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace qn::app;

namespace {

class MainWindowStrip : public MainWindowFixture
{
protected:
    std::unique_ptr<CQuindelDlgWidget> Open()
    {
        auto w = OpenWindow();
        m_strip = w->Strip();
        m_slider = static_cast<CIconSlider*>(qn::ui::FindControl(w.get(), kIdStripSlider));
        return w;
    }

    void Wheel(int delta)
    {
        const QPointF at(10, 10);
        QWheelEvent event(at, m_strip->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_strip, &event);
    }

    int StripPos() const { return m_strip->Model().GetScrollPos(); }

    CIconsViewWidget* m_strip = nullptr;
    CIconSlider* m_slider = nullptr;
};

// The slider is the strip's scroll bar: hidden with the strip widened over it while the
// cells fit, shown with the strip narrowed when they do not; moving it, or turning the wheel
// over the strip (20 pixels a notch), scrolls the strip, never past either end.
TEST_F(MainWindowStrip, SliderAndWheelScrollTheStrip)
{
    auto w = Open();
    EXPECT_FALSE(m_slider->isVisible());
    EXPECT_EQ(m_strip->geometry().right(), m_slider->geometry().right());

    for (int i = 0; i < 20; ++i)
        w->Document().AddImage(32, 32, 32, nullptr, false);
    const int max = m_strip->Model().ScrollMax();
    ASSERT_GT(max, 100);
    EXPECT_TRUE(m_slider->isVisible());
    EXPECT_EQ(m_slider->maximum(), max);
    EXPECT_LT(m_strip->geometry().right(), m_slider->geometry().left());

    m_slider->setValue(50);
    w->OnCommand(kIdStripSlider);
    EXPECT_EQ(StripPos(), 50);
    Wheel(-120);
    EXPECT_EQ(StripPos(), 70);
    EXPECT_EQ(m_slider->value(), 70);
    Wheel(240);
    EXPECT_EQ(StripPos(), 30);
    Wheel(1200);
    EXPECT_EQ(StripPos(), 0);
    Wheel(-120 * 1000);
    EXPECT_EQ(StripPos(), max);

    // Choosing an image brings its cell into view.
    w->Document().SelectImage(3);
    EXPECT_LT(StripPos(), max);
    EXPECT_EQ(m_slider->value(), StripPos());
    w->Document().SelectImage(20);
    EXPECT_EQ(StripPos(), max);
}

// The colour behind the selected images comes from "Preview color", is chosen by the user
// (menu or double click), and goes back to the settings when the window closes.
TEST_F(MainWindowStrip, SelectionColourIsChosenAndKept)
{
    WriteProfileInt("", "Preview color", 0x123456);
    {
        auto w = Open();
        EXPECT_EQ(m_strip->Model().m_selectionColor, 0x123456u);
        ScriptedRunner pick([](QDialog& dialog) {
            auto& colours = static_cast<QColorDialog&>(dialog);
            colours.setCurrentColor(QColor(0x10, 0x20, 0x30));
            colours.accept();
        });
        w->ChooseStripColor();
        EXPECT_EQ(m_strip->Model().m_selectionColor, 0x302010u);
        ScriptedRunner cancel([](QDialog& dialog) { dialog.done(QDialog::Rejected); });
        w->ChooseStripColor();
        EXPECT_EQ(m_strip->Model().m_selectionColor, 0x302010u);
        w->Document().m_bModified = false;
        EXPECT_TRUE(w->OnExit());
    }
    EXPECT_EQ(GetProfileInt("", "Preview color", 0), 0x302010);
}

} // namespace
