/*
 * Drives the Qt popup that shows the palette laid out by ColourPopupCells and, in its expanded
 * form, a colour field with RGB/HLS and hex edits beside it. Create stores the colours and texts,
 * reads the colour mode and history from the profile section, computes the layout, builds the
 * children and shows the popup. Arrow keys (OnCellKey) and the edits move the hot cell through
 * ChangeSelection, which emits SelChange. EndSelection finishes once: it may run the colour dialog
 * for the compact custom cell, records an accepted colour in the history and closes the dialog.
 * PickModal runs that loop and returns the result, and m_busy and m_ended keep the popup from
 * ending twice or while the colour dialog is open.
 */
#include "ui/ColourPopupXP.h"

#include "image/ColorValue.h"
#include "platform/AppProfile.h"
#include "ui/ColorSelectorST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/EditControls.h"
#include "ui/GdiPaint.h"
#include "ui/IconResources.h"
#include "ui/Ports.h"
#include "ui/UiText.h"
#include "ui/WindowDpi.h"

#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace qn::ui;

// Ids below kFirstSystemCursor are loaded as a cursor resource; this default is not below it, so
// the eyedropper uses Qt's cross cursor.
int g_colourEyedropperCursorId = 32515;
// 0 means LayOut loads no eyedropper icon.
int g_colourEyedropperIconId = 0;

namespace {

// The three component edits take 1002 to 1004 and their labels 1005 to 1007.
constexpr int kIdField = 1000;
constexpr int kIdModeButton = 1001;
constexpr int kIdComponentFirst = 1002;
constexpr int kIdComponentLabelFirst = 1005;
constexpr int kIdHexEdit = 1008;
constexpr int kIdHexLabel = 1009;
constexpr int kFirstSystemCursor = 32512;
// Profile value holding the component mode, 0 for RGB and 1 for HLS.
constexpr const char* kColourModeValue = "COLOR_MODE";
constexpr Qt::WindowFlags kPopupFlags = Qt::Popup | Qt::FramelessWindowHint;

// Six uppercase hex digits, red first: 255, 128, 0 gives "FF8000", and the 8-byte buffer holds
// those six and the terminator.
std::string HexOf(CColorValue value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", value.GetRed(), value.GetGreen(), value.GetBlue());
    return text;
}

} // namespace

// Builds and shows at once; the default constructor leaves Create to a later call.
CColourPopupXP::CColourPopupXP(QPoint at, COLORREF colour, COLORREF defaultColour, QWidget* owner,
    const std::string& defaultText, const std::string& customText, const std::string& historyText,
    const std::string& section)
    : QDialog(owner, kPopupFlags)
{
    Initialise();
    Create(at, colour, defaultColour, owner, defaultText, customText, historyText, section);
}

CColourPopupXP::CColourPopupXP()
    : QDialog(nullptr, kPopupFlags)
{
    Initialise();
}

// Mouse tracking delivers hover moves with no button held; the cap at 100 changes the shared cell
// count for every popup.
void CColourPopupXP::Initialise()
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_eyedropperCursor = g_colourEyedropperCursorId < kFirstSystemCursor
        ? LoadCursorResource(unsigned(g_colourEyedropperCursorId))
        : QCursor(Qt::CrossCursor);
    g_colourCellCount = std::min(g_colourCellCount, 100);
}

