#include "app/widgets/CursorPropDlg.h"

#include "support/LanguageManager.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/DialogUnits.h"
#include "ui/IconResources.h"
#include "ui/Translate.h"
#include "ui/UiText.h"

#include <QPlainTextEdit>

namespace {

constexpr const char* kSection = "Ani";
constexpr int kButtonIconSide = 16;

struct SLayoutRow
{
    int id;
    int x, y, width, height; // dialog units
};

// Template: 206 x 132 dialog units.
constexpr SLayoutRow kLayout[] = {
    { qn::ui::kIdOk, 75, 112, 58, 14 },
    { qn::ui::kIdCancel, 137, 112, 58, 14 },
    { CCursorPropDlg::kIdDuration, 65, 22, 130, 8 },
    { CCursorPropDlg::kIdArtistEdit, 9, 84, 186, 22 },
    { CCursorPropDlg::kIdTitleEdit, 9, 45, 186, 22 },
    { CCursorPropDlg::kIdCreditsLabel, 10, 73, 155, 8 },
    { CCursorPropDlg::kIdTitleLabel, 10, 34, 155, 8 },
    { CCursorPropDlg::kIdFrames, 10, 22, 53, 8 },
    { qn::ui::kIdCaption, 5, 5, 195, 11 },
};

QPlainTextEdit* MultiLineEdit(QWidget* parent)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setTabChangesFocus(true);
    return edit;
}

} // namespace

CCursorPropDlg::CCursorPropDlg(QWidget* parent)
    : CToolDlg(parent, Qt::Dialog)
    , m_btnApply(new CButtonST(this))
    , m_btnCancel(new CButtonST(this))
    , m_stDuration(new CTranspStatic(this))
    , m_editArtist(MultiLineEdit(this))
    , m_editTitle(MultiLineEdit(this))
    , m_stCredits(new CTranspStatic(this))
    , m_stTitle(new CTranspStatic(this))
    , m_stFrames(new CTranspStatic(this))
{
    m_strName = "Cursor properties dialog";
    resize(qn::ui::DluToPixelsX(206), qn::ui::DluToPixelsY(132));
    m_btnApply->setText("Apply");
    m_btnCancel->setText("Cancel");
    m_stDuration->setText("Target duration: 0.7");
    m_stDuration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_stCredits->setText("Credits:");
    m_stTitle->setText("Title:");
    m_stFrames->setText("Frames: 10");
    // The title strip by which the window is dragged; it shows nothing itself.
    auto* caption = new CCaptionControl(this);
    caption->setText("Animated cursor properties");
    caption->hide();
    QWidget* controls[] = { m_btnApply, m_btnCancel, m_stDuration, m_editArtist, m_editTitle, m_stCredits,
        m_stTitle, m_stFrames, caption };
    for (size_t i = 0; i < std::size(kLayout); ++i) {
        const SLayoutRow& row = kLayout[i];
        qn::ui::SetControlId(controls[i], row.id);
        controls[i]->setGeometry(qn::ui::DluRect(row.x, row.y, row.width, row.height));
    }
}

bool CCursorPropDlg::OnInitDialog()
{
    CToolDlg::OnInitDialog();
    LoadPosition();
    qn::ui::TranslateDialog(g_languageManager, kSection, this);
    m_btnApply->SetIcon(qn::ui::kIconButtonOk, 0, kButtonIconSide, kButtonIconSide);
    m_btnCancel->SetIcon(qn::ui::kIconButtonCancel, 0, kButtonIconSide, kButtonIconSide);
    // The information lines are the caller's, whatever the language file says.
    m_stFrames->setText(qn::ui::ToQt(m_strFrames));
    m_stDuration->setText(qn::ui::ToQt(m_strDuration));
    m_editTitle->setPlainText(qn::ui::ToQt(m_strTitle));
    m_editArtist->setPlainText(qn::ui::ToQt(m_strArtist));
    return true;
}

void CCursorPropDlg::OnOK()
{
    m_strTitle = qn::ui::FromQt(m_editTitle->toPlainText());
    m_strArtist = qn::ui::FromQt(m_editArtist->toPlainText());
    accept();
}
