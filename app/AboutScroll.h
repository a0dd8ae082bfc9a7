#pragma once

// What the about box and the splash picture decide without a window: where the scrolling
// credits stand and how each line fades, how a drag and a flick move them, the credits
// themselves, and which area of the splash picture a point falls in.
//
// Text positions are in quarter pixels of the text area, as the credits are laid out four
// times larger than shown and reduced, which gives them their smooth motion.

#include <span>

namespace qn::app {

constexpr int kAboutTimer = 766;
constexpr int kAboutTickMs = 10;
constexpr int kAboutLinePitch = 92; // 23 pixels
constexpr int kAboutTextLeft = 72; // 18 pixels
// The leftmost columns of the picture never receive text.
constexpr int kAboutTextFirstColumn = 10;

// The credits, one entry per line; empty entries are blank lines.
std::span<const char* const> CreditLines();

class CAboutScroll
{
public:
    // height: the text area's height in pixels.
    void Setup(int height);
    int Offset() const { return m_offset; }
    int Speed() const { return m_speed; }
    bool Dragging() const { return m_anchor >= 0; }

    // One animation tick: without a drag the text moves up a quarter pixel, plus what is
    // left of a flick, which decays.
    void Tick();
    void Press(int row) { m_anchor = row; }
    // A move during a drag (a drag that started on row 0 moves nothing).
    void Move(int row);
    void Release() { m_anchor = -1; }

    // Before a paint: the text cannot be pushed below its starting position.
    void Clamp();
    // The top of line i in quarter pixels.
    int LineTop(int line) const { return m_offset + kAboutLinePitch * line; }
    // The blue intensity (0..255) a line with this top is drawn in; -1: not drawn.
    int LineIntensity(int top) const;
    // After a paint of lineCount lines: once the last has left the top, the text starts
    // again from the bottom.
    void WrapAfter(int lineCount);

private:
    int Start() const { return 4 * m_height - 64; }

    int m_height = 0;
    int m_offset = -9999;
    int m_anchor = -1;
    int m_speed = 0;
};

// The splash picture's areas: 0 none, 1 close, 2 help, 3 to 6 web link (result - 3).
constexpr int kSplashNone = 0;
constexpr int kSplashClose = 1;
constexpr int kSplashHelp = 2;
constexpr int kSplashFirstLink = 3;
constexpr int kSplashWidth = 480;
constexpr int kSplashHeight = 367;

int SplashHitTest(int x, int y);

struct SSplashLinkArea
{
    int left, top, right, bottom; // right and bottom exclusive
};
// The area of web link i (0..3); link 2's is empty, so it is never hit.
SSplashLinkArea SplashLinkArea(int link);

} // namespace qn::app
