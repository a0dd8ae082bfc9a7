/*
 * Checks the private-profile functions against an INI-style file in a temporary folder. The
 * fixture writes raw bytes into the file, reads them back, and get wraps GetPrivateProfileStringA
 * in a buffer one byte longer than the size it declares. Reading covers name matching, trimming,
 * quotes, section and key lists and cutting results to the buffer. GetProfileStringFromBytes is
 * then held to give, for the same bytes, the same count and buffer as reading the file. Writing
 * covers editing in place, deleting keys and sections, failures, and hex-encoded structs with a
 * checksum.
 */
#include "platform/PrivateProfile.h"
#include "testutil/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

class PrivateProfileTest : public ::testing::Test
{
protected:
    std::string file() const { return (m_dir / "test.ini").string(); }
    void write(const std::string& text) { std::ofstream(file(), std::ios::binary) << text; }
    std::string contents() const
    {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string get(const char* section, const char* key, const char* def = "dflt", uint32_t size = 256)
    {
        // The spare byte and the 'Z' fill show any write past size. The returned count, not a NUL,
        // ends the string, so the NUL-separated name lists come back whole.
        std::vector<char> buf(size + 1, 'Z');
        uint32_t n = GetPrivateProfileStringA(section, key, def, buf.data(), size, file().c_str());
        return std::string(buf.data(), n);
    }
    qn::test::TempDir m_dir;
};

TEST_F(PrivateProfileTest, ReadsValuesAsTheSystemDoes)
{
    write("; comment=1\r\n[Info]\r\n  Program = Quindel \r\nversion=0840\r\nname=\"Deutsch \"\r\n"
          "quote='x\"\r\nempty=\r\nversion=999\r\n[info]\r\nextra=1\r\n[Other]\r\nk=v\r\n");
    struct Case
    {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        { "INFO", "PROGRAM", "Quindel" }, // names without case, blanks trimmed
        { "Info", "version", "0840" }, // the first of repeated keys
        { "Info", "name", "Deutsch " }, // matching quotes are dropped
        { "Info", "quote", "'x\"" },
        { "Info", "empty", "" },
        { "Info", "extra", "dflt" }, // only the first of repeated sections
        { "Info", "; comment", "dflt" },
        { "Other", "k", "v" },
        { "Missing", "k", "dflt" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(get(c.section, c.key), c.value) << c.section << "/" << c.key;
    // Trailing blanks are trimmed from the default as well as from stored values.
    EXPECT_EQ(get("Info", "missing", "trailing blanks   "), "trailing blanks");
    // A null default reads as an empty string.
    EXPECT_EQ(get("Info", "missing", nullptr), "");
    // With size 4 there is room for 3 characters and the NUL, and the count returned is 3.
    EXPECT_EQ(get("Info", "program", "", 4), "Qui"); // cut to the buffer
    // Null section and key list the section names, each ending in NUL. The count of 16 covers
    // those NULs but not the list's final terminator, and both spellings of the repeated section
    // are listed.
    EXPECT_EQ(get(nullptr, nullptr), std::string("Info\0info\0Other\0", 16));
    // The keys of the first matching section are listed in file order with repeats kept, and the
    // comment line is not a key.
    EXPECT_EQ(get("info", nullptr), std::string("Program\0version\0name\0quote\0empty\0version\0", 41));
    EXPECT_EQ(get("Info", "x", "none"), "none");
    std::remove(file().c_str());
    EXPECT_EQ(get("Info", "program", "gone"), "gone");
}

// When the whole list fits, as with size 12, the count is 11. Otherwise the count is size - 2 and
// the list ends in two NULs: size 11 drops "x" entirely, and size 9 cuts the name itself.
TEST_F(PrivateProfileTest, NameListsAreCutToTheBuffer)
{
    write("[abcdefgh]\n[x]\n");
    struct Case
    {
        uint32_t size;
        uint32_t result;
        std::string buffer;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        { 12, 11, "abcdefgh\0x\0\0"s },
        { 11, 9, "abcdefgh\0\0\0"s },
        { 10, 8, "abcdefgh\0\0"s }, // the first name and its NUL fill all but the last byte
        { 9, 7, "abcdefg\0\0"s },
        { 2, 0, "\0\0"s },
    };
    for (const auto& c : cases) {
        std::vector<char> buf(c.size + 1, 'Z');
        EXPECT_EQ(
            GetPrivateProfileStringA(nullptr, nullptr, "", buf.data(), c.size, file().c_str()), c.result)
            << c.size;
        EXPECT_EQ(std::string(buf.data(), c.size), c.buffer) << c.size;
        // The byte just past the declared size is never written.
        EXPECT_EQ(buf[c.size], 'Z') << c.size;
    }
}

TEST_F(PrivateProfileTest, ReadsWindows1252Files)
{
    // The value holds a byte above 0x7F that is not valid UTF-8, and reading turns it into two
    // UTF-8 bytes.
    write("[Info]\nname=Fran\xE7"
          "ais\n");
    EXPECT_EQ(get("Info", "name"),
        "Fran\xC3\xA7"
        "ais");
}

// A reader that reads a file once and asks it several things gets what asking the file gets,
// for every kind of question, a buffer too small included, and for a file too large to be one.
TEST_F(PrivateProfileTest, BytesAlreadyReadAnswerAsTheFileDoes)
{
    struct Question
    {
        const char* section;
        const char* key;
        const char* fallback;
        uint32_t size;
    };
    const Question questions[] = {
        { "INFO", "PROGRAM", "d", 256 },
        { "Info", "version", "d", 256 },
        { "Info", "name", "d", 256 },
        { "Info", "quote", "d", 256 },
        { "Info", "extra", "blanks  ", 256 },
        { "Other", "k", "d", 256 },
        { "Missing", "k", nullptr, 256 },
        { "Info", "program", "", 4 },
        { nullptr, nullptr, "", 256 },
        { nullptr, nullptr, "", 9 },
        { "info", nullptr, "", 256 },
    };
    const std::string texts[] = {
        "; c=1\r\n[Info]\r\n  Program = Quindel \r\nversion=0840\r\nname=\"Deutsch \"\r\n"
        "quote='x\"\r\nversion=999\r\n[info]\r\nextra=1\r\n[Other]\r\nk=v\r\n",
        "[Info]\nname=Fran\xE7"
        "ais\nprogram=\n",
        "",
        "[Info]\nprogram=Quindel\n" + std::string(17u << 20, ';'),
    };
    for (const std::string& text : texts) {
        write(text);
        for (const Question& q : questions) {
            // Both buffers start as 'Z', so bytes that either reader leaves untouched must match
            // too.
            std::vector<char> expected(q.size, 'Z'), answer(q.size, 'Z');
            const uint32_t n = GetPrivateProfileStringA(
                q.section, q.key, q.fallback, expected.data(), q.size, file().c_str());
            EXPECT_EQ(GetProfileStringFromBytes(text, q.section, q.key, q.fallback, answer.data(), q.size), n)
                << text.substr(0, 40) << " " << (q.section ? q.section : "-") << "/" << (q.key ? q.key : "-");
            EXPECT_EQ(answer, expected) << text.substr(0, 40) << " " << (q.section ? q.section : "-");
        }
    }
    // The large file is no profile file at all.
    std::vector<char> buffer(16);
    // Returns 4, the length of "none": the key at the top of the text is not read and the default
    // comes back.
    EXPECT_EQ(GetProfileStringFromBytes(texts[3], "Info", "program", "none", buffer.data(), 16), 4u);
}

TEST_F(PrivateProfileTest, WritesKeepTheRestOfTheFile)
{
    write("; translator notes\n[A]\nx=1\n\n[B]\ny=2\n");
    EXPECT_TRUE(WritePrivateProfileStringA("a", "X", "10", file().c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("A", "z", "3", file().c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("C", "w", "4", file().c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("B", "y", nullptr, file().c_str()));
    // The write to "a" finds section A without regard to case and rewrites its line under the new
    // spelling "X". A new key goes after the section's last key, ahead of the blank line, and a
    // new section goes at the end. A null value removes just that key.
    EXPECT_EQ(contents(), "; translator notes\n[A]\nX=10\nz=3\n\n[B]\n[C]\nw=4\n");
    // A null key removes the whole section with all its lines.
    EXPECT_TRUE(WritePrivateProfileStringA("A", nullptr, nullptr, file().c_str()));
    EXPECT_EQ(contents(), "; translator notes\n[B]\n[C]\nw=4\n");
    // A value containing a line break is refused.
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "two\nlines", file().c_str()));
    std::filesystem::remove(file());
    std::filesystem::create_directory(file()); // stands for a file that cannot be read
    IoResult result;
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", file().c_str(), &result));
    // An unreadable target makes the write fail as CannotRead, and the directory is left in place.
    EXPECT_EQ(result.failure, IoFailure::CannotRead);
    EXPECT_TRUE(std::filesystem::is_directory(file()));
    const std::string unwritable = (m_dir / "missing" / "a.ini").string();
    EXPECT_FALSE(WritePrivateProfileStructA("A", "k", "v", 1, unwritable.c_str(), &result));
    // A path in a folder that does not exist fails as CannotWrite with a reason.
    EXPECT_EQ(result.failure, IoFailure::CannotWrite);
    EXPECT_FALSE(result.reason.empty());
    std::filesystem::remove(file());
    std::string fresh = (m_dir / "new.ini").string();
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "v", fresh.c_str()));
    char buf[8];
    // The count returned is 1, the length of "v", found through differently cased names.
    EXPECT_EQ(GetPrivateProfileStringA("s", "K", "", buf, sizeof buf, fresh.c_str()), 1u);
}

TEST_F(PrivateProfileTest, StructsCarryAChecksum)
{
    const uint8_t data[3] = { 0x01, 0xAB, 0xFF };
    ASSERT_TRUE(WritePrivateProfileStructA("S", "blob", data, 3, file().c_str()));
    // Bytes 01, AB and FF sum to 0x1AB, and 0x1AB modulo 256 is 0xAB, which is appended as the
    // checksum.
    EXPECT_EQ(get("S", "blob"), "01ABFFAB"); // bytes, then their sum modulo 256
    uint8_t back[3] = {};
    EXPECT_TRUE(GetPrivateProfileStructA("S", "blob", back, 3, file().c_str()));
    EXPECT_EQ(0, memcmp(back, data, 3));
    uint8_t wrongSize[2] = { 7, 7 };
    // A size that differs from the stored data fails without touching the buffer.
    EXPECT_FALSE(GetPrivateProfileStructA("S", "blob", wrongSize, 2, file().c_str()));
    EXPECT_EQ(wrongSize[0], 7);
    // The last byte no longer matches the sum, so the read below is refused.
    WritePrivateProfileStringA("S", "blob", "01ABFFAC", file().c_str());
    EXPECT_FALSE(GetPrivateProfileStructA("S", "blob", back, 3, file().c_str()));
    // Writing null data removes the key, so reading gives the default.
    EXPECT_TRUE(WritePrivateProfileStructA("S", "blob", nullptr, 0, file().c_str()));
    EXPECT_EQ(get("S", "blob"), "dflt");
}

} // namespace
