#pragma once

#include "canvas/ClipboardPort.h"

#include <map>
#include <set>

namespace qn::test {

// A clipboard in memory: the formats as bytes; the picture offered to other programs; a holder
// that names formats it never sends.
class FakeClipboard : public ClipboardPort
{
public:
    bool HasFormat(const std::string& mime) const override
    {
        return silentSeconds == 0 && (formats.count(mime) != 0 || unanswered.count(mime) != 0);
    }
    std::vector<uint8_t> Data(const std::string& mime) const override
    {
        asked.push_back(mime);
        if (silentSeconds > 0)
            return {};
        if (unanswered.count(mime)) {
            silentSeconds = 2;
            return {};
        }
        auto it = formats.find(mime);
        return it == formats.end() ? std::vector<uint8_t> {} : it->second;
    }
    int SilentSeconds() const override { return silentSeconds; }
    bool SetContents(const std::vector<ClipboardItem>& items, const CDib& picture) override
    {
        if (refuse)
            return false;
        formats.clear();
        for (const ClipboardItem& item : items)
            formats[item.mime] = item.bytes;
        picture.CopyTo(&platformPicture);
        return true;
    }

    std::map<std::string, std::vector<uint8_t>> formats;
    std::set<std::string> unanswered;
    mutable int silentSeconds = 0;
    mutable std::vector<std::string> asked; // the formats asked for, in order
    CDib platformPicture;
    bool refuse = false;
};

} // namespace qn::test
