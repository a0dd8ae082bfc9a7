#include "app/widgets/CursorPropDlg.h"

#include "platform/TextEncoding.h"
#include "support/LanguageManager.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/Translate.h"
#include "ui/UiText.h"
#include "ui/WindowLayout.h"

#include <QPlainTextEdit>

namespace {

constexpr const char* kSection = "Ani";

using qn::ui::ControlKind;

// Template: 206 x 132 dialog units.
constexpr qn::ui::SControlLayout kControls[] = {
    { .id = qn::ui::kIdOk, .kind = ControlKind::Button, .rect = { 75, 112, 58, 14 }, .icon = qn::ui::kIconButtonOk, .text = "Apply" },
    { .id = qn::ui::kIdCancel, .kind = ControlKind::Button, .rect = { 137, 112, 58, 14 }, .icon = qn::ui::kIconButtonCancel, .text = "Cancel" },
    { .id = CCursorPropDlg::kIdDuration, .kind = ControlKind::Static, .rect = { 65, 22, 130, 8 }, .text = "Target duration: 0.7" },
    { .id = CCursorPropDlg::kIdArtistEdit, .kind = ControlKind::MultiLineEdit, .rect = { 9, 84, 186, 22 } },
    { .id = CCursorPropDlg::kIdTitleEdit, .kind = ControlKind::MultiLineEdit, .rect = { 9, 45, 186, 22 } },
    { .id = CCursorPropDlg::kIdCreditsLabel, .kind = ControlKind::Static, .rect = { 10, 73, 155, 8 }, .text = "Credits:" },
    { .id = CCursorPropDlg::kIdTitleLabel, .kind = ControlKind::Static, .rect = { 10, 34, 155, 8 }, .text = "Title:" },
    { .id = CCursorPropDlg::kIdFrames, .kind = ControlKind::Static, .rect = { 10, 22, 53, 8 }, .text = "Frames: 10" },
    // The title strip by which the window is dragged; it shows nothing itself.
    { .id = qn::ui::kIdCaption, .kind = ControlKind::Caption, .rect = { 5, 5, 195, 11 }, .text = "Animated cursor properties" },
};
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 206, 132 }, kControls };

} // namespace

CCursorPropDlg::CCursorPropDlg(QWidget* parent)
    : CEffectDlg(parent)
{
    m_strSection = "Cursor properties dialog";
    resize(kLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(this, kLayout);
    using qn::ui::LayoutControl;
    m_btnApply = LayoutControl<CButtonST>(this, qn::ui::kIdOk);
    m_btnCancel = LayoutControl<CButtonST>(this, qn::ui::kIdCancel);
    m_stDuration = LayoutControl<CTranspStatic>(this, kIdDuration);
    m_editArtist = LayoutControl<QPlainTextEdit>(this, kIdArtistEdit);
    m_editTitle = LayoutControl<QPlainTextEdit>(this, kIdTitleEdit);
    m_stCredits = LayoutControl<CTranspStatic>(this, kIdCreditsLabel);
    m_stTitle = LayoutControl<CTranspStatic>(this, kIdTitleLabel);
    m_stFrames = LayoutControl<CTranspStatic>(this, kIdFrames);
    m_stDuration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    qn::ui::FindControl(this, qn::ui::kIdCaption)->hide();
}

bool CCursorPropDlg::OnInitDialog()
{
    CEffectDlg::OnInitDialog();
    qn::ui::TranslateDialog(g_languageManager, kSection, this);
    // The information lines are the caller's, whatever the language file says.
    m_stFrames->setText(qn::ui::ToQt(m_strFrames));
    m_stDuration->setText(qn::ui::ToQt(m_strDuration));
    // The texts are the file's bytes: those that are not UTF-8 (a Windows program's code page)
    // show as Windows-1252, as language files are read.
    m_shownTitle = qn::ui::ToQt(DecodeFileText(m_strTitle));
    m_shownArtist = qn::ui::ToQt(DecodeFileText(m_strArtist));
    m_editTitle->setPlainText(m_shownTitle);
    m_editArtist->setPlainText(m_shownArtist);
    return true;
}

void CCursorPropDlg::OnOK()
{
    // A text the user left as it was shown goes back as the bytes it came as.
    if (m_editTitle->toPlainText() != m_shownTitle)
        m_strTitle = qn::ui::FromQt(m_editTitle->toPlainText());
    if (m_editArtist->toPlainText() != m_shownArtist)
        m_strArtist = qn::ui::FromQt(m_editArtist->toPlainText());
    CEffectDlg::OnOK();
}
