#pragma once

// The records that tie a write in place (InPlaceWrite.cpp) to its journal: the header at the
// journal's start, which names the file and both contents and checks itself, and the mark on the
// file, which names the journal and both contents. For that file alone.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace saving {

// The header takes this many bytes, padded; the old content follows it.
inline constexpr size_t kJournalHeaderSize = 512;

// A hash of a content, to tell it whole (FNV-1a).
class ContentHash
{
public:
    void Add(std::string_view bytes)
    {
        for (const char c : bytes)
            m_hash = (m_hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    uint64_t Value() const { return m_hash; }

private:
    uint64_t m_hash = 0xcbf29ce484222325ULL;
};

uint64_t hashOf(std::string_view bytes);

// The old and the new content of a write, as its mark and its journal's header give them.
struct Contents
{
    uint64_t oldLength = 0;
    uint64_t oldHash = 0;
    uint64_t newLength = 0;
    uint64_t newHash = 0;
    bool operator==(const Contents&) const = default;
};

struct Mark
{
    Contents contents;
    std::string journal; // a name in the folder of the file's name
};

// The mark's text, "journal/<old length>/<old hash>/<new length>/<new hash>/<the journal's name>".
std::string markText(const Mark& mark);

// The mark that text is; none when it is not one, or names anything but a journal's name.
std::optional<Mark> markOfText(const std::string& text);

// Writes the header of the journal open as journal, for the file open as fd (of status st) and
// contents; 0 or the failure's errno.
int WriteJournalHeader(int journal, int fd, const struct stat& st, const Contents& contents);

// Whether the journal open as journal opens with the header that WriteJournalHeader wrote for
// the file open as fd (of status st) and contents.
bool JournalOpensWithHeaderOf(int journal, int fd, const struct stat& st, const Contents& contents);

} // namespace saving
