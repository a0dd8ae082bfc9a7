#pragma once

// The text tool's panel: the text the tool stamps and its font. After every change it
// hands both to the canvas, and the tool draws what the canvas last received; the panel
// keeps the text, the font and whether the edit shows the text in that font.

#include "canvas/widgets/CanvasToolPanel.h"
#include "platform/LogFont.h"

#include <QFont>
#include <functional>
#include <optional>
#include <string>

class QPlainTextEdit;

class CEnterTextDlg : public CCanvasToolPanel
{
    Q_OBJECT

public:
    static constexpr int kIdText = 1010;
    static constexpr int kIdPreview = 1076;
    static constexpr int kIdFont = 1009;
    static constexpr unsigned kIconFont = 195;

    // Asks the user for a font starting from the one given; empty when cancelled.
    using FontChooser = std::function<std::optional<LOGFONT>(QWidget* parent, const LOGFONT& font)>;

    CEnterTextDlg(QWidget* parent, CImagePaintArea& canvas);
    ~CEnterTextDlg() override;

    void OnCommand(int id) override;
    void OnChangeText();
    void OnFont();
    void OnPreviewFont();

    QPlainTextEdit* TextEdit() const { return m_edit; }
    bool PreviewOn() const;

    std::string m_strText;
    LOGFONT m_logFont;
    FontChooser m_chooseFont;

protected:
    void InitControls() override;

private:
    void ShowFontInEdit();

    QPlainTextEdit* m_edit;
};

// The font a LOGFONT describes, for showing text on screen, and back.
QFont FontOfLogFont(const LOGFONT& font);
LOGFONT LogFontOfFont(const QFont& font, const LOGFONT& base);