bool CColourPopupXP::Create(QPoint at, COLORREF colour, COLORREF defaultColour, QWidget* owner,
    const std::string& defaultText, const std::string& customText, const std::string& historyText,
    const std::string& section)
{
    // m_field exists only after CreateChildren, so a second Create returns false and changes
    // nothing.
    if (m_field)
        return false;
    // Reparents with kPopupFlags so the popup stays a frameless popup under the new owner.
    if (parentWidget() != owner)
        setParent(owner, kPopupFlags);
    m_initialColour = m_currentColour = colour;
    m_defaultColour = defaultColour;
    m_defaultText = defaultText;
    m_customText = customText;
    m_historyCaption = historyText;
    m_section = section;
    if (owner)
        setFont(owner->font());
    // The mode comes from the section through ReadProfileIntInRange, and the section's history
    // replaces the shared one.
    if (!m_section.empty()) {
        m_colourMode = ReadProfileIntInRange(m_section, kColourModeValue, 0, 0, 1);
        LoadHistoryColors(m_section);
    }

    // Layout comes before the children, which PlaceChildren positions from m_layout; Rules()
    // depends on the texts stored above.
    LayOut(owner);
    CreateChildren();
    if (m_expanded)
        PlaceChildren();
    m_chosenCell = FindCellFromColour(colour, m_defaultColour, Rules());
    // Flipping the mode and then calling OnModeButton flips it back, so the stored mode stays
    // while labels, validators, button text and the edits' values are set up.
    if (m_expanded) {
        m_colourMode = 1 - m_colourMode;
        OnModeButton();
    }

    PlaceOnScreen(at, owner);
    show();
    activateWindow();
    setFocus();
    return true;
}

CColourPopupXP::~CColourPopupXP() = default;

// Scales a design cell of 24 and margin of 2 by the owner's DPI against kDesignDpi, keeping at
// least 5 pixels inside a cell: a cell of 8 with margin 1 leaves 4, so the cell becomes 9.
void CColourPopupXP::LayOut(const QWidget* owner)
{
    const PackedDpi dpi = WindowPackedDpi(owner);
    const int dpiX = int(PackedDpiX(dpi)), dpiY = int(PackedDpiY(dpi));
    if (g_colourEyedropperIconId != 0) {
        m_iconSize = QSize(MulDivRound(16, dpiX, kDesignDpi), MulDivRound(16, dpiY, kDesignDpi));
        CWindowDpi(owner).LoadScaledIcon(
            unsigned(g_colourEyedropperIconId), m_iconSize.width(), m_iconSize.height(), &m_eyedropperIcon);
    }
    int cell = MulDivRound(24, dpiX, kDesignDpi);
    const int margin = MulDivRound(2, dpiX, kDesignDpi);
    if (cell - 2 * margin - 2 < 5)
        cell = 2 * margin + 7;

    const QFontMetrics metrics(font());
    STextMeasures text;
    text.charWidth = metrics.horizontalAdvance(QStringLiteral("X"));
    text.charHeight = metrics.height();
    // Only non-empty texts count; with both empty, widestText and tallestText stay 0 and the top
    // row gets no text height.
    text.hasText = !m_customText.empty() || !m_defaultText.empty();
    for (const std::string* s : { &m_customText, &m_defaultText })
        if (!s->empty()) {
            text.widestText = std::max(text.widestText, metrics.horizontalAdvance(ToQt(*s)));
            text.tallestText = std::max(text.tallestText, metrics.height());
        }
    m_layout = LayoutPopup(cell, margin, text, Rules(), m_expanded);
}

// Uses the screen under the point, else the primary screen; with no screen at all the work area is
// the popup's own rect at `at`, so PlacePopup leaves it where asked.
void CColourPopupXP::PlaceOnScreen(QPoint at, const QWidget* owner)
{
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect work
        = screen ? screen->availableGeometry() : QRect(at, QSize(m_layout.width, m_layout.height));
    const POINT place = PlacePopup(ToRect(work), POINT { at.x(), at.y() },
        SIZE { m_layout.width, m_layout.height }, owner ? owner->height() : 0);
    setGeometry(place.x, place.y, m_layout.width, m_layout.height);
}

// The default cell exists only with a default text; the custom cell with a custom text or in the
// expanded form, where it is the preview strip.
SCellRules CColourPopupXP::Rules() const
{
    SCellRules rules;
    rules.hasDefault = !m_defaultText.empty();
    rules.hasCustom = !m_customText.empty() || m_expanded;
    return rules;
}

