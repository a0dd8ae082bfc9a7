/*
 * Steps the animated-cursor preview through its frames by elapsed ticks, derives the paste
 * buttons' states, places a capture rectangle around the pointer and copies captured pixels into
 * an image. CAniPreview keeps a reference tick and a frame index between calls: Start must come
 * before Tick, as Tick answers -1 while the reference tick is 0.
 */
#include "app/MainTimers.h"

#include "image/Dib.h"

#include <algorithm>

namespace qn::app {

void CAniPreview::Start(uint32_t now)
{
    // 0 means "off", so a start at tick 0 counts from 1.
    m_start = now ? now : 1;
    m_frame = 0;
}

// Worked example: rates {2, 3} give frame times (2*162+5)/10 = 32 ms and (3*162+5)/10 = 49 ms;
// started at 1000 on frame 0, a tick at 1090 moves to 1032 on frame 1, then to 1081 on frame 0,
// and stops there because 9 ms is under 32, so it answers 0.
int CAniPreview::Tick(uint32_t now, std::span<const uint32_t> rates)
{
    const int count = int(rates.size());
    if (!Running() || count == 0)
        return -1;
    // The images may have changed under the preview; it never reads past them.
    if (m_frame >= count)
        m_frame = 0;
    int shown = -1;
    uint32_t frameTime = FrameTimeMs(rates[size_t(m_frame)]);
    // The difference is unsigned 32-bit, so it stays right when the tick counter wraps past its
    // maximum between two calls.
    while (now - m_start > frameTime) {
        m_start += frameTime;
        const int from = m_frame;
        // Searches forward from the next slot for one with a nonzero rate, stopping once the
        // search comes round to the slot it began on.
        do
            m_frame = (m_frame + 1) % count;
        while (rates[size_t(m_frame)] == 0 && m_frame != from);
        // Landing on a zero rate here means the search went all the way round, so every slot's
        // rate is 0.
        if (rates[size_t(m_frame)] == 0) {
            Stop();
            return -2;
        }
        shown = m_frame;
        frameTime = FrameTimeMs(rates[size_t(m_frame)]);
    }
    return shown;
}

SPasteButtons WatchClipboard(bool pictureOnClipboard, bool addButtonEnabled)
{
    return { pictureOnClipboard, pictureOnClipboard && addButtonEnabled };
}

// The rectangle is centred on the pointer and then pushed back inside the screen; the far-edge
// checks run last, so they win over the near ones. Example: pointer (10, 500), a 32 x 32 target
// and a 1920 x 1080 screen give left -6, clamped to 0, and top 484.
POINT CaptureOrigin(POINT pointer, int w, int h, int screenWidth, int screenHeight)
{
    int left = pointer.x - w / 2;
    int top = pointer.y - h / 2;
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    if (left + w > screenWidth)
        left = screenWidth - w;
    if (top + h > screenHeight)
        top = screenHeight - h;
    return { left, top };
}

// Both bounds of the clip rectangle are cut to the target's size, and source pixels are read at
// the same (x, y) as the target pixels they fill; OR-ing in 0xFF000000 sets every copied alpha to
// opaque.
void StoreCapture(CDib& target, const uint32_t* pixels, int stride)
{
    const RECT clip = target.m_clipRect;
    const int left = std::max(0, int(clip.left)), top = std::max(0, int(clip.top));
    const int right = std::min(target.GetWidth(), int(clip.right));
    const int bottom = std::min(target.GetHeight(), int(clip.bottom));
    uint32_t* out = target.GetPixels();
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            out[size_t(y) * size_t(target.GetStride()) + size_t(x)]
                = pixels[size_t(y) * size_t(stride) + size_t(x)] | 0xFF000000u;
}

} // namespace qn::app
