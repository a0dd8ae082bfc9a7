// Every way the program opens a file that the user or the disk names, given a named pipe, a
// socket, /dev/zero, /dev/urandom and a folder in place of a file: each refuses with its reason
// or skips it, returns, and leaves the file and the files beside it as they were.
//
// Each case runs in a child process, so that an open that blocks (a pipe without a writer) or
// a read that never ends (/dev/zero) shows as a child that has not answered, not as a hung test.
// The child also watches every open of the non-regular file: none may happen at all, since
// OpenRegularFile refuses such a file by its status before opening it.

#include "app/FakeDocumentHost.h"
#include "app/FileTypes.h"
#include "app/PluginInstaller.h"
#include "canvas/ImportScan.h"
#include "iconfiles/AniFile.h"
#include "iconfiles/FakeLibraryHost.h"
#include "iconfiles/FirstIcon.h"
#include "iconfiles/IconLibrary.h"
#include "iconfiles/IconLibraryFile.h"
#include "iconfiles/IconSearch.h"
#include "iconfiles/IconWriter.h"
#include "iconfiles/LibrarySession.h"
#include "iconfiles/PEResourceFile.h"
#include "image/Dib.h"
#include "platform/PrivateProfile.h"
#include "platform/ProgramPath.h"
#include "platform/RegularFile.h"
#include "platform/SettingsStore.h"
#include "support/IniFile.h"
#include "support/LanguageManager.h"
#include "support/archive/ArchiveFile.h"
#include "testutil/ChildProcess.h"
#include "testutil/TempDir.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using qn::test::DocumentFixture;
using qn::test::RunInChild;
using qn::test::SChildAnswer;
using qn::test::TempDir;

// The non-regular file of the running case, by device and inode (0: none watched), and whether an
// open of it was seen. Set only in the child that runs the case.
namespace {
dev_t g_watchedDevice = 0;
ino_t g_watchedInode = 0;
std::atomic<int> g_watchedOpens { 0 };

void NoteOpen(int folder, const char* path)
{
    if (g_watchedInode == 0 || !path)
        return;
    struct stat st
    {
    };
    // fstatat neither opens nor waits: the pipe stays unopened.
    if (::fstatat(folder, path, &st, 0) == 0 && st.st_dev == g_watchedDevice && st.st_ino == g_watchedInode)
        ++g_watchedOpens;
}

mode_t ModeArgument(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

// open(path) is openat(AT_FDCWD, path): each goes on to the C library's openat of its width.
int WatchedOpen(const char* realName, int folder, const char* path, int flags, va_list args)
{
    const mode_t mode = ModeArgument(flags, args);
    NoteOpen(folder, path);
    using OpenAt = int (*)(int, const char*, int, ...);
    return reinterpret_cast<OpenAt>(::dlsym(RTLD_NEXT, realName))(folder, path, flags, mode);
}

FILE* WatchedFopen(const char* realName, const char* path, const char* how)
{
    NoteOpen(AT_FDCWD, path);
    using Fopen = FILE* (*)(const char*, const char*);
    return reinterpret_cast<Fopen>(::dlsym(RTLD_NEXT, realName))(path, how);
}
} // namespace

// Every open the program makes through the C library passes here first (the test program's own
// definitions come before the library's).
extern "C" {
int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = WatchedOpen("openat", AT_FDCWD, path, flags, args);
    va_end(args);
    return fd;
}
int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = WatchedOpen("openat64", AT_FDCWD, path, flags, args);
    va_end(args);
    return fd;
}
int openat(int folder, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = WatchedOpen("openat", folder, path, flags, args);
    va_end(args);
    return fd;
}
int openat64(int folder, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = WatchedOpen("openat64", folder, path, flags, args);
    va_end(args);
    return fd;
}
FILE* fopen(const char* path, const char* how)
{
    return WatchedFopen("fopen", path, how);
}
FILE* fopen64(const char* path, const char* how)
{
    return WatchedFopen("fopen64", path, how);
}
}

