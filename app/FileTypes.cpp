#include "app/FileTypes.h"

#include "app/Artwork.h"
#include "platform/AtomicFile.h"
#include "platform/TextEncoding.h"
#include "support/DesktopFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace keyfile;

constexpr uint64_t kMaxMimeAppsBytes = 1u << 20;

// Exec= quoting: the argument goes in double quotes with its special
// characters escaped, "%" is doubled so it is not a field code, and then the
// value's own backslash escape applies on top.
bool QuoteExecArgument(const std::string& path, std::string& out)
{
    std::string quoted = "\"";
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    out.clear();
    for (char c : quoted) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
    return true;
}

std::string XmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Whether the child ended within wait; reaped when it did.
bool EndedWithin(pid_t pid, std::chrono::milliseconds wait)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point givesUp = Clock::now() + wait;
    std::chrono::milliseconds pause { 1 };
    for (;;) {
        int status = 0;
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid || (got < 0 && errno != EINTR))
            return true;
        if (Clock::now() >= givesUp)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

// Runs a desktop cache tool with fixed arguments, without a shell, quietly; a
// missing tool only means the desktop notices the files later. One that has not
// ended after kCacheToolWait is left to finish by itself, and the user is told.
void RunQuietly(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0
        && !EndedWithin(pid, kCacheToolWait))
        std::fprintf(stderr, "%s did not end within %lld seconds; it goes on by itself.\n", argv[0].c_str(),
            static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kCacheToolWait).count()));
    posix_spawn_file_actions_destroy(&actions);
}

// The desktop's cache tools that bring its caches up to what the user's data folder
// holds, each with its arguments; none for a folder that is missing.
std::vector<std::vector<std::string>> DesktopCacheCommands(const SDesktopFolders& folders)
{
    std::vector<std::vector<std::string>> commands;
    std::error_code ec;
    if (fs::is_directory(folders.dataHome / "mime", ec))
        commands.push_back({ "update-mime-database", (folders.dataHome / "mime").string() });
    if (fs::is_directory(folders.dataHome / "applications", ec))
        commands.push_back({ "update-desktop-database", (folders.dataHome / "applications").string() });
    return commands;
}

void RefreshDesktopCaches(const SDesktopFolders& folders, const CacheToolStarter& start = {})
{
    for (const std::vector<std::string>& command : DesktopCacheCommands(folders))
        start ? start(command) : RunQuietly(command);
}

bool WriteFileMakingFolders(const fs::path& file, std::string_view data)
{
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return WriteFileAtomically(file, data).ok();
}

} // namespace

SDesktopFolders SDesktopFolders::FromEnvironment()
{
    const SDesktopDirs dirs = SDesktopDirs::FromEnvironment();
    return { dirs.dataHome, dirs.configHome };
}

fs::path SDesktopFolders::DesktopEntry() const
{
    return dataHome / "applications" / kDesktopFileId;
}

fs::path SDesktopFolders::MimePackage() const
{
    return dataHome / "mime" / "packages" / kMimePackageName;
}

fs::path SDesktopFolders::Icon() const
{
    std::string size = std::to_string(kRegisteredIconSize);
    return dataHome / "icons" / "hicolor" / (size + "x" + size) / "apps" / (std::string(kIconName) + ".png");
}

fs::path SDesktopFolders::MimeAppsList() const
{
    return configHome / "mimeapps.list";
}

std::string DesktopEntryText(const std::string& exePath)
{
    std::string exec;
    if (!QuoteExecArgument(exePath, exec))
        return {};
    std::string mimeTypes;
    for (const SFileType& type : kFileTypes)
        mimeTypes += std::string(type.mimeType) + ";";
    // One file per start (%f): the command line joins several arguments into
    // one path with blanks, as a shell splits a path that was not quoted.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quindel Nemi\n"
           "GenericName=Icon Editor\n"
           "Comment=Edit Windows icons, cursors and animated cursors\n"
           "Exec="
        + exec + " %f\n" + "Icon=" + kIconName + "\n"
        + "Terminal=false\n"
          "Categories=Graphics;2DGraphics;RasterGraphics;\n"
          "MimeType="
        + mimeTypes + "\n";
}

