// The main window's readouts and the canvas commands it serves itself: tool
// selection, the colour, depth and undo readouts, the hotspot tool, undo and
// redo, zoom with its list and the wheel, channel locks, the grid and
// anti-aliasing. What can be worked out without a window is in
// app/MainWindowReadouts.cpp and app/commands/WindowCommands.cpp.

#include "app/MainWindowReadouts.h"

#include "app/QuindelDlg.h"
#include "app/commands/WindowCommands.h"
#include "app/widgets/IconsViewWidget.h"
#include "app/widgets/MainWindowMenuPort.h"
#include "app/widgets/MainWindowLibrary.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "app/widgets/ToolButtons.h"
#include "canvas/widgets/ColorToolbar.h"
#include "canvas/widgets/ImagePaintAreaWidget.h"
#include "image/ColorValue.h"
#include "ui/ColorSelectorST.h"
#include "support/LanguageManager.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/EditControls.h"
#include "ui/IconSlider.h"
#include "ui/UiText.h"

#include <QComboBox>
#include <QWheelEvent>
#include <utility>

using namespace qn::app;

namespace {

constexpr int kStripColumnGap = 4;
// Levels 1 to 10 scale by themselves; 11 and 12 by these.
constexpr int kLevelScales[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20 };

// The entry of a zoom level in the zoom list: level -1 is the first entry.
int ZoomListIndex(int level)
{
    return level + 1;
}

// A menu item's text without its key.
QString MenuItemText(int command, const char* text)
{
    const std::string translated = g_languageManager.GetTextById("Main_menu", command, text);
    return qn::ui::ToQt(translated.substr(0, translated.find('\t')));
}

} // namespace

void CQuindelDlgWidget::ConnectCanvasReadouts()
{
    // The window's keys are its tools' keys: a focused list would take them as a search.
    m_zoomList->setFocusPolicy(Qt::NoFocus);
    m_zoomList->addItem(MenuItemText(kCmdMaxZoom, "Max zoom"));
    m_zoomList->addItem(MenuItemText(kCmdFitToArea, "Fit to area"));
    for (int scale : kLevelScales)
        m_zoomList->addItem(QString("%1%").arg(scale * 100));
    connect(m_zoomList, &QComboBox::activated, this, [this](int index) {
        m_menuPort->SetZoom(index - 1);
        RefreshFromState();
    });
    connect(m_penSizeSlider, &QSlider::valueChanged, this, [this](int size) { m_canvas->Area().SetPenSize(size); });

    connect(
        m_canvas, &CImagePaintAreaWidget::statusTextChanged, this, [this](int window, const QString& text) {
            if (window >= 0 && size_t(window) < m_statusTexts.size())
                m_statusTexts[size_t(window)]->setText(text);
        });
    connect(m_canvas, &CImagePaintAreaWidget::undoEnabled, this, [this] { RefreshFromState(); });
    connect(m_canvas, &CImagePaintAreaWidget::redoEnabled, this, [this] { RefreshFromState(); });
    connect(m_canvas, &CImagePaintAreaWidget::canvasNotice, this, [this](int code) { OnCanvasNotice(code); });
}

void CQuindelDlgWidget::LayOutStripColumn(bool animated)
{
    const QWidget* below = qn::ui::FindControl(this, animated ? kIdAniPreview : kIdAlphaSlider);
    const int bottom = below->y() - kStripColumnGap;
    for (int id : { kIdImageStrip, kIdStripSlider }) {
        QWidget* control = qn::ui::FindControl(this, id);
        control->setGeometry(control->x(), control->y(), control->width(), bottom - control->y());
        ReanchorControl(control);
    }
    if (animated) {
        // The saved rates were just taken from the rates: no scaling is in effect.
        QSignalBlocker quiet(m_speedSlider);
        m_speedSlider->setValue(0);
    }
}

void CQuindelDlgWidget::SelectTool(int tool)
{
    m_canvas->Area().SetTool(tool);
    RefreshFromState();
}

