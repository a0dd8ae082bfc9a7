/*
 * Shrinks a picture while its rows are decoded. BeginRows picks the smallest whole factor that
 * brings the picture within the pixel cap and allocates the reduced picture in the inner sink.
 * Each filled row is folded into alpha-weighted block sums, and when a band of factor rows (or the
 * last row) is complete, EmitRow divides the sums into one output row and clears them. A repeated
 * row is only counted, then added with one multiply. Allocate, used by decoders that deliver the
 * whole picture, forwards only a picture that already fits and records a refusal otherwise.
 */
#include "image/codecs/PictureReduce.h"

#include <algorithm>
#include <string>

namespace {

int64_t ReducedSide(int side, int factor)
{
    // Rounds up, so a partial block still gets a pixel: side 10 with factor 3 gives 4.
    return (int64_t(side) + factor - 1) / factor;
}

} // namespace

ReducingPictureSink::ReducingPictureSink(PictureSink& inner, int64_t maxPixels)
    : m_inner(inner)
    , m_maxPixels(std::max<int64_t>(maxPixels, 1))
{
}

int ReducingPictureSink::Reduction(int width, int height) const
{
    int factor = 1;
    // 5,000 × 5,000 with a cap of 1,000,000: factor 4 keeps 1,250² = 1,562,500, too many; factor 5
    // keeps 1,000² and is chosen.
    while (ReducedSide(width, factor) * ReducedSide(height, factor) > m_maxPixels)
        ++factor;
    return factor;
}

uint32_t* ReducingPictureSink::Allocate(int width, int height)
{
    m_width = width;
    m_height = height;
    // A picture delivered whole is never reduced, so Factor() reports 1.
    m_factor = 1;
    if (int64_t(width) * height > m_maxPixels) {
        m_refused = true;
        return nullptr;
    }
    return m_inner.Allocate(width, height);
}

bool ReducingPictureSink::BeginRows(int width, int height)
{
    m_width = width;
    m_height = height;
    m_factor = Reduction(width, height);
    m_outWidth = int(ReducedSide(width, m_factor));
    m_out = m_inner.Allocate(m_outWidth, int(ReducedSide(height, m_factor)));
    if (!m_out)
        return false;
    m_haveLastRow = false;
    m_pendingRows = 0;
    // The row buffer and the sums are needed only when averaging.
    if (m_factor > 1) {
        m_row.assign(size_t(width), 0);
        m_sums.assign(size_t(m_outWidth) * 4, 0);
        m_lastRow.assign(size_t(m_outWidth) * 4, 0);
    }
    return true;
}

uint32_t* ReducingPictureSink::Row(int y)
{
    // At factor 1 the decoder writes straight into the inner picture.
    if (m_factor == 1)
        return m_out + size_t(y) * size_t(m_outWidth);
    return m_row.data();
}

void ReducingPictureSink::RowDone(int y)
{
    if (m_factor == 1)
        return;
    // The last row's sums are still owed to the blocks: they are about to be overwritten.
    AddPendingRows();
    // One row's part of a block (at most factor pixels, a factor far below 65,000) sums inside
    // 32 bits; the block's sums over its rows take 64.
    const uint32_t* pixel = m_row.data();
    uint32_t* sums = m_lastRow.data();
    int x = 0;
    for (int out = 0; out < m_outWidth; ++out, sums += 4) {
        const int end = std::min(x + m_factor, m_width);
        uint32_t a = 0, r = 0, g = 0, b = 0;
        // Runs of one colour (line art, flat areas) add the same products again.
        uint32_t last = ~pixel[x];
        uint32_t la = 0, lr = 0, lg = 0, lb = 0;
        for (; x < end; ++x) {
            const uint32_t p = pixel[x];
            if (p != last) {
                last = p;
                la = p >> 24;
                // Colours are multiplied by alpha, so a transparent pixel adds nothing to the
                // block's colour.
                lr = ((p >> 16) & 0xFF) * la;
                lg = ((p >> 8) & 0xFF) * la;
                lb = (p & 0xFF) * la;
            }
            a += la;
            r += lr;
            g += lg;
            b += lb;
        }
        sums[0] = a;
        sums[1] = r;
        sums[2] = g;
        sums[3] = b;
    }
    m_haveLastRow = true;
    // The row's sums are owed, not yet added; the next row or the end of the band adds them.
    m_pendingRows = 1;
    RowEnded(y);
}

