#pragma once

// The main window as the library session's tests see it: answers by message
// key (IDYES unless told), a document of plain images, and a record of what
// the library asked for.

#include "iconfiles/LibrarySession.h"
#include "image/Dib.h"
#include "platform/WinTypes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qn::test {

constexpr COLORREF kLibraryWindowColor = 0xFFFFFF;

class FakeLibraryHost : public CLibraryHost
{
public:
    std::map<std::string, int> answers;
    std::vector<std::string> asked;
    std::vector<std::string> subjects; // each question's subject, beside asked
    std::vector<std::vector<std::string>> arguments; // each message's arguments, beside asked
    bool modified = false;
    std::vector<std::unique_ptr<CDib>> images; // the document, 32-bit
    std::vector<bool> asRead; // beside images: as it came from the library; none when empty
    std::string savePath; // what the save dialog answers
    std::vector<int> opened; // icons the document took
    std::string caption;

    void Document(std::initializer_list<std::pair<int, uint32_t>> sides)
    {
        images.clear();
        for (auto [side, colour] : sides) {
            images.push_back(std::make_unique<CDib>());
            images.back()->Create(side, side, true);
            images.back()->Fill(colour);
        }
    }

    int ShowMessage(const char* key, const char*, unsigned, int, const std::vector<std::string>& args,
        const std::string& subject) override
    {
        asked.push_back(key);
        subjects.push_back(subject);
        arguments.push_back(args);
        const auto a = answers.find(key);
        return a == answers.end() ? IDYES : a->second;
    }
    bool IsDocumentModified() const override { return modified; }
    void SetDocumentModified(bool m) override { modified = m; }
    bool SaveDocument() override
    {
        modified = false;
        return true;
    }
    bool OpenLibraryIcon(int icon, bool askFirst) override
    {
        // The document's own question, as the main window asks it before taking the icon.
        if (askFirst && modified && ShowMessage("update_lib", "", 0, 0, {}, {}) == IDCANCEL)
            return false;
        opened.push_back(icon);
        modified = false;
        return true;
    }
    IconRecords DocumentAsIcon() override
    {
        IconRecords icon;
        for (const auto& image : images) {
            auto r = std::make_unique<CIconInfo>();
            r->m_nWidth = image->GetWidth();
            r->m_nHeight = image->GetHeight();
            r->m_nBitCount = 32;
            r->m_nKind = kIconKindIcon;
            SetIconInfoPixels(*r, *image, kLibraryWindowColor);
            icon.push_back(std::move(r));
        }
        return icon;
    }
    std::vector<SDocumentImage> DocumentImages() override
    {
        std::vector<SDocumentImage> v;
        for (size_t k = 0; k < images.size(); ++k)
            v.push_back({ images[k].get(), 32, k < asRead.size() && asRead[k] });
        return v;
    }
    SIconEncodeOptions EncodeOptions() const override { return {}; }
    COLORREF WindowColor() const override { return kLibraryWindowColor; }
    std::string ChooseLibraryFile(const std::string&, const std::string&) override
    {
        asked.push_back("save dialog");
        return savePath;
    }
    std::string ChooseLibraryToOpen(const std::string&) override { return openPath; }
    std::string openPath; // what the open dialog answers; empty: Cancel
    void SetCaption(const std::string& text) override { caption = text; }
    void FileWritten(const std::string& path) override { written.push_back(path); }
    std::vector<std::string> written; // the files the library wrote, in order
    // The document hears that the library may have been saved over its file.
    bool QueryOverwrittenDocument() override
    {
        documentQueries.push_back(written.size());
        return keepGoingAfterDocument;
    }
    bool keepGoingAfterDocument = true; // what the document's question leads to
    std::vector<size_t> documentQueries; // the files written by then, for each
};

} // namespace qn::test
