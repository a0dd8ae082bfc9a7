#pragma once

// What the save by rename (AtomicFile.cpp) and the write in place (InPlaceWrite.cpp) share: the
// mark that tells a write's temporary files and half-written files, the temporary files
// themselves, and the small steps of writing and flushing. For those two files alone, and the
// rule of which links a save follows (LinkRule.cpp).

#include "platform/IoResult.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace saving {

IoResult failure(IoFailure kind, int error, const std::string& what, const std::filesystem::path& file);
IoResult success();

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

std::filesystem::path folderOf(const std::filesystem::path& file);

// A temporary file of a write carries this extended attribute while it has a name and its writer
// may still need it: the proof that the file is a write's. Its value says what the file holds
// (the new content on its way to the target's name, or a copy of the old content kept while the
// target is written in place) and the name it was given: a file renamed to its target's name
// before its mark could go is no longer taken for one.
inline constexpr const char* kOursAttribute = "user.quindel-nemi.save";
enum class TempKind { NewContent, OldContent };

// "/" is in no file's name.
std::string markOf(TempKind kind, const std::string& name);

// The file a copy of old content was made of, as its mark names it: the copy belongs to that
// file alone, whatever name it is reached by, and to no other file that took its name since.
std::string identityOf(const struct stat& st);

// The rename must reach the disk too, or a crash could bring back the old file. A folder that
// the user may write but not read cannot be opened to be flushed: that is no fault of the disk,
// and the write stands as written.
IoResult flushFolder(const std::filesystem::path& folder);

// size bytes at offset at; 0 or the failure's errno.
int writeAt(int fd, const char* data, size_t size, off_t at);

// What get gives, asked first for its size; no value when it fails (errno says why).
template <class Get> std::optional<std::string> readSized(Get get)
{
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::string bytes(size_t(size), '\0');
        const ssize_t got = get(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(size_t(got));
            return bytes;
        }
        if (errno != ERANGE) // ERANGE: it grew meanwhile
            return std::nullopt;
    }
}

// A write's temporary file in folder. It is made without a name where the file system can, so
// that a write killed before it needs one leaves nothing behind. Its writer holds it locked
// (flock) from its making to its end: the system drops the lock when the writer dies, so a
// marked file that nobody holds locked is a killed write's. It is marked before it is named and
// loses its mark only after its name, so that no name of it stands unmarked (but for the moment
// between its making and its marking, where the file system makes it with a name: the mark is
// the first thing done to it). A file system without locks or extended attributes leaves it
// unmarked: nobody could tell it unused. detail follows the mark: what the file belongs to.
class TempFile
{
public:
    TempFile(const std::filesystem::path& folder, const std::string& prefix, TempKind kind,
        std::string detail = {})
        : m_folder(folder)
        , m_prefix(prefix)
        , m_kind(kind)
        , m_detail(std::move(detail))
    {
    }

    // Makes the file, with mode less the umask or as the folder's default access control list
    // says, as the system makes any new file; 0 or the failure's errno.
    int Create(mode_t mode);

    int Fd() const { return m_fd.get(); }
    // Its name; empty while it has none.
    const std::string& Path() const { return m_path; }

    // Gives the file a name of its own beside its target; 0 or the failure's errno.
    int GiveName();

    // Renames the file to file, and then drops its mark; 0 or the failure's errno.
    int RenameTo(const std::filesystem::path& file);

    // Takes its name away: the file goes with its descriptor.
    void Remove();

    // Closes it, which lets it go; 0 or the failure's errno.
    int Close() { return ::close(m_fd.release()) == 0 ? 0 : errno; }

private:
    // A file system without locks leaves it unlocked.
    void lock();

    // Whether the file got its mark (a file system without extended attributes keeps none).
    bool mark(const std::string& path);

    std::filesystem::path m_folder;
    std::string m_prefix;
    TempKind m_kind;
    std::string m_detail;
    FileDescriptor m_fd { -1 };
    bool m_locked = false;
    std::string m_path;
};

// The names a write gives its temporary files: the prefix and six letters or digits. A user's
// own ".a.ico.tmp-notes" only begins alike.
bool isTempNameOf(const std::string& prefix, const std::string& name);

// A save replaces a regular file only: a rename would put one in place of a named pipe, a device
// or a socket, and a write into it could wait for a reader or feed a device.
IoResult refuseNotRegular(const std::filesystem::path& target, mode_t mode);

// What a save needed a temporary file in the target's folder for.
enum class FolderUse {
    NewFile, // a file of a name that none has yet
    Replacement, // a new file that takes an old one's place
    InPlace, // a copy of the old content, behind which the file is written in place
};

// A temporary file that could not be made in folder: where the folder may not be written, the
// failure says so, and what the save needed it for.
IoResult folderFailure(int error, const std::filesystem::path& folder, FolderUse use);

// Whether the user may write the file where it stands; 0 when so, else why not. Root passes
// every check of the system, so root is judged from the owner and the mode bits as any other
// user would be: root must not replace a file made read-only any more than its owner could.
// Other users are asked of the system, which honours the file's access control list too.
int whyNotWritable(const std::filesystem::path& file, const struct stat& st);

} // namespace saving
