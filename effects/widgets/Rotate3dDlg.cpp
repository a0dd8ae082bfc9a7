/*
 * Builds the 3D rotate and 3D shadow dialogs on a shared scene base. The base owns three
 * single-shot timers. The create timer, started by each OnInitDialog, makes a C3DImageScene from
 * the target image inside a preview pass, then builds its quad and texture and renders. The render
 * timer redraws after a placement change, and the rebuild timer rebuilds the quad and texture
 * before redrawing. Subclasses supply BuildTexture, Render and settings load and save. Both
 * layouts are assembled at compile time from shared placement rows.
 */
#include "effects/widgets/Rotate3dDlg.h"

#include "support/LanguageManager.h"
#include "ui/ButtonST.h"
#include "ui/ColorButton.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/IconSlider.h"
#include "ui/Translate.h"
#include "ui/WindowLayout.h"

#include <QComboBox>
#include <QGuiApplication>
#include <algorithm>
#include <array>

using namespace qn::effects;

namespace {

using qn::ui::ControlKind;
using qn::ui::SControlLayout;

constexpr unsigned kIconXpStyle = 359;

// Horizontal slider row with a fixed height of 11 units.
constexpr SControlLayout Slider(int id, int x, int y, int width)
{
    return { .id = id, .kind = ControlKind::HorizontalSlider, .rect = { x, y, width, 11 } };
}

// Static label row with a fixed height of 8 units.
constexpr SControlLayout Label(int id, int x, int y, int width, const char* text)
{
    return { .id = id, .kind = ControlKind::Static, .rect = { x, y, width, 8 }, .text = text };
}

// Push button row with a fixed size of 58 x 14 units.
constexpr SControlLayout Button(int id, int x, int y, unsigned icon, const char* text)
{
    return { .id = id, .kind = ControlKind::Button, .rect = { x, y, 58, 14 }, .icon = icon, .text = text };
}

// Where the seven placement sliders stand with their labels: two columns of rows 13 units
// apart, angle X, angle Z, offset X and perspective on the left, angle Y, zoom and offset Y on
// the right.
struct SPlacementGrid
{
    // The y of the first row in both columns.
    int top;
    int leftLabel;
    int leftLabelWidth;
    int leftSlider;
    int rightLabel;
    int rightLabelWidth;
    int rightSlider;
    int sliderWidth;
};

// Writes the 7 labels into the first half of the result and their 7 sliders into the second half,
// each slider on its label's row. Rows 0 to 3 go in the left column and the rest in the right,
// each column restarting at top. For example, Zoom is i = 5; with top = 24 it lands at y = 24 + 13
// * (5 - 4) = 37, at rightLabel and rightSlider.
constexpr std::array<SControlLayout, 14> PlacementRows(const SPlacementGrid& g)
{
    struct SRow
    {
        int labelId;
        const char* text;
        int sliderId;
    };
    // Each label id is paired with its slider id and caption text.
    constexpr SRow rows[] = {
        { 1009, "Angle X", C3DSceneDlg::kIdAngleX },
        { 1012, "Angle Z", C3DSceneDlg::kIdAngleZ },
        { 1205, "Offset X", C3DSceneDlg::kIdOffsetX },
        { 1013, "Perspective", C3DSceneDlg::kIdPerspective },
        { 1024, "Angle Y", C3DSceneDlg::kIdAngleY },
        { 1025, "Zoom", C3DSceneDlg::kIdZoom },
        { 1206, "Offset Y", C3DSceneDlg::kIdOffsetY },
    };
    constexpr size_t kLeftRows = 4;
    std::array<SControlLayout, 14> out {};
    for (size_t i = 0; i < std::size(rows); ++i) {
        const bool right = i >= kLeftRows;
        const int y = g.top + 13 * int(right ? i - kLeftRows : i);
        out[i] = right ? Label(rows[i].labelId, g.rightLabel, y, g.rightLabelWidth, rows[i].text)
                       : Label(rows[i].labelId, g.leftLabel, y, g.leftLabelWidth, rows[i].text);
        out[std::size(rows) + i] = Slider(rows[i].sliderId, right ? g.rightSlider : g.leftSlider, y, g.sliderWidth);
    }
    return out;
}

// The rows of a layout, in order, from parts of it.
template <size_t... N>
constexpr std::array<SControlLayout, (N + ...)> Rows(const std::array<SControlLayout, N>&... parts)
{
    std::array<SControlLayout, (N + ...)> out {};
    size_t next = 0;
    ((std::copy(parts.begin(), parts.end(), out.begin() + next), next += N), ...);
    return out;
}

// Template: 336 x 99 dialog units.
constexpr auto kRotateControls = Rows(
    std::array { SControlLayout { .id = qn::ui::kIdCaption, .kind = ControlKind::Caption, .rect = { 5, 5, 312, 11 },
        .text = "3D Rotate" } },
    PlacementRows({ .top = 24, .leftLabel = 11, .leftLabelWidth = 62, .leftSlider = 75, .rightLabel = 173,
        .rightLabelWidth = 62, .rightSlider = 237, .sliderWidth = 88 }),
    std::array {
        Button(kIdReset, 11, 80, qn::ui::kIconReset, "Reset"),
        Button(C3DRotateDlg::kIdXpStyle, 73, 80, kIconXpStyle, "XP Style"),
        Button(qn::ui::kIdOk, 205, 80, qn::ui::kIconButtonOk, "Apply"),
        Button(qn::ui::kIdCancel, 267, 80, qn::ui::kIconButtonCancel, "Cancel"),
        SControlLayout { .id = kIdHelp, .kind = ControlKind::Button, .rect = { 317, 5, 13, 11 } },
    });
constexpr qn::ui::SWindowLayout kRotateLayout { qn::ui::LayoutUnits::DialogUnits, { 336, 99 }, kRotateControls };

// Template: 330 x 130 dialog units.
constexpr auto kShadowControls = Rows(
    std::array {
        SControlLayout { .id = qn::ui::kIdCaption, .kind = ControlKind::Caption, .rect = { 5, 5, 306, 11 },
            .text = "3D Shadow" },
        Label(1042, 10, 24, 48, "Blur"),
        Label(1044, 166, 24, 54, "Transparency"),
        Slider(C3DShadowDlg::kIdBlur, 60, 24, 96),
        Slider(C3DShadowDlg::kIdTransparency, 223, 24, 96),
    },
    PlacementRows({ .top = 37, .leftLabel = 10, .leftLabelWidth = 48, .leftSlider = 60, .rightLabel = 166,
        .rightLabelWidth = 54, .rightSlider = 223, .sliderWidth = 96 }),
    std::array {
        SControlLayout { .id = 1014, .kind = ControlKind::Static, .rect = { 10, 88, 47, 17 }, .text = "Shadow Position" },
        SControlLayout { .id = C3DShadowDlg::kIdPosition, .kind = ControlKind::Custom, .rect = { 60, 90, 96, 14 } },
        SControlLayout { .id = C3DShadowDlg::kIdOutside, .kind = ControlKind::Button, .rect = { 166, 89, 91, 14 },
            .text = "Only Outside" },
        SControlLayout { .id = C3DShadowDlg::kIdColor, .kind = ControlKind::Custom, .rect = { 261, 89, 58, 14 },
            .text = "Color" },
        Button(kIdReset, 10, 111, qn::ui::kIconReset, "Reset"),
        Button(qn::ui::kIdOk, 199, 111, qn::ui::kIconButtonOk, "Apply"),
        Button(qn::ui::kIdCancel, 261, 111, qn::ui::kIconButtonCancel, "Cancel"),
        SControlLayout { .id = kIdHelp, .kind = ControlKind::Button, .rect = { 311, 5, 13, 11 } },
    });
constexpr qn::ui::SWindowLayout kShadowLayout { qn::ui::LayoutUnits::DialogUnits, { 330, 130 }, kShadowControls };

// This order matches the aggregate order Placement() builds and the values array in ShowPlacement:
// angles X, Y, Z, offsets X, Y, zoom, perspective.
constexpr int kPlacementIds[] = { C3DSceneDlg::kIdAngleX, C3DSceneDlg::kIdAngleY, C3DSceneDlg::kIdAngleZ,
    C3DSceneDlg::kIdOffsetX, C3DSceneDlg::kIdOffsetY, C3DSceneDlg::kIdZoom, C3DSceneDlg::kIdPerspective };

// The rotate dialog's "Reset".
constexpr S3DPlacement kRotateReset {};

} // namespace

