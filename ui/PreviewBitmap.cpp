/*
 * A preview button drawn by DrawPreviewPicture into a CDib at widget size on each paint, over a
 * chosen background colour. The background comes from a context menu of fixed swatches or from the
 * colour picker port. The picker opens on a custom-colour command or after a double-click's
 * release. In navigator mode a left press and drag hand the image point under the mouse to the
 * m_centreCanvasOn callback.
 */
#include "ui/PreviewBitmap.h"

#include "image/Dib.h"
#include "support/LanguageManager.h"
#include "ui/ControlId.h"
#include "ui/DibImage.h"
#include "ui/MenuStyle.h"
#include "ui/Ports.h"
#include "ui/Translate.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

struct SBackgroundChoice
{
    int command;
    const char* text;
    COLORREF color;
};
// Colours are COLORREF values with red in the low byte, as ToQColor reads them: "Blue" 0x7F0000
// becomes QColor(0, 0, 127).
constexpr SBackgroundChoice kChoices[] = {
    { CPreviewBitmap::kCmdWhite, "White", 0xFFFFFF },
    { CPreviewBitmap::kCmdGray, "Gray", 0xC0C0C0 },
    { CPreviewBitmap::kCmdDarkGray, "Dark Gray", 0x7F7F7F },
    { CPreviewBitmap::kCmdBlack, "Black", 0x000000 },
    { CPreviewBitmap::kCmdBlue, "Blue", 0x7F0000 },
};

QColor ToQColor(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QIcon Swatch(COLORREF color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(ToQColor(color));
    QPainter p(&pixmap);
    p.setPen(Qt::darkGray);
    // A 1-pixel pen on a 15×15 rectangle covers exactly the outer pixels of the 16×16 swatch.
    p.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

} // namespace

CPreviewBitmap::CPreviewBitmap(QWidget* parent)
    : CButtonST(parent)
{
}

bool CPreviewBitmap::HasImage() const
{
    return m_pImage && m_pImage->GetWidth() > 0;
}

POINT CPreviewBitmap::ClientToImage(int x, int y) const
{
    if (!HasImage())
        return {};
    return PreviewClientToImage(x, y, width(), height(), m_pImage->GetWidth(), m_pImage->GetHeight());
}

void CPreviewBitmap::PickBackgroundColour()
{
    const COLORREF chosen
        = qn::ui::GetColourPicker().PickColour(this, mapToGlobal(QPoint(10, 10)), m_backgroundColor);
    // A dismissed picker leaves the background as it was.
    if (chosen == qn::ui::kNoColour)
        return;
    m_backgroundColor = chosen;
    update();
}

void CPreviewBitmap::OnMenuCommand(int id)
{
    if (id == kCmdCustomColor) {
        PickBackgroundColour();
        return;
    }
    // Ids matching no choice change nothing.
    for (const SBackgroundChoice& choice : kChoices)
        if (choice.command == id) {
            m_backgroundColor = choice.color;
            update();
        }
}

void CPreviewBitmap::ShowContextMenu(QPoint at)
{
    QMenu menu(this);
    for (const SBackgroundChoice& choice : kChoices)
        qn::ui::SetCommandId(menu.addAction(Swatch(choice.color), QString::fromUtf8(choice.text)), choice.command);
    menu.addSeparator();
    qn::ui::SetCommandId(menu.addAction(QStringLiteral("Custom color ...")), kCmdCustomColor);
    // The menu's texts are translated after it is built, from the "Preview_bitmap" section.
    qn::ui::TranslateMenu(g_languageManager, "Preview_bitmap", &menu);
    menu.setStyle(&MenuStyle());
    if (QAction* chosen = menu.exec(mapToGlobal(at)))
        OnMenuCommand(qn::ui::CommandId(chosen));
}

void CPreviewBitmap::paintEvent(QPaintEvent*)
{
    SPreviewPicture picture;
    picture.image = m_pImage;
    picture.background = m_backgroundColor;
    picture.frame = m_bFrame;
    picture.navigator = m_bNavigator;
    picture.currentDepth = m_currentDepth;
    picture.alphaLevel = m_alphaLevel;
    picture.matteColor = m_matteColor;
    CDib rendered;
    DrawPreviewPicture(&rendered, width(), height(), picture);
    QPainter dc(this);
    dc.drawImage(0, 0, qn::ui::DibImage(rendered));
    // Without an image the picture goes in the middle, inside the sunken border. The navigator
    // has no picture of its own: it shows its background alone.
    if (!HasImage() && !m_bNavigator && !m_noImageIcon.isNull()) {
        const QList<QSize> sizes = m_noImageIcon.availableSizes();
        // The icon size is the one set explicitly, else the icon's first available size, else a
        // square of kUnknownIconSide.
        const QSize size = m_noImageIconSize.isValid() ? m_noImageIconSize
            : sizes.isEmpty()                          ? QSize(kUnknownIconSide, kUnknownIconSide)
                                                       : sizes.first();
        // The clip keeps a 1-pixel inset so the icon never covers the border.
        dc.setClipRect(rect().adjusted(1, 1, -1, -1));
        dc.drawPixmap(
            (width() - size.width()) / 2, (height() - size.height()) / 2, m_noImageIcon.pixmap(size));
    }
}

void CPreviewBitmap::mousePressEvent(QMouseEvent* event)
{
    // Dragging starts on the left press and centres at once, before any move.
    if (m_bNavigator && event->button() == Qt::LeftButton) {
        m_bDragging = true;
        CentreCanvasOn(event->position().toPoint());
    }
    CButtonST::mousePressEvent(event);
}

void CPreviewBitmap::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging)
        CentreCanvasOn(event->position().toPoint());
    CButtonST::mouseMoveEvent(event);
}

void CPreviewBitmap::CentreCanvasOn(QPoint client)
{
    // Without an image no point is under the mouse: the canvas stays where it is.
    if (HasImage() && m_centreCanvasOn)
        m_centreCanvasOn(ClientToImage(client.x(), client.y()));
}

void CPreviewBitmap::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        ShowContextMenu(event->position().toPoint());
        CButtonST::mouseReleaseEvent(event);
        return;
    }
    m_bDragging = false;
    // The armed pick is cleared before the base release, and the picker opens only after it, so
    // the button's own release handling is done before the modal popup.
    const bool pick = m_bPickArmed;
    m_bPickArmed = false;
    CButtonST::mouseReleaseEvent(event);
    if (pick)
        PickBackgroundColour();
}

void CPreviewBitmap::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A left double-click is consumed here and only arms the pick; the picker opens on the
        // following release.
        m_bPickArmed = true;
        return;
    }
    CButtonST::mouseDoubleClickEvent(event);
}
