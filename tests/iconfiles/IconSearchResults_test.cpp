/*
 * Tests CIconSearchResults and the free functions that describe search results. CIconSearchResults
 * gathers results under a root folder, groups them into one row per file with the file's object
 * count, and picks the records a choice refers to. IconInfoText describes a result by its kind.
 * FormatKey, CollectFormatKeys and FormatChoiceText name the size-and-depth formats that the
 * images filter can hide. Result builds the records that every test feeds in.
 */
#include "iconfiles/IconSearchResults.h"
#include "support/LanguageManager.h"

#include <gtest/gtest.h>

namespace {

// Builds a record with its folder, file name, kind, index within the file, object count, square
// side and depth.
std::unique_ptr<CIconInfo> Result(const std::string& folder, const std::string& file, uint32_t kind,
    int index, int count, int side = 32, int bits = 32)
{
    auto r = std::make_unique<CIconInfo>();
    r->m_strFolder = folder;
    r->m_strFileName = file;
    r->m_nKind = kind;
    r->m_nIndex = index;
    r->m_nCount = count;
    r->m_nWidth = r->m_nHeight = side;
    r->m_nBitCount = bits;
    return r;
}

} // namespace

TEST(IconSearchResults, OneRowPerFileWithItsObjectCount)
{
    CIconSearchResults results;
    // Row paths are made relative to this root: the folder "/root/lib/" gives "lib/", and "/root/"
    // itself gives "".
    results.Clear("/root/");
    for (int i = 0; i < 12; ++i)
        results.Append(Result("/root/lib/", "shell.dll", 9, i % 3, 3));
    results.Append(Result("/root/", "a.ico", 1, 0, 1));
    int rows = 0;
    for (size_t i = 0; i < results.Count(); ++i)
        rows += results.NoteShown(*results.At(i));
    EXPECT_EQ(rows, 2);
    ASSERT_EQ(results.Rows().size(), 2u);
    EXPECT_EQ(results.Rows()[0].file, "shell.dll");
    EXPECT_EQ(results.Rows()[0].count, 3);
    EXPECT_EQ(results.Rows()[0].path, "lib/");
    EXPECT_EQ(results.Rows()[1].path, ""); // the root itself
    // The total adds each row's object count: 3 + 1 = 4.
    EXPECT_EQ(results.ObjectTotal(), 4);
}

TEST(IconSearchResults, InfoTextsByKind)
{
    struct Case
    {
        uint32_t kind;
        int index, bits, hotX;
        const char* text;
    };
    // Kinds 10 and 2 read as cursors, 9 as an icon and 4 as an image, while kind 8 gives no text.
    // Only the cursor case whose hotX is 5 shows a hotspot, and depth 0 shows as "?b".
    const Case cases[] = {
        { 10, 2, 32, 5, "cursor 2, 32x32 32b, hotspot 5,6" },
        { 2, 0, 0, -1, "cursor 0, 32x32 ?b" },
        { 9, 4, 8, -1, "icon 4, 32x32, 8 bit(s)" },
        { 4, 0, 24, -1, "image, 32x32, 24 bit(s)" },
        { 8, 0, 24, -1, "" },
    };
    for (const Case& c : cases) {
        auto r = Result("/", "f", c.kind, c.index, 1, 32, c.bits);
        r->m_nHotspotX = c.hotX;
        r->m_nHotspotY = 6;
        EXPECT_EQ(IconInfoText(*r), c.text);
    }
}

