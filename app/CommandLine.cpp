/*
 * ParseCommandLine sorts the program's arguments into a switch or a path to open. A path split
 * over several arguments is joined with single blanks, and a trailing number is taken out as the
 * library icon number. The path is then made absolute against the start folder and normalized.
 * FolderOfFile gives the folder of such a path.
 */
#include "app/CommandLine.h"

#include "platform/TextEncoding.h"
#include "support/FilePath.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace {

const char* const kTestSwitch = "/test";
const char* const kClipboardSwitch = "/clipboard";
const char* const kLibraryExtension = ".icl";

// The library number a last argument stands for: its leading digits as strtol
// reads them when they are not 0, or exactly "0"; nothing for anything else.
bool ReadLibraryIndex(const std::string& arg, long& index)
{
    if (arg == "0") {
        index = 0;
        return true;
    }
    // Cleared first, so that an ERANGE left by an earlier call is not taken for this one's.
    errno = 0;
    long value = std::strtol(arg.c_str(), nullptr, 10);
    // strtol gives 0 both for text without leading digits and for an actual zero, which is why "0"
    // is handled above. For example "12abc" gives 12, while "abc" and "00" give nothing.
    if (value == 0 || errno == ERANGE)
        return false;
    index = value;
    return true;
}

} // namespace

SCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& startFolder)
{
    SCommandLine result;
    if (args.size() < 2 || args[1].empty())
        return result;
    if (args[1] == kTestSwitch) {
        result.kind = SCommandLine::Kind::Test;
        return result;
    }
    if (args[1] == kClipboardSwitch) {
        result.kind = SCommandLine::Kind::Clipboard;
        return result;
    }

    std::string path = args[1];
    if (args.size() > 2 && !args[2].empty()) {
        // Joining stops at the first empty argument. For {"prog", "My", "Icons.icl", "3"} the path
        // becomes "My Icons.icl" and libraryIndex is 3.
        size_t last = 2;
        while (last + 1 < args.size() && !args[last + 1].empty())
            ++last;
        for (size_t i = 2; i < last; ++i)
            path += " " + args[i];
        // A last argument that does not read as a number belongs to the path.
        if (!ReadLibraryIndex(args[last], result.libraryIndex))
            path += " " + args[last];
    }

    std::filesystem::path full(path);
    if (full.is_relative())
        full = std::filesystem::path(startFolder) / full;
    result.path = full.lexically_normal().string();
    result.kind = SCommandLine::Kind::Open;
    // The extension is lowered first, so ".ICL" also counts as a library.
    result.isLibrary = AsciiLowered(CFilePath(result.path).GetExtension()) == kLibraryExtension;
    return result;
}

std::string FolderOfFile(const std::string& absolutePath)
{
    return CFilePath(absolutePath).GetFolder();
}
