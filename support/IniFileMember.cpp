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
// a compacted copy of every member, or, for a file that holds no archive, the
// whole file (the archive then follows it). False for an archive we cannot read
// whole: replacing it would lose members.
bool startingImage(const std::string& path, std::vector<uint8_t>& image)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    std::string old;
    if (!ReadWholeFile(path, old, kMaxArchiveSize))
        return false;
    const ByteSpan bytes(reinterpret_cast<const uint8_t*>(old.data()), old.size());
    CArchiveFile archive(bytes);
    if (archive.Failed()) {
        if (archive.LastResult().failure != IoFailure::NotThisFormat)
            return false;
        image.assign(bytes.begin(), bytes.end());
        return true;
    }
    image.assign(bytes.begin(), bytes.begin() + ptrdiff_t(archive.GetDataStart()));
    return archive.CopyTo(image);
}

} // namespace

void CIniFile::LoadMember(const std::string& archive, const std::string& member, bool caseSensitive)
{
    Load(std::string(), false, caseSensitive);
    m_strFileName = archive;
    m_strMember = member;
    m_bArchiveMember = true;
    m_bInMemory = true;
    CArchiveFile file(archive, false);
    std::vector<uint8_t> bytes;
    // A member that fails its CRC is as good as missing: the store comes up empty.
    if (!file.Failed() && file.ReadMember(member, true, bytes))
        Parse(DecodeFileText(asText(bytes)), true, caseSensitive);
}

bool CIniFile::saveMember(const std::string& text) const
{
    std::vector<uint8_t> image;
    if (!startingImage(m_strFileName, image))
        return false;
    const std::string temp = CFilePath(m_strFileName).GetTempFileName();
    if (temp.empty())
        return false;
    bool saved = bool(WriteFileAtomically(temp, asText(image)));
    if (saved) {
        CArchiveFile archive(temp, true);
        saved = !archive.Failed() && archive.AddMemberFromString(m_strMember, text, false) && archive.Flush();
    }
    std::string written;
    if (saved)
        saved = bool(ReadWholeFile(temp, written, kMaxArchiveSize));
    std::remove(temp.c_str());
    // The old archive stays in place until the new one is completely on disk.
    return saved && bool(WriteFileAtomically(m_strFileName, written));
}
