// The search window's scan: the worker started and stopped, its batches taken in, and the
// timers that bring the results into the file list and the grid and show the folder being
// read; at the end, the images filter built from the formats found.

#include "iconfiles/widgets/IconDialog.h"
#include "iconfiles/widgets/IconsListCtrlWidget.h"
#include "platform/MessageBoxCodes.h"
#include "platform/PathLength.h"
#include "support/LanguageManager.h"
#include "support/TextFormat.h"
#include "ui/ButtonST.h"
#include "ui/ChoiceWindowBtn.h"
#include "ui/ControlIds.h"
#include "ui/ListCtrlEx.h"
#include "ui/MessageDlg.h"
#include "ui/UiText.h"

#include <QLabel>
#include <QLineEdit>
#include <vector>

void CIconDialog::StartScan(const std::string& fileName)
{
    // A running scan is ended first. Its refresh timer stops at once, so its last results are not
    // drawn into the new scan's views.
    if (IsScanning()) {
        m_refreshTimer.stop();
        StopScan();
    }
    // The worker asked to stop may still be reading a file: the new scan starts once it has
    // ended, so the window never waits for it.
    if (m_worker.IsRunning()) {
        // Only the latest request is kept. OnWorkerEnded starts it with this file name, and an
        // empty name scans the whole root.
        m_pendingScan = fileName;
        return;
    }
    m_pendingScan.reset();
    // Controls are read before the query is built, so masks typed but not confirmed take part in
    // this scan.
    ReadControls();
    PrepareScan();
    SIconSearchQuery query;
    query.root = m_strRoot;
    query.masks = m_strMasks;
    query.file = fileName;
    query.subfolders = m_btnSubfolders->GetCheck();
    query.queryMask = m_nQueryMask;
    query.windowColor = CIconsListCtrlWidget::kWindowColor;
    m_btnScan->setText(qn::ui::ToQt(Text("1007_2", "Stop scanning")));
    // The flag is cleared before the worker starts, so a refresh tick cannot finish the new scan
    // on the old worker's end.
    m_workerEnded = false;
    // The job and the query are copied into the work lambda, so later changes to m_searchJob or
    // the controls do not reach a running scan. TakeBatch and OnWorkerEnded are the callbacks that
    // touch the window.
    m_worker.Start(
        [query, job = m_searchJob](std::stop_token stop, const auto& report) {
            if (job)
                job(query, stop, report);
            else
                RunIconSearchInBatches(query, stop, report);
        },
        [this](std::shared_ptr<SIconSearchBatch> batch) { TakeBatch(std::move(batch)); },
        [this] { OnWorkerEnded(); });
}

void CIconDialog::StopScan()
{
    // With no worker running there is nothing to stop, and the scan button keeps its state.
    if (!m_worker.IsRunning())
        return;
    // The button stays disabled until OnWorkerEnded enables it, so no stop or new scan can be
    // asked for while the worker winds down.
    m_btnScan->setEnabled(false);
    m_worker.RequestStop();
}

void CIconDialog::OnWorkerEnded()
{
    // This flag is what the next refresh tick reads to draw the last results and call
    // OnScanFinished.
    m_workerEnded = true;
    m_btnScan->setEnabled(true);
    // A scan asked for while the worker was stopping starts now, unless the window has closed.
    if (m_pendingScan && !m_destroyed) {
        const std::string fileName = *m_pendingScan;
        StartScan(fileName);
    }
}

void CIconDialog::PrepareScan()
{
    if (m_destroyed)
        return;
    // The working folder follows the scanned root. OnCancel restores m_strStartRoot and
    // GetChosenIcons replaces it after a choice.
    m_strWorkingFolder = m_strRoot;
    m_strLastFile.clear();
    m_passedOver = 0;
    ClearResults();
    m_refreshTimer.start();
    m_statusTimer.start();
}

// Batches only add to m_results and the counters; the file list and grid take the results on the
// next refresh tick.
void CIconDialog::TakeBatch(std::shared_ptr<SIconSearchBatch> batch)
{
    for (auto& info : batch->results)
        m_results.Append(std::move(info));
    m_passedOver += batch->passedOver;
    // An empty folder means the folder did not change. Otherwise the latest one waits for the
    // status tick, which shows it at most every 50 ms.
    if (!batch->folder.empty()) {
        m_pendingFolder = batch->folder;
        m_folderChanged = true;
    }
}

void CIconDialog::ClearResults()
{
    m_grid->RemoveAll();
    m_results.Clear(m_strRoot);
    m_info->clear();
    m_name->clear();
    m_path->clear();
    m_strChosenPath.clear();
    m_nChosenKey = 0;
    m_pChosenItem = nullptr;
    m_fileList->DeleteAllItems();
    // Rebuilds the three summary rows, with item data -1, so that FileOfRow never maps them to a
    // file.
    const char* keys[] = { "all_files", "all_objects", "all_images" };
    const char* texts[] = { "[All files]", "[All objects]", "[All images]" };
    for (int row = 0; row < kSummaryRows; ++row) {
        m_fileList->InsertItem(row, Text(keys[row], texts[row]));
        m_fileList->SetItemData(row, -1);
    }
    m_formatKeys.clear();
    m_imagesFilter->setEnabled(false);
}