C3DSceneDlg::C3DSceneDlg(QWidget* parent, CEffectTarget* target)
    : CEffectDlg(parent, target)
{
    // Each timer fires once per start. Its timeout passes the timer's id to OnTimer; the id is
    // copied into the lambda so each timer keeps its own.
    for (auto [timer, id] : { std::pair { &m_create, kTimerCreate }, std::pair { &m_render, kTimerRender },
             std::pair { &m_rebuild, kTimerRebuild } }) {
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, id = id] { OnTimer(id); });
    }
}

C3DSceneDlg::~C3DSceneDlg() = default;

// Looks the slider up by id on every call; no pointer is cached.
CIconSlider* C3DSceneDlg::Slider(int id) const
{
    return qn::ui::LayoutControl<CIconSlider>(this, id);
}

S3DPlacement C3DSceneDlg::Placement() const
{
    return { Slider(kIdAngleX)->value(), Slider(kIdAngleY)->value(), Slider(kIdAngleZ)->value(),
        Slider(kIdOffsetX)->value(), Slider(kIdOffsetY)->value(), Slider(kIdZoom)->value(),
        Slider(kIdPerspective)->value() };
}

// Angles run from -kAngleMax to kAngleMax, offsets from -kOffsetMax to kOffsetMax, zoom from
// kZoomMin to kZoomMax starting at 100, and perspective from 0 to 100 starting at 80. Stored
// settings loaded afterwards replace these starting values.
void C3DSceneDlg::StylePlacementSliders()
{
    StyleSlider(Slider(kIdAngleX), -kAngleMax, kAngleMax, 0);
    StyleSlider(Slider(kIdAngleY), -kAngleMax, kAngleMax, 0);
    StyleSlider(Slider(kIdAngleZ), -kAngleMax, kAngleMax, 0);
    StyleSlider(Slider(kIdOffsetX), -kOffsetMax, kOffsetMax, 0);
    StyleSlider(Slider(kIdOffsetY), -kOffsetMax, kOffsetMax, 0);
    StyleSlider(Slider(kIdZoom), kZoomMin, kZoomMax, 100);
    StyleSlider(Slider(kIdPerspective), 0, 100, 80);
    StyleApplyCancel();
    StyleHelpButton();
}

