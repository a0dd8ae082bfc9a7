/*
 * Keeps an INI store either as maps parsed into memory or as a file reached through the
 * private-profile calls, chosen by Load or LoadBytes, and every reader and writer checks
 * m_bInMemory to pick one path. Typed values such as ints, doubles, comma lists, RECTs, numbered
 * arrays and tables are all text underneath: readers go through GetString and convert, and writers
 * format and go through WriteString. Section and key names are matched through NameHash and
 * NameEqual, whose fold flag must follow m_bCaseSensitive, and setCaseSensitive keeps the two in
 * step by rebuilding the maps. Names whose part before the last "|" is an archive go to loadMember
 * and saveMember.
 */
#include "support/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/PrivateProfile.h"
#include "platform/TextEncoding.h"
#include "support/StringEx.h"
#include "support/archive/ArchiveFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>

namespace {

// Only tab, CR and LF count here, so a space around a name or value is kept as part of it.
bool isLineSpace(char c)
{
    return c == '\t' || c == '\r' || c == '\n';
}

// Trims both ends, so "\tkey\r" becomes "key" while " key " keeps its spaces.
std::string_view trimLineSpace(std::string_view s)
{
    while (!s.empty() && isLineSpace(s.back()))
        s.remove_suffix(1);
    while (!s.empty() && isLineSpace(s.front()))
        s.remove_prefix(1);
    return s;
}

// strtol with base 0, clamped to the int range as a 32-bit long would be.
int toInt(const std::string& text)
{
    errno = 0;
    // Base 0 reads "0x1F" as 31 and "017" as octal 15; text with no leading number gives 0.
    long long v = std::strtoll(text.c_str(), nullptr, 0);
    // Out-of-range values are clamped, so "3000000000" gives INT_MAX.
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}

std::string formatInt(int v)
{
    return std::to_string(v);
}

// Numbers in INI text always use a decimal point. The windows library sets the
// process locale from the user's environment, and a decimal comma there would
// change what is written and split the values of a comma-separated list.
std::string formatDouble(double v)
{
    char buf[64];
    // to_chars ignores the locale and gives six significant digits in general form, so 0.1 gives
    // "0.1" and 1234567.0 gives "1.23457e+06".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    // If the conversion fails, the text written is "0".
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

locale_t classicNumbers()
{
    // Created on the first call and shared by every later parse. A zero result, when newlocale
    // fails, sends callers to the locale-dependent strtod and strtof.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    return c;
}

double toDouble(const std::string& text)
{
    locale_t c = classicNumbers();
    return c ? strtod_l(text.c_str(), nullptr, c) : std::strtod(text.c_str(), nullptr);
}

float toFloat(const std::string& text)
{
    locale_t c = classicNumbers();
    return c ? strtof_l(text.c_str(), nullptr, c) : std::strtof(text.c_str(), nullptr);
}

// Commas go only between parts: {"1","2"} gives "1,2", and an empty vector gives "".
std::string joined(const std::vector<std::string>& parts)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += ',';
        out += parts[i];
    }
    return out;
}

// Builds the key of a numbered item, so "Recent" and 2 give "Recent.2".
std::string numbered(std::string_view key, size_t i)
{
    return std::string(key) + "." + std::to_string(i);
}

} // namespace

size_t CIniFile::NameHash::operator()(std::string_view s) const
{
    // 64-bit FNV-1a over the bytes. With fold set, letters are lowered first so "Key" and "KEY"
    // hash alike, which NameEqual with the same fold needs in order to find them equal.
    uint64_t h = 1469598103934665603ull; // FNV-1a
    for (char c : s) {
        h ^= static_cast<unsigned char>(fold ? AsciiLower(c) : c);
        h *= 1099511628211ull;
    }
    return size_t(h);
}

