/*
 * Builds the splash window shown when the user leaves the program. It is a frameless modal dialog
 * whose whole face is one picture, with the product line and a close button laid over it from a
 * layout table. The picture (CAboutBitmap) maps the pointer to areas through HitTest. Over an area
 * it shows a pointing hand, and over a link area a tooltip naming the page. On a left-button
 * release it hands the area to the dialog's callback, which closes the dialog, opens help or opens
 * a link. OnInitDialog fills the product line, the title, the colours and the bitmap after
 * construction.
 */
#include "app/widgets/AboutDlg.h"

#include "app/Globals.h"
#include "app/SiteUrl.h"
#include "platform/AppProfile.h"
#include "support/LanguageManager.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/Translate.h"
#include "ui/UiText.h"
#include "ui/WindowLayout.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

using namespace qn::app;

namespace {

constexpr const char* kSplashSection = "Splash";

using qn::ui::ControlKind;

// Template: 319 x 226 dialog units; the picture covers the window, the product line and the
// close button stand on it.
constexpr qn::ui::SControlLayout kSplashControls[] = {
    { .id = CSplashDlg::kIdPicture, .kind = ControlKind::Custom, .rect = { 0, 0, 319, 226 } },
    { .id = CSplashDlg::kIdProductLine, .kind = ControlKind::Static, .rect = { 7, 7, 250, 9 }, .text = "" },
    { .id = qn::ui::kIdCloseButton, .kind = ControlKind::Button, .rect = { 301, 4, 14, 13 },
        .icon = qn::ui::kIconCaptionClose },
};
constexpr qn::ui::SWindowLayout kSplashLayout { qn::ui::LayoutUnits::DialogUnits, { 319, 226 }, kSplashControls };

// The page a link area opens, as its tooltip names it: the link without its query.
QString LinkTip(int link)
{
    std::string address = g_siteLinks[size_t(link)];
    // The query is cut only when '?' comes after the first character, so a link that starts with
    // '?' stays whole; for example "<site>/help?x=1" becomes "<site>/help".
    if (const size_t query = address.find('?'); query != std::string::npos && query > 0)
        address.resize(query);
    const std::string site(kSiteAddress);
    // An address on the program's own site is rebuilt from its path with the language's url_suffix
    // and the test-mode switch; any other address goes through TestModeAddress.
    if (address.rfind(site, 0) == 0)
        address = BuildSiteUrl(
            address.substr(site.size()), g_languageManager.LookupText("Info", "url_suffix", ""), g_bTestMode);
    else
        address = TestModeAddress(address, g_bTestMode);
    return qn::ui::ToQt(address);
}

} // namespace

CAboutBitmap::CAboutBitmap(std::function<void(int)> onClick, QWidget* parent)
    : CBitmapView(parent)
    , m_onClick(std::move(onClick))
{
    // Without tracking, moves arrive only while a button is held, so the cursor would not change
    // over the areas.
    setMouseTracking(true);
}

bool CAboutBitmap::event(QEvent* event)
{
    // Every tooltip request ends here and returns true, so the base view never handles it; over an
    // area below kSplashFirstLink any tip already up is hidden.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int area = HitTest(help->pos());
        if (area >= kSplashFirstLink)
            QToolTip::showText(
                help->globalPos(), qn::ui::PlainToolTip(LinkTip(area - kSplashFirstLink)), this);
        else
            QToolTip::hideText();
        return true;
    }
    return CBitmapView::event(event);
}

void CAboutBitmap::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(HitTest(event->position().toPoint()) != kSplashNone ? Qt::PointingHandCursor : Qt::ArrowCursor);
    CBitmapView::mouseMoveEvent(event);
}

void CAboutBitmap::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Only a left-button release over an area counts; the base handler still gets every
        // release.
        if (const int area = HitTest(event->position().toPoint()); area != kSplashNone && m_onClick)
            m_onClick(area);
    }
    CBitmapView::mouseReleaseEvent(event);
}

CSplashDlg::CSplashDlg(std::function<void()> openHelp, std::function<void(int)> openLink, QWidget* parent)
    : CResizableDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    resize(kSplashLayout.PixelSize(this));
    // The factory ignores the entry it is given and always makes the picture, which fits the
    // table's single Custom control; the click callback keeps its own copies of both callbacks.
    qn::ui::CreateLayoutControls(this, kSplashLayout, [this, openHelp, openLink](const qn::ui::SControlLayout&) {
        m_picture = new CAboutBitmap(
            [this, openHelp, openLink](int area) {
                // The close area acts as the close button; link areas are numbered from
                // kSplashFirstLink, so area kSplashFirstLink + 2 opens link 2.
                if (area == kSplashClose)
                    OnCommand(qn::ui::kIdCloseButton);
                else if (area == kSplashHelp)
                    openHelp();
                else
                    openLink(area - kSplashFirstLink);
            },
            this);
        return m_picture;
    });
    m_close = qn::ui::LayoutControl<CButtonST>(this, qn::ui::kIdCloseButton);
}

bool CSplashDlg::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    qn::ui::TranslateDialog(g_languageManager, kSplashSection, this);
    const std::string product = g_appName + " " + g_appVersion;
    auto* productLine = qn::ui::LayoutControl<CTranspStatic>(this, kIdProductLine);
    productLine->setText(qn::ui::ToQt(product));
    // The line is written on the picture: a click on it is a click on the picture's close strip.
    productLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    setWindowTitle(qn::ui::ToQt(product));
    // Each profile colour falls back to 0 when it cannot be read; the toolbar colour goes behind
    // the picture.
    const COLORREF controls = ReadProfileColour("", "Controls color", 0);
    const COLORREF onControls = ReadProfileColour("", "On controls color", 0);
    m_picture->m_backgroundColor = ReadProfileColour("", "Toolbar color", 0);
    const QImage picture = SplashPicture();
    m_picture->SetBitmap(picture, picture.width(), picture.height());
    m_picture->update();
    m_close->SetFaceColor(controls, false);
    m_close->SetHotFaceColor(onControls, false);
    CenterOverOwner(*this);
    return true;
}

void CSplashDlg::OnCommand(int id)
{
    if (id == qn::ui::kIdCloseButton) {
        // The close button ends the dialog with result 1; every other command goes to the base
        // dialog.
        done(1);
        return;
    }
    CResizableDialog::OnCommand(id);
}
