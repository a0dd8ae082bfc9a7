#pragma once

// The rows every effect and parameter dialog's layout has: its caption strip, the help button
// beside it, and Apply and Cancel at the foot.

#include "effects/widgets/EffectDlg.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/WindowLayout.h"

namespace qn::effects {

constexpr qn::ui::SControlLayout CaptionRow(const char* text, qn::ui::SLayoutRect rect)
{
    return { .id = qn::ui::kIdCaption, .kind = qn::ui::ControlKind::Caption, .rect = rect, .text = text };
}

constexpr qn::ui::SControlLayout HelpButton(qn::ui::SLayoutRect rect)
{
    return { .id = kIdHelp, .kind = qn::ui::ControlKind::Button, .rect = rect };
}

constexpr qn::ui::SControlLayout ApplyButton(qn::ui::SLayoutRect rect)
{
    return { .id = qn::ui::kIdOk,
        .kind = qn::ui::ControlKind::Button,
        .rect = rect,
        .icon = qn::ui::kIconButtonOk,
        .text = "Apply" };
}

constexpr qn::ui::SControlLayout CancelButton(qn::ui::SLayoutRect rect)
{
    return { .id = qn::ui::kIdCancel,
        .kind = qn::ui::ControlKind::Button,
        .rect = rect,
        .icon = qn::ui::kIconButtonCancel,
        .text = "Cancel" };
}

} // namespace qn::effects
