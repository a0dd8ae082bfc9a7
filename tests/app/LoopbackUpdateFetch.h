#pragma once
// The update check's fetch as the program makes it, against a loopback HTTPS server of the tests.

#include "app/UpdateCheck.h"
#include "support/WebGrab.h"
#include "testutil/HttpsServer.h"

namespace qn::test {

inline qn::app::FetchReply LoopbackUpdateFetch(const HttpsServer& server)
{
    return [&server](const std::string& url, long& status, std::string& body) {
        CWebGrab grab;
        grab.SetCertificateAuthorities(server.Authority());
        grab.SetMaxBytes(qn::app::kMaxVersionReply);
        const bool ok = grab.DownloadToString(url, body, qn::app::kUpdateAgent);
        status = grab.GetStatusCode();
        return ok;
    };
}

} // namespace qn::test