void CQuindelDlgWidget::UpdateColorInfo()
{
    m_colorReadouts = ColorReadoutsOf(m_canvas->Area(), RgbViewFormatSetting());
    if (CColorToolbar* toolbar = ColorToolbar()) {
        auto swatch = [](const SColorReadout& r) { return CColorToolbar::SSwatch { r.face, r.text }; };
        toolbar->ShowColors(swatch(m_colorReadouts.first), swatch(m_colorReadouts.second),
            swatch(m_colorReadouts.background));
    }
}

void CQuindelDlgWidget::RefreshFromState()
{
    if (!m_canvas || !m_stripPlace || m_destroyed)
        return;
    ApplyState(WindowStateOf(Document(), m_canvas->Area(), WindowFlags()));
}

SWindowFlags CQuindelDlgWidget::WindowFlags() const
{
    SWindowFlags flags;
    flags.clipboardHasPicture = m_clipboardHasPicture;
    flags.foreignLibrary = m_library && m_library->IsLibraryForeign();
    flags.capturing = m_bCapturing;
    if (m_stripPlace)
        flags.stripScrollMax = Strip()->Model().ScrollMax();
    return flags;
}

void CQuindelDlgWidget::ApplyState(const SWindowState& s)
{
    // Only what changed is put on the controls, so an unchanged window is not repainted;
    // the first time, and after the texts were rewritten, everything is.
    auto changed = [&](auto SWindowState::*field) { return !m_shown || s.*field != (*m_shown).*field; };
    if (changed(&SWindowState::sizeText))
        Button(kIdSizeButton)->setText(qn::ui::ToQt(s.sizeText));
    if (changed(&SWindowState::depthText))
        Button(kIdDepthButton)->setText(qn::ui::ToQt(s.depthText));
    if (changed(&SWindowState::typeText))
        Button(kIdTypeButton)->setText(qn::ui::ToQt(s.typeText));
    if (changed(&SWindowState::animated))
        for (int id : { kIdRateSlider, kIdRateEdit, kIdSpeedSlider, kIdAniPreview })
            qn::ui::FindControl(this, id)->setVisible(s.animated);
    if (s.animated)
        ShowRate(s.rate);
    if (changed(&SWindowState::zoomLevel))
        m_zoomList->setCurrentIndex(ZoomListIndex(s.zoomLevel));
    if (changed(&SWindowState::undo)) {
        Button(kIdUndoButton)->setEnabled(s.undo.undo);
        Button(kIdRedoButton)->setEnabled(s.undo.redo);
    }
    if (changed(&SWindowState::paste) || changed(&SWindowState::pasteAsNewImage)) {
        const std::pair<int, bool> buttons[] = { { kIdPasteButton, s.paste }, { kIdPasteAsNewButton, s.pasteAsNewImage } };
        for (const auto& [id, on] : buttons)
            if (QWidget* button = qn::ui::FindControl(this, id))
                button->setEnabled(on);
    }
    if (changed(&SWindowState::documentShape))
        for (int id : { kIdSizeButton, kIdDepthButton, kIdTypeButton, kIdAddButton, kIdDeleteButton, kIdMoveUpButton,
                 kIdMoveDownButton })
            if (QWidget* button = qn::ui::FindControl(this, id))
                button->setEnabled(s.documentShape);
    const bool toolChanged = changed(&SWindowState::tool);
    const bool toolsChanged = toolChanged || changed(&SWindowState::lockedChannels)
        || changed(&SWindowState::antiAliasing) || changed(&SWindowState::transparentMode)
        || changed(&SWindowState::capturing);
    // The canvas draws the selection's frame: a selection dropped or made repaints it.
    const bool selectionChanged = m_shown && s.selection != m_shown->selection;
    const bool stripChanged = changed(&SWindowState::stripScrollMax);
    m_shown = s;
    if (toolChanged)
        ToolOptionsFollowTool(s.tool);
    if (toolsChanged)
        ShowToolStates();
    // The colour readouts follow the tool, but not into the eyedropper, which shows what it
    // would pick.
    if (toolChanged && s.tool != TOOL_PICK_COLOR)
        UpdateColorInfo();
    if (selectionChanged)
        m_canvas->update();
    // Cells that changed their height change the strip's scroll range.
    if (stripChanged)
        Strip()->UpdateLayout();
}

