#pragma once

// The archive's directory and trailer as bytes. The trailer is the last 16
// bytes of the file: "sRBV", the data area's length, the directory's position
// counted back from the end of the file (negative) and the format flags (bits
// 0-3 version, bit 8 and bit 9 for the records of versions below 5).

#include "platform/ByteOrder.h"
#include "platform/IoResult.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Entry flags.
enum ArchiveEntryFlag : uint32_t {
    kEntryCompressed = 1,
    kEntryMarked = 2, // add option 4; nothing reads it
    kEntryBlockSorted = 4,
    kEntrySolid = 8,
    kEntryZlib = 16,
};

struct ArchiveEntry
{
    std::string name;
    uint32_t offset = 0; // from the data start; for a solid member from the start of the solid data
    uint32_t packedSize = 0; // 0 for a solid member
    uint32_t size = 0;
    uint32_t crc = 0;
    bool hasCrc = true; // entries of version 5 and 6 directories carry none
    uint64_t time = 0; // we write 0; entries of old directories get the time they were loaded
    uint32_t flags = 0;
};

// Names compare as NUL-terminated strings, byte by byte: the key is the name
// up to its first NUL.
std::string ArchiveKey(const std::string& name);
using ArchiveDirectory = std::map<std::string, ArchiveEntry>;

constexpr uint32_t kArchiveSignature = 0x56425273; // "sRBV"
constexpr size_t kArchiveTrailerSize = 16;
constexpr uint32_t kArchiveWriteFlags = 0x307; // version 7
constexpr uint32_t kArchiveVersionMask = 0xF;
constexpr uint32_t kArchiveVersions = 8;
// Largest directory (as stored and as listed) we read.
constexpr uint64_t kMaxArchiveDirectory = 64u << 20;

struct ArchiveTrailer
{
    uint32_t dataLength = 0;
    int32_t directoryPosition = 0;
    uint32_t flags = kArchiveWriteFlags;
};

// False when the bytes are no trailer of a version we read.
bool ParseArchiveTrailer(ByteSpan bytes, ArchiveTrailer& trailer);
void AppendArchiveTrailer(std::vector<uint8_t>& out, const ArchiveTrailer& trailer);

// Reads a directory of any version from the bytes between the data end and the
// trailer; loadTime is the time given to entries of old directories.
IoResult ParseArchiveDirectory(
    ByteSpan bytes, uint32_t trailerFlags, uint64_t loadTime, ArchiveDirectory& out);
// Appends the directory in the version we write.
IoResult AppendArchiveDirectory(std::vector<uint8_t>& out, const ArchiveDirectory& directory);
