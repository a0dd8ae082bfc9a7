#pragma once

// A whole file mapped read-only, the way the readers of this folder look at
// files: every reader checks offsets against Bytes().size(), so nothing is
// read outside the file and nothing is allocated from a size in the file.

#include "iconfiles/ByteOrder.h"

#include <string>

class MappedFile
{
public:
    MappedFile() = default;
    explicit MappedFile(const std::string& path) { Open(path); }
    ~MappedFile() { Close(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps a regular file; false (with a reason) when it cannot be opened.
    // An empty file opens and gives an empty span.
    bool Open(const std::string& path);
    void Close();

    bool IsOpen() const { return m_open; }
    ByteSpan Bytes() const { return { m_data, m_size }; }
    const std::string& Error() const { return m_error; }

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    void* m_mapping = nullptr;
    bool m_open = false;
    std::string m_error;
};