namespace {

// ---- the files that are not regular ----

struct SNonRegularKind
{
    const char* name;
    // Makes the non-regular file at path; false when this machine cannot.
    bool (*make)(const fs::path& path);
};

bool MakeFifo(const fs::path& path)
{
    return ::mkfifo(path.c_str(), 0644) == 0;
}

// The socket stays bound (its descriptor open) for the life of the test process.
bool MakeSocket(const fs::path& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.string().size() >= sizeof address.sun_path)
        return false;
    std::copy_n(path.c_str(), path.string().size(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && ::listen(fd, 1) == 0;
}

// The name the user gives stands for the device: a link, so that it can carry a file's extension.
bool MakeZero(const fs::path& path)
{
    std::error_code error;
    fs::create_symlink("/dev/zero", path, error);
    return !error;
}

bool MakeRandom(const fs::path& path)
{
    std::error_code error;
    fs::create_symlink("/dev/urandom", path, error);
    return !error;
}

bool MakeFolder(const fs::path& path)
{
    std::error_code error;
    fs::create_directory(path, error);
    std::ofstream(path / "inside.txt") << "a file in a folder with a file's name";
    return !error;
}

constexpr SNonRegularKind kKinds[] = {
    { "named pipe", MakeFifo },
    { "socket", MakeSocket },
    { "/dev/zero", MakeZero },
    { "/dev/urandom", MakeRandom },
    { "folder", MakeFolder },
};

// ---- the ways in ----

// What a case found wrong; empty when the file was refused or skipped as it should be.
using Outcome = std::string;

Outcome Expect(bool condition, const std::string& what)
{
    return condition ? Outcome() : what;
}

Outcome RefusedAsUnreadable(const IoResult& result)
{
    if (result.failure != IoFailure::CannotRead)
        return "not refused as unreadable (failure " + std::to_string(int(result.failure)) + ": "
            + result.reason + ")";
    if (result.error != EISDIR && result.error != ENOTSUP)
        return "refused, but not for its kind: " + result.reason;
    return {};
}

// A small valid icon, to show that a scan that skips the non-regular file still finds the others.
bool WriteGoodIcon(const fs::path& path)
{
    SIconFileData data;
    data.type = kIconType;
    SIconImage& image = data.images.emplace_back();
    image.image.Create(16, 16, true);
    image.bitCount = 32;
    return WriteIconFileData(path.string(), data, {}).ok();
}

// One message: the program's words, the file's name and what the file is instead, its own kind
// named (a named pipe, a socket, a device, a folder).
Outcome TellsWhatItIs(const DocumentFixture& f, const fs::path& target)
{
    if (f.host.messages.size() != 1)
        return "showed " + std::to_string(f.host.messages.size()) + " messages";
    const std::string& text = f.host.messages.front().text;
    struct stat status = {};
    if (::stat(target.c_str(), &status) != 0)
        return "the target is gone";
    return Expect(text.find("cannot be read") != std::string::npos
            && text.find(target.filename().string()) != std::string::npos
            && text.find(NotRegularKindText(status.st_mode)) != std::string::npos,
        "unclear message: " + text);
}

Outcome OpenAsDocument(const fs::path& target, bool asDrop)
{
    DocumentFixture f;
    const int images = f.doc.m_nImageCount;
    const std::string title = f.doc.m_strFileName;
    bool loaded = false;
    if (asDrop) {
        f.doc.LoadFiles({ target.string() }, false);
        loaded = f.doc.m_strFileName != title;
    } else {
        loaded = f.doc.LoadFile(target.string(), false);
    }
    if (loaded)
        return "opened";
    if (Outcome wrong = TellsWhatItIs(f, target); !wrong.empty())
        return wrong;
    return Expect(f.doc.m_nImageCount == images && !f.doc.m_bModified && f.doc.m_strFileName == title,
        "the document changed");
}

Outcome OpenThroughSearchWindow(const fs::path& target)
{
    DocumentFixture f;
    f.host.searchAvailable = true;
    if (f.doc.LoadFile(target.string(), false))
        return "opened";
    if (!f.host.searched.empty())
        return "handed to the search window";
    return TellsWhatItIs(f, target);
}

Outcome SearchFolder(const fs::path& target, bool oneFile)
{
    const fs::path folder = target.parent_path();
    if (!WriteGoodIcon(folder / "good.ico"))
        return "no icon beside it";
    SIconSearchQuery query;
    query.root = folder.string() + "/";
    query.masks = "*.ico,*.cur,*.ani,*.exe,*.icl";
    query.subfolders = true;
    if (oneFile)
        query.file = target.filename().string();
    std::set<std::string> found;
    std::stop_source stop;
    CIconSearch search(
        query, stop.get_token(), [&](std::unique_ptr<CIconInfo> info) { found.insert(info->m_strFileName); });
    if (!search.Run())
        return "the walk stopped";
    const std::set<std::string> expected
        = oneFile ? std::set<std::string>() : std::set<std::string> { "good.ico" };
    return Expect(found == expected, "found " + std::to_string(found.size()) + " files' icons");
}

Outcome LoadPicture(const fs::path& target)
{
    CDib picture;
    IoResult result;
    if (picture.Load(target.string(), false, &result) != 0)
        return "loaded";
    return RefusedAsUnreadable(result);
}

Outcome ScanForPictures(const fs::path& target)
{
    const fs::path folder = target.parent_path();
    std::ofstream(folder / "good.png") << "listed by its name";
    SImportScanRequest request;
    request.root = folder.string() + "/";
    request.masks = "*.png,*.exe";
    std::set<std::string> found;
    std::stop_source stop;
    ScanImportFolder(request, stop.get_token(),
        [&](const SFoundFile& file) { found.insert(fs::path(file.path).filename().string()); });
    return Expect(
        found == std::set<std::string> { "good.png" }, "listed " + std::to_string(found.size()) + " files");
}

struct SReaderRow
{
    const char* name;
    const char* fileName; // the non-regular file's name; "scan/..." puts it in a folder of its own
    // The readers a regular file of that name goes through; none for a way in that refuses what
    // is not a regular file before any reader.
    std::vector<EFileReader> readers;
    std::function<Outcome(const fs::path& target)> run;
};

const std::vector<SReaderRow>& Rows()
{
    static const std::vector<SReaderRow> rows = {
        { "document: open an icon", "x.ico", { EFileReader::MappedFile },
            [](const fs::path& t) { return OpenAsDocument(t, false); } },
        { "document: open a cursor", "x.cur", { EFileReader::MappedFile },
            [](const fs::path& t) { return OpenAsDocument(t, false); } },
        { "document: open an animated cursor", "x.ani", { EFileReader::MappedFile },
            [](const fs::path& t) { return OpenAsDocument(t, false); } },
        { "document: drop or the open dialog", "x.ico", { EFileReader::MappedFile },
            [](const fs::path& t) { return OpenAsDocument(t, true); } },
        // Looked at by its status before the import window opens on it, so by no reader.
        { "document: a picture for the import window", "x.png", {},
            [](const fs::path& t) { return OpenAsDocument(t, false); } },
        { "document: an executable for the search window", "x.exe", { EFileReader::MappedFile },
            OpenThroughSearchWindow },
        { "library: an icon library", "x.icl", { EFileReader::MappedFile },
            [](const fs::path& t) {
                CIconLibrary library;
                IoResult result;
                if (library.Load(t.string(), 0xFFFFFF, &result) != 0)
                    return Outcome("loaded");
                return RefusedAsUnreadable(result);
            } },
        { "library: the library toolbar's open, a library open", "x.icl", { EFileReader::MappedFile },
            [](const fs::path& t) {
                qn::test::FakeLibraryHost host;
                host.Document({ { 16, 0xFF102030 } });
                CLibrarySession session(host);
                session.OnNewLibrary();
                const std::string caption = host.caption;
                host.asked.clear();
                if (session.OpenLibrary(t.string()))
                    return Outcome("opened");
                if (host.asked != std::vector<std::string> { "file_cannot_read" })
                    return Outcome("asked or told something else");
                return Expect(session.Library().IsOpen() && session.Library().Records().size() == 1
                        && host.caption == caption,
                    "the open library changed");
            } },
        { "library: an executable as a library", "x.dll", { EFileReader::MappedFile },
            [](const fs::path& t) {
                IconRecords records;
                IoResult result;
                if (LoadLibraryFile(t.string(), records, 0xFFFFFF, &result) != 0)
                    return Outcome("loaded");
                return RefusedAsUnreadable(result);
            } },
        { "library: an icon written back into its executable", "x.exe", { EFileReader::MappedFile },
            [](const fs::path& t) {
                IoResult result;
                if (UpdateIconInFile(t.string(), {}, {}, &result))
                    return Outcome("written");
                return RefusedAsUnreadable(result);
            } },
        { "library: an icon's images read again", "x.icl", { EFileReader::MappedFile },
            [](const fs::path& t) {
                return RefusedAsUnreadable(ReloadIconImages(t.string(), {}, 0, 0xFFFFFF));
            } },
        { "executable resources", "x.exe", { EFileReader::MappedFile },
            [](const fs::path& t) {
                const CPEResourceFile pe(t.string());
                if (pe.GetState() == CPEResourceFile::State::Pe)
                    return Outcome("read");
                return RefusedAsUnreadable(pe.GetResult());
            } },
        { "search: a folder", "scan/x.ico", { EFileReader::MappedFile },
            [](const fs::path& t) { return SearchFolder(t, false); } },
        { "search: an executable in a folder", "scan/x.exe", { EFileReader::MappedFile },
            [](const fs::path& t) { return SearchFolder(t, false); } },
        { "search: one file", "scan/x.ani", { EFileReader::MappedFile },
            [](const fs::path& t) { return SearchFolder(t, true); } },
        { "search: the icon count before the window", "x.exe", { EFileReader::MappedFile },
            [](const fs::path& t) { return Expect(CountFileIcons(t.string()) == 0, "counted icons"); } },
        { "recent menus: the first icon's picture", "x.ico", { EFileReader::MappedFile },
            [](const fs::path& t) {
                CDib image;
                return Expect(!ReadFirstIconImage(t.string(), image), "read");
            } },
        { "import: a PNG or JPEG picture", "x.png", { EFileReader::WholeFile }, LoadPicture },
        { "import: a BMP picture", "x.bmp", { EFileReader::WholeFile }, LoadPicture },
        { "import: a GIF picture", "x.gif", { EFileReader::WholeFile }, LoadPicture },
        { "import: a TIFF picture", "x.tif", { EFileReader::WholeFile }, LoadPicture },
        { "import: a WebP picture", "x.webp", { EFileReader::WholeFile }, LoadPicture },
        { "import: the folder scan", "scan/x.exe", { EFileReader::FolderProbe }, ScanForPictures },
        { "import: an executable's bitmaps", "x.exe", { EFileReader::MappedFile },
            [](const fs::path& t) {
                std::stop_source stop;
                CDib picture;
                IoResult result;
                return Expect(
                    ListExecutableBitmaps(t.string(), stop.get_token(), [](const SFoundFile&) {}) == 0
                        && LoadExecutableBitmap(t.string(), 0, &picture, &result) == 0,
                    "listed or loaded a bitmap");
            } },
        { "settings: the settings file", "settings.reg", { EFileReader::WholeFile },
            [](const fs::path& t) {
                const SettingsLoadResult loaded = SettingsStore::Instance().Open(t);
                if (loaded.status != SettingsLoadResult::Status::Unreadable)
                    return Outcome("not refused as unreadable: " + loaded.failure.reason);
                return RefusedAsUnreadable(loaded.failure);
            } },
        { "settings: a profile file read and written", "x.ini", { EFileReader::WholeFile },
            [](const fs::path& t) {
                char value[16] = {};
                GetPrivateProfileStringA("Section", "Key", "default", value, sizeof value, t.c_str());
                if (std::string(value) != "default")
                    return Outcome("read a value");
                IoResult result;
                if (WritePrivateProfileStringA("Section", "Key", "value", t.c_str(), &result))
                    return Outcome("written");
                return RefusedAsUnreadable(result);
            } },
        { "INI and language files", "x.lng", { EFileReader::WholeFile },
            [](const fs::path& t) {
                CIniFile ini;
                IoResult result;
                ini.Load(t.string(), true, false, &result);
                return RefusedAsUnreadable(result);
            } },
        { "language list: the program's folder", "scan/x.lng", { EFileReader::WholeFile },
            [](const fs::path& t) {
                const fs::path program = t.parent_path();
                std::ofstream(program / "good.lng") << "[Info]\nprogram=Quindel Nemi\nversion=1\nname=Good\n";
                SetProgramFolder(program);
                CLanguageManager languages("Quindel Nemi", 1);
                SetProgramFolder({});
                return Expect(languages.GetLanguageCount() == 1
                        && languages.GetLanguagePath(0) == (program / "good.lng").string(),
                    "listed " + std::to_string(languages.GetLanguageCount()) + " languages");
            } },
        { "INI file kept in an archive", "x.arc", { EFileReader::ArchiveProbe },
            [](const fs::path& t) {
                CIniFile ini;
                IoResult result;
                ini.Load(t.string() + "|member.ini", true, false, &result);
                return Expect(!result.ok(), "read a member");
            } },
        { "archive read and written", "x.arc", { EFileReader::Archive },
            [](const fs::path& t) {
                for (const bool writable : { false, true }) {
                    CArchiveFile archive(t.string(), writable);
                    if (!archive.Failed())
                        return Outcome("opened");
                    if (Outcome wrong = RefusedAsUnreadable(archive.LastResult()); !wrong.empty())
                        return wrong;
                }
                return Outcome();
            } },
        { "file associations: mimeapps.list", "mimeapps.list", { EFileReader::WholeFile },
            [](const fs::path& t) {
                const auto handlers = ReadDefaultHandlers(t);
                if (std::any_of(
                        handlers.begin(), handlers.end(), [](const std::string& h) { return !h.empty(); }))
                    return Outcome("read a handler");
                return Expect(
                    !ChangeDefaultHandlers(t, { { std::string(kFileTypes[0].mimeType), true, "" } }),
                    "written");
            } },
        { "plug-in installer: the plug-in", "scan/plugin", { EFileReader::WholeFile },
            [](const fs::path& t) {
                // The plug-in's own name, in a folder of its own that stands for the program's.
                const fs::path program = t.parent_path();
                const fs::path plugin = program / PluginFileName(true);
                std::error_code error;
                fs::rename(t, plugin, error);
                TempDir into;
                IoResult result;
                const EPluginCopy copied = InstallPlugin(program, true, into.path().string(), true, &result);
                fs::rename(plugin, t, error);
                if (copied != EPluginCopy::Failed)
                    return Outcome("copied");
                return Expect(fs::is_empty(into.path()), "wrote into the plug-in folder");
            } },
    };
    return rows;
}

// ---- running a case ----

// Name, kind, size and time of everything in folder, to see that a case changed nothing there.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> all;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        struct stat st
        {
        };
        ::lstat(e.path().c_str(), &st);
        all[e.path().string()] = std::to_string(st.st_mode) + "/" + std::to_string(st.st_ino) + "/"
            + (S_ISREG(st.st_mode) ? std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_nsec)
                                   : "");
    }
    return all;
}

