/*
 * Reads and writes INI-style profile files with the answers of the GetPrivateProfile and
 * WritePrivateProfile calls. A file is read whole (up to a size cap), decoded to text and split
 * into lines, and each line is classified as a section header, an entry or anything else. Lookups
 * walk those lines, comparing names without regard to ASCII case. Writes edit the line list and
 * rewrite the whole file atomically, using CRLF endings when the file had any. Structs are stored
 * as hex digits followed by a one-byte sum.
 */
#include "platform/PrivateProfile.h"

#include "platform/AtomicFile.h"
#include "platform/TextEncoding.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// INI files handled this way are small; anything bigger is not one.
constexpr uint64_t kMaxProfileFileSize = 16u << 20;

struct ProfileLine
{
    std::string text;
    // Other covers blank lines, ';' comments, headers without ']' and lines without '='; such
    // lines are kept as they are and written back unchanged.
    enum class Kind { Other, Section, Entry } kind = Kind::Other;
    // Section or key name and entry value, trimmed (value with its quotes), as
    // offsets into text so that lines can be moved and copied freely.
    size_t namePos = 0, nameLen = 0, valuePos = 0, valueLen = 0;
    std::string_view name() const { return std::string_view(text).substr(namePos, nameLen); }
    std::string_view value() const { return std::string_view(text).substr(valuePos, valueLen); }
};

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Only A-Z are folded, so letters outside ASCII match only when their bytes are equal.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The name is found between '[' and the first ']', with anything after it ignored; an entry splits
// at its first '=', so "  Key = a=b " has the name "Key" and the value "a=b". Offsets are measured
// from the start of text, so classify must run again whenever text changes.
void classify(ProfileLine& line)
{
    const std::string_view whole = line.text;
    auto setName = [&](std::string_view part) {
        line.namePos = size_t(part.data() - whole.data());
        line.nameLen = part.size();
    };
    std::string_view t = trimBlanks(whole);
    line.kind = ProfileLine::Kind::Other;
    if (t.empty() || t.front() == ';')
        return;
    if (t.front() == '[') {
        size_t close = t.find(']');
        if (close == std::string_view::npos)
            return;
        line.kind = ProfileLine::Kind::Section;
        setName(trimBlanks(t.substr(1, close - 1)));
        return;
    }
    size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return;
    line.kind = ProfileLine::Kind::Entry;
    setName(trimBlanks(t.substr(0, eq)));
    std::string_view value = trimBlanks(t.substr(eq + 1));
    line.valuePos = size_t(value.data() - whole.data());
    line.valueLen = value.size();
}

struct ProfileFile
{
    std::vector<ProfileLine> lines;
    bool crlf = false;
    bool exists = false;

    // A failure when the file could not be read; its error is ENOENT when it simply does not exist.
    IoResult read(const char* fileName)
    {
        std::string bytes;
        IoResult r = ReadWholeFile(fileName, bytes, kMaxProfileFileSize);
        if (r)
            take(bytes);
        return r;
    }

    // The lines of a file's bytes.
    void take(std::string_view bytes)
    {
        exists = true;
        std::string text = DecodeFileText(bytes);
        // One CRLF anywhere makes write end every line with CRLF.
        crlf = text.find("\r\n") != std::string::npos;
        size_t pos = 0;
        // A final newline yields no empty last line, but "a\n\nb" yields three lines; a last line
        // without a newline gets one when the file is written.
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            ProfileLine line;
            line.text = text.substr(pos, end - pos);
            if (!line.text.empty() && line.text.back() == '\r')
                line.text.pop_back();
            lines.push_back(std::move(line));
            pos = end + 1;
        }
        for (auto& line : lines)
            classify(line);
    }

    bool write(const char* fileName, IoResult* result) const
    {
        std::string out;
        for (const auto& line : lines) {
            out += line.text;
            out += crlf ? "\r\n" : "\n";
        }
        IoResult written = WriteFileAtomically(fileName, out);
        const bool ok = written.ok();
        if (result)
            *result = std::move(written);
        return ok;
    }

    // Index of the first header of section, or lines.size().
    size_t findSection(std::string_view section) const
    {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == ProfileLine::Kind::Section && sameName(lines[i].name(), section))
                return i;
        return lines.size();
    }

    // One past the last line of the section that starts at header.
    size_t sectionEnd(size_t header) const
    {
        // Lines before the first header belong to no section, so lookups never find entries there.
        size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != ProfileLine::Kind::Section)
            ++i;
        return i;
    }

    // Only the first entry with the key counts, and later duplicates stay hidden; a missing key
    // gives lines.size() rather than the section's end.
    size_t findKey(size_t header, std::string_view key) const
    {
        size_t end = sectionEnd(header);
        for (size_t i = header + 1; i < end; ++i)
            if (lines[i].kind == ProfileLine::Kind::Entry && sameName(lines[i].name(), key))
                return i;
        return lines.size();
    }
};

