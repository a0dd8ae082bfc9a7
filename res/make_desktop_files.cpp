// Writes what installing the program puts on the desktop: the icon, drawn by our own
// painting code at each size given, the desktop entry for the installed program and the
// MIME description of its file types.
#include "app/Artwork.h"
#include "app/FileTypes.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool WriteFile(const std::string& file, const void* data, size_t size)
{
    std::ofstream out(file, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (size == 0 || !out) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <installed program> <icon size>...\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::string entry = DesktopEntryText(argv[2]);
    std::string mime = MimePackageText();
    if (!WriteFile(folder + "/" + kDesktopFileId, entry.data(), entry.size())
        || !WriteFile(folder + "/" + kMimePackageName, mime.data(), mime.size()))
        return 1;
    for (int i = 3; i < argc; ++i) {
        std::vector<uint8_t> png = ProgramIconPng(std::atoi(argv[i]));
        if (!WriteFile(folder + "/quindel-nemi-" + argv[i] + ".png", png.data(), png.size()))
            return 1;
    }
    return 0;
}