// Sets the seven sliders in kPlacementIds order. With refresh set, it starts the rebuild timer so
// the preview catches up after its pause; OnInitDialog passes false because the create timer
// builds and renders the scene anyway.
void C3DSceneDlg::ShowPlacement(const S3DPlacement& placement, bool refresh)
{
    const int values[] = { placement.angleX, placement.angleY, placement.angleZ, placement.posX, placement.posY,
        placement.zoom, placement.perspective };
    for (size_t i = 0; i < std::size(kPlacementIds); ++i) {
        Slider(kPlacementIds[i])->setValue(values[i]);
        Slider(kPlacementIds[i])->update();
    }
    if (refresh)
        StartTimer(kTimerRebuild, kTimerRebuildMs);
}

// Any id other than the create or render timer selects the rebuild timer. Starting a running
// QTimer restarts its interval, so a burst of changes yields one action after the last.
void C3DSceneDlg::StartTimer(int id, int ms)
{
    QTimer& timer = id == kTimerCreate ? m_create : id == kTimerRender ? m_render : m_rebuild;
    timer.start(ms);
}

bool C3DSceneDlg::TimerRunning(int id) const
{
    const QTimer& timer = id == kTimerCreate ? m_create : id == kTimerRender ? m_render : m_rebuild;
    return timer.isActive();
}

