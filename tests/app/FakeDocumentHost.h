#pragma once

// A main window for the document's tests: message boxes answer from a script
// and are recorded, file dialogs answer from a script.

#include "app/DocumentPorts.h"
#include "app/QuindelDlg.h"
#include "platform/WinTypes.h"
#include "testutil/TempSettings.h"

#include <deque>
#include <string>
#include <vector>

namespace qn::test {

struct SShownMessage
{
    std::string text;
    unsigned icon = 0;
    int buttons = 0;
};

class FakeDocumentHost : public qn::app::CDocumentHost, public qn::app::CFileChooser
{
public:
    int ShowMessage(const std::string& text, unsigned iconId, int buttonSet) override
    {
        messages.push_back({ text, iconId, buttonSet });
        if (answers.empty())
            return buttonSet == qn::app::kButtonsOk ? IDOK : IDCANCEL;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void EnableInterface(bool enable) override { enableCalls.push_back(enable); }
    void SetCaption(const std::string& text) override { caption = text; }
    void PasteIntoSelection(const CDib& picture) override
    {
        pastedSize = { picture.GetWidth(), picture.GetHeight() };
    }
    bool RunSizeDialog(int& width, int& height) override
    {
        if (customSize.x < 1)
            return false;
        width = customSize.x;
        height = customSize.y;
        return true;
    }
    bool RunCursorPropertiesDialog(std::string& title, std::string& author, const std::string& durationLine,
        const std::string& framesLine) override
    {
        shownLines = { durationLine, framesLine };
        title = "edited title";
        author = "edited author";
        return true;
    }
    bool OpenFromIconDialog(const std::string& path) override
    {
        searched.push_back(path);
        return searchAvailable;
    }

    std::vector<std::string> ChooseOpenFiles(const qn::app::SFileRequest& request) override
    {
        requests.push_back(request);
        return openChoice;
    }
    qn::app::SSaveChoice ChooseSaveFile(const qn::app::SFileRequest& request) override
    {
        requests.push_back(request);
        return saveChoice;
    }

    std::deque<int> answers;
    std::string caption;
    std::vector<SShownMessage> messages;
    std::vector<bool> enableCalls;
    POINT pastedSize {};
    POINT customSize {};
    std::vector<std::string> shownLines;
    std::vector<std::string> searched;
    bool searchAvailable = false;
    std::vector<qn::app::SFileRequest> requests;
    std::vector<std::string> openChoice;
    qn::app::SSaveChoice saveChoice;
};

// A fresh document in a window that answers from a script, with settings kept apart.
struct DocumentFixture
{
    DocumentFixture() { doc.NewDocument(); }

    TempSettings settings;
    FakeDocumentHost host;
    CQuindelDlg doc { host, &host };
};

} // namespace qn::test
