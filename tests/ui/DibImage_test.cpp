/*
 * Checks that DibImage gives a QImage over a CDib's own pixel memory. Drawing on the view changes
 * the CDib, a view of a const CDib detaches into a copy once written, and a CDib never created
 * gives a null image.
 */
#include "ui/DibImage.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace qn::ui;

TEST(DibImageTest, WrapsThePixelsWithoutCopying)
{
    CDib dib;
    ASSERT_TRUE(dib.Create(3, 2, true));
    dib.SetPixel(1, 0, 0x80FF0000); // half-transparent red: straight alpha
    QImage view = DibImage(dib);
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(view.format(), QImage::Format_ARGB32);
    EXPECT_EQ(view.size(), QSize(3, 2));
    EXPECT_EQ(view.pixel(1, 0), 0x80FF0000u);
    EXPECT_EQ(view.constBits(), reinterpret_cast<const uchar*>(dib.GetPixels()));

    // Drawing on the view paints the image itself.
    {
        QPainter painter(&view);
        // Source mode writes the colour as it is, with no blending, so the stored pixel is exactly
        // opaque blue.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(0, 1, 1, 1, QColor(0, 0, 255));
    }
    // Row 1 begins GetStride() pixels into the buffer, so this index is pixel (0, 1), the one the
    // painter filled.
    EXPECT_EQ(dib.GetPixels()[dib.GetStride() * 1 + 0], 0xFF0000FFu);
}

TEST(DibImageTest, AReadOnlyViewAndAnEmptyImage)
{
    CDib dib;
    EXPECT_TRUE(DibImage(dib).isNull());
    ASSERT_TRUE(dib.Create(2, 2, true));
    dib.Fill(0xFF00FF00);
    const CDib& constant = dib;
    QImage view = DibImage(constant);
    EXPECT_EQ(view.pixel(1, 1), 0xFF00FF00u);
    view.setPixel(0, 0, 0xFF000000u); // detaches
    EXPECT_EQ(dib.GetPixels()[0], 0xFF00FF00u);
}
