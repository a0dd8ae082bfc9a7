#pragma once

// The about box: the program's picture with the credits rising slowly over it; the user drags
// them up and down and flicks them. The splash window the program shows when the user leaves
// it: its picture has areas that close it, open help or open the site's pages.

#include "app/AboutScroll.h"
#include "ui/BitmapView.h"
#include "ui/ToolDlg.h"

#include <QTimer>
#include <functional>

class CButtonST;

// The about picture with the credits.
class CAboutDib : public CBitmapView
{
    Q_OBJECT

public:
    explicit CAboutDib(QWidget* parent = nullptr);

    void Setup(std::span<const char* const> lines, const QImage& picture);
    void StartAnimation(bool on);
    bool Animating() const { return m_timer.isActive(); }
    // One tick of timer kAboutTimer, public so that tests drive it.
    void OnTimer();
    const qn::app::CAboutScroll& Scroll() const { return m_scroll; }
    // The picture as the last paint left it, credits included.
    const QImage& Frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::span<const char* const> m_lines;
    QImage m_clean;
    QImage m_frame;
    QFont m_font;
    qn::app::CAboutScroll m_scroll;
    QTimer m_timer;
};

class CAboutDlg : public CToolDlg
{
    Q_OBJECT

public:
    static constexpr int kIdPicture = 1143;

    explicit CAboutDlg(QWidget* parent = nullptr);
    bool OnInitDialog() override;
    void OnCommand(int id) override;
    // Esc ends the box with 1; Enter leaves it open.
    void OnCancel() override { done(1); }
    void OnOK() override { }

    CAboutDib* Picture() const { return m_picture; }

private:
    CButtonST* m_close = nullptr;
    CAboutDib* m_picture = nullptr;
};

// The splash picture: a hand over its areas, a tooltip naming each link's page.
class CAboutBitmap : public CBitmapView
{
    Q_OBJECT

public:
    // area: what a click hit (kSplashClose, kSplashHelp, kSplashFirstLink + link).
    explicit CAboutBitmap(std::function<void(int area)> onClick, QWidget* parent = nullptr);
    int HitTest(QPoint client) const { return qn::app::SplashHitTest(client.x(), client.y()); }

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void(int)> m_onClick;
};

class CSplashDlg : public CResizableDialog
{
    Q_OBJECT

public:
    static constexpr int kIdPicture = 1143;
    static constexpr int kIdProductLine = 1019;

    // openHelp and openLink (0..3) act on the picture's areas.
    CSplashDlg(std::function<void()> openHelp, std::function<void(int link)> openLink, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnCancel() override { done(1); }

    CAboutBitmap* Picture() const { return m_picture; }

private:
    CAboutBitmap* m_picture = nullptr;
    CButtonST* m_close = nullptr;
};

void CenterOverOwner(QWidget& window);

// The pictures, drawn by the program: the about box's (600 x 380) and the splash window's
// (kSplashWidth x kSplashHeight, its areas marked where SplashHitTest finds them).
QImage AboutPicture();
QImage SplashPicture();