bool CIniFile::NameEqual::operator()(std::string_view a, std::string_view b) const
{
    // Different lengths mean unequal even when folding, since AsciiLower maps one byte to one
    // byte.
    if (a.size() != b.size())
        return false;
    if (!fold)
        return a == b;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

// A default store folds names, which matches m_bCaseSensitive starting as false.
CIniFile::CIniFile()
    : m_sections(0, NameHash { true }, NameEqual { true })
{
}

CIniFile::CIniFile(const std::string& name, bool inMemory, bool caseSensitive)
    : CIniFile()
{
    Load(name, inMemory, caseSensitive);
}

void CIniFile::setCaseSensitive(bool caseSensitive)
{
    m_bCaseSensitive = caseSensitive;
    // Nothing is done when the maps already fold as asked. Otherwise their hash and equality
    // differ from what is wanted, so every entry must move into maps built with the new ones.
    if (m_sections.hash_function().fold == !caseSensitive)
        return;
    const bool fold = !caseSensitive;
    // Names already stored keep their spelling; only how new ones are matched changes.
    SectionMap rebuilt(0, NameHash { fold }, NameEqual { fold });
    for (auto& [name, keys] : m_sections) {
        // When folding is turned on, sections differing only in case merge into one, and a key
        // with the same folded name overwrites the earlier one in map iteration order.
        KeyMap& target = rebuilt.try_emplace(name, 0, NameHash { fold }, NameEqual { fold }).first->second;
        for (auto& [key, value] : keys)
            target[key] = std::move(value);
    }
    m_sections = std::move(rebuilt);
}

std::string CIniFile::folded(std::string_view name) const
{
    // Stored names are lowered only in a case-insensitive store; lookups need no such copy because
    // the maps fold as they hash.
    std::string out(name);
    if (!m_bCaseSensitive)
        for (char& c : out)
            c = AsciiLower(c);
    return out;
}

void CIniFile::Load(const std::string& name, bool inMemory, bool caseSensitive, IoResult* result)
{
    // Success is set first so that a private-profile load, which reads nothing, reports no
    // failure.
    if (result)
        *result = IoResult::Success();
    if (reset(name, caseSensitive)) {
        // An archive member is loaded into memory whatever inMemory says.
        loadMember(name, name.rfind('|'), caseSensitive, result);
        return;
    }
    // Private-profile mode reads nothing here, and every later query goes to the file.
    if (!inMemory)
        return;
    m_bInMemory = true;
    std::string bytes;
    // An unreadable file is an empty store; the caller may still want to say why.
    if (name.empty()) {
        Report(result, IoFailure::CannotRead, "no file name was given");
        return;
    }
    // ReadWholeFile is given kMaxFileSize as its limit. On failure its result is passed on and the
    // store stays empty.
    IoResult read = ReadWholeFile(name, bytes, kMaxFileSize);
    if (!read) {
        if (result)
            *result = std::move(read);
        return;
    }
    // Parse sets m_bInMemory again and clears maps that reset has already emptied.
    Parse(DecodeFileText(bytes), true, caseSensitive);
}

void CIniFile::LoadBytes(const std::string& name, std::string bytes, bool inMemory, bool caseSensitive)
{
    if (reset(name, caseSensitive)) {
        loadMember(name, name.rfind('|'), caseSensitive, nullptr);
        return;
    }
    // In private-profile mode the bytes are kept so GetString answers from them instead of the
    // file, until a write drops them.
    if (inMemory)
        Parse(DecodeFileText(bytes), true, caseSensitive);
    else
        m_heldBytes = std::move(bytes);
}

bool CIniFile::reset(const std::string& name, bool caseSensitive)
{
    // Clearing before setCaseSensitive leaves it nothing to rebuild.
    m_sections.clear();
    setCaseSensitive(caseSensitive);
    m_bInMemory = false;
    m_strFileName = name;
    m_strMember.clear();
    m_bArchiveMember = false;
    m_heldBytes.reset();
    // "|" is an ordinary character of a Linux path: a name is an archive member
    // only when what stands before its last "|" is an archive.
    const size_t bar = name.rfind('|');
    // The bar > 0 test means a name starting with "|" has no archive part and is a plain file.
    return bar != std::string::npos && bar > 0 && IsArchiveFile(name.substr(0, bar));
}

void CIniFile::Parse(std::string_view text, bool clear, bool caseSensitive)
{
    // With clear false the text merges: a repeated section gains keys and a repeated key takes the
    // new value.
    if (clear)
        m_sections.clear();
    setCaseSensitive(caseSensitive);
    m_bInMemory = true;
    KeyMap* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Its characters, without the CR of a CR LF end: a line of the longest length may be
        // in any script and end either way.
        const std::string_view measured
            = !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
        // The byte count is checked first as a cheap bound. A line cannot have more characters
        // than bytes, so only a line over kMaxLineLength bytes is counted in UTF-8 characters.
        if (measured.size() > kMaxLineLength && Utf8Length(measured) > kMaxLineLength)
            break; // an over-long line ends the text; what came before stays
        pos = end + 1;
        // Everything from a NUL byte on is dropped.
        if (size_t nul = line.find('\0'); nul != std::string_view::npos)
            line = line.substr(0, nul);
        line = trimLineSpace(line);
        if (line.empty())
            continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            // A "[" line with no "]" is skipped, and any text after "]" is ignored.
            if (close == std::string_view::npos)
                continue;
            std::string_view name = trimLineSpace(line.substr(1, close - 1));
            // An unclosed or empty header leaves current unchanged, so the keys after it go into
            // the section before it.
            if (name.empty())
                continue;
            const bool fold = !m_bCaseSensitive;
            // A repeated header returns the same map, so its keys are merged.
            current = &m_sections.try_emplace(folded(name), 0, NameHash { fold }, NameEqual { fold })
                           .first->second;
            continue;
        }
        size_t eq = line.find('=');
        // Lines before the first section, lines without "=" and lines starting with "=" are
        // dropped.
        if (!current || eq == std::string_view::npos || eq == 0)
            continue;
        std::string_view key = trimLineSpace(line.substr(0, eq));
        // A key made only of tabs is dropped, and a later line with the same key replaces the
        // value.
        if (key.empty())
            continue;
        (*current)[folded(key)] = std::string(trimLineSpace(line.substr(eq + 1)));
    }
}