void C3DSceneDlg::OnTimer(int id)
{
    // Without a session, no timer does anything.
    if (!Session())
        return;
    switch (id) {
    case kTimerCreate:
        m_create.stop();
        // The scene is built inside a preview pass from the image given. If Create fails, m_scene
        // keeps its previous value and nothing is rendered.
        Session()->Preview([this](CPaintDib& image) {
            auto scene = std::make_unique<C3DImageScene>();
            if (!scene->Create(image))
                return;
            m_scene = std::move(scene);
            m_scene->BuildQuad();
            BuildTexture();
            Render(image);
        });
        return;
    case kTimerRender:
        m_render.stop();
        // Rendering needs a scene that has a texture; before the create timer has succeeded, the
        // render timer does nothing.
        if (m_scene && m_scene->HasTexture())
            ShowPreview();
        return;
    case kTimerRebuild:
        m_rebuild.stop();
        // The quad and texture are rebuilt before rendering, so the preview picks up
        // texture-affecting changes such as blur and colour.
        if (m_scene && m_scene->HasTexture()) {
            m_scene->BuildQuad();
            BuildTexture();
            ShowPreview();
        }
        return;
    default:
        return;
    }
}

void C3DSceneDlg::ShowPreview()
{
    if (!m_scene || !Session())
        return;
    // A wait cursor is shown for the length of the render, and the override is removed right
    // after.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    Session()->Preview([this](CPaintDib& image) { Render(image); });
    QGuiApplication::restoreOverrideCursor();
}

void C3DSceneDlg::DrawPreview()
{
    // Apply keeps what the controls show, even when their pause has not ended yet.
    if (m_scene && m_scene->HasTexture())
        ShowPreview();
}

void C3DSceneDlg::OnCommand(int id)
{
    switch (id) {
    case kIdAngleX:
    case kIdAngleY:
    case kIdAngleZ:
    case kIdPerspective:
    case kIdZoom:
    case kIdOffsetX:
    case kIdOffsetY:
        // Each placement slider move restarts the render timer, so dragging renders once the
        // slider pauses for kTimerRenderMs.
        StartTimer(kTimerRender, kTimerRenderMs);
        return;
    default:
        CEffectDlg::OnCommand(id);
    }
}

