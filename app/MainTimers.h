#pragma once

// The main window's periodic work that does not need a window to decide: the
// animated-cursor preview's frame steps, the clipboard watch's button states and
// the screen rectangle a capture copies.

#include "platform/WinTypes.h"

class CDib;

#include <cstdint>
#include <span>

namespace qn::app {

constexpr int kTimerAniPreview = 9;
constexpr int kTimerScreenCapture = 10;
constexpr int kTimerClipboardWatch = 20;
constexpr int kAniPreviewMs = 50;
constexpr int kScreenCaptureMs = 10;
constexpr int kClipboardWatchMs = 500;

// The preview plays a jiffy as 16.2 ms, and the properties dialog's duration counts it so too,
// so that the duration the user reads is the time the preview takes.
constexpr uint64_t kJiffyTenthsOfMs = 162;

// How long a frame of this rate (jiffies) shows, in milliseconds, rounded. Rates past
// 265 million jiffies would outgrow the 32-bit tick: they show for the longest time it holds.
constexpr uint32_t FrameTimeMs(uint32_t rate)
{
    const uint64_t ms = (rate * kJiffyTenthsOfMs + 5) / 10;
    return ms < UINT32_MAX ? uint32_t(ms) : UINT32_MAX;
}

// The animated-cursor preview. Its reference tick advances by whole frame times, so a
// late tick skips the frames whose time has passed instead of slowing the animation.
class CAniPreview
{
public:
    bool Running() const { return m_start != 0; }
    void Start(uint32_t now);
    void Stop() { m_start = 0; }
    // One tick at now over the slots' rates: the slot to show, -1 when the frame stays, or
    // -2 when no slot has a rate and the preview stopped.
    int Tick(uint32_t now, std::span<const uint32_t> rates);
    int Frame() const { return m_frame; }

private:
    uint32_t m_start = 0; // 0: off
    int m_frame = 0;
};

// The paste buttons' states from the clipboard watch.
struct SPasteButtons
{
    bool paste = false;
    bool pasteAsNewImage = false;
};
SPasteButtons WatchClipboard(bool pictureOnClipboard, bool addButtonEnabled);

// The screen rectangle (left, top) a capture of a w x h target copies around the
// pointer, kept on a screen of the given size.
POINT CaptureOrigin(POINT pointer, int w, int h, int screenWidth, int screenHeight);

// A captured screen area (rows of 0x??RRGGBB words, top row first, the target's size) into
// the target: only inside its clip rectangle, and opaque there, as a screen has no alpha.
void StoreCapture(CDib& target, const uint32_t* pixels, int stride);

} // namespace qn::app
