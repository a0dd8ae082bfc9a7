#pragma once

// What the effect dialogs' tests share: a document of three images on the fake
// target, and the event loop run until posted notices and previews are drawn.

#include "effects/FakeEffectTarget.h"
#include "testutil/TempSettings.h"
#include "ui/IconSlider.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace qn::test {

// The posted slider notices, then the previews they asked for.
inline void Settle()
{
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
}

// As the user moves it: the slider notifies its dialog.
inline void Move(CIconSlider* slider, int position)
{
    slider->SetRangeAndPos(slider->minimum(), slider->maximum(), position);
}

// Image 0 current, image 2 selected in the strip.
struct EffectDialogTest : ::testing::Test
{
    static constexpr int kSide = 8;
    EffectDialogTest()
    {
        doc.Make(3, kSide, kSide, 0);
        doc.selected = { 2 };
    }
    template <class Dialog> std::unique_ptr<Dialog> Open()
    {
        auto dialog = std::make_unique<Dialog>(nullptr, &doc);
        dialog->show();
        Settle();
        return dialog;
    }
    TempSettings settings;
    FakeEffectTarget doc;
};

} // namespace qn::test
