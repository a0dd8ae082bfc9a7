#pragma once

// What every options panel of the canvas's tools shares: a tool window named after its
// profile section, with the auto-hide pin and the help button, drawn in the interface
// colours and translated from its language section. A panel changes how the user paints
// only through the canvas's one paint-settings value.

#include "canvas/PaintSettings.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/ToolDlg.h"
#include "ui/WindowLayout.h"

#include <functional>
#include <set>
#include <string>

class CButtonST;
class CImagePaintArea;

constexpr int kIdPanelPin = 1015;
constexpr int kPanelIconSide = 16;
constexpr unsigned kIconPinOn = 199;
constexpr unsigned kIconPinOff = 201;
constexpr unsigned kIconPanelHelp = 332;
// The on and off pictures of the panels' switch buttons.
using qn::ui::kIconSwitchOff;
using qn::ui::kIconSwitchOn;

// The caption strip of a panel `width` dialog units wide: the caption, then the pin and the help
// button at its right end, which stay at the top-right corner when the panel is resized.
constexpr qn::ui::SControlLayout PanelCaption(int width, const char* text)
{
    return { .id = qn::ui::kIdCaption, .kind = qn::ui::ControlKind::Caption, .rect = { 4, 4, width - 34, 11 },
        .text = text };
}
constexpr qn::ui::SControlLayout PanelPin(int width)
{
    return { .id = kIdPanelPin, .kind = qn::ui::ControlKind::Button, .rect = { width - 29, 4, 12, 11 },
        .topLeft = ANCHOR_TOP_RIGHT, .bottomRight = ANCHOR_TOP_RIGHT };
}
constexpr qn::ui::SControlLayout PanelHelp(int width)
{
    return { .id = qn::ui::kIdHelpCommand, .kind = qn::ui::ControlKind::Button, .rect = { width - 16, 4, 12, 11 },
        .topLeft = ANCHOR_TOP_RIGHT, .bottomRight = ANCHOR_TOP_RIGHT };
}

class CCanvasToolPanel : public CToolDlg
{
    Q_OBJECT

public:
    CCanvasToolPanel(QWidget* parent, CImagePaintArea& canvas, const std::string& name, const std::string& helpTopic,
        const std::string& languageSection, const qn::ui::SWindowLayout& layout,
        const std::function<QWidget*(QWidget* window, const qn::ui::SControlLayout&)>& makeCustom = {});

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void RefreshInterface() override;
    void OnAutoHide();

    CButtonST* Button(int id) const;

protected:
    // The panel's own opening, between the interface refresh and the stored position.
    virtual void InitControls() { }
    const SPaintSettings& Paint() const;
    void EditPaint(const std::function<void(SPaintSettings&)>& change);
    // A switch button's check and its on or off picture.
    static void ShowSwitch(
        CButtonST* button, bool on, unsigned onIcon = kIconSwitchOn, unsigned offIcon = kIconSwitchOff);

    void ShowPin();

    CImagePaintArea& m_canvas;
    std::string m_languageSection;
    // Buttons drawn in the toolbar colours; the others take the controls colours.
    std::set<int> m_toolbarButtons;
    const qn::ui::SWindowLayout& m_layout;
};
