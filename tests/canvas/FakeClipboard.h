#pragma once

#include "canvas/ClipboardPort.h"

#include <map>

namespace qn::test {

// A clipboard in memory: the formats as bytes, and a platform picture when set.
class FakeClipboard : public ClipboardPort
{
public:
    bool HasFormat(const std::string& mime) const override { return formats.count(mime) != 0; }
    std::vector<uint8_t> Data(const std::string& mime) const override
    {
        auto it = formats.find(mime);
        return it == formats.end() ? std::vector<uint8_t> {} : it->second;
    }
    bool HasPlatformPicture() const override { return platformPicture.GetWidth() > 0; }
    bool PlatformPicture(CDib* picture) const override { return platformPicture.CopyTo(picture); }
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
    CDib platformPicture;
    bool refuse = false;
};

} // namespace qn::test
