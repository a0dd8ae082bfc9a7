/*
 * Shows one toggle and one label per file type and writes the ticked set back. The constructor
 * lays out kControls and finds the eight toggles. OnInitDialog loads the current associations into
 * them and disables them when AssociationsWritable says no. It then calls FitTexts, which grows
 * the layout to fit the translated texts. A click flips a toggle and its switch icon. OnOK passes
 * the ticked set to ApplyAssociations and keeps its result in m_written.
 */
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

#include <algorithm>

using namespace qn::app;

namespace {

constexpr const char* kSection = "Associations";

using qn::ui::ControlKind;

// Index i ties together a toggle, its label, its position and its entry in the associations read
// and written. In the first column index 3 sits above index 2, so screen order there differs from
// index order.
constexpr int kToggleX[] = { 18, 18, 18, 18, 135, 135, 135, 135 };
constexpr int kToggleY[] = { 55, 74, 113, 94, 55, 74, 94, 113 };
constexpr const char* kLabels[] = { ".ico (Icon)", ".cur (Cursor)", ".icl (Icons library)", ".ani (Animated cursor)",
    ".bmp (Bitmap image)", ".jpg (JPEG image)", ".gif (GIF image)", ".png (PNG image)" };

// Each toggle is a 16 x 14 button with its label 24 units to its right and 3 units down, all in
// dialog units.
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
    resize(kLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(this, kLayout);
    // The toggles exist only after CreateLayoutControls, so they are looked up here, in kToggleIds
    // order.
    for (size_t i = 0; i < m_toggles.size(); ++i)
        m_toggles[i] = qn::ui::LayoutControl<CButtonST>(this, kToggleIds[i]);
}

bool CAssociateDlg::OnInitDialog()
{
    CToolDlg::OnInitDialog();
    LoadPosition();
    qn::ui::TranslateDialog(g_languageManager, kSection, this);
    qn::ui::TranslateTooltips(g_languageManager, kSection, this);
    setWindowTitle(qn::ui::FindControl(this, qn::ui::kIdCaption)->property("text").toString());
    // ours[i] goes to toggle i, so SAssociations and the toggles share the same index order.
    const SAssociations ours = ReadAssociations(m_folders);
    const bool writable = AssociationsWritable(m_folders);
    for (size_t i = 0; i < m_toggles.size(); ++i) {
        m_toggles[i]->SetCheck(ours[i], false);
        // When the associations cannot be written, every toggle is disabled but still shows its
        // state, and the icon becomes a warning.
        m_toggles[i]->setEnabled(writable);
        ShowToggle(i);
    }
    qn::ui::LayoutControl<CTranspStatic>(this, kIdIcon)->SetIcon(writable ? kIconInformation : kIconWarning);
    auto* help = qn::ui::LayoutControl<CButtonST>(this, qn::ui::kIdHelpCommand);
    help->SetFaceColor(ReadProfileColour("", "Controls color", 0), false);
    help->SetHotFaceColor(ReadProfileColour("", "On controls color", 0), false);
    help->SetIcon(qn::ui::kIconHelpButton, 0, 16, 16);
    // FitTexts runs last, after translation, so it measures the texts the user will actually see.
    FitTexts();
    return true;
}

void CAssociateDlg::FitTexts()
{
    auto* hint = qn::ui::LayoutControl<CTranspStatic>(this, kIdHint);
    std::array<CTranspStatic*, 8> labels {};
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i] = qn::ui::LayoutControl<CTranspStatic>(this, kLabelIds[i]);
    // The shadow is drawn one pixel right of and below the text.
    const auto textWidth = [](const CTranspStatic* label) {
        return label->fontMetrics().horizontalAdvance(label->text()) + 2;
    };
    // Both gaps are measured from the layout as created, before anything moves: from the end of
    // the first label to the second column, and from the second column's labels to the right edge.
    const int columnGap = m_toggles[4]->x() - labels[0]->geometry().right() - 1;
    const int rightMargin = width() - labels[4]->geometry().right() - 1;

    // The second column moves right as far as the first column's longest label needs.
    int firstColumn = 0;
    for (size_t i = 0; i < 4; ++i)
        firstColumn = std::max(firstColumn, textWidth(labels[i]));
    // The second column moves right only when the longest first-column label runs into it, and
    // never moves left. Example: labels starting at x 60, a longest label of 200 pixels, a gap of
    // 4 and the column at 230 give a shift of 34.
    const int shift = std::max(0, labels[0]->x() + firstColumn + columnGap - m_toggles[4]->x());
    // Starting from the current width means no label is ever made narrower.
    int secondColumn = labels[4]->width();
    for (size_t i = 4; i < 8; ++i) {
        m_toggles[i]->move(m_toggles[i]->pos() + QPoint(shift, 0));
        labels[i]->move(labels[i]->pos() + QPoint(shift, 0));
        secondColumn = std::max(secondColumn, textWidth(labels[i]));
    }
    for (size_t i = 0; i < 8; ++i)
        labels[i]->resize(std::max(labels[i]->width(), i < 4 ? firstColumn : secondColumn), labels[i]->height());
    // The dialog grows by however far the second column now runs past the old right margin; OK,
    // Cancel, Help and the caption follow that growth.
    const int wider = std::max(0, labels[4]->geometry().right() + 1 + rightMargin - width());
    for (int id : { qn::ui::kIdOk, qn::ui::kIdCancel, qn::ui::kIdHelpCommand })
        if (QWidget* control = qn::ui::FindControl(this, id))
            control->move(control->pos() + QPoint(wider, 0));
    if (QWidget* caption = qn::ui::FindControl(this, qn::ui::kIdCaption))
        caption->resize(caption->width() + wider, caption->height());

    // The explanation takes as many lines as it needs at its width; what lies below it moves down.
    const int hintWidth = hint->width() + wider;
    // Measures the hint text wrapped to its new width, using the control's own text flags.
    const QRect needed = hint->fontMetrics().boundingRect(
        QRect(0, 0, hintWidth - 1, QWIDGETSIZE_MAX), hint->TextFlags(), hint->text());
    // Only growth is applied; a shorter text keeps the hint's current height.
    const int taller = std::max(0, needed.height() + 1 - hint->height());
    const int hintBottom = hint->geometry().bottom();
    hint->resize(hintWidth, hint->height() + taller);
    // Only controls that start below the hint's old bottom edge move down, so controls beside or
    // above it keep their places.
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control->y() > hintBottom)
            control->move(control->pos() + QPoint(0, taller));
    // The children keep the places and sizes they have now when the window takes its new size.
    ReanchorAllControls();
    resize(width() + wider, height() + taller);
}

void CAssociateDlg::ShowToggle(size_t type)
{
    // Each change of check is followed by ShowToggle, so the switch icon always matches the state.
    m_toggles[type]->SetIcon(m_toggles[type]->GetCheck() ? qn::ui::kIconSwitchOn : qn::ui::kIconSwitchOff, 0, 16, 16);
}

void CAssociateDlg::OnCommand(int id)
{
    // A click on a toggle flips it and is not passed on; any other identifier goes to CToolDlg.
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
    // Built from the toggles as they stand, including disabled ones, which still hold the state
    // read in OnInitDialog.
    SAssociations ticked {};
    for (size_t i = 0; i < m_toggles.size(); ++i)
        ticked[i] = m_toggles[i]->GetCheck();
    // The position is saved and the box accepted whatever ApplyAssociations returns.
    m_written = ApplyAssociations(m_folders, ticked);
    SavePosition();
    accept();
}