void CColourPopupXP::CreateChildren()
{
    // The field is made in both forms; every other child only when expanded.
    m_field = new CColorSelectorST(this);
    SetControlId(m_field, kIdField);
    m_field->SetFieldOrientation(false, false);
    m_field->SetColor(m_initialColour, false, true);
    m_field->installEventFilter(this);
    if (!m_expanded) {
        // The compact form keeps the field only for the eyedropper's colour.
        m_field->hide();
        return;
    }
    m_modeButton = new QPushButton(QStringLiteral("HSL"), this);
    SetControlId(m_modeButton, kIdModeButton);
    // The lambdas capture this; the children have the popup as parent.
    connect(m_modeButton, &QPushButton::clicked, this, [this] { OnCommand(kIdModeButton); });
    for (int i = 0; i < 3; ++i) {
        m_componentLabels[i] = new QLabel(QString(QChar("RGB"[i])), this);
        SetControlId(m_componentLabels[i], kIdComponentLabelFirst + i);
    }
    for (int i = 0; i < 3; ++i) {
        m_componentEdits[i] = new CEditEx(this);
        SetControlId(m_componentEdits[i], kIdComponentFirst + i);
        m_componentEdits[i]->setAlignment(Qt::AlignRight);
        connect(m_componentEdits[i], &CEditEx::Changed, this, [this] { OnComponentChanged(); });
    }
    m_hexLabel = new QLabel(QStringLiteral("HEX#"), this);
    SetControlId(m_hexLabel, kIdHexLabel);
    m_hexEdit = new CEditEx(this);
    SetControlId(m_hexEdit, kIdHexEdit);
    m_hexEdit->setAlignment(Qt::AlignRight);
    connect(m_hexEdit, &CEditEx::Changed, this, [this] { OnHexChanged(); });
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(m_okButton, kIdOk);
    // Neither button turns into the dialog's default when focused.
    m_okButton->setAutoDefault(false);
    m_modeButton->setAutoDefault(false);
    connect(m_okButton, &QPushButton::clicked, this, [this] { OnCommand(kIdOk); });
    // Filters events from every child except the field, which got its filter above.
    for (QWidget* child : findChildren<QWidget*>())
        if (child != m_field)
            child->installEventFilter(this);
}

// Needs the expanded form, where all these children exist.
void CColourPopupXP::PlaceChildren()
{
    const SPopupLayout& l = m_layout;
    m_okButton->setGeometry(ToQRect(l.ok));
    m_hexLabel->setGeometry(ToQRect(l.hexLabel));
    m_hexEdit->setGeometry(ToQRect(l.hex));
    m_field->setGeometry(ToQRect(l.field));
    m_modeButton->setGeometry(ToQRect(l.modeButton));
    for (int i = 0; i < 3; ++i) {
        m_componentLabels[i]->setGeometry(ToQRect(l.componentLabels[i]));
        m_componentEdits[i]->setGeometry(ToQRect(l.componentEdits[i]));
    }
}

// Runs the modal loop unless the popup has already ended; any end that was not accepted gives
// kNoColour.
COLORREF CColourPopupXP::PickModal()
{
    if (!m_ended)
        GetModalRunner().RunModal(*this);
    return m_ended && m_accepted ? m_currentColour : kNoColour;
}

void CColourPopupXP::OnCommand(int id)
{
    if (id == kIdField)
        OnFieldChanged();
    else if (id == kIdModeButton)
        OnModeButton();
    else if (id == kIdOk) {
        // OK counts as choosing the custom cell, so EndSelection takes the field's colour in the
        // expanded form.
        m_hotCell = kCellCustom;
        EndSelection(true);
    }
}

