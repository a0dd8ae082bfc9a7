#pragma once

// The base of the small modal dialogs that change or ask for image parameters.
// An effect dialog (its section begins with "Effect") holds an effect session
// from opening to closing: every control change asks for a preview, which is
// drawn from the session's snapshot once the event loop is free, only the
// latest values being drawn; Apply keeps the last preview as one undo step per
// image, Cancel puts every image back. A parameter dialog only gathers values
// for its caller. Both keep their window position in their section.

#include "effects/EffectSession.h"
#include "effects/LatestValue.h"
#include "ui/ToolDlg.h"

#include <memory>
#include <string>
#include <vector>

class CButtonST;
class CIconSlider;

// True from the opening of any dialog of the family to its closing; the canvas
// hides its crosshair meanwhile.
extern bool g_bEffectDlgOpen;

namespace qn::effects {

constexpr int kIdHelp = 29999;
constexpr int kIdReset = 3;

} // namespace qn::effects

class CEffectDlg : public CToolDlg
{
    Q_OBJECT

public:
    // target: the document an effect dialog works on; a parameter dialog takes none.
    explicit CEffectDlg(QWidget* parent, CEffectTarget* target = nullptr);
    ~CEffectDlg() override;

    bool OnInitDialog() override;
    // Apply: a preview still asked for is drawn first, then kept.
    void OnOK() override;
    void OnCancel() override;
    void done(int result) override;

    bool IsEffectDialog() const;
    // Null for a parameter dialog, and before opening.
    CEffectSession* Session() const { return m_session.get(); }

    std::string m_strSection = "Effect dialog";
    bool m_bSelectedImages = false;

protected:
    // Asks for a preview with the controls' values as they will be when it is drawn.
    void RequestPreview();
    // Draws the preview of the controls' present values through Session().
    virtual void DrawPreview() { }
    // What the session does at opening beyond the selected images.
    virtual SEffectOptions SessionOptions() const { return { .selectedImages = m_bSelectedImages }; }

    // The dialog's texts and its controls' hints, from its section of the language file.
    void Translate(const char* section);
    // The family's look on its controls.
    void StyleSlider(CIconSlider* slider, int min, int max, int pos);
    void StyleApplyCancel();
    void StyleHelpButton();
    void ShowSwitch(CButtonST* button, bool on);
    // A click on the label is a command with its identifier.
    void MakeNotifying(QWidget* label);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The window system knows the dialog by its caption.
    void showEvent(QShowEvent* event) override;
    // The dialogs' own background: rows from the top colour at the first row to the bottom
    // colour at the last, odd rows lighter and even rows darker by the "Linear interface" setting.
    void PaintBackground(QPainter& dc, const RECT& inner, const SInterfaceColors& colours) const override;

private:
    void DrawPendingPreview();
    // The keys act on the values from the start: the first slider or box takes the focus, so
    // that the arrows and End move it, Return applies and Escape cancels. Without one, Apply.
    void FocusFirstValue();

    CEffectTarget* m_target;
    std::unique_ptr<CEffectSession> m_session;
    CLatestValue<bool> m_preview;
    std::vector<QWidget*> m_notifying;
    bool m_closed = false;
    bool m_focusPlaced = false;
};
