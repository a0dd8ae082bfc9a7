/*
 * Builds and reads the two records that tie an in-place write to its journal: the mark text set on
 * the file, and the fixed-size header at the journal's start. The mark is "journal/", then the
 * four contents fields, then the journal's name; markOfText splits it and rejects any name that
 * isJournalName refuses. The header holds a magic line, the file's identity, the contents and a
 * hash of those lines, padded to kJournalHeaderSize. JournalOpensWithHeaderOf rebuilds that header
 * from the open file and compares it with the journal's, so a journal made for another inode, or
 * for a file born at another time, does not match.
 */
#include "platform/JournalHeader.h"

#include "platform/SaveFileParts.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace saving {

namespace {

constexpr std::string_view kJournalMark = "journal/";
constexpr std::string_view kJournalMagic = "quindel-nemi journal 1\n";

// Always 16 lowercase zero-padded digits, so 255 gives "00000000000000ff"; the 17th byte holds the
// terminator.
std::string hex(uint64_t value)
{
    char text[17] = {};
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string contentsText(const Contents& c)
{
    return std::to_string(c.oldLength) + "/" + hex(c.oldHash) + "/" + std::to_string(c.newLength) + "/"
        + hex(c.newHash);
}

// A number of up to 20 decimal or 16 hexadecimal digits.
std::optional<uint64_t> numberOf(std::string_view text, int base)
{
    // Decimal text is capped at 19 digits and hex at 16, so the value always fits in uint64_t and
    // strtoull cannot overflow.
    if (text.empty() || text.size() > (base == 10 ? 19u : 16u))
        return std::nullopt;
    for (const char c : text) {
        if (base == 10 ? !std::isdigit(static_cast<unsigned char>(c)) : !std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    }
    return std::strtoull(std::string(text).c_str(), nullptr, base);
}

// The fields of text split at sep, count of them exactly (the last takes the rest).
std::optional<std::vector<std::string_view>> fieldsOf(std::string_view text, char sep, size_t count)
{
    std::vector<std::string_view> fields;
    // Takes count-1 fields, each ended by sep; the last keeps the rest, sep included, so
    // "1/a/2/b/.x.tmp-abc123" with count 5 gives five fields, the fifth ".x.tmp-abc123".
    while (fields.size() + 1 < count) {
        const size_t ends = text.find(sep);
        if (ends == std::string_view::npos)
            return std::nullopt;
        fields.push_back(text.substr(0, ends));
        text.remove_prefix(ends + 1);
    }
    fields.push_back(text);
    return fields;
}

std::optional<Contents> contentsOf(const std::vector<std::string_view>& f, size_t at)
{
    const auto oldLength = numberOf(f[at], 10);
    const auto oldHash = numberOf(f[at + 1], 16);
    const auto newLength = numberOf(f[at + 2], 10);
    const auto newHash = numberOf(f[at + 3], 16);
    if (!oldLength || !oldHash || !newLength || !newHash)
        return std::nullopt;
    return Contents { *oldLength, *oldHash, *newLength, *newHash };
}

// A journal's name is one a write gives its temporary files: ".<start>.tmp-" and six letters or
// digits, and no folder.
bool isJournalName(const std::string& name)
{
    // The last ".tmp-" is used; the name must start with '.', hold no '/', and the part through
    // ".tmp-" must pass isTempNameOf.
    const size_t prefixEnds = name.rfind(".tmp-");
    return name.find('/') == std::string::npos && prefixEnds != std::string::npos && prefixEnds >= 1
        && name[0] == '.' && isTempNameOf(name.substr(0, prefixEnds + 5), name);
}

// What tells a file from any other that took its inode since: the inode and its birth time,
// where the file system keeps one.
std::string identityText(int fd, const struct stat& st)
{
    struct statx born
    {
    };
    std::string identity = std::to_string(st.st_ino);
    // The birth time is added only where statx reports it; otherwise the identity is the inode
    // alone.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &born) == 0 && (born.stx_mask & STATX_BTIME))
        identity += " " + std::to_string(born.stx_btime.tv_sec) + "." + std::to_string(born.stx_btime.tv_nsec);
    return identity;
}

std::string headerOf(const std::string& identity, const Contents& contents)
{
    std::string header = std::string(kJournalMagic) + identity + "\n" + contentsText(contents) + "\n";
    // The hash covers the magic, identity and contents lines; the space padding and the final
    // newline come after it.
    header += hex(hashOf(header)) + "\n";
    header.resize(kJournalHeaderSize, ' ');
    header.back() = '\n';
    return header;
}

// Reads size bytes at at into bytes; false when the file holds fewer or cannot be read.
bool readAt(int fd, char* bytes, size_t size, off_t at)
{
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::pread(fd, bytes + done, size - done, at + off_t(done));
        // An interrupted read is retried; n == 0 is end of file, so a file shorter than size
        // returns false.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

uint64_t hashOf(std::string_view bytes)
{
    ContentHash hash;
    hash.Add(bytes);
    return hash.Value();
}

std::string markText(const Mark& mark)
{
    return std::string(kJournalMark) + contentsText(mark.contents) + "/" + mark.journal;
}

std::optional<Mark> markOfText(const std::string& text)
{
    if (text.compare(0, kJournalMark.size(), kJournalMark) != 0)
        return std::nullopt;
    const auto f = fieldsOf(std::string_view(text).substr(kJournalMark.size()), '/', 5);
    if (!f)
        return std::nullopt;
    const std::optional<Contents> contents = contentsOf(*f, 0);
    // value_or only lets the Mark be built before the check; a bad contents field still rejects
    // the mark on the next line.
    Mark mark { contents.value_or(Contents {}), std::string((*f)[4]) };
    if (!contents || !isJournalName(mark.journal))
        return std::nullopt;
    return mark;
}

int WriteJournalHeader(int journal, int fd, const struct stat& st, const Contents& contents)
{
    const std::string header = headerOf(identityText(fd, st), contents);
    return writeAt(journal, header.data(), header.size(), 0);
}

bool JournalOpensWithHeaderOf(int journal, int fd, const struct stat& st, const Contents& contents)
{
    std::string header(kJournalHeaderSize, '\0');
    // All kJournalHeaderSize bytes are compared, padding and hash included; a journal shorter than
    // the header fails at readAt.
    return readAt(journal, header.data(), header.size(), 0) && header == headerOf(identityText(fd, st), contents);
}

} // namespace saving