void CColourPopupXP::ChangeSelection(int index)
{
    // Clears m_hotCell before repainting so the old cell draws unframed, then repaints the new
    // one.
    if (m_hotCell != kCellNone) {
        const RECT old = GetCellRect(m_layout, m_hotCell);
        m_hotCell = kCellNone;
        update(ToQRect(old));
    }
    // An index past g_colourCellCount becomes the custom cell.
    if (index > g_colourCellCount)
        index = kCellCustom;
    m_hotCell = index;
    update(ToQRect(GetCellRect(m_layout, index)));
    // SelChange reports the default colour for the default cell, a colour cell's colour, else the
    // initial colour; kCellNone also marks the current colour as none, while custom and eyedropper
    // leave it.
    COLORREF sent = m_initialColour;
    if (index == kCellDefault) {
        m_currentColour = sent = m_defaultColour;
    } else if (index == kCellNone) {
        m_currentColour = kNoCurrent;
    } else if (index >= 0) {
        m_currentColour = sent = CellColour(index);
    }
    emit SelChange(sent);
}

void CColourPopupXP::EndSelection(bool accept)
{
    // Ends once only, and not while the colour dialog runs.
    if (m_ended || m_busy)
        return;
    if (!m_section.empty())
        WriteProfileInt(m_section, kColourModeValue, m_colourMode);
    // In the compact form the custom cell opens the colour dialog, whose outcome decides
    // acceptance; the eyedropper, and the custom cell when expanded, take the field's colour with
    // the top byte cleared.
    if (accept && m_hotCell == kCellCustom && !m_expanded)
        accept = RunColourDialog();
    else if (accept && (m_hotCell == kCellEyedropper || m_hotCell == kCellCustom))
        m_currentColour = m_field->m_leftColor.GetColorRef() & 0xFFFFFF;
    // An accepted colour goes to the front of the history, saved when there is a section; a cancel
    // restores the initial colour before it is reported.
    if (accept) {
        AddHistoryColor(m_currentColour);
        if (!m_section.empty())
            SaveHistoryColors(m_section);
    } else {
        m_currentColour = m_initialColour;
    }
    m_ended = true;
    m_accepted = accept;
    if (accept)
        emit SelEndOk(m_currentColour);
    else
        emit SelEndCancel(m_currentColour);
    done(accept ? QDialog::Accepted : QDialog::Rejected);
}

