/*
 * Tests a settings text format in both directions. SerializeSettingsText turns a key tree into a
 * header, one bracketed HKEY_CURRENT_USER section per key with its values, and a trailer.
 * ParseSettingsText fills a tree from such text, or returns false with a reason that names the
 * line. The helpers flatten a tree into comparable lines (describe), build deep key lines
 * (keyLine) and turn strings into value bytes (text). The tests check the exact written text, that
 * reading it back gives the same tree, the input variants that are accepted, and the reason given
 * for each kind of damage.
 */
#include "platform/SettingsTextFormat.h"

#include <gtest/gtest.h>

namespace {

const std::string kHead = std::string(kSettingsTextHeader) + "\n";
const std::string kTail = std::string(kSettingsTextTrailer) + "\n";

// An empty tree stands for the root key alone, and each test parses or builds into one.
SettingsKeyTree rootOnly()
{
    return SettingsKeyTree {};
}

// Walks the tree depth first: the key's path line, then one line per value, then each subkey. A
// subkey's path is its display name joined with a backslash, and top-level keys get no leading
// separator because the root path is empty. Both loops follow the order of the maps, which are
// keyed by folded names.
void describeKey(const SettingsKey& key, const std::string& path, std::string& out)
{
    // Lowercase hex with the high nibble first, so byte 0xC0 prints as "c0" and an empty value
    // ends in a bare "|".
    static const char digits[] = "0123456789abcdef";
    out += path + "\n";
    for (const auto& [foldedName, value] : key.values) {
        out += path + "|" + value.name + "|" + std::to_string(value.type) + "|";
        for (uint8_t b : value.data) {
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        out += "\n";
    }
    for (const auto& [folded, subkey] : key.subkeys)
        describeKey(subkey, path.empty() ? subkey.name : path + "\\" + subkey.name, out);
}

// One line per key and value ("path|name|type|hex bytes"), identities left out.
std::string describe(const SettingsKeyTree& keys)
{
    std::string out;
    describeKey(keys, "", out);
    return out;
}

// "[HKEY_CURRENT_USER\\name\\name...]" with `levels` names.
std::string keyLine(int levels, const std::string& name)
{
    // For example, keyLine(2, "k") gives "[HKEY_CURRENT_USER\\k\\k]" followed by a newline.
    std::string line = "[HKEY_CURRENT_USER";
    for (int i = 0; i < levels; ++i)
        line += "\\" + name;
    return line + "]\n";
}

// Appends one zero byte unless withNul is false, so text("abc") is four bytes and text("abc",
// false) is three.
std::vector<uint8_t> text(std::string_view s, bool withNul = true)
{
    std::vector<uint8_t> v(s.begin(), s.end());
    if (withNul)
        v.push_back(0);
    return v;
}

TEST(SettingsTextFormat, WritesEveryValueFormAndReadsItBack)
{
    SettingsKeyTree keys = rootOnly();
    // FindKey must find the folded path, so every key used here is made first with AddKeyPath. The
    // value is stored under its exact name.
    auto set = [&](const std::string& folded, const char* name, DWORD type, std::vector<uint8_t> data) {
        FindKey(keys, folded)->values[name] = SettingsValue { name, type, std::move(data) };
    };
    // The first argument is the folded lookup path and the second is the spelling kept for
    // writing.
    AddKeyPath(keys, "software\\q", "SOFTWARE\\Q");
    AddKeyPath(keys, "empty\\ke y", "Empty\\Ke y");
    set("", "root", REG_DWORD, { 2, 0, 0, 0 });
    set("software\\q", "", REG_SZ, text("default"));
    set("software\\q", "dw", REG_DWORD, { 0xC0, 0xD8, 0xF1, 0x00 });
    set("software\\q", "short dword", REG_DWORD, { 1, 2, 3 });
    set("software\\q", "quoted", REG_SZ, text(R"(a "b" \c\\ [x] =; @)"));
    set("software\\q", "utf-8", REG_SZ,
        text("Fran\xC3\xA7"
             "ais"));
    set("software\\q", "two lines", REG_SZ, text("one\r\ntwo"));
    set("software\\q", "latin-1", REG_SZ, text("caf\xE9"));
    set("software\\q", "no nul", REG_SZ, text("abc", false));
    set("software\\q", "empty sz", REG_SZ, {});
    set("software\\q", "bin", REG_BINARY, { 0x00, 0x7F, 0xFF });
    set("software\\q", "empty bin", REG_BINARY, {});
    set("software\\q", "qw", REG_QWORD, { 1, 2, 3, 4, 5, 6, 7, 8 });
    set("software\\q", "other type", 0x12345678, { 9 });
    set("software\\q", "na\"me\\x", REG_DWORD, { 1, 0, 0, 0 });

    // Keys that only lead to others ("Empty", "SOFTWARE") come back with them.
    const std::string written = SerializeSettingsText(keys);
    // Sections follow folded key order and values follow name order. A four-byte DWORD is written
    // as a little-endian number, so bytes c0 d8 f1 00 become 00f1d8c0. Strings that hold CR LF,
    // lack the trailing zero, are empty, or are not quoted by the writer fall back to hex(1). A
    // three-byte DWORD becomes hex(4), a QWORD becomes hex(b), and an unknown type is written as
    // its own hex number.
    EXPECT_EQ(written,
        kHead
            + "\n[HKEY_CURRENT_USER]\n"
              "\"root\"=dword:00000002\n"
              "\n[HKEY_CURRENT_USER\\Empty\\Ke y]\n"
              "\n[HKEY_CURRENT_USER\\SOFTWARE\\Q]\n"
              "@=\"default\"\n"
              "\"bin\"=hex:00,7f,ff\n"
              "\"dw\"=dword:00f1d8c0\n"
              "\"empty bin\"=hex:\n"
              "\"empty sz\"=hex(1):\n"
              "\"latin-1\"=hex(1):63,61,66,e9,00\n"
              "\"na\\\"me\\\\x\"=dword:00000001\n"
              "\"no nul\"=hex(1):61,62,63\n"
              "\"other type\"=hex(12345678):09\n"
              "\"quoted\"=\"a \\\"b\\\" \\\\c\\\\\\\\ [x] =; @\"\n"
              "\"qw\"=hex(b):01,02,03,04,05,06,07,08\n"
              "\"short dword\"=hex(4):01,02,03\n"
              "\"two lines\"=hex(1):6f,6e,65,0d,0a,74,77,6f,00\n"
              "\"utf-8\"=\"Fran\xC3\xA7"
              "ais\"\n"
              "\n"
            + kTail);

    SettingsKeyTree read = rootOnly();
    std::string reason;
    // The reason is only filled in on failure, so it is streamed to show why the parse stopped.
    ASSERT_TRUE(ParseSettingsText(written, read, reason)) << reason;
    // Comparing through describe checks names, spellings, types and bytes, but not the values'
    // stored identities.
    EXPECT_EQ(describe(read), describe(keys));

    // A root without values is left out.
    EXPECT_EQ(SerializeSettingsText(rootOnly()), kHead + "\n" + kTail);
}

TEST(SettingsTextFormat, ReadsWhatOtherEditorsMayWrite)
{
    struct Case
    {
        const char* what;
        std::string text;
        // The describe output expected from the parsed tree.
        std::string keys;
    };
    // In the first case the default "d" with its added zero reads back as 6400, and dword:ABCDEF01
    // is accepted in upper case and stored as 01efcdab. A bare hex: is type 3, and hex(B) and
    // hex(7fffffff) give 11 and 2147483647. When @ and "" both appear, the later one wins, leaving
    // 02000000.
    const Case cases[] = {
        { "byte-order mark, CRLF, comments and blank lines",
            "\xEF\xBB\xBF" + kHead
                + "[HKEY_CURRENT_USER\\A\\B]\r\n\"x\"=dword:ABCDEF01\r\n@=\"d\"\r\n; note\r\n\r\n" + kTail,
            "\nA\nA\\B\nA\\B||1|6400\nA\\B|x|4|01efcdab\n" },
        { "values of any type in hex, on the root key",
            kHead + "[HKEY_CURRENT_USER]\n\"r\"=hex:\n\"q\"=hex(B):01,02\n\"t\"=hex(7fffffff):aa\n" + kTail,
            "\n|q|11|0102\n|r|3|\n|t|2147483647|aa\n" },
        { "a key named again keeps its first spelling",
            kHead + "[HKEY_CURRENT_USER\\a\\b]\n[HKEY_CURRENT_USER\\A]\n\"v\"=dword:00000001\n" + kTail,
            "\na\na|v|4|01000000\na\\b\n" },
        { "a trailing backslash", kHead + "[HKEY_CURRENT_USER\\A\\]\n" + kTail, "\nA\n" },
        { "the longest key name", kHead + "[HKEY_CURRENT_USER\\" + std::string(255, 'k') + "]\n" + kTail,
            "\n" + std::string(255, 'k') + "\n" },
        { "@ and \"\" name the same default value",
            kHead + "[HKEY_CURRENT_USER\\A]\n@=dword:00000001\n\"\"=dword:00000002\n" + kTail,
            "\nA\nA||4|02000000\n" },
    };
    for (const auto& c : cases) {
        // Labels any failure in this iteration with the case's description.
        SCOPED_TRACE(c.what);
        SettingsKeyTree keys = rootOnly();
        std::string reason;
        ASSERT_TRUE(ParseSettingsText(c.text, keys, reason)) << reason;
        EXPECT_EQ(describe(keys), c.keys);
    }
}

TEST(SettingsTextFormat, KeysAsDeepAndLongAsAllowedAreWrittenOnceEach)
{
    // 512 levels, and 64 names of 255 bytes (a path of 16383 bytes).
    const std::string deep = keyLine(512, "k") + "\"v\"=dword:00000001\n";
    // 64 names of 255 bytes plus 63 backslashes make 16383 bytes, just inside the limit that 65
    // names break.
    const std::string longest = keyLine(64, std::string(255, 'n'));
    const std::string text = kHead + "\n" + deep + "\n" + longest + "\n" + kTail;
    SettingsKeyTree keys = rootOnly();
    std::string reason;
    ASSERT_TRUE(ParseSettingsText(text, keys, reason)) << reason;
    // Only the two keys the text names are written: the keys above them come back with them.
    const std::string written = SerializeSettingsText(keys);
    // The written text must match the input exactly: a blank line before each section, and the
    // intermediate keys on the way to the deep key left out.
    EXPECT_EQ(written, text);
    SettingsKeyTree again = rootOnly();
    ASSERT_TRUE(ParseSettingsText(written, again, reason)) << reason;
    EXPECT_EQ(describe(again), describe(keys));
    // After the second parse, the keys above the deep key exist as well.
    EXPECT_NE(FindKey(again, "k\\k"), nullptr);
}

TEST(SettingsTextFormat, DamagedTextIsRefusedWithWhereItWentWrong)
{
    const std::string key = kHead + "[HKEY_CURRENT_USER\\A]\n";
    const std::string badValue = "a bad value in line 3";
    struct Case
    {
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        { "", "it is empty" },
        { kHead, "it ends early" },
        { key + "\"x\"=dword:00000001\n", "it ends early" },
        { " " + kHead + kTail, "no settings header in line 1" },
        { kHead + kTail + "; more\n", "text after the end mark in line 3" },
        { kHead + "[HKEY_CURRENT_USER\\A\xE9]\n" + kTail, "it is not UTF-8 text" },
        { kHead + "[HKEY_CURRENT_USERX]\n" + kTail, "a key outside HKEY_CURRENT_USER in line 2" },
        { kHead + "[HKEY_LOCAL_MACHINE\\A]\n" + kTail, "a key outside HKEY_CURRENT_USER in line 2" },
        { kHead + "[HKEY_CURRENT_USER\\A\n" + kTail, "an unfinished key name in line 2" },
        { kHead + "[HKEY_CURRENT_USER\\A\\\\B]\n" + kTail, "a bad key name in line 2" },
        { kHead + "[HKEY_CURRENT_USER\\" + std::string(256, 'k') + "]\n" + kTail,
            "a key name longer than 255 characters in line 2" },
        { kHead + keyLine(513, "k") + kTail, "a key deeper than 512 levels in line 2" },
        { kHead + "\n" + keyLine(5000, "k") + "\"v\"=dword:00000001\n" + kTail,
            "a key deeper than 512 levels in line 3" },
        { kHead + keyLine(65, std::string(255, 'k')) + kTail,
            "a key path longer than 16384 bytes in line 2" },
        { kHead + "\"x\"=dword:00000001\n" + kTail, "a value before the first key in line 2" },
        { kHead + "\n\n[HKEY_CURRENT_USER\\A]\nx=1\n" + kTail, "an unknown line in line 5" },
        { key + "\"x\x01\"=dword:00000001\n" + kTail, "a bad value name in line 3" },
        { key + "\"x\n" + kTail, "a bad value name in line 3" },
        { key + "\"x\" =\"a\"\n" + kTail, "a value without \"=\" in line 3" },
        { key + "\"x\"\n" + kTail, "a value without \"=\" in line 3" },
        { key + "\"x\"=dword:0000001\n" + kTail, badValue },
        { key + "\"x\"=dword:0000001g\n" + kTail, badValue },
        { key + "\"x\"=word:1\n" + kTail, badValue },
        { key + "\"x\"=hex:1\n" + kTail, badValue },
        { key + "\"x\"=hex:01,\n" + kTail, badValue },
        { key + "\"x\"=hex:01 02\n" + kTail, badValue },
        { key + "\"x\"=hex():01\n" + kTail, badValue },
        { key + "\"x\"=hex(123456789):01\n" + kTail, badValue },
        { key + "\"x\"=\"a\\b\"\n" + kTail, badValue },
        { key + "\"x\"=\"a\"b\n" + kTail, badValue },
        { key + "\"x\"=\"a\tb\"\n" + kTail, badValue },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SettingsKeyTree keys = rootOnly();
        std::string reason;
        // Each case must fail, and it must fail with exactly the expected reason.
        EXPECT_FALSE(ParseSettingsText(c.text, keys, reason));
        EXPECT_EQ(reason, c.reason);
    }
}

} // namespace
