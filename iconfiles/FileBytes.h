#pragma once

// Whole files for the readers and writers of this folder: a reader sees the
// file's bytes and a failure names the file; a writer's bytes are made in
// memory first and replace the file only when all of them were made.

#include "iconfiles/MappedFile.h"
#include "platform/AtomicFile.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// read(ByteSpan) -> IoResult over the whole file at path.
template <class Read> IoResult ReadFileBytes(const std::string& path, Read&& read)
{
    MappedFile file;
    if (IoResult opened = file.Open(path, MappedFile::Access::ReadSmall); !opened)
        return opened;
    IoResult result = read(file.Bytes());
    if (IoResult whole = file.Result(); !whole)
        return whole;
    if (!result)
        result.reason = path + ": " + result.reason;
    return result;
}

inline IoResult WriteBytesAtomically(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// encode(std::vector<uint8_t>&) -> IoResult, then the bytes into the file at path.
template <class Encode> IoResult WriteFileBytes(const std::string& path, Encode&& encode)
{
    std::vector<uint8_t> bytes;
    const IoResult encoded = encode(bytes);
    return encoded ? WriteBytesAtomically(path, bytes) : encoded;
}

// A short stand-in for bytes a save writes, to tell later whether it would write the same.
inline size_t FingerprintOf(const std::vector<uint8_t>& bytes)
{
    return std::hash<std::string_view> {}(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The fingerprint of what encode(std::vector<uint8_t>&) writes; none when it cannot encode.
template <class Encode> std::optional<size_t> FingerprintOfEncoded(Encode&& encode)
{
    std::vector<uint8_t> bytes;
    if (!encode(bytes))
        return std::nullopt;
    return FingerprintOf(bytes);
}

// Whether something flagged as changed would really be saved otherwise than it was last: a
// change undone leaves nothing to save, and what cannot be fingerprinted counts as changed.
template <class Fingerprint>
bool ChangedSinceSaved(bool flagged, const std::optional<size_t>& saved, Fingerprint&& fingerprintNow)
{
    if (!flagged || !saved)
        return flagged;
    const std::optional<size_t> now = fingerprintNow();
    return !now || *now != *saved;
}
