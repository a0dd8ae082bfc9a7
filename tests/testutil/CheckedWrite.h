#pragma once

// Writing a test's fixture files. A write that does not happen (a missing folder, a full disk)
// stops the test with the reason: a fixture left unwritten must never turn into a test that
// skips, or one that passes over nothing.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qn::test {

inline void WriteFixture(const std::filesystem::path& path, std::string_view bytes)
{
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (out)
        out.close();
    if (!out)
        throw std::runtime_error("the fixture " + path.string() + " could not be written"
            + (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()));
}

} // namespace qn::test
