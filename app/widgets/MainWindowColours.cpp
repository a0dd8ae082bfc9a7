// The interface colours on the main window's controls: each control takes the colour its kind
// has (the caption and drop-down buttons the controls colour, the file, strip and tool buttons
// the toolbar colour, the channel locks their own, the strip's frame the middle colour, the
// animated preview's background the controls colour), and the options dialog's choices reach
// the window and, through the refresh, every tool window.

#include "app/widgets/IconsViewWidget.h"
#include "app/widgets/OptionsDlg.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "canvas/Tools.h"
#include "ui/ButtonST.h"
#include "ui/ButtonStyle.h"
#include "ui/ControlId.h"
#include "ui/IconSlider.h"
#include "ui/PreviewBitmap.h"

#include <utility>

using namespace qn::app;

namespace {

enum class EFace { Controls, Toolbar };

struct SButtonFace
{
    int id;
    EFace face;
};

constexpr SButtonFace kButtonFaces[] = {
    { kIdCloseButton, EFace::Controls }, { kIdHelpButton, EFace::Controls }, { kIdMinimizeButton, EFace::Controls },
    { kIdCaptionIcon, EFace::Controls }, { kIdTypeButton, EFace::Controls }, { kIdSizeButton, EFace::Controls },
    { kIdDepthButton, EFace::Controls }, { kIdEffectsButton, EFace::Controls }, { kIdAddButton, EFace::Toolbar }, { kIdDeleteButton, EFace::Toolbar },
    { kIdMoveUpButton, EFace::Toolbar }, { kIdMoveDownButton, EFace::Toolbar }, { kIdOpenButton, EFace::Toolbar },
    { kIdSaveButton, EFace::Toolbar }, { kIdUndoButton, EFace::Toolbar }, { kIdRedoButton, EFace::Toolbar },
    { kIdCopyButton, EFace::Toolbar }, { kIdPasteButton, EFace::Toolbar }, { kIdNewIconButton, EFace::Toolbar },
    { kIdPasteAsNewButton, EFace::Toolbar }, { kIdIconCollectionsButton, EFace::Toolbar },
    { kIdSupportButton, EFace::Toolbar }, { kIdSearchButton, EFace::Toolbar }, { kIdScreenCaptureButton, EFace::Toolbar },
    { kIdAntiAliasingButton, EFace::Toolbar }, { kIdTransparentModeButton, EFace::Toolbar },
};

// The locks keep colours of their own, whatever the scheme: each shows its channel.
struct SLockFace
{
    int id;
    COLORREF face; // 0: the toolbar colour
    COLORREF hot;
};
constexpr SLockFace kLockFaces[] = {
    { kIdLockAlpha, 0, 0x7F7F7F },
    { kIdLockRed, 0xE0E0FF, 0x7070FF },
    { kIdLockGreen, 0xE0FFE0, 0x70FF70 },
    { kIdLockBlue, 0xFFE0E0, 0xFF7070 },
};

} // namespace

void CQuindelDlgWidget::ApplyInterfaceColours()
{
    auto paint = [](CButtonST* button, COLORREF face, COLORREF hot) {
        if (!button)
            return;
        button->SetFaceColor(face, false);
        button->SetHotFaceColor(hot);
    };
    for (const SButtonFace& b : kButtonFaces) {
        if (b.face == EFace::Controls)
            paint(Button(b.id), m_colours.controls, m_colours.onControls);
        else
            paint(Button(b.id), g_toolbarColor, m_colours.onToolbar);
    }
    for (const STool& tool : kTools)
        if (tool.button)
            paint(Button(tool.button), g_toolbarColor, m_colours.onToolbar);
    for (const SLockFace& lock : kLockFaces)
        paint(Button(lock.id), lock.face ? lock.face : g_toolbarColor, lock.hot);
    for (CIconSlider* slider : { m_penSizeSlider, m_stripSlider, m_alphaSlider, m_rateSlider, m_speedSlider })
        if (slider)
            slider->SetColors(m_colours.middle, m_colours.controls, m_colours.onControls);
    Strip()->Model().m_frameColor = m_colours.middle;
    Strip()->update();
    if (auto* preview = qobject_cast<CPreviewBitmap*>(qn::ui::FindControl(this, kIdAniPreview))) {
        preview->m_backgroundColor = m_colours.controls;
        preview->update();
    }
}

void CQuindelDlgWidget::ApplyOptions(const SOptionsValues& values)
{
    m_colours.controls = values.colors.controls;
    m_colours.onControls = values.colors.onControls;
    m_colours.top = values.colors.top;
    m_colours.bottom = values.colors.bottom;
    m_colours.middle = values.colors.middle;
    m_colours.onToolbar = values.colors.onToolbar;
    RefreshInterface();
}
