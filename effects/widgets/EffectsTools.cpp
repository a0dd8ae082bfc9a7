/*
 * Builds the effects tool window from a dialog-unit layout and the kButtons table, which ties each
 * button to its icon key and the command handed to the run callback. Four of the table's buttons
 * are hidden at construction. The "Other" button opens a menu built from the caller's list, and
 * its chosen command also goes to the run callback. Opening restores the position, registers the
 * painted icons, attaches the menu and applies colours and texts through RefreshInterface. The
 * close button hides the panel and records it as not shown.
 */
#include "effects/widgets/EffectsTools.h"

#include "effects/EffectIds.h"
#include "platform/AppProfile.h"
#include "support/LanguageManager.h"
#include "ui/ButtonST.h"
#include "ui/ButtonStyle.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/MainWindowPort.h"
#include "ui/Translate.h"
#include "ui/UiText.h"
#include "ui/WindowLayout.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

using qn::ui::ControlKind;

// Both the panel's name and the profile section where closing writes Show = 0.
constexpr const char* kWindowName = "Effects toolbar";
constexpr const char* kLanguageSection = "Effects";
constexpr const char* kMenuLanguageSection = "Main_menu";

// Icon keys; RegisterPanelIcons draws pictures for the six visible buttons only.
constexpr unsigned kIconBrightnessContrast = 153;
constexpr unsigned kIconBlur = 157;
constexpr unsigned kIconFlipHorizontal = 159;
constexpr unsigned kIconFlipVertical = 160;
constexpr unsigned kIconRotateClockwise = 161;
constexpr unsigned kIconRotateCounterClockwise = 162;
constexpr unsigned kIconHiddenEffect1 = 154;
constexpr unsigned kIconHiddenEffect2 = 155;
constexpr unsigned kIconHiddenEffect3 = 156;
constexpr unsigned kIconHiddenEffect4 = 158;

// One row of the panel's button table: the layout control, its icon key, the command given to the
// run callback, and whether it starts hidden.
struct SEffectButton
{
    int control;
    unsigned icon;
    int command;
    bool hidden = false;
};
// The Other button is not in this table; OnCommand handles it on its own.
constexpr SEffectButton kButtons[] = {
    { CEffectsTools::kIdBrightnessContrast, kIconBrightnessContrast, kCmdBrightnessContrast },
    { CEffectsTools::kIdBlur, kIconBlur, kCmdBlurEffect },
    { CEffectsTools::kIdFlipHorizontal, kIconFlipHorizontal, kCmdFlipHorizontal },
    { CEffectsTools::kIdFlipVertical, kIconFlipVertical, kCmdFlipVertical },
    { CEffectsTools::kIdRotateClockwise, kIconRotateClockwise, kCmdRotateClockwise },
    { CEffectsTools::kIdRotateCounterClockwise, kIconRotateCounterClockwise, kCmdRotateCounterClockwise },
    { CEffectsTools::kIdHiddenEffect1, kIconHiddenEffect1, kCmdEffectNone, true },
    { CEffectsTools::kIdHiddenEffect2, kIconHiddenEffect2, kCmdHiddenEffect1, true },
    { CEffectsTools::kIdHiddenEffect3, kIconHiddenEffect3, kCmdHiddenEffect2, true },
    { CEffectsTools::kIdHiddenEffect4, kIconHiddenEffect4, kCmdHiddenEffect3, true },
};

// Template: 60 x 98 dialog units.
constexpr qn::ui::SControlLayout kControls[] = {
    { .id = qn::ui::kIdCaption, .kind = ControlKind::Caption, .rect = { 2, 2, 44, 10 }, .text = "Effects" },
    { .id = qn::ui::kIdCloseButton, .kind = ControlKind::Button, .rect = { 47, 2, 11, 10 } },
    { .id = CEffectsTools::kIdBrightnessContrast, .kind = ControlKind::Button, .rect = { 4, 16, 25, 18 } },
    { .id = CEffectsTools::kIdBlur, .kind = ControlKind::Button, .rect = { 31, 16, 25, 18 } },
    { .id = CEffectsTools::kIdFlipHorizontal, .kind = ControlKind::Button, .rect = { 4, 36, 25, 18 } },
    { .id = CEffectsTools::kIdFlipVertical, .kind = ControlKind::Button, .rect = { 31, 36, 25, 18 } },
    { .id = CEffectsTools::kIdRotateClockwise, .kind = ControlKind::Button, .rect = { 4, 56, 25, 18 } },
    { .id = CEffectsTools::kIdRotateCounterClockwise,
        .kind = ControlKind::Button,
        .rect = { 31, 56, 25, 18 } },
    { .id = CEffectsTools::kIdOther,
        .kind = ControlKind::Button,
        .rect = { 4, 78, 52, 15 },
        .text = "Other" },
    { .id = CEffectsTools::kIdHiddenEffect1, .kind = ControlKind::Button, .rect = { 4, 78, 13, 15 } },
    { .id = CEffectsTools::kIdHiddenEffect2, .kind = ControlKind::Button, .rect = { 17, 78, 13, 15 } },
    { .id = CEffectsTools::kIdHiddenEffect3, .kind = ControlKind::Button, .rect = { 30, 78, 13, 15 } },
    { .id = CEffectsTools::kIdHiddenEffect4, .kind = ControlKind::Button, .rect = { 43, 78, 13, 15 } },
};
// The Other button and the four hidden ones share the row at y 78; the hidden four split its
// 52-unit width into 13-unit quarters at x 4, 17, 30 and 43.
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 60, 98 }, kControls };