C3DRotateDlg::C3DRotateDlg(QWidget* parent, CEffectTarget* target)
    : C3DSceneDlg(parent, target)
{
    m_strSection = k3DRotateSection;
    m_strHelpTopic = "3drotate.html";
    resize(kRotateLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(this, kRotateLayout);
}

bool C3DRotateDlg::OnInitDialog()
{
    CEffectDlg::OnInitDialog();
    qn::ui::TranslateDialog(g_languageManager, "3D_rotate", this);
    qn::ui::TranslateTooltips(g_languageManager, "3D_rotate", this);
    StylePlacementSliders();
    // Loads the default settings without a refresh; the create timer started next builds the first
    // preview.
    LoadSettings({}, false);
    StartTimer(kTimerCreate, kTimerCreateMs);
    return true;
}

void C3DRotateDlg::OnCommand(int id)
{
    switch (id) {
    case kIdReset:
        // Both Reset and XP style set a fixed placement and refresh through the rebuild timer.
        ShowPlacement(kRotateReset, true);
        return;
    case kIdXpStyle:
        ShowPlacement(kXpStylePlacement, true);
        return;
    default:
        C3DSceneDlg::OnCommand(id);
    }
}

void C3DRotateDlg::BuildTexture()
{
    m_scene->BuildTexture();
}

void C3DRotateDlg::Render(CPaintDib& image)
{
    m_scene->RenderRotated(Placement(), image);
}

void C3DRotateDlg::OnOK()
{
    SaveSettings({});
    CEffectDlg::OnOK();
}

void C3DRotateDlg::LoadSettings(const std::string& preset, bool refresh)
{
    ShowPlacement(Read3DRotateValues(preset), refresh);
}

void C3DRotateDlg::SaveSettings(const std::string& preset) const
{
    Write3DRotateValues(Placement(), preset);
}

C3DShadowDlg::C3DShadowDlg(QWidget* parent, CEffectTarget* target)
    : C3DSceneDlg(parent, target)
{
    m_strSection = k3DShadowSection;
    m_strHelpTopic = "3dshadow.html";
    resize(kShadowLayout.PixelSize(this));
    // The factory runs for the two Custom rows: the colour row gets a colour button, and the
    // other, the position row, gets a combo box whose item index is cast to EShadowPosition.
    qn::ui::CreateLayoutControls(this, kShadowLayout, [this](const SControlLayout& row) -> QWidget* {
        if (row.id == kIdColor) {
            m_color = new CColorButton(this);
            return m_color;
        }
        m_position = new QComboBox(this);
        m_position->addItems({ "Front", "Center", "Rear" });
        return m_position;
    });
    // m_position exists only after the factory has run. Choosing a position renders at once,
    // without a timer.
    connect(m_position, &QComboBox::activated, this, [this] { ShowPreview(); });
}

CButtonST* C3DShadowDlg::OutsideButton() const
{
    return qn::ui::LayoutControl<CButtonST>(this, kIdOutside);
}

bool C3DShadowDlg::OnInitDialog()
{
    CEffectDlg::OnInitDialog();
    qn::ui::TranslateDialog(g_languageManager, "3D_shadow", this);
    qn::ui::TranslateTooltips(g_languageManager, "3D_shadow", this);
    StyleSlider(Slider(kIdBlur), 0, 100, 20);
    StyleSlider(Slider(kIdTransparency), 0, 100, 30);
    StylePlacementSliders();
    LoadSettings({}, false);
    StartTimer(kTimerCreate, kTimerCreateMs);
    return true;
}

void C3DShadowDlg::Show(const S3DShadowValues& values, bool refresh)
{
    for (auto [id, value] : { std::pair { kIdBlur, values.blur }, std::pair { kIdTransparency, values.transparency } }) {
        Slider(id)->setValue(value);
        Slider(id)->update();
    }
    m_color->SetColor(values.color);
    ShowSwitch(OutsideButton(), values.outside);
    // The enum value is shown as the combo box index.
    m_position->setCurrentIndex(int(values.position));
    ShowPlacement(values.placement, refresh);
}

S3DShadowValues C3DShadowDlg::Values() const
{
    // The combo index is clamped to 0..2, so an index of -1, meaning no current item, reads as
    // position 0.
    return { Placement(), Slider(kIdBlur)->value(), Slider(kIdTransparency)->value(), m_color->GetFaceColor(),
        OutsideButton()->GetCheck(), EShadowPosition(std::clamp(m_position->currentIndex(), 0, 2)) };
}

void C3DShadowDlg::OnCommand(int id)
{
    switch (id) {
    case kIdTransparency:
        // Transparency only changes how the scene is rendered, so the render timer is enough.
        StartTimer(kTimerRender, kTimerRenderMs);
        return;
    case kIdBlur:
        // Blur feeds the shadow texture, so it restarts the rebuild timer with its own pause.
        StartTimer(kTimerRebuild, kTimerBlurMs);
        return;
    case kIdColor:
        if (!m_color->IsFinalChoice()) {
            // A colour picked live from the screen: wait for the pause.
            StartTimer(kTimerRebuild, kTimerRebuildMs);
        } else if (m_scene) {
            // A final colour choice rebuilds the texture and renders at once, provided a scene
            // exists.
            BuildTexture();
            ShowPreview();
        }
        return;
    case kIdOutside:
        // Flips the outside switch and renders at once.
        ShowSwitch(OutsideButton(), !OutsideButton()->GetCheck());
        ShowPreview();
        return;
    case kIdReset:
        // Shows default-constructed shadow values and refreshes through the rebuild timer.
        Show(S3DShadowValues {}, true);
        return;
    default:
        C3DSceneDlg::OnCommand(id);
    }
}

void C3DShadowDlg::BuildTexture()
{
    // The shadow texture depends on colour and blur, which is why changes to either lead to a
    // rebuild.
    m_scene->BuildShadowTexture(m_color->GetFaceColor(), Slider(kIdBlur)->value());
}

void C3DShadowDlg::Render(CPaintDib& image)
{
    // Renders with the full value set: placement, blur, transparency, colour, outside and
    // position.
    m_scene->RenderShadow(Values(), image);
}

void C3DShadowDlg::OnOK()
{
    SaveSettings({});
    CEffectDlg::OnOK();
}

void C3DShadowDlg::LoadSettings(const std::string& preset, bool refresh)
{
    Show(Read3DShadowValues(preset), refresh);
}

void C3DShadowDlg::SaveSettings(const std::string& preset) const
{
    Write3DShadowValues(Values(), preset);
}