bool CColourPopupXP::RunColourDialog()
{
    // m_busy keeps reject and EndSelection from closing the popup while the dialog's loop runs.
    m_busy = true;
    // The dialog takes the popup's place: a popup would keep the pointer from it.
    hide();
    // Starts from the initial colour, not the hovered one.
    QColorDialog dialog(ToQColor(m_initialColour), this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Custom colours are filled from the section, white for an empty one, and written back whether
    // or not a colour was chosen; SaveCustomColors keeps nothing for an empty section.
    const std::array<COLORREF, kCustomColours> stored = LoadCustomColors(m_section);
    for (int i = 0; i < kCustomColours; ++i)
        QColorDialog::setCustomColor(i, ToQColor(stored[size_t(i)]));
    const bool chosen = GetModalRunner().RunModal(dialog) == QDialog::Accepted;
    std::array<COLORREF, kCustomColours> custom {};
    for (int i = 0; i < kCustomColours; ++i)
        custom[size_t(i)] = ToColorRef(QColorDialog::customColor(i));
    SaveCustomColors(m_section, custom);
    if (chosen)
        m_currentColour = ToColorRef(dialog.selectedColor());
    m_busy = false;
    return chosen;
}

// Escape is ignored while the dialog runs; while picking it ends picking and keeps the popup open;
// otherwise it cancels.
void CColourPopupXP::reject()
{
    if (m_busy)
        return;
    if (m_picking) {
        EndPicking(false);
        return;
    }
    EndSelection(false);
}

void CColourPopupXP::OnFieldChanged()
{
    // Takes focus back from a line edit before the edits' texts are rewritten.
    if (qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        setFocus();
    if (m_expanded) {
        m_hexEdit->SetText(HexOf(m_field->m_leftColor));
        UpdateComponentEdits();
        // While picking, the hot cell stays; otherwise the selection leaves the palette, which
        // also marks the current colour as none.
        if (!m_picking)
            ChangeSelection(kCellNone);
    }
    // The preview strip shows the field's colour, so it is repainted in both forms.
    update(ToQRect(m_layout.custom));
}

// Labels become H, L, S or R, G, B; only RGB gets a digits-only validator, owned by its edit.
void CColourPopupXP::OnModeButton()
{
    m_colourMode = 1 - m_colourMode;
    const bool hls = m_colourMode == 1;
    for (int i = 0; i < 3; ++i) {
        m_componentLabels[i]->setText(QString(QChar((hls ? "HLS" : "RGB")[i])));
        m_componentEdits[i]->setValidator(hls
                ? nullptr
                : new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9]*")), m_componentEdits[i]));
    }
    // The button names the mode it switches to.
    m_modeButton->setText(hls ? QStringLiteral("RGB") : QStringLiteral("HLS"));
    OnFieldChanged();
}

void CColourPopupXP::UpdateComponentEdits()
{
    CColorValue value = m_field->m_leftColor;
    char text[3][32];
    // Mode 0 shows channels of 0 to 255; mode 1 shows the hue rounded and lightness and saturation
    // as rounded percentages, so 0.503 prints "50".
    if (m_colourMode == 0) {
        std::snprintf(text[0], sizeof text[0], "%d", value.GetRed());
        std::snprintf(text[1], sizeof text[1], "%d", value.GetGreen());
        std::snprintf(text[2], sizeof text[2], "%d", value.GetBlue());
    } else {
        std::snprintf(text[0], sizeof text[0], "%g", std::round(value.GetHue()));
        std::snprintf(text[1], sizeof text[1], "%g", std::round(value.GetLightness() * 100));
        std::snprintf(text[2], sizeof text[2], "%g", std::round(value.GetSaturation() * 100));
    }
    for (int i = 0; i < 3; ++i)
        m_componentEdits[i]->SetText(text[i]);
}

void CColourPopupXP::OnComponentChanged()
{
    std::string text[3];
    for (int i = 0; i < 3; ++i)
        text[i] = m_componentEdits[i]->GetText();
    CColorValue value = m_field->m_leftColor;
    if (m_colourMode == 0) {
        // strtol reads leading digits, empty or non-numeric text gives 0, and the result is
        // clamped, so "300" becomes 255.
        auto channel = [](const std::string& s) {
            return int(std::clamp(std::strtol(s.c_str(), nullptr, 10), 0L, 255L));
        };
        value.SetRgb(channel(text[0]), channel(text[1]), channel(text[2]));
    } else {
        // Lightness and saturation are typed as percentages, so "50" becomes 0.5.
        value.SetHls(
            std::atof(text[0].c_str()), std::atof(text[1].c_str()) / 100, std::atof(text[2].c_str()) / 100);
    }
    m_hexEdit->SetText(HexOf(value));
    m_field->SetColorValue(value, true, false);
    // Typing makes the custom cell hot, which reports the initial colour through SelChange.
    ChangeSelection(kCellCustom);
}

void CColourPopupXP::OnHexChanged()
{
    const std::string text = m_hexEdit->GetText();
    // Only a complete six-character text is applied; shorter or longer input waits.
    if (text.size() != 6)
        return;
    int channel[3];
    for (int i = 0; i < 3; ++i)
        channel[i] = int(std::strtol(text.substr(2 * i, 2).c_str(), nullptr, 16));
    m_field->SetColor(Rgb(channel[0], channel[1], channel[2]), true, false);
    UpdateComponentEdits();
    ChangeSelection(kCellCustom);
}

void CColourPopupXP::OnCellKey(ECellKey key)
{
    // Uses the current rules, so the reachable non-colour cells follow the texts and the form.
    ChangeSelection(NextCell(m_hotCell, key, Rules()));
}

// Loads the current colour into the field, then refreshes the edits and the preview through
// OnFieldChanged.
void CColourPopupXP::LoadCurrentIntoField()
{
    m_field->SetColor(m_currentColour, true, true);
    OnFieldChanged();
}