std::string_view unquoted(std::string_view v)
{
    // Strips one pair of matching quotes only, so "'x\"" is returned whole.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Needs size of at least 1, which callers ensure. Text is cut to size - 1 bytes and the count
// excludes the NUL: "hello" with size 4 gives "hel" and returns 3.
uint32_t copyOut(std::string_view text, char* buffer, uint32_t size)
{
    uint32_t n = uint32_t(std::min<size_t>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

// Each name is followed by a NUL and the list by one more. With names {"ab", "c"} and size 5,
// "ab\0" fits (at 3). For "c", 3 + 1 + 2 > 5 leaves no room, so bytes 3 and 4 become NULs and the
// result is 3.
uint32_t copyList(const std::vector<std::string_view>& names, char* buffer, uint32_t size)
{
    if (size < 2) {
        if (size == 1)
            buffer[0] = '\0';
        return 0;
    }
    uint32_t at = 0;
    for (std::string_view name : names) {
        if (at + name.size() + 2 > size) {
            // Cut the last name to fit, ending the list in two NULs. When the
            // names so far already fill all but the last byte, none of it is left.
            uint32_t room = at + 2 <= size ? size - 2 - at : 0;
            std::memcpy(buffer + at, name.data(), room);
            buffer[size - 2] = '\0';
            buffer[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + at, name.data(), name.size());
        at += uint32_t(name.size());
        buffer[at++] = '\0';
    }
    buffer[at] = '\0';
    return at == 0 ? 0 : at;
}

// Two uppercase hex digits per byte, then the byte sum modulo 256: the bytes {0x01, 0xFF} give
// "01FF00".
std::string structText(const void* data, uint32_t size)
{
    static const char digits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string text;
    uint8_t sum = 0;
    for (uint32_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
        sum = uint8_t(sum + bytes[i]);
    }
    text += digits[sum >> 4];
    text += digits[sum & 15];
    return text;
}

// The answer of GetPrivateProfileStringA from file's lines (none when the file could not be read).
uint32_t lookUp(const ProfileFile& file, const char* section, const char* key, const char* defaultValue,
    char* buffer, uint32_t size)
{
    // Only trailing spaces are dropped from the default; tabs and leading spaces stay.
    std::string_view fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.remove_suffix(1);
    // Without a file, a list query answers an empty list and a key query the default.
    if (!file.exists) {
        if (!section || !key)
            return copyList({}, buffer, size);
        return copyOut(fallback, buffer, size);
    }
    // A null section lists every header in file order, repeated names included.
    if (!section) {
        std::vector<std::string_view> names;
        for (const auto& line : file.lines)
            if (line.kind == ProfileLine::Kind::Section)
                names.push_back(line.name());
        return copyList(names, buffer, size);
    }
    size_t header = file.findSection(section);
    // A null key lists the entries of the first section with that name only; a missing section
    // gives an empty list.
    if (!key) {
        std::vector<std::string_view> names;
        if (header < file.lines.size()) {
            for (size_t i = header + 1, end = file.sectionEnd(header); i < end; ++i)
                if (file.lines[i].kind == ProfileLine::Kind::Entry)
                    names.push_back(file.lines[i].name());
        }
        return copyList(names, buffer, size);
    }
    if (header == file.lines.size())
        return copyOut(fallback, buffer, size);
    size_t at = file.findKey(header, key);
    if (at == file.lines.size())
        return copyOut(fallback, buffer, size);
    return copyOut(unquoted(file.lines[at].value()), buffer, size);
}

} // namespace

uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
    char* buffer, uint32_t size, const char* fileName)
{
    // With a size of 0, 0 is returned and the buffer is not touched.
    if (!buffer || size == 0)
        return 0;
    ProfileFile file;
    // Any failed read (missing, too large, unreadable) leaves exists false, so the default is
    // answered.
    if (fileName)
        file.read(fileName);
    return lookUp(file, section, key, defaultValue, buffer, size);
}

uint32_t GetProfileStringFromBytes(std::string_view bytes, const char* section, const char* key,
    const char* defaultValue, char* buffer, uint32_t size)
{
    if (!buffer || size == 0)
        return 0;
    ProfileFile file;
    // What a read of the file would have refused.
    if (bytes.size() <= kMaxProfileFileSize)
        file.take(bytes);
    return lookUp(file, section, key, defaultValue, buffer, size);
}

bool WritePrivateProfileStringA(
    const char* section, const char* key, const char* value, const char* fileName, IoResult* result)
{
    if (!section || !fileName)
        return Report(result, IoFailure::CannotWrite, "no section or file name was given") != 0;
    ProfileFile file;
    // ENOENT is let through so that a write creates the file; lines stays empty then.
    if (IoResult read = file.read(fileName); !read && read.error != ENOENT) {
        if (result) // never replace a file we could not read
            *result = std::move(read);
        return false;
    }
    size_t header = file.findSection(section);
    // A null key deletes the header and every line up to the next header, comments included. A
    // missing section counts as done without writing.
    if (!key) {
        if (header == file.lines.size())
            return true;
        file.lines.erase(
            file.lines.begin() + ptrdiff_t(header), file.lines.begin() + ptrdiff_t(file.sectionEnd(header)));
        return file.write(fileName, result);
    }
    if (std::strchr(key, '\n') || std::strchr(section, '\n') || (value && std::strchr(value, '\n')))
        return Report(result, IoFailure::CannotWrite, "a line break would break the lines of the file") != 0;
    // Called only once value is known to be non-null. The key is written as given, but classify
    // trims it for later matching.
    auto entry = [&] {
        ProfileLine line;
        line.text = std::string(key) + "=" + value;
        classify(line);
        return line;
    };
    // A new section goes at the end of the file with its one entry; deleting a key of a missing
    // section writes nothing.
    if (header == file.lines.size()) {
        if (!value)
            return true;
        ProfileLine head;
        head.text = std::string("[") + section + "]";
        classify(head);
        file.lines.push_back(std::move(head));
        file.lines.push_back(entry());
        return file.write(fileName, result);
    }
    size_t at = file.findKey(header, key);
    if (!value) {
        if (at == file.lines.size())
            return true;
        // Only the first matching entry is removed; any duplicate then becomes visible to lookups.
        file.lines.erase(file.lines.begin() + ptrdiff_t(at));
    } else if (at < file.lines.size()) {
        // The whole line is replaced, so its former spacing and quotes are not kept.
        file.lines[at] = entry();
    } else {
        // After the section's last non-blank line, so blank lines between sections stay put.
        size_t insertAt = file.sectionEnd(header);
        while (insertAt > header + 1 && trimBlanks(file.lines[insertAt - 1].text).empty())
            --insertAt;
        file.lines.insert(file.lines.begin() + ptrdiff_t(insertAt), entry());
    }
    return file.write(fileName, result);
}

bool GetPrivateProfileStructA(
    const char* section, const char* key, void* data, uint32_t size, const char* fileName)
{
    if (!section || !key || !data)
        return false;
    // Room for the digits of every byte and the checksum, and one more to see a longer value.
    std::vector<char> buffer(size_t(size) * 2 + 4);
    uint32_t n = GetPrivateProfileStringA(section, key, "", buffer.data(), uint32_t(buffer.size()), fileName);
    // Only the exact length passes, so a truncated or padded value is refused.
    if (n != size_t(size) * 2 + 2)
        return false;
    std::vector<uint8_t> bytes(size);
    uint8_t sum = 0;
    // Runs size + 1 times; the last pair is the checksum, compared with the running sum.
    for (uint32_t i = 0; i <= size; ++i) {
        int hi = HexDigitValue(buffer[2 * i]), lo = HexDigitValue(buffer[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        uint8_t b = uint8_t(hi * 16 + lo);
        if (i < size) {
            bytes[i] = b;
            sum = uint8_t(sum + b);
        } else if (b != sum) {
            return false;
        }
    }
    // On every failure above, data is left as it was.
    if (size)
        std::memcpy(data, bytes.data(), size);
    return true;
}

bool WritePrivateProfileStructA(const char* section, const char* key, const void* data, uint32_t size,
    const char* fileName, IoResult* result)
{
    // Mirrors the string call: a null key deletes the section, null data deletes the key.
    if (!key)
        return WritePrivateProfileStringA(section, nullptr, nullptr, fileName, result);
    if (!data)
        return WritePrivateProfileStringA(section, key, nullptr, fileName, result);
    return WritePrivateProfileStringA(section, key, structText(data, size).c_str(), fileName, result);
}