// The rate slider and field; while the user types, the field already says the rate (an
// empty field says 0), so only a field that says otherwise is rewritten.
void CQuindelDlgWidget::ShowRate(unsigned rate)
{
    if (m_rateSlider->value() != RateSliderPosition(rate)) {
        QSignalBlocker blockSlider(m_rateSlider);
        m_rateSlider->setValue(RateSliderPosition(rate));
    }
    if (m_rateEdit->GetInt() != static_cast<int>(rate) || m_rateEdit->text().isEmpty() != (rate == 0))
        m_rateEdit->SetInt(false, static_cast<int>(rate));
}

// Everything is put on the controls again, as after a language change rewrote their texts.
void CQuindelDlgWidget::RefreshAllFromState()
{
    m_shown.reset();
    RefreshFromState();
}

void CQuindelDlgWidget::OnSetHotspot()
{
    ShowHotspotOnCanvas(Document(), m_canvas->Area());
    SelectTool(TOOL_HOTSPOT);
}

void CQuindelDlgWidget::OnCanvasNotice(int code)
{
    CImagePaintArea& area = m_canvas->Area();
    if (code == kCanvasNoticeHotspot) {
        TakeHotspotFromCanvas(Document(), area);
        RefreshFromState();
        return;
    }
    if (code == kCanvasNoticeChanged)
        OnCanvasClick();
}

void CQuindelDlgWidget::OnCanvasClick()
{
    const CImagePaintArea& area = m_canvas->Area();
    if (CColorToolbar* toolbar = ColorToolbar())
        toolbar->Field()->SetColor(SwapRedBlue(area.GetFirstColor()) & 0x00FFFFFF, true, true);
    UpdateColorInfo();
    // The tool buttons follow the canvas's tool; it is not set again, which would drop the
    // vertices of a polyline in progress.
    RefreshFromState();
}

void CQuindelDlgWidget::SetLockedChannels(uint32_t mask)
{
    m_canvas->Area().SetLockedChannels(mask);
    // The next composite takes the newly locked channels from under the floating layer.
    m_canvas->Area().RestoreSelectionBase();
    m_canvas->update();
    RefreshFromState();
}

uint32_t CQuindelDlgWidget::LockedChannels() const
{
    return m_canvas->Area().GetLockedChannels();
}

bool CQuindelDlgWidget::TransparentMode() const
{
    return m_canvas->Area().GetPaintSettings().transparentMode;
}

void CQuindelDlgWidget::ToggleGrid()
{
    m_settings.showGrid = !m_settings.showGrid;
    m_canvas->SetGridVisible(m_settings.showGrid);
}

void CQuindelDlgWidget::ToggleAntiAliasing()
{
    CImagePaintArea& area = m_canvas->Area();
    area.SetAntiAliasing(!area.GetPaintSettings().antiAliasing);
    m_canvas->update();
    RefreshFromState();
}

void CQuindelDlgWidget::ToggleTransparentMode()
{
    CImagePaintArea& area = m_canvas->Area();
    area.SetTransparentMode(!area.GetPaintSettings().transparentMode);
    m_canvas->update();
    RefreshFromState();
}

void CQuindelDlgWidget::wheelEvent(QWheelEvent* event)
{
    // Wheel turns the canvas does not use come here; over the canvas they zoom.
    if (!m_canvas->geometry().contains(event->position().toPoint())) {
        CToolDlg::wheelEvent(event);
        return;
    }
    m_menuPort->SetZoom(WheelZoomLevel(m_canvas->Area().GetZoomLevel(), event->angleDelta().y()));
    RefreshFromState();
    event->accept();
}