bool ReducingPictureSink::RepeatRow(int y)
{
    if (y < 1)
        return false;
    if (m_factor == 1) {
        std::copy_n(Row(y - 1), m_outWidth, Row(y));
        return true;
    }
    // Without the previous row's sums, for example at the first row after BeginRows, the decoder
    // must fill the row itself.
    if (!m_haveLastRow)
        return false;
    // Counted, not added: a run of equal rows costs one pass over the blocks.
    ++m_pendingRows;
    RowEnded(y);
    return true;
}

void ReducingPictureSink::AddPendingRows()
{
    if (m_pendingRows == 0)
        return;
    const uint32_t* row = m_lastRow.data();
    uint64_t* sums = m_sums.data();
    const uint64_t times = uint64_t(m_pendingRows);
    for (size_t i = 0, n = m_sums.size(); i < n; ++i)
        sums[i] += row[i] * times;
    m_pendingRows = 0;
}

void ReducingPictureSink::RowEnded(int y)
{
    const int outY = y / m_factor;
    // A band closes after every factor rows and at the last row. With factor 4 and height 10, y =
    // 9 closes output row 2 with 9 - 8 + 1 = 2 rows.
    if ((y + 1) % m_factor == 0 || y == m_height - 1) {
        AddPendingRows();
        EmitRow(outY, y - outY * m_factor + 1);
    }
}

void ReducingPictureSink::EmitRow(int outY, int rows)
{
    uint32_t* out = m_out + size_t(outY) * size_t(m_outWidth);
    uint64_t* sums = m_sums.data();
    // Blocks of one colour in a row (flat areas, a page's margins) have the same sums: their word
    // is made once, not divided out again for each.
    uint64_t last[4] = { ~uint64_t(0), 0, 0, 0 };
    uint64_t lastCount = 0;
    uint32_t lastWord = 0;
    for (int x = 0; x < m_outWidth; ++x, sums += 4) {
        // The last block may be narrower: width 10, factor 4, x = 2 gives min(4, 2) = 2 columns.
        const int columns = std::min(m_factor, m_width - x * m_factor);
        const uint64_t count = uint64_t(columns) * uint64_t(rows);
        const uint64_t a = sums[0];
        const bool asLast = count == lastCount && a == last[0] && sums[1] == last[1] && sums[2] == last[2]
            && sums[3] == last[3];
        if (!asLast) {
            uint32_t word = 0;
            // Alpha is averaged over the pixel count, and colours over the alpha sum. One opaque
            // red pixel plus one transparent pixel gives alpha (255 + 1) / 2 = 128 and red (65,025
            // + 127) / 255 = 255.
            if (a != 0) {
                const uint64_t alpha = (a + count / 2) / count;
                word = uint32_t((alpha << 24) | (((sums[1] + a / 2) / a) << 16)
                    | (((sums[2] + a / 2) / a) << 8) | ((sums[3] + a / 2) / a));
            }
            std::copy_n(sums, 4, last);
            lastCount = count;
            lastWord = word;
        }
        out[x] = lastWord;
        // The sums are cleared for the next band.
        sums[0] = sums[1] = sums[2] = sums[3] = 0;
    }
}

IoResult ReducingPictureSink::Refusal(const std::string& who) const
{
    return IoResult::Fail(IoFailure::TooLarge,
        "the picture is " + std::to_string(m_width) + " x " + std::to_string(m_height) + " pixels; " + who
            + " takes pictures of at most " + GroupedDigits(uint64_t(m_maxPixels)) + " pixels");
}