fs::path PlaceTarget(const fs::path& folder, const SReaderRow& row)
{
    const fs::path target = folder / row.fileName;
    fs::create_directories(target.parent_path());
    return target;
}

TEST(NonRegularFiles, EveryReaderIsWalkedByARowThatGoesThroughIt)
{
    std::set<EFileReader> walked;
    ASSERT_FALSE(Rows().empty());
    for (const SReaderRow& row : Rows()) {
        SCOPED_TRACE(row.name);
        // A regular file of the same name (with nothing an icon or picture reader takes) is
        // opened through each reader the row names.
        TempDir dir;
        const fs::path target = PlaceTarget(dir.path(), row);
        std::ofstream(target) << "not a picture, an icon or settings\n";
        const SChildAnswer answer = RunInChild([&] {
            std::vector<size_t> before;
            for (const EFileReader reader : row.readers)
                before.push_back(RegularFileOpens(reader));
            row.run(target);
            std::string missed;
            for (size_t i = 0; i < row.readers.size(); ++i)
                if (RegularFileOpens(row.readers[i]) == before[i])
                    missed += " reader " + std::to_string(int(row.readers[i]));
            return missed;
        });
        ASSERT_TRUE(answer.answered) << "a regular file hung";
        EXPECT_EQ(answer.text, "") << "did not go through" << answer.text;
        walked.insert(row.readers.begin(), row.readers.end());
    }
    for (const EFileReader reader : kFileReaders)
        EXPECT_TRUE(walked.count(reader)) << "no row walks reader " << int(reader);
}

