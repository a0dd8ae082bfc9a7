/*
 * Turns a tree of settings keys into the text form of the registry's export, and reads that text
 * back into a tree. SerializeSettingsText writes the header and then calls writeKey, which walks
 * the tree depth first. writeKey builds each key's path in one shared string and sends each value
 * to writeValue, and the end mark follows. ParseSettingsText reads the text line by line. Each key
 * line makes its key the target of the value lines after it. parseData, readQuoted and
 * parseHexList undo the forms that writeValue, quote and hexBytes produce, so a value written here
 * reads back with the same type and bytes.
 */
#include "platform/SettingsTextFormat.h"

#include "platform/ByteOrder.h"
#include "platform/TextEncoding.h"

#include <cstdio>

namespace {

constexpr const char* kRootName = "HKEY_CURRENT_USER";

// A string value is written in quotes when it reads back to the same bytes:
// valid UTF-8 without control characters, ending in its one NUL.
bool writableAsQuotedText(const std::vector<uint8_t>& data)
{
    // An empty buffer, or one that does not end in NUL, has to go out as hex, because parseData
    // always adds a NUL to quoted text. For example, "abc" plus its NUL (4 bytes) passes, while
    // "abc" without the NUL does not.
    if (data.empty() || data.back() != 0)
        return false;
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size() - 1);
    // An inner NUL would cut the text short, and parseData refuses control characters, so either
    // one would break the round trip.
    return text.find('\0') == std::string_view::npos && !HasControlCharacter(text) && IsValidUtf8(text);
}