std::string MimePackageText()
{
    static constexpr const char* kComments[kOwnFileTypes]
        = { "Windows icon", "Windows cursor", "Icon library", "Windows animated cursor" };
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (size_t i = 0; i < kOwnFileTypes; ++i) {
        xml += std::string("  <mime-type type=\"") + kFileTypes[i].mimeType + "\">\n";
        xml += "    <comment>" + XmlEscaped(kComments[i]) + "</comment>\n";
        xml += std::string("    <glob pattern=\"*") + kFileTypes[i].extension + "\"/>\n";
        xml += "  </mime-type>\n";
    }
    xml += "</mime-info>\n";
    return xml;
}

bool WriteDesktopFiles(const std::string& exePath, const SDesktopFolders& folders)
{
    std::string entry = DesktopEntryText(exePath);
    bool ok = !entry.empty() && WriteFileMakingFolders(folders.DesktopEntry(), entry);
    ok = WriteFileMakingFolders(folders.MimePackage(), MimePackageText()) && ok;
    std::vector<uint8_t> png = ProgramIconPng(kRegisteredIconSize);
    ok = !png.empty()
        && WriteFileMakingFolders(
            folders.Icon(), std::string_view(reinterpret_cast<const char*>(png.data()), png.size()))
        && ok;
    return ok;
}

bool RegisterDesktopFiles(
    const std::string& exePath, const SDesktopFolders& folders, const CacheToolStarter& start)
{
    const bool ok = WriteDesktopFiles(exePath, folders);
    RefreshDesktopCaches(folders, start);
    return ok;
}

void RemoveDesktopFiles(const SDesktopFolders& folders)
{
    std::error_code ec;
    fs::remove(folders.DesktopEntry(), ec);
    fs::remove(folders.MimePackage(), ec);
    fs::remove(folders.Icon(), ec);
    RefreshDesktopCaches(folders);
}

namespace {

std::string DefaultLine(const std::string& mimeType, const std::vector<std::string>& handlers)
{
    std::string line = mimeType + "=";
    for (const std::string& id : handlers)
        line += id + ";";
    return line;
}

// Changes the programs of mimeType's line in the default group through `change`, which takes
// them in order (none for a type without a line). The line is rewritten only when they
// change, removed when none are left, and added to the group (made when missing) for a type
// that had none. False when nothing changed.
bool EditDefaultLine(std::vector<std::string>& lines, const std::string& mimeType,
    const std::function<std::vector<std::string>(const std::vector<std::string>&)>& change)
{
    const SDefaultLineSpot spot = FindDefaultLine(lines, mimeType);
    if (spot.line < lines.size()) {
        const std::vector<std::string> before = HandlersOf(lines[spot.line]);
        const std::vector<std::string> after = change(before);
        if (after == before)
            return false;
        if (after.empty())
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(spot.line));
        else
            lines[spot.line] = DefaultLine(mimeType, after);
        return true;
    }
    const std::vector<std::string> added = change({});
    if (added.empty())
        return false;
    size_t groupEnd = spot.groupEnd; // where a new key of the group goes
    if (!spot.haveGroup) {
        if (!lines.empty() && !Trimmed(lines.back()).empty())
            lines.push_back("");
        lines.push_back(kDefaultGroup);
        groupEnd = lines.size();
    }
    // Before the blank lines that separate the group from the next one.
    while (groupEnd > 0 && Trimmed(lines[groupEnd - 1]).empty() && !IsGroupLine(lines[groupEnd - 1]))
        --groupEnd;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(groupEnd), DefaultLine(mimeType, added));
    return true;
}

std::vector<std::string> Without(std::vector<std::string> handlers, const std::string& id)
{
    handlers.erase(std::remove(handlers.begin(), handlers.end(), id), handlers.end());
    return handlers;
}

// The programs of a line after the change.
std::vector<std::string> ChangedHandlers(
    const SDefaultChange& change, const std::vector<std::string>& handlers)
{
    const auto ours = std::find(handlers.begin(), handlers.end(), kDesktopFileId);
    std::vector<std::string> others = Without(handlers, kDesktopFileId);
    if (change.take) {
        others.insert(others.begin(), kDesktopFileId);
    } else if (ours != handlers.end()) {
        // In our place, those of the kept line that the line lacks now, in the kept line's
        // order: each after the one before it, where that one still is.
        auto at = others.begin() + (ours - handlers.begin());
        for (const std::string& back : HandlersOf(change.giveBack)) {
            if (back == kDesktopFileId)
                continue;
            const auto there = std::find(others.begin(), others.end(), back);
            if (there == others.end())
                at = others.insert(at, back) + 1;
            else if (there >= at)
                at = there + 1;
        }
    }
    return others;
}

