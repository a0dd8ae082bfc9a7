#pragma once

// Driving an effect dialog as the user does, over a fake document of three
// kSide x kSide images with image 2 in the strip's extra selection.

#include "effects/FakeEffectTarget.h"
#include "testutil/TempSettings.h"
#include "ui/IconSlider.h"
#include "ui/WindowLayout.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace qn::test {

constexpr int kSide = 8;

// The posted control notices, then the previews they asked for. A test that fires a dialog's
// timers itself settles without timers, so a loaded machine never fires one before the test does.
inline void Settle(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents)
{
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents(flags);
}

// As the user moves it: the slider notifies its dialog, whose preview waits for the event loop.
inline void Notify(CIconSlider* slider, int position)
{
    slider->SetRangeAndPos(slider->minimum(), slider->maximum(), position);
}

// The same, with the preview drawn.
inline void Move(
    CIconSlider* slider, int position, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents)
{
    Notify(slider, position);
    Settle(flags);
}

// image of the fake document, changed by effect.
template <typename Effect> CPaintDib Changed(int image, Effect effect)
{
    CPaintDib result = Pattern(kSide, kSide, image);
    effect(result);
    return result;
}

struct EffectDlgTest : ::testing::Test
{
    static constexpr int kSide = qn::test::kSide;
    EffectDlgTest()
    {
        doc.Make(3, kSide, kSide, 0);
        doc.selected = { 2 };
    }
    // Opens a dialog and lets its first preview be drawn.
    template <typename Dialog> std::unique_ptr<Dialog> Open()
    {
        auto dialog = std::make_unique<Dialog>(nullptr, &doc);
        dialog->show();
        Settle(settleFlags);
        return dialog;
    }
    QEventLoop::ProcessEventsFlags settleFlags = QEventLoop::AllEvents;
    TempSettings settings;
    FakeEffectTarget doc;
};

} // namespace qn::test
