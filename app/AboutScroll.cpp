/*
 * Setup must come first, as Start() and the fade both scale with the height. After that, a timer
 * calls Tick, pointer events call Press, Move and Release, and each paint calls Clamp, then
 * LineTop and LineIntensity per line, then WrapAfter. The splash areas are one ordered table that
 * both the hit test and the link rectangles read.
 */
#include "app/AboutScroll.h"

#include <climits>

namespace qn::app {
namespace {

constexpr const char* kCredits[] = {
    "Quindel Nemi 11.1",
    "Copyright (c) Dravik Software. All rights reserved.",
    "",
    "An editor for icons, cursors",
    "and animated cursors.",
    "",
    "Built with:",
    "   Qt",
    "   libpng and zlib",
    "   libjpeg-turbo",
    "   libtiff and libwebp",
    "   Little CMS",
    "   FreeType and fontconfig",
    "   libcurl",
    "",
    "Programming:",
    "   Dravik Software",
    "",
    "Graphics:",
    "   Dravik Software",
    "",
    "Translations:",
    "   the translators named",
    "   in each language file",
    "",
    "Testing:",
    "   everyone who wrote to us",
    "   about what did not work",
    "",
    "Thank you for using Quindel Nemi!",
};

struct SArea
{
    int left, top, right, bottom;
    int result;
};

// Tested in this order; the first area holding the point wins.
constexpr SArea kSplashAreas[] = {
    { INT_MIN, INT_MIN, INT_MAX, 54, kSplashClose }, // the whole top strip
    { 395, 204, 460, 234, kSplashClose },
    { 50, 115, 435, 175, kSplashHelp },
    { 34, 151, 326, 189, kSplashHelp },
    { 254, 198, 376, 234, kSplashFirstLink },
    { 7, 248, 237, 361, kSplashFirstLink + 1 },
    { 0, 0, 0, 0, kSplashFirstLink + 2 },
    { 242, 248, 470, 361, kSplashFirstLink + 3 },
};

} // namespace

std::span<const char* const> CreditLines()
{
    return kCredits;
}

void CAboutScroll::Setup(int height)
{
    m_height = height;
    m_anchor = -1;
    m_speed = 0;
    // Start is 64 quarter pixels above the bottom, where LineIntensity still hides a line, so the
    // first line shows only after a tick.
    m_offset = Start();
}

void CAboutScroll::Tick()
{
    if (m_anchor >= 0)
        return;
    m_offset -= m_speed + 1;
    // Truncation toward zero ends any flick: 40 becomes 36, 9 becomes 8, and 1 gives 0, as does -1
    // divided by 1.2.
    m_speed = m_speed > 0 ? int(m_speed / 1.1) : int(m_speed / 1.2);
}

void CAboutScroll::Move(int row)
{
    if (m_anchor <= 0)
        return;
    const int d = m_anchor - row;
    // Four quarter pixels per row: with anchor 100 and row 90, d is 10, so the text rises 40 and
    // keeps 40 as flick speed.
    m_offset -= 4 * d;
    m_speed = 4 * d;
    m_anchor = row;
}

void CAboutScroll::Clamp()
{
    if (m_offset > Start())
        m_offset = Start();
}

int CAboutScroll::LineIntensity(int top) const
{
    const int bottom = 4 * m_height;
    if (top <= 0 || top >= bottom - 64)
        return -1;
    int fade = 256;
    if (top < 128)
        fade = 2 * top;
    else if (top > bottom - 192)
        fade = 2 * (bottom - top) - 128;
    // With height 200, bottom is 800, so top 700 gives 2 * 100 - 128 = 72, scaled to 71; a full
    // 256 becomes 255.
    return fade * 255 / 256;
}

void CAboutScroll::WrapAfter(int lineCount)
{
    if ((lineCount - 1) * kAboutLinePitch + m_offset < 0)
        m_offset = Start();
}

int SplashHitTest(int x, int y)
{
    for (const SArea& a : kSplashAreas)
        if (x >= a.left && x < a.right && y >= a.top && y < a.bottom)
            return a.result;
    return kSplashNone;
}

SSplashLinkArea SplashLinkArea(int link)
{
    // Table entries 4 to 7 are the links in order.
    const SArea& a = kSplashAreas[4 + link];
    return { a.left, a.top, a.right, a.bottom };
}

} // namespace qn::app