// Reads the list (none yet reads as empty), lets `edit` change its lines and writes it back
// when it did; a list that is a symbolic link stays one.
bool EditMimeAppsList(
    const fs::path& mimeAppsList, const std::function<bool(std::vector<std::string>&)>& edit)
{
    std::string text;
    std::error_code ec;
    if (fs::exists(mimeAppsList, ec) && !ReadWholeFile(mimeAppsList, text, kMaxMimeAppsBytes).ok())
        return false;
    std::vector<std::string> lines = SplitLines(text);
    if (!edit(lines))
        return true;
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    fs::create_directories(mimeAppsList.parent_path(), ec);
    return WriteFileAtomically(mimeAppsList, out).ok();
}

std::string DefaultHandlerIn(const std::vector<std::string>& lines, const std::string& mimeType)
{
    const std::vector<std::string> handlers = DefaultHandlersIn(lines, mimeType);
    return handlers.empty() ? std::string() : handlers.front();
}

} // namespace

std::string ReadDefaultHandler(const fs::path& mimeAppsList, const std::string& mimeType)
{
    return DefaultHandlerIn(ReadLines(mimeAppsList), mimeType);
}

std::array<std::vector<std::string>, kFileTypes.size()> ReadDefaultLines(const fs::path& mimeAppsList)
{
    const std::vector<std::string> lines = ReadLines(mimeAppsList);
    std::array<std::vector<std::string>, kFileTypes.size()> handlers;
    for (size_t i = 0; i < kFileTypes.size(); ++i)
        handlers[i] = DefaultHandlersIn(lines, kFileTypes[i].mimeType);
    return handlers;
}

std::string JoinedHandlers(const std::vector<std::string>& handlers)
{
    std::string line;
    for (const std::string& handler : handlers)
        line += handler + ";";
    return line;
}

std::array<std::string, kFileTypes.size()> ReadDefaultHandlers(const fs::path& mimeAppsList)
{
    const std::vector<std::string> lines = ReadLines(mimeAppsList);
    std::array<std::string, kFileTypes.size()> handlers;
    for (size_t i = 0; i < kFileTypes.size(); ++i)
        handlers[i] = DefaultHandlerIn(lines, kFileTypes[i].mimeType);
    return handlers;
}

bool WriteDefaultHandler(
    const fs::path& mimeAppsList, const std::string& mimeType, const std::string& desktopId)
{
    return EditMimeAppsList(mimeAppsList, [&](std::vector<std::string>& lines) {
        return EditDefaultLine(lines, mimeType, [&](const std::vector<std::string>&) {
            return desktopId.empty() ? std::vector<std::string>() : std::vector<std::string> { desktopId };
        });
    });
}

bool ChangeDefaultHandlers(const fs::path& mimeAppsList, const std::vector<SDefaultChange>& changes)
{
    return EditMimeAppsList(mimeAppsList, [&](std::vector<std::string>& lines) {
        bool changed = false;
        for (const SDefaultChange& c : changes) {
            changed = EditDefaultLine(lines, c.mimeType, [&](const std::vector<std::string>& handlers) {
                return ChangedHandlers(c, handlers);
            }) || changed;
        }
        return changed;
    });
}

namespace {

bool EndsWithNoCase(std::string_view name, std::string_view extension)
{
    return name.size() >= extension.size()
        && AsciiLowered(name.substr(name.size() - extension.size())) == AsciiLowered(extension);
}

} // namespace

std::string WrittenFilePath(const std::string& path, const std::string& extension)
{
    if (extension.empty())
        return path;
    const size_t slash = path.rfind('/');
    const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (EndsWithNoCase(name, extension))
        return path;
    for (const SFileType& type : kFileTypes)
        if (EndsWithNoCase(name, type.extension))
            return path.substr(0, path.size() - std::string_view(type.extension).size()) + extension;
    return path + extension;
}