TEST(NonRegularFiles, EveryReaderRefusesOrSkipsEveryKindAtOnceAndChangesNothing)
{
    ASSERT_FALSE(Rows().empty());
    for (const SNonRegularKind& kind : kKinds) {
        for (const SReaderRow& row : Rows()) {
            SCOPED_TRACE(std::string(row.name) + " given " + kind.name);
            TempDir dir;
            const fs::path target = PlaceTarget(dir.path(), row);
            ASSERT_TRUE(kind.make(target));
            struct stat made
            {
            };
            ASSERT_EQ(::stat(target.c_str(), &made), 0);
            ASSERT_FALSE(S_ISREG(made.st_mode));
            const auto before = Snapshot(dir.path());
            const SChildAnswer answer = RunInChild([&] {
                g_watchedDevice = made.st_dev;
                g_watchedInode = made.st_ino;
                std::string wrong = row.run(target);
                g_watchedInode = 0;
                if (g_watchedOpens > 0)
                    wrong += " (opened the non-regular file " + std::to_string(g_watchedOpens.load())
                        + " times)";
                return wrong;
            });
            ASSERT_TRUE(answer.answered) << "did not return: it hangs on the non-regular file";
            EXPECT_EQ(answer.text, "");
            // The scans leave a good file of their own beside it; everything else is as it was.
            auto after = Snapshot(dir.path());
            for (const char* made : { "good.ico", "good.png", "good.lng" })
                if (!before.count((target.parent_path() / made).string()))
                    after.erase((target.parent_path() / made).string());
            EXPECT_EQ(after, before);
        }
    }
}

} // namespace
