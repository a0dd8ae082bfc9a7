#pragma once

// The program's archive container: named members in one file, each stored as
// it is or compressed (block-sorting, zlib or LZ), or gathered into one shared
// solid block, each with the CRC-32 of its bytes. Behind the data area come the
// directory and a 16-byte trailer at the very end of the file; since the
// directory is found from the end, an archive can follow any other file's
// bytes, and opening such a file for writing starts a new archive at its end.
//
// Every number read from the file is checked against the data area before it
// is used; a member that cannot be read whole and intact reads as missing.
// Failures carry their reason (LastResult); nothing here shows a message.

#include "platform/ByteOrder.h"
#include "platform/IoResult.h"
#include "support/archive/ArchiveDirectory.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

// Options of CArchiveFile::AddMember.
enum ArchiveAddOption : unsigned {
    kAddCompress = 1, // alone: the LZ coder
    kAddBlockSort = 2, // with kAddCompress
    kAddMark = 4, // recorded in the entry's flags
    kAddSolid = 8, // into the solid block; the other options then do nothing
    kAddZlib = 0x10, // with kAddCompress, without kAddBlockSort
};

// True when path is a regular file that ends in an archive's trailer, whether
// or not its directory is sound. It is read as every whole file is, beside the saves that write
// files in place; result, when given, says why a file could not be looked at.
bool IsArchiveFile(const std::string& path, IoResult* result = nullptr);

class CArchiveFile
{
public:
    // The solid block is a member of this 8-byte name; it matches as "~".
    static const std::string kSolidName;
    // Largest member we read or add.
    static constexpr uint64_t kMaxMemberSize = 256u << 20;

    CArchiveFile(const std::string& path, bool writable);
    // A read-only archive over bytes the caller keeps alive.
    explicit CArchiveFile(ByteSpan bytes);
    ~CArchiveFile();
    CArchiveFile(const CArchiveFile&) = delete;
    CArchiveFile& operator=(const CArchiveFile&) = delete;

    void Open(const std::string& path, bool writable);
    bool Failed() const { return m_failed; }
    const IoResult& LastResult() const { return m_result; }
    // Where the archive's data begin: after the bytes of the file it follows.
    uint64_t GetDataStart() const { return m_dataStart; }

    // The member's bytes; false when it is missing, cannot be read or decoded
    // whole, or (with checkCrc) fails its CRC.
    bool ReadMember(const std::string& name, bool checkCrc, std::vector<uint8_t>& bytes);
    // Empty when the member is missing or damaged.
    std::string ReadMemberAsString(const std::string& name);
    // Writes the member to folder/name; its size, 0 on failure. Names that
    // would leave the folder (separators, "." or "..") are refused.
    uint64_t ExtractMember(const std::string& name, const std::string& folder, bool checkCrc);
    const ArchiveEntry* FindEntry(const std::string& name) const;

    // Adds (or replaces) a member; the entry, or null on failure. A replaced
    // member's old bytes stay in the data area until CopyTo.
    const ArchiveEntry* AddMember(ByteSpan data, const std::string& name, unsigned options);
    const ArchiveEntry* AddMemberFromFile(const std::string& path, const std::string& name, unsigned options);
    const ArchiveEntry* AddSolidText(const std::string& name, std::string_view text);
    const ArchiveEntry* AddMemberFromString(const std::string& name, std::string_view data, bool solid);
    int RemoveMember(const std::string& name);
    bool RenameMember(const std::string& oldName, const std::string& newName);

    int GetEntryCount() const { return int(m_directory.size()); }
    // Entries in name order, then null.
    const ArchiveEntry* GetFirstEntry();
    const ArchiveEntry* GetNextEntry();
    void SetEntry(const ArchiveEntry& entry);

    // Writes the solid block, the directory and the trailer when anything changed.
    bool Flush();
    // Appends a compacted copy (no replaced or removed members' bytes) to out.
    bool CopyTo(std::vector<uint8_t>& out);

private:
    bool fail(IoFailure failure, std::string reason, int error = 0);
    bool fail(IoResult result);
    void close();
    bool load(uint64_t fileSize);
    bool readAt(uint64_t offset, uint64_t length, std::vector<uint8_t>& out);
    bool writeAt(uint64_t offset, ByteSpan data);
    bool loadSolidBlock();
    void forgetSolidFailure(const std::string& key);
    bool readSolidMember(const ArchiveEntry& entry, std::vector<uint8_t>& bytes);
    void addMissingChecks();
    bool readStoredMember(const ArchiveEntry& entry, std::vector<uint8_t>& bytes);
    bool rebuildSolidBlock();
    bool writeDirectory();

    int m_fd = -1;
    // A file open to be read that other programs' locks kept from being held against the saves
    // of this program: each read checks that it stayed as it was when opened.
    bool m_unguarded = false;
    struct stat m_opened = {};
    std::string m_path;
    ByteSpan m_memory;
    bool m_writable = false;
    bool m_open = false;
    bool m_failed = true;
    bool m_modified = false;
    bool m_loadingSolid = false;
    bool m_solidLoaded = false;
    // Why the solid block failed to load, kept so that it is decoded only once.
    std::optional<IoResult> m_solidFailure;
    IoResult m_result;
    uint64_t m_dataStart = 0;
    uint64_t m_dataEnd = 0;
    std::string m_solidData;
    ArchiveDirectory m_directory;
    ArchiveDirectory::const_iterator m_walk = m_directory.end();
};
