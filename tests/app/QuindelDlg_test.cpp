#include "app/CommandIds.h"
#include "app/FakeDocumentHost.h"

#include <gtest/gtest.h>

using namespace qn::app;
using qn::test::DocumentFixture;

namespace {

struct SSlot
{
    int side;
    unsigned depth;
};

void MakeDocument(DocumentFixture& f, std::initializer_list<SSlot> slots)
{
    f.doc.m_nImageCount = 0;
    f.doc.m_nCurrentImage = 0;
    for (const SSlot& s : slots)
        ASSERT_TRUE(f.doc.AddImage(s.side, s.side, s.depth, nullptr, false));
    f.doc.m_nCurrentImage = -1;
    f.doc.SelectImage(0);
}

TEST(QuindelDlgTest, NewDocumentHoldsOne32x32TrueColourImage)
{
    DocumentFixture f;
    EXPECT_EQ(f.doc.GetImageCount(), 1);
    EXPECT_EQ(f.doc.FindImage(32, 32, 32), 0);
    EXPECT_FALSE(f.doc.m_bModified);
    EXPECT_TRUE(f.doc.m_bUntitled);
    EXPECT_EQ(f.doc.m_alphaLevel, 85);
}

TEST(QuindelDlgTest, FindImageTakesTheLastMatchAndNegativeMatchesAnything)
{
    DocumentFixture f;
    MakeDocument(f, { { 32, 32 }, { 16, 32 }, { 32, 8 }, { 48, 32 }, { 16, 32 }, { 24, 4 } });
    struct Case
    {
        int w, h, d, expected;
    } cases[] = {
        { 16, 16, 32, 4 },
        { 16, 16, -1, 4 },
        { -1, -1, -1, 5 },
        { 32, -1, 8, 2 },
        { -1, -1, 32, 4 },
        { 64, 64, 32, -1 },
        { 16, 16, 8, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.doc.FindImage(c.w, c.h, c.d), c.expected) << c.w << "x" << c.h << " d" << c.d;
}

TEST(QuindelDlgTest, AddImageRefusesThe257thImageWithAMessage)
{
    DocumentFixture f;
    for (int i = 1; i < kMaxImages; ++i)
        ASSERT_TRUE(f.doc.AddImage(16, 16, 32, nullptr, false));
    EXPECT_EQ(f.doc.GetImageCount(), kMaxImages);
    EXPECT_TRUE(f.host.messages.empty());
    EXPECT_FALSE(f.doc.AddImage(16, 16, 32, nullptr, true));
    EXPECT_EQ(f.doc.GetImageCount(), kMaxImages);
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_NE(f.host.messages[0].text.find("256"), std::string::npos);
}

} // namespace
