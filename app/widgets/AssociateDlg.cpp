#include "app/widgets/AssociateDlg.h"

#include "app/DocumentPorts.h"
#include "app/widgets/ProgramIcons.h"
#include "platform/AppProfile.h"
#include "support/LanguageManager.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/Translate.h"
#include "ui/UiText.h"
#include "ui/WindowLayout.h"

#include <QMimeDatabase>

using namespace qn::app;

namespace {

constexpr const char* kSection = "Associations";

using qn::ui::ControlKind;

constexpr int kToggleX[] = { 18, 18, 18, 18, 135, 135, 135, 135 };
constexpr int kToggleY[] = { 55, 74, 113, 94, 55, 74, 94, 113 };
constexpr const char* kLabels[] = { ".ico (Icon)", ".cur (Cursor)", ".icl (Icons library)", ".ani (Animated cursor)",
    ".bmp (Bitmap image)", ".jpg (JPEG image)", ".gif (GIF image)", ".png (PNG image)" };

#define QN_TOGGLE(i)                                                                                                 \
    { .id = CAssociateDlg::kToggleIds[i], .kind = ControlKind::Button, .rect = { kToggleX[i], kToggleY[i], 16, 14 } }, \
    {                                                                                                                \
        .id = CAssociateDlg::kLabelIds[i], .kind = ControlKind::Static,                                              \
        .rect = { kToggleX[i] + 24, kToggleY[i] + 3, 91, 8 }, .text = kLabels[i]                                     \
    }

// Template: 258 x 155 dialog units.
constexpr qn::ui::SControlLayout kControls[] = {
    { .id = qn::ui::kIdCaption, .kind = ControlKind::Caption, .rect = { 5, 5, 234, 11 }, .text = "Associations" },
    { .id = qn::ui::kIdHelpCommand, .kind = ControlKind::Button, .rect = { 239, 5, 13, 11 } },
    { .id = CAssociateDlg::kIdIcon, .kind = ControlKind::Static, .rect = { 13, 22, 27, 24 } },
    { .id = CAssociateDlg::kIdHint, .kind = ControlKind::Static, .rect = { 51, 26, 199, 17 },
        .text = "Tick the file types you want Quindel Nemi to open by default. Unticked types go back to the "
                "program that opened them before." },
    QN_TOGGLE(0), QN_TOGGLE(1), QN_TOGGLE(2), QN_TOGGLE(3), QN_TOGGLE(4), QN_TOGGLE(5), QN_TOGGLE(6), QN_TOGGLE(7),
    { .id = qn::ui::kIdOk, .kind = ControlKind::Button, .rect = { 127, 135, 58, 14 }, .icon = qn::ui::kIconButtonOk,
        .text = "OK" },
    { .id = qn::ui::kIdCancel, .kind = ControlKind::Button, .rect = { 189, 135, 58, 14 },
        .icon = qn::ui::kIconButtonCancel, .text = "Cancel" },
};
#undef QN_TOGGLE
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 258, 155 }, kControls };

} // namespace

CAssociateDlg::CAssociateDlg(SDesktopFolders folders, QWidget* parent)
    : CToolDlg(parent, Qt::Dialog)
    , m_folders(std::move(folders))
{
    m_strName = "Associations dialog";
    m_strHelpTopic = "assoc.html";
    setModal(true);
    resize(kLayout.PixelSize());
    qn::ui::CreateLayoutControls(this, kLayout);
    for (size_t i = 0; i < m_toggles.size(); ++i)
        m_toggles[i] = qn::ui::LayoutControl<CButtonST>(this, kToggleIds[i]);
    // The desktop's own name of each type, where it knows the type.
    QMimeDatabase types;
    for (size_t i = 0; i < kFileTypes.size(); ++i) {
        const QMimeType type = types.mimeTypeForName(QString::fromLatin1(kFileTypes[i].mimeType));
        if (type.isValid() && !type.comment().isEmpty())
            qn::ui::LayoutControl<CTranspStatic>(this, kLabelIds[i])
                ->setText(QString::fromLatin1(kFileTypes[i].extension) + QStringLiteral(" (") + type.comment() + ')');
    }
}

bool CAssociateDlg::OnInitDialog()
{
    CToolDlg::OnInitDialog();
    LoadPosition();
    qn::ui::TranslateDialog(g_languageManager, kSection, this);
    qn::ui::TranslateTooltips(g_languageManager, kSection, this);
    setWindowTitle(qn::ui::FindControl(this, qn::ui::kIdCaption)->property("text").toString());
    const SAssociations ours = ReadAssociations(m_folders);
    const bool writable = AssociationsWritable(m_folders);
    for (size_t i = 0; i < m_toggles.size(); ++i) {
        m_toggles[i]->SetCheck(ours[i], false);
        m_toggles[i]->setEnabled(writable);
        ShowToggle(i);
    }
    qn::ui::LayoutControl<CTranspStatic>(this, kIdIcon)->SetIcon(writable ? kIconInformation : kIconWarning);
    auto* help = qn::ui::LayoutControl<CButtonST>(this, qn::ui::kIdHelpCommand);
    help->SetFaceColor(static_cast<COLORREF>(GetProfileInt("", "Controls color", 0)), false);
    help->SetHotFaceColor(static_cast<COLORREF>(GetProfileInt("", "On controls color", 0)), false);
    help->SetIcon(qn::ui::kIconHelpButton, 0, 16, 16);
    return true;
}

void CAssociateDlg::ShowToggle(size_t type)
{
    m_toggles[type]->SetIcon(m_toggles[type]->GetCheck() ? qn::ui::kIconSwitchOn : qn::ui::kIconSwitchOff, 0, 16, 16);
}

void CAssociateDlg::OnCommand(int id)
{
    for (size_t i = 0; i < kToggleIds.size(); ++i) {
        if (id == kToggleIds[i]) {
            m_toggles[i]->SetCheck(!m_toggles[i]->GetCheck());
            ShowToggle(i);
            return;
        }
    }
    CToolDlg::OnCommand(id);
}

void CAssociateDlg::OnOK()
{
    SAssociations ticked {};
    for (size_t i = 0; i < m_toggles.size(); ++i)
        ticked[i] = m_toggles[i]->GetCheck();
    m_written = ApplyAssociations(m_folders, ticked);
    SavePosition();
    accept();
}