void CIconDialog::OnTimer(int id)
{
    if (id == kTimerStatus) {
        // The status is redrawn only when a batch named a new folder since the last tick; the
        // trailing '/' is dropped for display.
        if (!m_folderChanged)
            return;
        m_folderChanged = false;
        std::string text = m_pendingFolder;
        if (!text.empty() && text.back() == '/')
            text.pop_back();
        m_status->setText(qn::ui::ToQt(text));
        return;
    }
    if (id != kTimerRefresh)
        return;
    // The end flag is read before draining, so the tick that finishes the scan first draws
    // everything that had arrived by then.
    const bool ended = m_workerEnded;
    const int before = m_grid->GetItemCount();
    // The grid's item count is the cursor into m_results. Example: 40 shown and 55 found adds
    // results 40 to 54.
    while (static_cast<size_t>(m_grid->GetItemCount()) < m_results.Count())
        AddResultToViews(m_results.At(static_cast<size_t>(m_grid->GetItemCount())));
    if (m_grid->GetItemCount() != before) {
        m_grid->UpdateLayout();
        m_grid->viewport()->update();
        // Row 0 counts files (list rows less the summary rows), row 1 counts objects and row 2
        // counts images shown.
        m_fileList->SetItemText(0, 1, std::to_string(m_fileList->GetItemCount() - kSummaryRows));
        m_fileList->SetItemText(1, 1, std::to_string(m_results.ObjectTotal()));
        m_fileList->SetItemText(2, 1, std::to_string(m_grid->GetItemCount()));
    }
    if (ended) {
        m_refreshTimer.stop();
        OnScanFinished();
    }
}

void CIconDialog::AddResultToViews(CIconInfo* result)
{
    // When NoteShown returns true, a new file row is added. Its item data is the index of that
    // last row, which FileOfRow maps back to the file's path.
    if (m_results.NoteShown(*result)) {
        const CIconSearchResults::SFileRow& row = m_results.Rows().back();
        const int at = m_fileList->InsertItem(m_fileList->GetItemCount(), row.file);
        m_fileList->SetItemText(at, 1, std::to_string(row.count));
        m_fileList->SetItemText(at, 2, row.path);
        m_fileList->SetItemData(at, static_cast<long long>(m_results.Rows().size() - 1));
        m_strLastFile = result->m_strFolder + result->m_strFileName;
    }
    m_grid->AddItem(result, false, false);
}

void CIconDialog::OnScanFinished()
{
    if (m_destroyed)
        return;
    // Status updates stop with the scan, and the button's text goes back to the scan label.
    m_statusTimer.stop();
    m_btnScan->setText(qn::ui::ToQt(g_languageManager.LookupTextById(kTextSection, kIdScan, "Scan folder")));
    BuildImagesFilter();
    m_imagesFilter->setEnabled(m_grid->GetItemCount() > 0);
    m_status->clear();
    // The count of folders and files passed over for path length is reported once, in one message,
    // and reset so it is not shown again.
    if (m_passedOver > 0) {
        const int passedOver = static_cast<int>(m_passedOver);
        m_passedOver = 0;
        RunMessageDlg(FormatText(g_languageManager.GetText("Msg", kLongPathsKey, kLongPathsText), { passedOver }),
            kIconInformation, qn::ui::kMessageButtonsOk, this);
    }
}

void CIconDialog::BuildImagesFilter()
{
    m_imagesFilter->RemoveAllChoices();
    // One choice is made per format key found among the grid's items, all checked. m_formatKeys
    // keeps the key of each choice index for OnImagesFilter.
    m_formatKeys = CIconSearchResults::CollectFormatKeys(m_grid->Items());
    for (uint32_t key : m_formatKeys)
        m_imagesFilter->AddChoice(FormatChoiceText(key, g_languageManager), true);
}

void CIconDialog::OnImagesFilter()
{
    // Nothing happens while the filter is disabled (no finished scan with images) or when its
    // checks did not change.
    if (!m_imagesFilter->isEnabled() || !m_imagesFilter->Changed())
        return;
    m_grid->RemoveAll();
    m_grid->setUpdatesEnabled(false);
    // The marks are aligned with m_formatKeys by index, the order in which BuildImagesFilter added
    // the choices.
    std::vector<bool> marked(m_formatKeys.size());
    for (size_t k = 0; k < marked.size(); ++k)
        marked[k] = m_imagesFilter->GetChoiceCheck(static_cast<int>(k));
    // The grid is rebuilt from all results, not from what it showed before, so unmarking and then
    // marking a format brings its images back.
    for (size_t i = 0; i < m_results.Count(); ++i) {
        CIconInfo* result = m_results.At(i);
        if (CIconSearchResults::ShownByImagesFilter(m_formatKeys, marked, *result))
            m_grid->AddItem(result, false, false);
    }
    m_grid->RecalcLayout();
    // The first shown item is selected and its info is shown. If none is shown, OnGridClicked
    // returns at once and leaves the previous info.
    m_grid->SetCurSel(0);
    OnGridClicked();
    m_grid->setUpdatesEnabled(true);
    m_grid->viewport()->update();
}
