/*
 * Text tool panel: an edit holds the text the canvas draws, a font is chosen through QFontDialog,
 * and a switch shows that font in the edit. The font is kept as a LOGFONT and converted to and
 * from QFont by FontOfLogFont and LogFontOfFont. InitControls loads the text, the canvas's font, a
 * stored font when one is accepted, and the preview switch; it pushes text and font to the canvas
 * through EditPaint and only then connects textChanged. Each later edit or font choice pushes both
 * again. The destructor saves text, font and switch, but only for a panel that was initialised.
 */
#include "canvas/widgets/EnterTextDlg.h"

#include "canvas/ImagePaintArea.h"
#include "platform/AppProfile.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"
#include "ui/EditControls.h"
#include "ui/UiText.h"

#include <QFontDialog>
#include <QPlainTextEdit>
#include <cmath>

namespace {

constexpr const char* kSection = "Text properties dialog";

using qn::ui::ControlKind;
using qn::ui::SControlLayout;

// 139 x 67 dialog units; the edit follows every edge, the buttons their corners.
constexpr SControlLayout kControls[] = {
    PanelCaption(139, "Text properties"),
    PanelPin(139),
    PanelHelp(139),
    { .id = CEnterTextDlg::kIdText, .kind = ControlKind::MultiLineEdit, .rect = { 4, 18, 131, 30 },
        .topLeft = ANCHOR_TOP_LEFT, .bottomRight = ANCHOR_BOTTOM_RIGHT },
    { .id = CEnterTextDlg::kIdPreview, .kind = ControlKind::Button, .rect = { 4, 51, 62, 13 },
        .topLeft = ANCHOR_BOTTOM_LEFT, .bottomRight = ANCHOR_BOTTOM_LEFT, .icon = kIconSwitchOn, .text = "Preview" },
    { .id = CEnterTextDlg::kIdFont, .kind = ControlKind::Button, .rect = { 73, 51, 62, 13 },
        .topLeft = ANCHOR_BOTTOM_RIGHT, .bottomRight = ANCHOR_BOTTOM_RIGHT, .icon = CEnterTextDlg::kIconFont,
        .text = "Font ..." },
};
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 139, 67 }, kControls };

// Empty when the dialog is cancelled; otherwise the chosen QFont is written into a copy of the
// current LOGFONT, which keeps its other fields.
std::optional<LOGFONT> ChooseFontWithDialog(QWidget* parent, const LOGFONT& font)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, FontOfLogFont(font), parent);
    if (!ok)
        return std::nullopt;
    return LogFontOfFont(chosen, font);
}

} // namespace

QFont FontOfLogFont(const LOGFONT& logFont)
{
    QFont font(QString::fromStdString(logFont.FaceName()));
    // Negative heights are the em size, positive ones the cell; both are near enough on screen.
    if (logFont.lfHeight != 0)
        font.setPixelSize(std::max(1, std::abs(logFont.lfHeight)));
    // LOGFONT weights outside 100..900, such as 0, are clamped into QFont's range.
    font.setWeight(QFont::Weight(std::clamp(int(logFont.lfWeight), 100, 900)));
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    return font;
}

LOGFONT LogFontOfFont(const QFont& font, const LOGFONT& base)
{
    LOGFONT out = base;
    int pixels = font.pixelSize();
    if (pixels <= 0)
        pixels = int(std::lround(font.pointSizeF() * 96.0 / 72.0));
    out.lfHeight = -std::max(1, pixels);
    out.lfWidth = 0;
    out.lfWeight = int(font.weight());
    out.lfItalic = font.italic() ? 1 : 0;
    out.lfUnderline = font.underline() ? 1 : 0;
    out.lfStrikeOut = font.strikeOut() ? 1 : 0;
    out.SetFaceName(font.family().toStdString());
    return out;
}

CEnterTextDlg::CEnterTextDlg(QWidget* parent, CImagePaintArea& canvas)
    : CCanvasToolPanel(parent, canvas, kSection, "text.html", "Text", kLayout)
    , m_chooseFont(ChooseFontWithDialog)
    , m_edit(qn::ui::LayoutControl<QPlainTextEdit>(this, kIdText))
{
    m_bResizable = true;
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Enter starts a new line, Tab moves on.
    m_edit->setTabChangesFocus(true);
    CNewEdit::Attach(m_edit);
}

CEnterTextDlg::~CEnterTextDlg()
{
    if (!IsInitialised())
        return;
    WriteProfileInt(m_strName, "Preview font", PreviewOn() ? 1 : 0);
    const auto stored = m_logFont.ToStored();
    WriteProfileBinary(m_strName, "Font", stored);
    WriteProfileString(m_strName, "Text", m_strText);
}

bool CEnterTextDlg::PreviewOn() const
{
    return Button(kIdPreview)->GetCheck();
}

void CEnterTextDlg::InitControls()
{
    m_strText = ReadProfileText(m_strName, "Text", "Text");
    m_logFont = Paint().font;
    {
        // Blocked so that filling the edit raises no textChanged for any listener already
        // attached.
        const QSignalBlocker quiet(m_edit);
        m_edit->setPlainText(qn::ui::ToQt(m_strText));
    }
    ShowSwitch(Button(kIdPreview), ReadProfileFlag(m_strName, "Preview font", true));
    std::vector<uint8_t> stored;
    // Both size bounds are kStoredSize. A stored font that is read and accepted by FromStored
    // replaces the canvas's font; otherwise the canvas's font stays.
    if (ReadProfileBytes(m_strName, "Font", stored, LOGFONT::kStoredSize, LOGFONT::kStoredSize))
        if (const auto font = LOGFONT::FromStored(stored))
            m_logFont = *font;
    EditPaint([this](SPaintSettings& paint) {
        paint.text = m_strText;
        paint.font = m_logFont;
    });
    ShowFontInEdit();
    // Connected only after the edit is filled, so loading is never taken as the user's edit.
    connect(m_edit, &QPlainTextEdit::textChanged, this, &CEnterTextDlg::OnChangeText);
    m_edit->setFocus();
}

void CEnterTextDlg::OnCommand(int id)
{
    switch (id) {
    case kIdFont:
        OnFont();
        return;
    case kIdPreview:
        OnPreviewFont();
        return;
    default:
        CCanvasToolPanel::OnCommand(id);
    }
}

void CEnterTextDlg::OnChangeText()
{
    m_strText = qn::ui::FromQt(m_edit->toPlainText());
    EditPaint([this](SPaintSettings& paint) {
        paint.text = m_strText;
        paint.font = m_logFont;
    });
}

void CEnterTextDlg::OnFont()
{
    const std::optional<LOGFONT> chosen = m_chooseFont(this, m_logFont);
    if (!chosen)
        return;
    m_logFont = *chosen;
    // Pushes the current text, with the new font, to the canvas.
    OnChangeText();
    // With preview off the edit keeps its plain font, so only a preview needs refreshing.
    if (PreviewOn())
        ShowFontInEdit();
}

void CEnterTextDlg::OnPreviewFont()
{
    ShowSwitch(Button(kIdPreview), !PreviewOn());
    ShowFontInEdit();
    m_edit->setFocus();
}

void CEnterTextDlg::ShowFontInEdit()
{
    // With preview off the edit takes the parent's font, or the panel's own font when there is no
    // parent.
    m_edit->setFont(PreviewOn() ? FontOfLogFont(m_logFont) : (parentWidget() ? parentWidget()->font() : font()));
}