bool CIniFile::IsEmpty() const
{
    // In private-profile mode the store never counts as empty, whatever the file holds.
    return m_bInMemory && m_sections.empty();
}

const std::string* CIniFile::FindValue(std::string_view section, std::string_view key) const
{
    if (!m_bInMemory)
        return nullptr;
    // The transparent hash lets a string_view be looked up with no copy, and folding happens
    // inside the hash and equality.
    auto s = m_sections.find(section);
    if (s == m_sections.end())
        return nullptr;
    auto k = s->second.find(key);
    return k == s->second.end() ? nullptr : &k->second;
}

std::string CIniFile::GetString(
    std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    if (m_bInMemory) {
        const std::string* value = FindValue(section, key);
        return value ? *value : std::string(defaultValue);
    }
    char buffer[kProfileBufferSize];
    const std::string s(section), k(key), d(defaultValue);
    // Private-profile reads come from the bytes held by LoadBytes while they exist, and otherwise
    // from the file on every call.
    uint32_t n = m_heldBytes
        ? GetProfileStringFromBytes(*m_heldBytes, s.c_str(), k.c_str(), d.c_str(), buffer, sizeof buffer)
        : GetPrivateProfileStringA(s.c_str(), k.c_str(), d.c_str(), buffer, sizeof buffer, m_strFileName.c_str());
    std::string_view text(buffer, n);
    // A value cut at the buffer's end must not end inside a character.
    if (n == sizeof buffer - 1) {
        size_t last = Utf8CharStart(text, text.size() - 1);
        if (!IsValidUtf8(text.substr(last)))
            text = text.substr(0, last);
    }
    return std::string(text);
}

std::string CIniFile::FindKeyByValue(std::string_view section, std::string_view value) const
{
    // Private-profile mode always gives "".
    if (!m_bInMemory)
        return std::string();
    auto s = m_sections.find(section);
    if (s == m_sections.end())
        return std::string();
    const std::string* best = nullptr;
    // Of several keys holding the value, the least in byte order is returned, so the answer does
    // not depend on hash order; no match gives "".
    for (const auto& [key, v] : s->second)
        if (v == value && (!best || key < *best))
            best = &key;
    return best ? *best : std::string();
}

int CIniFile::GetInt(std::string_view section, std::string_view key, int defaultValue) const
{
    // The default goes through text and back, so an absent key gives defaultValue unchanged.
    return toInt(GetString(section, key, formatInt(defaultValue)));
}

double CIniFile::GetDouble(std::string_view section, std::string_view key, double defaultValue) const
{
    return toDouble(GetString(section, key, formatDouble(defaultValue)));
}

namespace {

template <typename Convert> int readFields(const std::string& value, Convert&& convert, int maxCount)
{
    // An empty value gives no items rather than one empty field.
    if (value.empty())
        return 0;
    const std::vector<std::string> fields = CStringEx(value).GetFields(',');
    // Only the first maxCount fields are converted, and the return is how many were.
    const int n = int(std::min(fields.size(), size_t(maxCount)));
    for (int i = 0; i < n; ++i)
        convert(i, fields[size_t(i)]);
    return n;
}

} // namespace

int CIniFile::GetIntList(
    std::string_view section, std::string_view key, std::vector<int>& values, bool clear) const
{
    if (clear)
        values.clear();
    // With clear false, items are appended after what values already holds. Each field converts as
    // GetInt would, so a field that is not a number gives 0.
    return readFields(
        GetString(section, key, ""), [&](int, const std::string& f) { values.push_back(toInt(f)); }, INT_MAX);
}

int CIniFile::GetDoubleList(
    std::string_view section, std::string_view key, std::vector<double>& values, bool clear) const
{
    if (clear)
        values.clear();
    return readFields(
        GetString(section, key, ""), [&](int, const std::string& f) { values.push_back(toDouble(f)); },
        INT_MAX);
}

