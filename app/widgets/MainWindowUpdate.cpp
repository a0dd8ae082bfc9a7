// The update check of the main window: the download runs on the window's worker and never
// touches the window; its reply comes back as a queued call, and the window tells the user.

#include "app/Globals.h"
#include "app/QuindelDlg.h"
#include "app/SiteUrl.h"
#include "app/UpdateCheck.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "support/LanguageManager.h"
#include "support/WebGrab.h"
#include "ui/PostToOwner.h"

using namespace qn::app;

// Stores the site and certificate authorities that later checks use. They are read only when a
// check starts, so a change never reaches a check already running; an empty site makes
// StartUpdateCheck build the address with BuildSiteUrl, with g_bTestMode choosing the site.
void CQuindelDlgWidget::SetUpdateService(std::string site, std::string authorities)
{
    m_updateSite = std::move(site);
    m_updateAuthorities = std::move(authorities);
}

bool CQuindelDlgWidget::UpdateCheckRunning() const
{
    return m_updateWorker && m_updateWorker->IsRunning();
}

void CQuindelDlgWidget::StartUpdateCheck(int code)
{
    // A request made while a check runs starts nothing new. A user's request still turns the
    // pending code into kCheckByUser, so the reply that comes is judged as one the user asked for.
    if (UpdateCheckRunning()) {
        if (code == kCheckByUser)
            m_updateCode = kCheckByUser;
        return;
    }
    m_updateCode = code;
    const std::string language = g_languageManager.LookupText("Info", "url_suffix", "");
    const std::string site = m_updateSite.empty() ? BuildSiteUrl("/", "", g_bTestMode) : m_updateSite;
    const std::string url = UpdateRequestUrl(site, language, code);
    // Copied into locals because the work lambda captures by value and runs on the worker, where
    // it must not read the window's members.
    const std::string authorities = m_updateAuthorities;
    // The worker is made on the first check and reused after that; its reports are posted back to
    // this window as queued calls.
    if (!m_updateWorker)
        m_updateWorker = std::make_unique<qn::support::CWorker<SUpdateReply>>(qn::ui::PostTo(this));
    m_updateWorker->Start(
        [code, url, authorities](std::stop_token stop, const qn::support::CWorker<SUpdateReply>::Report& report) {
            const FetchReply fetch = [&](const std::string& address, long& status, std::string& body) {
                CWebGrab grab;
                grab.SetCertificateAuthorities(authorities);
                grab.SetMaxBytes(kMaxVersionReply);
                const bool downloaded = grab.DownloadToString(address, body, kUpdateAgent, stop);
                status = grab.GetStatusCode();
                return downloaded;
            };
            SUpdateReply reply = RunUpdateCheck(code, url, fetch, stop);
            // A stopped check reports nothing, so OnUpdateReply is not called for it.
            if (!stop.stop_requested())
                report(std::move(reply));
        },
        [this](SUpdateReply reply) { OnUpdateReply(reply); });
}

void CQuindelDlgWidget::OnUpdateReply(const SUpdateReply& reply)
{
    const SUpdateMessage message
        = UpdateMessage(m_updateCode, reply, g_bTestMode, [](const char* key, const char* defaultText) {
              return g_languageManager.GetText(kMessageSection, key, defaultText);
          });
    // Cleared before the message box opens, so a check started while it is shown keeps its own
    // code.
    m_updateCode = 0;
    if (!message.show)
        return;
    if (ShowMessage(message.text, message.icon, message.buttons) == IDYES && message.offersDownload)
        OpenSiteLink(kDownloadPage);
}
