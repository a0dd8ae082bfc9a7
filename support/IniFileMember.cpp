// The INI store kept as a member of an archive.

#include "platform/AtomicFile.h"
#include "platform/TextEncoding.h"
#include "support/FilePath.h"
#include "support/IniFile.h"
#include "support/archive/ArchiveFile.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Largest archive whose members are carried over when one member is saved.
constexpr uint64_t kMaxArchiveSize = 1ull << 30;

std::string_view asText(const std::vector<uint8_t>& bytes)
{
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// What the new archive starts from: the old file's bytes before its archive and
// a compacted copy of every member, or nothing for a file that holds no archive
// (the new archive replaces it). False for an archive we cannot read whole:
// replacing it would lose members; why then says why, when the file said.
bool startingImage(const std::string& path, std::vector<uint8_t>& image, IoResult& why)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    std::string old;
    if (why = ReadWholeFile(path, old, kMaxArchiveSize); !why)
        return false;
    const ByteSpan bytes(reinterpret_cast<const uint8_t*>(old.data()), old.size());
    CArchiveFile archive(bytes);
    if (archive.Failed()) {
        image.clear();
        return archive.LastResult().failure == IoFailure::NotThisFormat;
    }
    image.assign(bytes.begin(), bytes.begin() + ptrdiff_t(archive.GetDataStart()));
    return archive.CopyTo(image);
}

} // namespace

void CIniFile::loadMember(const std::string& name, size_t bar, bool caseSensitive, IoResult* result)
{
    m_strFileName = name.substr(0, bar);
    m_strMember = name.substr(bar + 1);
    m_bArchiveMember = true;
    m_bInMemory = true;
    CArchiveFile file(m_strFileName, false);
    std::vector<uint8_t> bytes;
    // A member that fails its CRC is as good as missing: the store comes up empty.
    if (!file.Failed() && file.ReadMember(m_strMember, true, bytes))
        Parse(DecodeFileText(asText(bytes)), true, caseSensitive);
    else if (result)
        *result = file.LastResult();
}

bool CIniFile::saveMember(const std::string& text, IoResult* result) const
{
    // An unnamed member would have the archive's own name to go by: refused.
    if (m_strMember.empty())
        return Report(result, IoFailure::CannotWrite, "no member name was given") != 0;
    std::vector<uint8_t> image;
    IoResult why;
    bool saved = startingImage(m_strFileName, image, why);
    const std::string temp = saved ? CFilePath(m_strFileName).GetTempFileName() : std::string();
    saved = saved && !temp.empty() && WriteFileAtomically(temp, asText(image));
    if (saved) {
        CArchiveFile archive(temp, true);
        saved = !archive.Failed() && archive.AddMemberFromString(m_strMember, text, false) && archive.Flush();
    }
    std::string written;
    if (saved)
        saved = bool(ReadWholeFile(temp, written, kMaxArchiveSize));
    if (!temp.empty())
        std::remove(temp.c_str());
    // The old archive stays in place until the new one is completely on disk.
    if (!saved || !WriteFileAtomically(m_strFileName, written))
        return Report(result, why ? IoFailure::CannotWrite : why.failure,
                   "the settings could not be written into \"" + m_strFileName + "\""
                       + (why ? std::string() : ": " + why.reason))
            != 0;
    return true;
}
