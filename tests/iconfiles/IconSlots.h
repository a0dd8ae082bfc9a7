#pragma once

#include "image/Dib.h"

#include <memory>
#include <vector>

namespace qn::test {

// Image slots with parallel depths, the way the document hands them to readers.
struct IconSlots
{
    explicit IconSlots(int n)
        : images(static_cast<size_t>(n))
        , depths(static_cast<size_t>(n), 0)
    {
        for (auto& i : images)
            pointers.push_back(&i);
    }
    CDib* const* data() const { return pointers.data(); }
    int size() const { return static_cast<int>(images.size()); }
    uint32_t Pixel(int slot, int x, int y) const
    {
        const CDib& d = images[static_cast<size_t>(slot)];
        return d.GetPixels()[y * d.GetStride() + x];
    }

    std::vector<CDib> images;
    std::vector<CDib*> pointers;
    std::vector<uint32_t> depths;
};

} // namespace qn::test