int CIniFile::GetFloatList(
    std::string_view section, std::string_view key, std::vector<float>& values, bool clear) const
{
    if (clear)
        values.clear();
    return readFields(
        GetString(section, key, ""), [&](int, const std::string& f) { values.push_back(toFloat(f)); },
        INT_MAX);
}

int CIniFile::GetIntArray(std::string_view section, std::string_view key, int* values, int maxCount) const
{
    // A null array or a maxCount of zero or less reads nothing.
    if (!values || maxCount <= 0)
        return 0;
    return readFields(
        GetString(section, key, ""), [&](int i, const std::string& f) { values[i] = toInt(f); }, maxCount);
}

int CIniFile::GetDoubleArray(
    std::string_view section, std::string_view key, double* values, int maxCount) const
{
    if (!values || maxCount <= 0)
        return 0;
    return readFields(
        GetString(section, key, ""), [&](int i, const std::string& f) { values[i] = toDouble(f); }, maxCount);
}

RECT CIniFile::GetRect(std::string_view section, std::string_view key, RECT defaultRect) const
{
    int v[4];
    // Fewer than four fields keep the default. More than four use the first four, so "1,2,3,4,5"
    // gives {1,2,3,4}.
    if (GetIntArray(section, key, v, 4) != 4)
        return defaultRect;
    return RECT { v[0], v[1], v[2], v[3] };
}

int CIniFile::GetStringList(
    std::string_view section, std::string_view key, std::vector<std::string>& items, bool clear) const
{
    if (clear)
        items.clear();
    const std::string value = GetString(section, key, "");
    if (value.empty())
        return 0;
    const std::vector<std::string> fields = CStringEx(value).GetFields(',');
    const int count = int(fields.size());
    for (int i = 0; i < count; ++i) {
        std::string item = fields[size_t(i)];
        // A field ending in a backslash is joined to the next with a comma in place of the
        // backslash, so "a\,b,c" gives "a,b" and "c". A backslash on the last field leaves a
        // trailing comma.
        while (!item.empty() && item.back() == '\\') {
            ++i;
            item.back() = ',';
            if (i < count)
                item += fields[size_t(i)];
        }
        items.push_back(std::move(item));
    }
    // The return is the count of raw fields, 3 in that example, not the number of items added.
    return count;
}

int CIniFile::getStringArray(std::string_view section, std::string_view key, std::vector<std::string>& items,
    bool clear, int& budget) const
{
    if (clear)
        items.clear();
    // Items are stored under key.Count and key.0, key.1 and so on. The count read here may be
    // negative or very large.
    const int count = GetInt(section, std::string(key) + ".Count", 0);
    // taken is bounded by kMaxNumberedItems and by the caller's budget. A negative count makes it
    // negative, so the loop does nothing and the budget is untouched.
    const int taken = std::min({ count, kMaxNumberedItems, budget });
    for (int i = 0; i < taken; ++i)
        items.push_back(GetString(section, numbered(key, size_t(i)), ""));
    if (taken > 0)
        budget -= taken;
    // The count as stored, as callers are told: fewer items than it says tells them the rest was
    // left out.
    return count;
}

int CIniFile::GetStringArray(
    std::string_view section, std::string_view key, std::vector<std::string>& items, bool clear) const
{
    int budget = kMaxNumberedItems;
    return getStringArray(section, key, items, clear, budget);
}

int CIniFile::GetStringTable(std::string_view section, std::string_view key,
    std::vector<std::vector<std::string>>& rows, bool clear) const
{
    if (clear)
        rows.clear();
    // Rows are stored under key.Counts, with row i stored as a numbered array under key.i.
    const int count = GetInt(section, std::string(key) + ".Counts", 0);
    // One budget across all rows caps the table at kMaxTableItems strings. Once it is spent, the
    // remaining rows come back empty, or unchanged when clear is false.
    int budget = kMaxTableItems;
    for (int i = 0; i < std::min(count, kMaxNumberedItems); ++i) {
        // Rows already in the vector are reused and missing ones are added.
        if (size_t(i) >= rows.size())
            rows.emplace_back();
        getStringArray(section, numbered(key, size_t(i)), rows[size_t(i)], clear, budget);
    }
    return count;
}

bool CIniFile::GetStruct(std::string_view section, std::string_view key, void* data, uint32_t size) const
{
    // Structs go only through the profile calls, so in memory mode both reading and writing fail.
    if (m_bInMemory)
        return false;
    return GetPrivateProfileStructA(
        std::string(section).c_str(), std::string(key).c_str(), data, size, m_strFileName.c_str());
}

