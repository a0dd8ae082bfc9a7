#pragma once

// The system clipboard through QClipboard: our own format and PNG as bytes
// under their MIME types, and a QImage for every other program (Qt offers it
// in the image formats it writes and reads any image another program offers).

#include "canvas/ClipboardPort.h"

class QClipboard;

class CQtClipboard : public ClipboardPort
{
public:
    // The application's clipboard when none is given.
    explicit CQtClipboard(QClipboard* clipboard = nullptr);

    bool HasFormat(const std::string& mime) const override;
    std::vector<uint8_t> Data(const std::string& mime) const override;
    bool HasPlatformPicture() const override;
    bool PlatformPicture(CDib* picture) const override;
    bool SetContents(const std::vector<ClipboardItem>& items, const CDib& picture) override;

private:
    QClipboard* m_clipboard;
};