// The buttons' pictures, drawn on a 16-unit square at 16 and 32 pixels.
QIcon Drawn(const std::function<void(QPainter&)>& draw)
{
    // A 16-pixel and a 32-pixel picture go into one icon, so Qt can use the nearer size.
    QIcon icon;
    for (int side : { 16, 32 }) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // At 32 pixels the scale is 2, so the 1.3-unit pen draws 2.6 pixels wide.
        p.scale(side / 16.0, side / 16.0);
        p.setPen(QPen(QColor(40, 52, 64), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        draw(p);
        icon.addPixmap(pixmap);
    }
    return icon;
}

void Arrowhead(QPainter& p, QPointF tip, QPointF back1, QPointF back2)
{
    // An open path runs from one back point through the tip to the other; the rotate icons set no
    // brush, so only the two strokes show.
    QPainterPath head;
    head.moveTo(back1);
    head.lineTo(tip);
    head.lineTo(back2);
    p.drawPath(head);
}

void RegisterPanelIcons()
{
    using qn::ui::RegisterIconResource;
    // The same blue fills the blur glow and the filled half of each flip picture.
    const QColor blue(46, 110, 170);
    RegisterIconResource(kIconBrightnessContrast, [] {
        return Drawn([](QPainter& p) {
            p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
            p.setBrush(QColor(40, 52, 64));
            // Qt angles are in sixteenths of a degree: starting at 12 o'clock and sweeping 180
            // degrees counter-clockwise fills the left half of the circle.
            p.drawPie(QRectF(2.5, 2.5, 11, 11), 90 * 16, 180 * 16);
        });
    });
    RegisterIconResource(kIconBlur, [blue] {
        return Drawn([blue](QPainter& p) {
            // Centred on the 16-unit square, the gradient is blue at the centre and fades to
            // transparent at radius 6.5; with no pen the edge has no outline.
            QRadialGradient soft(8, 8, 6.5);
            soft.setColorAt(0, blue);
            soft.setColorAt(1, Qt::transparent);
            p.setPen(Qt::NoPen);
            p.setBrush(soft);
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        });
    });
    RegisterIconResource(kIconFlipHorizontal, [blue] {
        return Drawn([blue](QPainter& p) {
            p.drawLine(QPointF(8, 2), QPointF(8, 14));
            p.setBrush(blue);
            // The filled triangle left of the axis and the outlined one right of it show the
            // mirror.
            p.drawPolygon(QPolygonF({ QPointF(6, 4), QPointF(6, 12), QPointF(1.5, 12) }));
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(QPolygonF({ QPointF(10, 4), QPointF(10, 12), QPointF(14.5, 12) }));
        });
    });
    RegisterIconResource(kIconFlipVertical, [blue] {
        return Drawn([blue](QPainter& p) {
            p.drawLine(QPointF(2, 8), QPointF(14, 8));
            p.setBrush(blue);
            p.drawPolygon(QPolygonF({ QPointF(4, 6), QPointF(12, 6), QPointF(12, 1.5) }));
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(QPolygonF({ QPointF(4, 10), QPointF(12, 10), QPointF(12, 14.5) }));
        });
    });
    RegisterIconResource(kIconRotateClockwise, [] {
        return Drawn([](QPainter& p) {
            // The circle has centre (8, 8) and radius 5; the negative span runs clockwise from 9
            // o'clock round to 6 o'clock, ending at (8, 13), where the arrowhead's tip sits.
            p.drawArc(QRectF(3, 3, 10, 10), 180 * 16, -270 * 16);
            Arrowhead(p, QPointF(8, 13), QPointF(5.5, 11), QPointF(6, 15.5));
        });
    });
    RegisterIconResource(kIconRotateCounterClockwise, [] {
        return Drawn([](QPainter& p) {
            // Mirror of the clockwise picture: from 3 o'clock counter-clockwise to the same end
            // point at (8, 13).
            p.drawArc(QRectF(3, 3, 10, 10), 0, 270 * 16);
            Arrowhead(p, QPointF(8, 13), QPointF(10.5, 11), QPointF(10, 15.5));
        });
    });
}

} // namespace

