#pragma once

// A whole file as bytes, the way the readers of this folder look at files:
// every reader checks offsets against Bytes().size(), so nothing is read
// outside the file and nothing is allocated from a size in the file. Files
// that a reader goes through from end to end are read into memory (cheaper
// than faulting in mapped pages one by one); others are mapped read-only, so
// that a look at a few structures of a large executable touches only those.
// A mapped file that another program cuts short reads as zeros past the cut,
// and Result() then fails it: what its readers made of it is to be dropped.
// A file that a save of this program writes in place gives its whole old content or its whole
// new one: it is held while it is read or mapped, or the open fails saying it is being written.

#include "platform/ByteOrder.h"
#include "platform/IoResult.h"

#include <memory>
#include <sys/stat.h>
#include <string>

struct MappedFileGuard;

class MappedFile
{
public:
    enum class Access { Map, ReadSmall };
    // Files up to this size are read rather than mapped with ReadSmall.
    static constexpr uint64_t kReadLimit = uint64_t(64) << 20;

    MappedFile() = default;
    explicit MappedFile(const std::string& path, Access access = Access::Map, uint64_t readLimit = kReadLimit)
    {
        Open(path, access, readLimit);
    }
    ~MappedFile() { Close(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps a regular file; CannotRead (with errno) when it cannot be opened or
    // read. An empty file opens and gives an empty span.
    IoResult Open(const std::string& path, Access access = Access::Map, uint64_t readLimit = kReadLimit);
    void Close();

    bool IsOpen() const { return m_open; }
    ByteSpan Bytes() const { return { m_data, m_size }; }
    // How the last Open went, and CannotRead once the file was found cut short
    // under its mapping.
    IoResult Result() const;

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    void* m_mapping = nullptr;
    std::unique_ptr<uint8_t[]> m_buffer; // every byte read is written before it is seen
    MappedFileGuard* m_guard = nullptr; // the mapping's entry for the SIGBUS handler
    std::string m_path;
    // While it is mapped, the file stays open: held, no save of this program writes it in place;
    // not held (other programs' locks), Result() tells whether it stayed as it was.
    int m_fd = -1;
    bool m_guarded = false;
    struct stat m_status = {};
    bool m_open = false;
    IoResult m_result;
};
