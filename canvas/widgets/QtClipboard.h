#pragma once

// The system clipboard through QClipboard: our own format and PNG as bytes under their MIME types,
// and a QImage for every other program (Qt offers it in the image formats it writes). What another
// program holds is read as bytes and decoded by the program's own readers. On an X server it is
// read over a connection of the program's own (X11Selection.h), so that each read waits
// kAnswerWaitMs at most in all for the program that holds the clipboard: one that left a question
// unanswered is not asked again until the clipboard changes hands, so a hung program costs one
// wait, not one at every look. The selected text that a middle click pastes (the X server's
// PRIMARY) is read the same way, with a silence of its own: it changes hands at every selection.

#include "canvas/ClipboardPort.h"
#include "canvas/widgets/X11Selection.h"

#include <QClipboard>
#include <QMetaObject>
#include <QString>
#include <array>
#include <memory>
#include <optional>

class QMimeData;

class CQtClipboard : public ClipboardPort
{
public:
    // The application's clipboard when none is given; mode Selection reads the selected text.
    explicit CQtClipboard(QClipboard* clipboard = nullptr, QClipboard::Mode mode = QClipboard::Clipboard);
    ~CQtClipboard() override;
    CQtClipboard(const CQtClipboard&) = delete;
    CQtClipboard& operator=(const CQtClipboard&) = delete;

    void BeginRead() const override;
    void EndRead() const override;
    bool HasFormat(const std::string& mime) const override;
    std::vector<uint8_t> Data(const std::string& mime) const override;
    bool SetContents(const std::vector<ClipboardItem>& items, const CDib& picture) override;

    int SilentSeconds() const override { return s_silentSeconds[m_mode]; }

    // The text another program on the X server holds in the mode's selection, read as one paste (empty
    // when it offers none, or does not answer: then SilentSeconds() says so); none when this
    // program holds it or there is no X server, where the toolkit reads it without a wait.
    std::optional<QString> OtherProgramText() const;

    // How long one read (a paste, a look at what is offered) waits in all for the holder.
    static constexpr int kAnswerWaitMs = CX11Selection::kAnswerWaitMs;

private:
    // What the clipboard offers through the toolkit; none while its holder does not answer.
    const QMimeData* Offered() const;
    // The X server's clipboard, read directly, when another program holds it; null otherwise.
    CX11Selection* OtherX11Holder() const;
    // What the other program offers (asked once for each holder); none while it does not answer.
    const std::vector<std::string>* X11Targets() const;
    CX11Selection::Clock::time_point Deadline() const;
    void Silent(CX11Selection::Clock::time_point asked) const;

    QClipboard* m_clipboard;
    QClipboard::Mode m_mode;
    QMetaObject::Connection m_changed;
    // The holder is the X server's, one for every reader in the program: one found silent is
    // asked by none until its selection changes.
    static inline std::array<int, QClipboard::LastMode + 1> s_silentSeconds {};
    mutable std::unique_ptr<CX11Selection> m_x11;
    mutable std::optional<std::vector<std::string>> m_x11Targets;
    mutable std::optional<CX11Selection::Clock::time_point> m_readEnds;
};
