// The main window's effects: the one dispatch of every effect and transform
// (the Effects menu, the effects panel, F5 to F7 and the Effects button), and
// the document as the effect dialogs see it: the current image on the canvas,
// the strip's extra selection and each image's depth and undo history.

#include "app/CommandIds.h"
#include "app/Globals.h"
#include "app/IconsView.h"
#include "app/QuindelDlg.h"
#include "app/widgets/IconsViewWidget.h"
#include "app/widgets/MainWindowMenuPort.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "canvas/widgets/ImagePaintAreaWidget.h"
#include "effects/EffectTarget.h"
#include "effects/widgets/BSCDlg.h"
#include "effects/widgets/BlurDlg.h"
#include "effects/widgets/DitherDlg.h"
#include "effects/widgets/OpacityDlg.h"
#include "effects/widgets/RotateDlg.h"
#include "effects/widgets/SetSizeDlg.h"
#include "ui/ButtonST.h"
#include "ui/Ports.h"

using namespace qn::app;

namespace {

// The selection stored with an undo step of an image other than the current one, which has no
// selection on the canvas.
constexpr RECT kNoSelection { kUnsetRectLeft, -1, -1, -1 };

// Gives the effect dialogs their view of the document. The current image is read and written
// through the canvas, so its selection, floating layer and tool come along. Any other image is
// read and written straight in the document.
class CMainWindowEffectTarget : public CEffectTarget
{
public:
    explicit CMainWindowEffectTarget(CQuindelDlgWidget& window)
        : m_window(window)
        , m_document(window.Document())
        , m_canvas(window.Canvas()->Area())
    {
    }

    int CurrentImage() const override { return m_document.GetCurrentIndex(); }
    std::vector<int> SelectedImages() const override
    {
        return m_window.Strip()->Model().OtherSelectedImages();
    }
    const CPaintDib* Image(int index) const override
    {
        // An index outside the document's images gives null instead of reaching the document.
        return index >= 0 && index < m_document.GetImageCount() ? m_document.GetImage(index) : nullptr;
    }
    unsigned Depth(int index) const override { return m_document.GetImageDepth(index); }
    void SetDepth(int index, unsigned depth) override { m_document.SetImageDepth(index, depth); }
    // The index must name an existing image, because the document's image is overwritten in place.
    void WriteImage(int index, const CDib& image) override { CopyImage(image, *m_document.GetImage(index)); }
    void PushUndoStep(int index, const SCanvasState& before) override
    {
        // The current image's undo step goes through the canvas, so it keeps the floating layer
        // and the selection. Other images push onto their own history with no layer, an empty
        // selection and the canvas's background colour. The document is marked modified either
        // way.
        if (index == m_document.GetCurrentIndex()) {
            m_canvas.PushUndoState(before.image, before.floating ? &before.layer : nullptr, before.selection,
                before.tool, before.depth);
        } else {
            m_document.GetHistory(index)->Push(&before.image, nullptr, before.tool, kNoSelection,
                m_canvas.GetBackgroundColor(), before.depth);
        }
        m_document.SetModified(true);
    }
    SCanvasState ReadCanvas() const override
    {
        SCanvasState state;
        state.selection = m_canvas.GetSelection();
        state.tool = m_canvas.GetTool();
        // Only a selection made with the select tool floats. In that case the base image and the
        // floating layer are copied separately, so that WriteCanvas can restore both.
        state.floating = m_canvas.HasSelection() && state.tool == TOOL_SELECT;
        CopyImage(state.floating ? m_canvas.BaseImage() : *m_canvas.GetImage(), state.image);
        if (state.floating)
            CopyImage(m_canvas.FloatingLayer(), state.layer);
        return state;
    }
    void WriteCanvas(const SCanvasState& state) override
    {
        m_canvas.TakeState(state.image, state.floating ? &state.layer : nullptr, state.selection, state.tool);
    }
    void DropSelection() override
    {
        // The floating pixels are merged into the image before the selection goes, so they stay
        // where they lie.
        m_canvas.CompositeFloatingLayer();
        m_canvas.RemoveSelection();
    }
    void RotateCanvas(double degrees, bool smooth) override { m_canvas.TurnTarget(degrees, smooth); }
    void Refresh() override
    {
        m_window.Canvas()->Invalidate();
        m_window.Canvas()->RepaintLinkedWindows();
        m_window.RefreshFromState();
    }

private:
    CQuindelDlgWidget& m_window;
    CQuindelDlg& m_document;
    CImagePaintArea& m_canvas;
};

// An effect dialog over the main window, run modally with the canvas told.
template <class Dialog> bool RunEffectDialog(CQuindelDlgWidget& window)
{
    // The target lives on the stack for exactly the dialog's lifetime. The canvas is told for as
    // long as the dialog runs, and only an accepted dialog counts as true.
    CMainWindowEffectTarget target(window);
    Dialog dialog(&window, &target);
    window.Canvas()->SetEffectDialogOpen(true);
    const int result = qn::ui::GetModalRunner().RunModal(dialog);
    window.Canvas()->SetEffectDialogOpen(false);
    return result == QDialog::Accepted;
}

} // namespace

void CQuindelDlgWidget::RunEffect(int id)
{
    // A second effect asked for while one runs is dropped at once. The flag is cleared before the
    // refresh and before the interface is enabled again.
    if (g_bEffectBusy)
        return;
    g_bEffectBusy = true;
    EnableInterface(false);
    switch (id) {
    case kCmdBrightnessContrast:
        RunEffectDialog<CBSCDlg>(*this);
        break;
    case kCmdBlurEffect:
        RunEffectDialog<CBlurDlg>(*this);
        break;
    case kCmdCustomRotate:
        RunEffectDialog<CRotateDlg>(*this);
        break;
    case kCmdOpacity:
        RunEffectDialog<COpacityDlg>(*this);
        break;
    default:
        // The transforms change the canvas's target at once; other ids do nothing of their own.
        m_menuPort->CDocumentMenuPort::RunEffect(id);
        break;
    }
    g_bEffectBusy = false;
    RefreshFromState();
    EnableInterface(true);
}

void CQuindelDlgWidget::RunEffectKey(int key)
{
    StopAniPreview();
    // The brightness key maps to the brightness dialog and the blur key to the blur dialog. Any
    // other key becomes kCmdEffectNone, which falls to the default branch.
    RunEffect(key == kCmdKeyBrightnessEffect ? kCmdBrightnessContrast
            : key == kCmdKeyBlurEffect       ? kCmdBlurEffect
                                             : kCmdEffectNone);
}

void CQuindelDlgWidget::OnEffectsButton()
{
    StopAniPreview();
    // The command is either the result already held by the button or one tracked from its menu
    // now. Zero means nothing was chosen, so nothing runs.
    if (const int command = ChosenCommand(kIdEffectsButton, m_effectsMenu))
        RunEffect(command);
}

bool CQuindelDlgWidget::RunDitherDialog()
{
    return RunEffectDialog<CDitherDlg>(*this);
}

bool CQuindelDlgWidget::RunSizeDialog(int& width, int& height)
{
    // Width and height go in as the dialog's starting values and come back changed only when the
    // dialog is accepted.
    CSetSizeDlg dialog(this);
    dialog.m_nWidth = width;
    dialog.m_nHeight = height;
    if (qn::ui::GetModalRunner().RunModal(dialog) != QDialog::Accepted)
        return false;
    width = dialog.m_nWidth;
    height = dialog.m_nHeight;
    return true;
}
