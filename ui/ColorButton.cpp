#include "ui/ColorButton.h"

#include "image/ColorValue.h"
#include "ui/ButtonStyle.h"
#include "ui/CommandTarget.h"
#include "ui/IconResources.h"
#include "ui/Ports.h"
#include "ui/ScreenSampler.h"

#include <QMouseEvent>

using namespace qn::ui;

namespace {

// A flat face in the colour inside a ring of the toolbar colour, with a black middle ring while
// hot or pressed: the swatch shows its colour whatever the interface's button style.
const SButtonStyle kSwatchStyle { { SButtonStateStyle { { -64, 48, 0, -32, 0, 0 } },
    SButtonStateStyle { { -64, 48, -255, -255, 0, 0 } },
    SButtonStateStyle { { -64, 48, -255, -255, 0, 0 } } } };

// Puts the interface settings back however painting ends.
class ScopedSwatchSettings
{
public:
    ScopedSwatchSettings()
        : m_style(g_buttonsStyle)
        , m_background(g_buttonsBackground)
    {
        g_buttonsStyle = kSwatchStyle;
        g_buttonsBackground = kFillFlat;
    }
    ~ScopedSwatchSettings()
    {
        g_buttonsStyle = m_style;
        g_buttonsBackground = m_background;
    }
    ScopedSwatchSettings(const ScopedSwatchSettings&) = delete;
    ScopedSwatchSettings& operator=(const ScopedSwatchSettings&) = delete;

private:
    SButtonStyle m_style;
    int m_background;
};

} // namespace

CColorButton::CColorButton(QWidget* parent)
    : CButtonST(parent)
{
    // The parent hears of the button only through the commands it posts, after the colour
    // is set, never of the plain click that opens the popup.
    setProperty("qnCommandConnected", true);
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

void CColorButton::SetColor(COLORREF colour, bool redraw)
{
    SetFaceColor(colour, false);
    CColorValue value(colour);
    SetTextColor(value.GetLuma() <= 128 ? 0xFFFFFF : 0x000000, false);
    if (redraw)
        update();
}

void CColorButton::OnClicked()
{
    const COLORREF chosen
        = GetColourPicker().PickColour(this, mapToGlobal(QPoint(0, height())), GetFaceColor());
    if (chosen == kNoColour)
        return;
    SetColor(chosen, true);
    PostCommand(this);
}

void CColorButton::paintEvent(QPaintEvent* event)
{
    SetHotFaceColor(GetFaceColor(), false);
    ScopedSwatchSettings swatch;
    CButtonST::paintEvent(event);
}

void CColorButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_bPicked = false;
        m_pressColor = GetFaceColor();
        m_dragState = -1;
        m_nMenuResult = 0;
    }
    CButtonST::mousePressEvent(event);
}

void CColorButton::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        m_bPicked = false;
        if (m_dragState >= 0) {
            m_pressColor = GetFaceColor();
            m_dragState = -1;
            m_nMenuResult = 0;
        }
        if (!rect().contains(event->position().toPoint())) {
            if (auto colour = GetScreenSampler().ColorAt(event->globalPosition().toPoint()))
                SetColor(*colour, true);
            setCursor(LoadCursorResource(kCursorColourPicker));
        } else {
            SetColor(m_pressColor, true);
            setCursor(Qt::ArrowCursor);
        }
        PostCommand(this);
    }
    CButtonST::mouseMoveEvent(event);
}

void CColorButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QPushButton::mouseReleaseEvent(event);
        return;
    }
    unsetCursor();
    if (rect().contains(event->position().toPoint())) {
        SetColor(m_pressColor, true);
        m_dragState = 1;
    } else {
        m_dragState = 0;
        m_bPicked = true;
        PostCommand(this);
    }
    // The drag state is the command of this release: 1 for a click, 0 for a pick outside.
    m_nMenuResult = static_cast<unsigned>(m_dragState);
    // The swatch has no menu: the plain button's release runs the click, which opens the popup.
    QPushButton::mouseReleaseEvent(event);
}
