/*
 * Draws the icon by scaling a fixed 64-unit layout to the size asked for. It paints a frame, a
 * tile and a lighter top band as rounded rectangles, then a 3 x 3 grid of palette cells, then an
 * arrow twice: dark at full size, then white and shrunk inside it. ProgramIconPng draws into a
 * fresh picture and encodes it as an RGBA PNG.
 */
#include "app/Artwork.h"

#include "image/PaintOptions.h"
#include "image/codecs/DibPicture.h"
#include "image/codecs/Png.h"

#include <array>
#include <cmath>

namespace {

// The picture is laid out on a 64-unit square and scaled to the size asked for.
constexpr double kUnits = 64.0;
constexpr int kPngCompression = 9;

constexpr uint32_t kTileColor = 0xFF1F5F8B;
constexpr uint32_t kTileLight = 0xFF3A86B8;
constexpr uint32_t kFrameColor = 0xFF0E3350;
constexpr uint32_t kArrowColor = 0xFFFFFFFF;
constexpr uint32_t kArrowEdge = 0xFF0B1E2E;
// A 3 x 3 patch of pixels in the colours of a small palette.
constexpr std::array<uint32_t, 9> kCells { 0xFFE8483B, 0xFFF2A93B, 0xFFF7E04B, 0xFF58C25A, 0xFF3FB8E0,
    0xFF5A6CE0, 0xFFB65AD6, 0xFFFFFFFF, 0xFF2B2B2B };

} // namespace

void DrawProgramIcon(CPaintDib& image, int size)
{
    ArtworkPaintingScope options;
    image.Create(size, size, true);
    const double k = size / kUnits;
    // For size 32, k is 0.5, so u(61) - 1 gives lround(30.5) - 1 = 30.
    auto u = [k](double units) { return static_cast<int>(std::lround(units * k)); };

    image.FillRoundRect(u(3), u(3), u(61) - 1, u(61) - 1, u(16), u(16), kFrameColor);
    image.FillRoundRect(u(5), u(5), u(59) - 1, u(59) - 1, u(13), u(13), kTileColor);
    image.FillRoundRect(u(7), u(7), u(57) - 1, u(30), u(10), u(10), kTileLight);

    const double cell = 10.0, gap = 1.5, origin = 10.0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Columns and rows start at 10, 21.5 and 33 units, so the grid ends at 43.
            double x = origin + col * (cell + gap), y = origin + row * (cell + gap);
            image.FillRect(u(x), u(y), u(x + cell), u(y + cell), kCells[static_cast<size_t>(row * 3 + col)]);
        }
    }

    // A mouse arrow over the lower right, the editor's other kind of picture.
    const std::array<double, 16> arrow { 30, 26, 30, 58, 37.5, 51, 42.5, 61, 48, 58.5, 43, 48.5, 53, 48.5, 30,
        26 };
    std::array<double, 16> scaled {};
    for (size_t i = 0; i < arrow.size(); ++i)
        scaled[i] = arrow[i] * k;
    image.FillPolygon(8, scaled.data(), kArrowEdge, 0);
    const double cx = 37.0, cy = 45.0, shrink = 0.78;
    for (size_t i = 0; i < arrow.size(); i += 2) {
        // Each point moves toward (37, 45) by 0.78, which leaves a dark rim: (30, 26) becomes
        // (31.54, 30.18) before scaling.
        scaled[i] = (cx + (arrow[i] - cx) * shrink) * k;
        scaled[i + 1] = (cy + (arrow[i + 1] - cy) * shrink) * k;
    }
    image.FillPolygon(8, scaled.data(), kArrowColor, 0);
}

std::vector<uint8_t> ProgramIconPng(int size)
{
    CPaintDib image;
    DrawProgramIcon(image, size);
    std::vector<uint8_t> png;
    // Any partial output is dropped, so a failure always yields an empty vector.
    if (!EncodePng(MakeRgbaPngImage(ViewOf(image)), 0, kPngCompression, png))
        png.clear();
    return png;
}
