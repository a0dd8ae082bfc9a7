#pragma once

// The system clipboard through QClipboard: our own format and PNG as bytes
// under their MIME types, and a QImage for every other program (Qt offers it
// in the image formats it writes and reads any image another program offers).
// The program that holds the clipboard answers each question, and the toolkit waits some seconds
// at most for its answer: one that left a question unanswered is not asked again until the
// clipboard changes hands, so a hung program costs one wait, not one at every look.

#include "canvas/ClipboardPort.h"

#include <QMetaObject>

class QClipboard;
class QMimeData;

class CQtClipboard : public ClipboardPort
{
public:
    // The application's clipboard when none is given.
    explicit CQtClipboard(QClipboard* clipboard = nullptr);
    ~CQtClipboard() override;
    CQtClipboard(const CQtClipboard&) = delete;
    CQtClipboard& operator=(const CQtClipboard&) = delete;

    bool HasFormat(const std::string& mime) const override;
    std::vector<uint8_t> Data(const std::string& mime) const override;
    bool HasPlatformPicture() const override;
    bool PlatformPicture(CDib* picture) const override;
    bool SetContents(const std::vector<ClipboardItem>& items, const CDib& picture) override;

    // How long the holder of the clipboard left its last question unanswered, in whole seconds;
    // 0 while it answers. Until the clipboard changes, the clipboard offers nothing.
    int SilentSeconds() const { return m_silentSeconds; }

    // A question with no answer after this long is taken as the toolkit giving up on the holder.
    static constexpr int kSilentHolderMs = 2000;

private:
    // What the clipboard offers; none while its holder does not answer.
    const QMimeData* Offered() const;

    QClipboard* m_clipboard;
    QMetaObject::Connection m_changed;
    mutable int m_silentSeconds = 0;
};
