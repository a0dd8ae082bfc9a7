#pragma once

#include "platform/WinTypes.h"

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QWidget>

class QPainter;

// A picture stretched into the control over a solid background, painted off-screen.
class CBitmapView : public QWidget
{
    Q_OBJECT

public:
    explicit CBitmapView(QWidget* parent = nullptr);

    void SetBitmap(const QImage& bitmap, int cx, int cy);
    // A picture of the program's resources (RegisterPictureResource); false and the view as it
    // was when there is none.
    bool LoadFromResource(unsigned id, const char* type);
    // Decodes the bytes as a picture; a picture that cannot be decoded is reported to the
    // user and leaves the view empty.
    bool LoadFromMemory(const void* data, int size);
    bool LoadFromFile(const QString& path);
    // The program's bitmap resource id (type "BITMAP"); without one the view is left empty.
    // Nothing is reported: a missing bitmap is the caller's to tell.
    bool LoadBitmap(unsigned id);
    void DrawBitmap(QPainter& dc, int left, int top, int right, int bottom) const;

    const QImage& Bitmap() const { return m_bitmap; }
    QSize BitmapSize() const { return QSize(m_cx, m_cy); }

    COLORREF m_backgroundColor;
    bool m_centered = false;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_bitmap;
    int m_cx = 0;
    int m_cy = 0;
};

// Static-control styles a transparent static reads.
constexpr unsigned SS_CENTER = 0x1;
constexpr unsigned SS_RIGHT = 0x2;
constexpr unsigned SS_PANEL = 0x80; // drawn as a framed panel on the background colour
constexpr unsigned SS_CENTERIMAGE = 0x200;
constexpr unsigned SS_PATHELLIPSIS = 0x8000; // one line; a text too wide loses its middle to "..."

// The label and icon control of the own-drawn windows: its icon, or its text embossed on the
// interface background of the main window.
class CTranspStatic : public QLabel
{
    Q_OBJECT

public:
    explicit CTranspStatic(QWidget* parent = nullptr);

    // Loads the icon resource at its own size; a null icon when there is none.
    QIcon SetIcon(unsigned iconId);
    const QIcon& Icon() const { return m_icon; }
    // SS_CENTER and SS_RIGHT become the label's alignment, so that a style and setAlignment
    // are one setting.
    void SetStaticStyle(unsigned style);
    unsigned StaticStyle() const;
    // The text flags the control's style gives.
    int TextFlags() const;
    // The text as drawn: with SS_PATHELLIPSIS a path too wide for the control keeps its
    // beginning and its file name, and its middle gives way to an ellipsis.
    QString ShownText() const;
    // The per-channel mean of the main window's top and bottom colours.
    static COLORREF BackgroundColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_icon;
    unsigned m_style = 0; // the style bits other than the horizontal alignment
};
