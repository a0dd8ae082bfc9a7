#pragma once

// Animated cursors as gdk-pixbuf plays them: the independent reader that the tests of the
// animated-cursor writer hold our files against (python3-gi with GdkPixbuf, from the set-up).

#include "ToolRunner.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace qn::test {

struct PixbufStep
{
    int delayMs = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, rows top-down
};

inline bool PixbufPresent()
{
    return ToolPresent(kPython)
        && RunTool(std::string(kPython)
               + " -c \"import gi; gi.require_version('GdkPixbuf', '2.0'); "
                 "from gi.repository import GdkPixbuf\"")
        == 0;
}

// The first steps + 1 steps gdk-pixbuf plays from the file (the last is the first again when
// the animation has that many steps). False when gdk-pixbuf refuses the file.
inline bool PlayWithPixbuf(const std::filesystem::path& file, size_t steps, std::vector<PixbufStep>& played)
{
    played.clear();
    std::string output;
    const std::string script = std::string(QN_SOURCE_DIR) + "/tests/iconfiles/pixbuf_ani_steps.py";
    if (RunTool(std::string(kPython) + " " + Quote(script) + " " + Quote(file) + " " + std::to_string(steps),
            &output)
        != 0)
        return false;
    std::istringstream lines(output);
    PixbufStep step;
    std::string hex;
    while (lines >> step.delayMs >> step.width >> step.height >> hex) {
        step.pixels.clear();
        for (size_t at = 0; at + 8 <= hex.size(); at += 8) {
            const uint32_t rgba = uint32_t(std::stoul(hex.substr(at, 8), nullptr, 16));
            step.pixels.push_back((rgba << 24) | (rgba >> 8));
        }
        played.push_back(step);
    }
    return true;
}

// The delay gdk-pixbuf gives a step of `rate` jiffies.
inline int PixbufDelay(uint32_t rate)
{
    return int(rate * 1000 / 60);
}

} // namespace qn::test
