#pragma once

// A picture kept at a bounded size: one larger than a caller can use is made smaller while its
// rows are decoded, so that the whole picture is never held.

#include "image/codecs/PictureIo.h"
#include "platform/IoResult.h"

#include <cstdint>
#include <vector>

// Keeps a picture of at most maxPixels in inner. A larger picture whose decoder hands its rows
// over one at a time is kept smaller by a whole factor in each direction, each pixel kept the
// average of the block of factor x factor pixels it stands for (colours weighted by their
// alpha, so a transparent pixel's colour adds nothing). A larger picture handed over whole is
// refused, and Refusal() then names the limit.
class ReducingPictureSink : public PictureSink
{
public:
    ReducingPictureSink(PictureSink& inner, int64_t maxPixels);

    uint32_t* Allocate(int width, int height) override;
    bool BeginRows(int width, int height) override;
    uint32_t* Row(int y) override;
    void RowDone(int y) override;
    bool RepeatRow(int y) override;
    int Reduction(int width, int height) const override;

    // The picture's own size as the decoder gave it (after a reduction of its own), and the
    // factor it was kept smaller by (1: as it is).
    int SourceWidth() const { return m_width; }
    int SourceHeight() const { return m_height; }
    int Factor() const { return m_factor; }
    // A picture above the limit that could not be made smaller while decoded: what to tell.
    bool Refused() const { return m_refused; }
    IoResult Refusal(const std::string& who) const;

private:
    void EmitRow(int outY, int rows);
    void AddPendingRows();
    void RowEnded(int y);

    PictureSink& m_inner;
    int64_t m_maxPixels;
    int m_width = 0;
    int m_height = 0;
    int m_factor = 1;
    bool m_refused = false;
    uint32_t* m_out = nullptr;
    int m_outWidth = 0;
    // The row the decoder fills, and the block sums of the output row being made: alpha,
    // then red, green and blue each multiplied by alpha.
    std::vector<uint32_t> m_row;
    std::vector<uint64_t> m_sums;
    // The block sums of the last row alone, and how many rows of them (the last row and the
    // rows that repeat it) are still to be added into m_sums.
    std::vector<uint32_t> m_lastRow;
    bool m_haveLastRow = false;
    int m_pendingRows = 0;
};
