/*
 * Checks that the icon dialog's open-action label is right-aligned, finding it by its control id
 * in a dialog built over temporary settings and an empty folder history.
 */
#include "iconfiles/widgets/IconDialog.h"
#include "support/HistoryList.h"
#include "testutil/TempSettings.h"
#include "ui/BitmapView.h"
#include "ui/ControlId.h"

#include <gtest/gtest.h>

using namespace qn::test;

TEST(IconDialogLayoutTest, TheOpenActionLabelStandsRightAlignedAgainstItsList)
{
    TempSettings settings;
    CHistoryList folders;
    CIconDialog dialog(nullptr, &folders, false);
    auto* label = qobject_cast<CTranspStatic*>(qn::ui::FindControl(&dialog, CIconDialog::kIdOpenActionLabel));
    // The cast yields null if the control is missing or not a CTranspStatic, so the test stops
    // here before reading its flags.
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->TextFlags() & Qt::AlignRight);
}