TEST(IconSearchResults, ChoosingReturnsTheObjectOrTheImage)
{
    CIconSearchResults results;
    results.Clear("/r/");
    results.Append(Result("/r/", "x.exe", 9, 1, 3, 16));
    results.Append(Result("/r/", "x.exe", 9, 1, 3, 32));
    results.Append(Result("/r/", "x.exe", 10, 1, 4, 32)); // a cursor with the same index
    results.Append(Result("/r/", "y.exe", 9, 1, 3, 32)); // another file
    results.Append(Result("/r/", "x.exe", 9, 0, 3, 32));
    // Without the second flag, the choice returns every record with the same file, kind and index:
    // At(0) and At(1). The cursor that shares the index, the other file and icon 0 are left out.
    // With the flag, only the chosen image is returned; a null choice returns nothing.
    EXPECT_EQ(results.ChosenIcons(results.At(1), false),
        (std::vector<CIconInfo*> { results.At(0), results.At(1) }));
    EXPECT_EQ(results.ChosenIcons(results.At(1), true), std::vector<CIconInfo*> { results.At(1) });
    EXPECT_EQ(results.ChosenIcons(results.At(2), false), std::vector<CIconInfo*> { results.At(2) });
    EXPECT_TRUE(results.ChosenIcons(nullptr, false).empty());
}

TEST(IconSearchResults, FormatKeysAndTheirChoiceTexts)
{
    std::vector<std::unique_ptr<CIconInfo>> owned;
    owned.push_back(Result("/", "a", 1, 0, 1, 32, 32));
    owned.push_back(Result("/", "a", 2, 0, 1, 16, 16));
    owned.push_back(Result("/", "a", 1, 1, 1, 32, 32));
    owned.push_back(Result("/", "a", 9, 0, 1, 16, 4));
    owned.push_back(Result("/", "a", 4, 0, 1, 0, 0)); // no size: no format
    std::vector<CIconInfo*> shown;
    for (auto& r : owned)
        shown.push_back(r.get());
    // Five records give three keys. Both 32 x 32 32-bit icons share one key, and the unsized image
    // gives none. The keys come back in key order: the 16-colour icon, the 32-bit icon, then the
    // cursor.
    const auto keys = CIconSearchResults::CollectFormatKeys(shown);
    ASSERT_EQ(keys.size(), 3u);
    const CLanguageManager& lm = g_languageManager;
    EXPECT_EQ(FormatChoiceText(keys[0], lm), "icons 16x16, 16 colors");
    EXPECT_EQ(FormatChoiceText(keys[1], lm), "icons 32x32, True-color with alpha");
    EXPECT_EQ(FormatChoiceText(keys[2], lm), "cursors 16x16, 16b");
    EXPECT_EQ(keys[2], FormatKey(*owned[1]));
}

TEST(IconSearchResults, TheImagesFilterHidesOnlyUnmarkedFormatsItLists)
{
    const auto icon32 = Result("/", "a", 1, 0, 1, 32, 32), icon16 = Result("/", "a", 1, 1, 1, 16, 4),
               cursor32 = Result("/", "a", 2, 0, 1, 32, 32), unsized = Result("/", "a", 4, 0, 1, 0, 0);
    // Listed: icons 16 x 16 at 4 bits and icons 32 x 32 at 32 bits, in key order.
    const std::vector<uint32_t> keys = CIconSearchResults::CollectFormatKeys({ icon32.get(), icon16.get() });
    // Keys are ordered, so the 16 x 16 icon comes before the 32 x 32 one whatever order the
    // records come in.
    ASSERT_EQ(keys, (std::vector<uint32_t> { FormatKey(*icon16), FormatKey(*icon32) }));
    struct Case
    {
        const char* what;
        const CIconInfo& result;
        std::vector<bool> marked;
        std::vector<uint32_t> keys;
        bool shown;
    };
    // Each mark pairs with the key at the same position. A result is hidden only when its format
    // is listed and its mark is false. Formats not in the table, unsized results, an empty table
    // and a missing mark all keep the result.
    const Case cases[] = {
        { "listed, marked", *icon32, { false, true }, keys, true },
        { "listed, unmarked", *icon32, { true, false }, keys, false },
        { "the other listed one, unmarked", *icon16, { false, true }, keys, false },
        { "a format past the table", *cursor32, { false, false }, keys, true },
        { "no size, so no format", *unsized, { false, false }, keys, true },
        { "no table", *icon32, {}, {}, true },
        { "a mark missing for its choice", *icon32, { false }, keys, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CIconSearchResults::ShownByImagesFilter(c.keys, c.marked, c.result), c.shown) << c.what;
}
