#pragma once

// The navigator: a small resizable tool window holding one image preview in
// navigator mode. It shows the image it is given over the background colour the
// user chose, and a press or drag on it centres the canvas on the image point
// under the mouse. It keeps the background colour in its section; its close
// button hides it.

#include "platform/WinTypes.h"
#include "ui/ToolDlg.h"

#include <functional>

class CDib;
class CPreviewBitmap;

class CNavigatorToolbar : public CToolDlg
{
    Q_OBJECT

public:
    static constexpr int kIdPreview = 1076;
    // The least size the user can drag the window to, in pixels at 96 DPI.
    static constexpr SIZE kMinimumSize { 50, 70 };

    // centreCanvasOn: what a press or drag in the preview does with the image point under it.
    CNavigatorToolbar(QWidget* parent, std::function<void(POINT)> centreCanvasOn);
    // Keeps the background colour of a window that was opened.
    ~CNavigatorToolbar() override;

    bool OnInitDialog() override;
    void RefreshInterface() override;
    void OnCommand(int id) override;
    // Hides the window and remembers that it was closed.
    void OnClose();

    // Not owned; null shows the background colour alone.
    void SetImage(const CDib* image);
    void RefreshPreview();
    CPreviewBitmap* Preview() const { return m_preview; }

private:
    CPreviewBitmap* m_preview = nullptr;
};