CEffectsTools::CEffectsTools(QWidget* parent, std::function<void(int command)> run,
    const std::vector<std::pair<int, std::string>>& other)
    : CToolDlg(parent)
    , m_run(std::move(run))
{
    m_strName = kWindowName;
    resize(kLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(this, kLayout);
    // The table's hidden buttons are hidden once here and never shown again by this class.
    for (const SEffectButton& button : kButtons)
        if (button.hidden)
            qn::ui::FindControl(this, button.control)->hide();
    m_otherMenu = new QMenu(this);
    for (const auto& [command, text] : other) {
        if (command == 0) {
            m_otherMenu->addSeparator();
            continue;
        }
        QAction* action = m_otherMenu->addAction(qn::ui::ToQt(text));
        qn::ui::SetCommandId(action, command);
    }
}

CEffectsTools::~CEffectsTools() = default;

bool CEffectsTools::OnInitDialog()
{
    CToolDlg::OnInitDialog();
    // Settings that hold no place for the panel must not leave it centred over the canvas.
    LoadPosition(QPoint(kEffectsPanelX, kEffectsPanelY));
    // Registered before the SetIcon calls below, which look the pictures up by key.
    RegisterPanelIcons();
    for (const SEffectButton& button : kButtons)
        qn::ui::LayoutControl<CButtonST>(this, button.control)->SetIcon(button.icon);
    auto* other = qn::ui::LayoutControl<CButtonST>(this, kIdOther);
    other->SetMenu(m_otherMenu, 0, false);
    other->SetMenuLanguage(&g_languageManager, kMenuLanguageSection);
    RefreshInterface();
    qn::ui::LayoutControl<CButtonST>(this, qn::ui::kIdCloseButton)->SetIcon(qn::ui::kIconCaptionClose);
    return true;
}

void CEffectsTools::RefreshInterface()
{
    const SInterfaceColors colours = g_pMainDlg ? g_pMainDlg->InterfaceColors() : SInterfaceColors {};
    for (const SEffectButton& button : kButtons) {
        auto* control = qn::ui::LayoutControl<CButtonST>(this, button.control);
        // Effect buttons take the toolbar's colour; Other and the close button take the controls'
        // colours.
        control->SetFaceColor(g_toolbarColor, false);
        control->SetHotFaceColor(colours.onToolbar, false);
    }
    for (int id : { kIdOther, qn::ui::kIdCloseButton }) {
        auto* control = qn::ui::LayoutControl<CButtonST>(this, id);
        control->SetFaceColor(colours.controls, false);
        control->SetHotFaceColor(colours.onControls, false);
    }
    qn::ui::TranslateDialog(g_languageManager, kLanguageSection, this);
    qn::ui::TranslateTooltips(g_languageManager, kLanguageSection, this);
    setWindowTitle(qn::ui::FindControl(this, qn::ui::kIdCaption)->property("text").toString());
    update();
}

void CEffectsTools::OnCommand(int id)
{
    // A button in the table only passes its command to the run callback.
    for (const SEffectButton& button : kButtons)
        if (button.control == id) {
            m_run(button.command);
            return;
        }
    if (id == kIdOther) {
        auto* other = qn::ui::LayoutControl<CButtonST>(this, kIdOther);
        // A non-zero m_nMenuResult is used as the choice; otherwise TrackMenu shows the menu, and
        // 0 from it means nothing was chosen.
        unsigned chosen = other->m_nMenuResult;
        if (chosen == 0)
            chosen = other->TrackMenu(m_otherMenu, this);
        if (chosen != 0)
            m_run(static_cast<int>(chosen));
        return;
    }
    if (id == qn::ui::kIdCloseButton) {
        // Writing Show = 0 records in the profile that the panel is closed.
        hide();
        WriteProfileInt(kWindowName, "Show", 0);
        return;
    }
    CToolDlg::OnCommand(id);
}