std::string quote(std::string_view s)
{
    std::string out = "\"";
    // Only the backslash and the quote get a backslash in front of them, which are the two escapes
    // readQuoted undoes. Every other byte, UTF-8 included, goes out unchanged.
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::string hexBytes(const std::vector<uint8_t>& data)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Each byte is written as two lowercase digits with a comma between bytes, so {0x0A, 0xFF}
    // gives 0a,ff. Three characters per byte is the upper bound reserved here.
    out.reserve(data.size() * 3);
    for (size_t i = 0; i < data.size(); ++i) {
        if (i)
            out += ',';
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Reads a quoted name or string at s[pos] (which is '"'); pos ends after the closing quote.
bool readQuoted(std::string_view s, size_t& pos, std::string& out)
{
    out.clear();
    // Steps past the opening quote. Reading stops at the first unescaped quote, and text that ends
    // before one is refused.
    ++pos;
    while (pos < s.size()) {
        char c = s[pos++];
        if (c == '"')
            return true;
        if (c == '\\') {
            // A backslash must be followed by a backslash or a quote; anything else, or a
            // backslash at the end, fails.
            if (pos >= s.size() || (s[pos] != '\\' && s[pos] != '"'))
                return false;
            c = s[pos++];
        }
        out += c;
    }
    return false;
}

bool parseHexList(std::string_view s, std::vector<uint8_t>& out)
{
    out.clear();
    // An empty list is an empty value, which is what hexBytes writes for no bytes.
    if (s.empty())
        return true;
    size_t pos = 0;
    for (;;) {
        // Each byte is exactly two digits, in either case, and a comma must be followed by another
        // byte, so "00," and "0,1" both fail.
        if (pos + 2 > s.size())
            return false;
        int hi = HexDigitValue(s[pos]), lo = HexDigitValue(s[pos + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(uint8_t(hi * 16 + lo));
        pos += 2;
        if (pos == s.size())
            return true;
        if (s[pos] != ',')
            return false;
        ++pos;
    }
}

// The data part of a value line: "text", dword:xxxxxxxx, hex:.. or hex(type):..
bool parseData(std::string_view s, DWORD& type, std::vector<uint8_t>& data)
{
    if (!s.empty() && s[0] == '"') {
        size_t pos = 0;
        std::string text;
        // The closing quote must end the line. Control characters are refused, since writeValue
        // never puts them in quotes.
        if (!readQuoted(s, pos, text) || pos != s.size() || HasControlCharacter(text))
            return false;
        type = REG_SZ;
        data.assign(text.begin(), text.end());
        // The stored string keeps its ending NUL, the form that writableAsQuotedText looks for.
        data.push_back(0);
        return true;
    }
    if (s.rfind("dword:", 0) == 0) {
        std::string_view digits = s.substr(6);
        // The value needs exactly eight digits: "dword:0000002a" gives 42, while "dword:2a" fails.
        if (digits.size() != 8)
            return false;
        uint32_t v = 0;
        for (char c : digits) {
            int d = HexDigitValue(c);
            if (d < 0)
                return false;
            v = v * 16 + uint32_t(d);
        }
        type = REG_DWORD;
        data.assign(4, 0);
        StoreU32(data.data(), v);
        return true;
    }
    if (s.rfind("hex:", 0) == 0) {
        type = REG_BINARY;
        return parseHexList(s.substr(4), data);
    }
    if (s.rfind("hex(", 0) == 0) {
        size_t close = s.find("):");
        // close is the index of "):". "hex(7):00" has close 5 and gives type 7. Close 4 means
        // there are no digits, and close past 12 would mean more than eight digits, too many for
        // 32 bits.
        if (close == std::string_view::npos || close == 4 || close > 12)
            return false;
        uint32_t t = 0;
        for (char c : s.substr(4, close - 4)) {
            int d = HexDigitValue(c);
            if (d < 0)
                return false;
            t = t * 16 + uint32_t(d);
        }
        type = t;
        return parseHexList(s.substr(close + 2), data);
    }
    return false;
}

void writeValue(std::string& out, const SettingsValue& value)
{
    // An empty name is the key's default value and is written as @.
    out += value.name.empty() ? std::string("@") : quote(value.name);
    out += '=';
    // Two kinds of value reach the last branch: string data that fails writableAsQuotedText, and a
    // dword that is not four bytes long. That branch writes the type number with the bytes
    // unchanged, so parseData gives back the same type and data.
    if (value.type == REG_SZ && writableAsQuotedText(value.data)) {
        out += quote(
            std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1));
    } else if (value.type == REG_DWORD && value.data.size() == 4) {
        char buf[16];
        const uint32_t v = LoadU32(value.data.data());
        std::snprintf(buf, sizeof buf, "dword:%08x", v);
        out += buf;
    } else if (value.type == REG_BINARY) {
        out += "hex:";
        out += hexBytes(value.data);
    } else {
        char buf[24];
        std::snprintf(buf, sizeof buf, "hex(%x):", unsigned(value.type));
        out += buf;
        out += hexBytes(value.data);
    }
    out += '\n';
}

// A key is written when it holds values or has no subkeys: a key that only
// leads to others is made again by their lines, so the text stays as long as
// the paths of its leaves and not of every key above them. path ends in the key's own.
void writeKey(std::string& out, const SettingsKey& key, std::string& path, bool isRoot)
{
    // With only a\b\c holding values, the walk writes the single line [HKEY_CURRENT_USER\a\b\c]
    // and nothing for the root, a or a\b.
    if (isRoot ? !key.values.empty() : !key.values.empty() || key.subkeys.empty()) {
        out += "\n[";
        out += path;
        out += "]\n";
        for (const auto& [foldedName, value] : key.values)
            writeValue(out, value);
    }
    for (const auto& [folded, subkey] : key.subkeys) {
        const size_t length = path.size();
        // path is one string shared by the whole walk. Each subkey appends its name and the resize
        // removes it again, so every sibling starts from its parent's path.
        path += '\\';
        path += subkey.name;
        writeKey(out, subkey, path, false);
        path.resize(length);
    }
}

} // namespace

bool ParseSettingsText(std::string_view text, SettingsKeyTree& keys, std::string& reason)
{
    // The byte-order mark is dropped before the UTF-8 check.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    if (!IsValidUtf8(text)) {
        reason = "it is not UTF-8 text";
        return false;
    }
    size_t pos = 0;
    int lineNumber = 0;
    bool sawHeader = false;
    bool sawTrailer = false;
    SettingsKey* current = nullptr;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? text.npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        ++lineNumber;
        // Lines ending in CRLF and in LF both read the same way.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        auto fail = [&](const char* what) {
            reason = std::string(what) + " in line " + std::to_string(lineNumber);
            return false;
        };
        // Blank lines after the end mark are skipped above, but any other line there fails the
        // whole text.
        if (sawTrailer)
            return fail("text after the end mark");
        if (!sawHeader) {
            if (line != kSettingsTextHeader)
                return fail("no settings header");
            sawHeader = true;
            continue;
        }
        // The end mark starts with ';', so it must be tested before comment lines are skipped.
        // Otherwise it would be taken as a comment and every text would fail as ending early.
        if (line == kSettingsTextTrailer) {
            sawTrailer = true;
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']')
                return fail("an unfinished key name");
            std::string_view path = line.substr(1, line.size() - 2);
            std::string_view root = kRootName;
            if (path.substr(0, root.size()) != root)
                return fail("a key outside HKEY_CURRENT_USER");
            path.remove_prefix(root.size());
            // The root's name must be followed by a backslash or by the closing bracket, so
            // [HKEY_CURRENT_USERX] is refused.
            if (!path.empty() && path.front() != '\\')
                return fail("a key outside HKEY_CURRENT_USER");
            if (!path.empty())
                path.remove_prefix(1);
            std::string folded, spelled, why;
            if (SplitKeyPath(path, folded, spelled, &why) != ERROR_SUCCESS)
                return fail(why.c_str());
            // The value lines that follow go into this key until the next key line.
            current = &AddKeyPath(keys, folded, spelled);
            continue;
        }
        if (line.front() == ';')
            continue;
        if (!current)
            return fail("a value before the first key");
        std::string name;
        size_t at = 0;
        if (line.front() == '@') {
            at = 1;
        } else if (line.front() == '"') {
            if (!readQuoted(line, at, name) || !IsValidValueName(name))
                return fail("a bad value name");
        } else {
            return fail("an unknown line");
        }
        if (at >= line.size() || line[at] != '=')
            return fail("a value without \"=\"");
        SettingsValue value;
        value.name = name;
        if (!parseData(line.substr(at + 1), value.type, value.data))
            return fail("a bad value");
        // Names compare without regard to case, so a later line for the same name, in any case,
        // replaces the earlier one.
        current->values[AsciiLowered(name)] = std::move(value);
    }
    // A text holding only blank lines never reaches the header.
    if (!sawHeader) {
        reason = "it is empty";
        return false;
    }
    if (!sawTrailer) {
        reason = "it ends early";
        return false;
    }
    return true;
}

std::string SerializeSettingsText(const SettingsKeyTree& keys)
{
    // writeKey puts a blank line before each key line, and one more is written before the end
    // mark.
    std::string out = kSettingsTextHeader;
    out += "\n";
    std::string path = kRootName;
    writeKey(out, keys, path, true);
    out += "\n";
    out += kSettingsTextTrailer;
    out += "\n";
    return out;
}
