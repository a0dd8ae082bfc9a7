// Reads an arbitrary file as the icon search reads one, thumbnails included, under an icon's
// name and an animated cursor's (every other file is tried as an executable under either):
// the search holds what it found, as its window does.
#include "iconfiles/IconSearch.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string Folder()
{
    static const std::string folder = [] {
        std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp")
            + std::string("/qn-search-fuzz-XXXXXX");
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern + "/";
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = Folder();
    for (const char* name : { "f.ico", "f.ani" }) {
        const std::string path = folder + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
            std::abort();
        SIconSearchQuery query;
        query.root = folder;
        query.file = name;
        std::vector<std::unique_ptr<CIconInfo>> found;
        std::stop_source stop;
        CIconSearch(query, stop.get_token(), [&](std::unique_ptr<CIconInfo> info) {
            found.push_back(std::move(info));
        }).Run();
        ::unlink(path.c_str());
    }
    return 0;
}
