// What the import window should make of a picture: cuts an area of a picture
// file into an icon with our resampler, as the window does, and writes the
// result as a PNG for the test that drives the real window to compare with.
//
// Arguments: picture, left, top, right, bottom, icon width, icon height,
// keep proportion (0 or 1), filter level, output PNG.

#include "canvas/ImportFromImage.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 11) {
        std::fprintf(
            stderr, "usage: %s picture left top right bottom width height keep level out.png\n", argv[0]);
        return 2;
    }
    CDib picture;
    IoResult why;
    if (picture.Load(argv[1], false, &why) == 0) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], why.reason.c_str());
        return 1;
    }
    const RECT area { std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]) };
    CDib result;
    if (!CutArea(picture, area, std::atoi(argv[6]), std::atoi(argv[7]), std::atoi(argv[8]) != 0,
            std::atof(argv[9]), &result)
        || !result.SavePng(argv[10], 32, 0, &why)) {
        std::fprintf(stderr, "cannot cut or write: %s\n", why.reason.c_str());
        return 1;
    }
    return 0;
}