bool CIniFile::WriteStruct(std::string_view section, std::string_view key, const void* data, uint32_t size)
{
    if (m_bInMemory)
        return false;
    // Dropping the held bytes makes later reads see the file just written.
    m_heldBytes.reset();
    return WritePrivateProfileStructA(
        std::string(section).c_str(), std::string(key).c_str(), data, size, m_strFileName.c_str());
}

bool CIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    if (!m_bInMemory) {
        m_heldBytes.reset();
        return WritePrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
            std::string(value).c_str(), m_strFileName.c_str());
    }
    const bool fold = !m_bCaseSensitive;
    // A write to a missing section creates it. Names are folded as Parse folds them, so written
    // and parsed names match.
    KeyMap& keys
        = m_sections.try_emplace(folded(section), 0, NameHash { fold }, NameEqual { fold }).first->second;
    keys[folded(key)] = std::string(value);
    return true;
}

bool CIniFile::WriteInt(std::string_view section, std::string_view key, int value)
{
    return WriteString(section, key, formatInt(value));
}

bool CIniFile::WriteDouble(std::string_view section, std::string_view key, double value)
{
    return WriteString(section, key, formatDouble(value));
}

bool CIniFile::WriteIntList(std::string_view section, std::string_view key, const std::vector<int>& values)
{
    std::vector<std::string> parts;
    for (int v : values)
        parts.push_back(formatInt(v));
    return WriteString(section, key, joined(parts));
}

bool CIniFile::WriteFloatList(
    std::string_view section, std::string_view key, const std::vector<float>& values)
{
    std::vector<std::string> parts;
    for (float v : values)
        parts.push_back(formatDouble(double(v)));
    return WriteString(section, key, joined(parts));
}

bool CIniFile::WriteIntArray(std::string_view section, std::string_view key, const int* values, int count)
{
    std::vector<std::string> parts;
    for (int i = 0; values && i < count; ++i)
        parts.push_back(formatInt(values[i]));
    return WriteString(section, key, joined(parts));
}

bool CIniFile::WriteRect(std::string_view section, std::string_view key, RECT rect)
{
    const int values[4] = { rect.left, rect.top, rect.right, rect.bottom };
    return WriteIntArray(section, key, values, 4);
}

void CIniFile::WriteStringArray(
    std::string_view section, std::string_view key, const std::vector<std::string>& items)
{
    WriteInt(section, std::string(key) + ".Count", int(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        WriteString(section, numbered(key, i), items[i]);
}

void CIniFile::WriteStringTable(
    std::string_view section, std::string_view key, const std::vector<std::vector<std::string>>& rows)
{
    WriteInt(section, std::string(key) + ".Counts", int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        WriteStringArray(section, numbered(key, i), rows[i]);
}

bool CIniFile::Save(std::string* text, IoResult* result) const
{
    if (!m_bInMemory)
        return false;
    // Sections and keys in byte order of their names, as the file has always been written.
    std::vector<const std::string*> sections;
    for (const auto& [name, keys] : m_sections)
        sections.push_back(&name);
    // Hash order varies, so the names are collected and sorted to give stable text.
    std::sort(sections.begin(), sections.end(), [](auto* a, auto* b) { return *a < *b; });
    std::string out;
    for (const std::string* name : sections) {
        out += "[" + *name + "]\n";
        // Looking up by the stored name finds the same section again.
        const KeyMap& keys = m_sections.find(*name)->second;
        std::vector<const std::pair<const std::string, std::string>*> entries;
        for (const auto& entry : keys)
            entries.push_back(&entry);
        std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
        for (const auto* entry : entries)
            out += entry->first + "=" + entry->second + "\n";
    }
    // When text is given nothing is written, and lines end in LF only.
    if (text) {
        *text = std::move(out);
        return true;
    }
    if (m_strFileName.empty())
        return Report(result, IoFailure::CannotWrite, "no file name was given") != 0;
    if (m_bArchiveMember)
        return saveMember(out, result);
    // The file is read by Windows programs too (language files travel between them): CR LF.
    std::string fileText;
    fileText.reserve(out.size() + out.size() / 16);
    // Each LF becomes CR LF; the reserve allows for one line break per 16 bytes.
    for (char c : out) {
        if (c == '\n')
            fileText += '\r';
        fileText += c;
    }
    // The old file stays in place until the new text is completely on disk.
    IoResult written = WriteFileAtomically(m_strFileName, fileText);
    const bool ok = written.ok();
    if (result)
        *result = std::move(written);
    return ok;
}
