#include "platform/InPlaceWrite.h"

#include "platform/FileCopy.h"
#include "platform/FileLock.h"
#include "platform/JournalHeader.h"
#include "platform/RegularFile.h"
#include "platform/SaveFileParts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace saving;

// A write in place works as a rollback journal does. The old content is first copied into a
// journal beside the file (a hidden ".<name>.tmp-XXXXXX"), behind a header that names the file
// (its inode and birth time), the lengths and hashes of the old and the new content, and a
// check of itself. Only once the journal is on disk, named, is the file marked (kOursAttribute):
// "journal/<old length>/<old hash>/<new length>/<new hash>/<the journal's name>". The mark holds
// no path: the journal is looked for beside the name the file is reached by, so that a folder
// renamed or reached another way still finds it. The write begins once the mark is on disk too,
// and ends by dropping the mark (the commit), then the journal. Whoever finds a mark whose
// journal is whole and names the file puts the old content back before reading, unless the new
// content is whole.

namespace {

// The mark on the file open as fd, as it stands: none, or its text.
std::optional<std::string> markTextIn(int fd)
{
    return readSized([&](char* bytes, size_t size) { return ::fgetxattr(fd, kOursAttribute, bytes, size); });
}

// Whether the file open as fd holds, from offset from on, exactly length bytes whose hash is
// hash; readFailed tells when it could not be read.
bool holds(int fd, off_t from, uint64_t length, uint64_t hash, bool& readFailed)
{
    struct stat st
    {
    };
    readFailed = ::fstat(fd, &st) != 0;
    if (readFailed || st.st_size < from || uint64_t(st.st_size - from) != length)
        return false;
    ContentHash read;
    char chunk[65536];
    for (off_t at = from;;) {
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR)
            continue;
        readFailed = n < 0;
        if (n <= 0)
            return n == 0 && uint64_t(at - from) == length && read.Value() == hash;
        read.Add(std::string_view(chunk, size_t(n)));
        at += n;
    }
}

bool holds(int fd, uint64_t length, uint64_t hash)
{
    bool readFailed = false;
    return holds(fd, 0, length, hash, readFailed);
}

// The whole of from from offset from on into to from its start, and to cut to that length; 0
// or the failure's errno, with readFailed telling which side failed. hash, when given, gets what
// was read.
int copyWhole(int from, off_t fromAt, int to, off_t toAt, bool& readFailed, ContentHash* hash = nullptr)
{
    char chunk[65536];
    off_t done = 0;
    for (;;) {
        const ssize_t n = ::pread(from, chunk, sizeof chunk, fromAt + done);
        if (n < 0 && errno == EINTR)
            continue;
        readFailed = n < 0;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        if (hash)
            hash->Add(std::string_view(chunk, size_t(n)));
        if (int e = writeAt(to, chunk, size_t(n), toAt + done))
            return e;
        done += n;
    }
    return ::ftruncate(to, toAt + done) == 0 ? 0 : errno;
}

// What the journal that a mark names is.
enum class JournalIs {
    Whole, // the journal a write in place of this file made, whole: all there may be of its old content
    Invalid, // gone, cut short, or not a journal of this file: the mark has no journal
    Foreign, // made by a user who may not write the file: not put back, as if there were none
    Unreadable, // a journal, which this user may not read
};

bool isNone(JournalIs journal)
{
    return journal == JournalIs::Invalid || journal == JournalIs::Foreign;
}

// Whether a user who may write the file (of status file) made the journal (of status journal),
// in the folder open as folder: anyone may make a file in a shared folder, and only one who may
// write the file could have written its content anyway. Its owner is the file's, root, or this
// user; or every user may write the file; or its group may, and the journal has that group,
// which only a member could give it (unless the folder gives every new file its own group).
bool madeByAWriterOf(const struct stat& journal, const struct stat& file, int folder)
{
    if (journal.st_uid == file.st_uid || journal.st_uid == 0 || journal.st_uid == ::geteuid()
        || (file.st_mode & S_IWOTH))
        return true;
    struct stat in
    {
    };
    const bool groupHanded = ::fstat(folder, &in) != 0 || ((in.st_mode & S_ISGID) && in.st_gid == file.st_gid);
    return (file.st_mode & S_IWGRP) && journal.st_gid == file.st_gid && !groupHanded;
}

// The journal that mark names, in the folder of file (the file open as fd, of status st), opened
// to be read. Its name is looked at before it is opened: a mark from elsewhere (copied with the
// file, or set by anyone who may write it) neither opens a device or a named pipe nor follows a
// link. It must be a regular file of one name, on the file's file system, made by a user who may
// write the file, whose header names this file and the contents that the mark names, and that
// holds the whole old content.
JournalIs openJournal(const std::filesystem::path& file, int fd, const struct stat& st, const Mark& mark,
    FileDescriptor& journal)
{
    FileDescriptor folder(::open(folderOf(file).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat named
    {
    };
    if (folder.get() < 0 || ::fstatat(folder.get(), mark.journal.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISREG(named.st_mode) || named.st_nlink != 1 || named.st_dev != st.st_dev)
        return JournalIs::Invalid;
    if (!madeByAWriterOf(named, st, folder.get()))
        return JournalIs::Foreign;
    journal.reset(
        ::openat(folder.get(), mark.journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (journal.get() < 0)
        return errno == EACCES ? JournalIs::Unreadable : JournalIs::Invalid;
    struct stat opened
    {
    };
    if (::fstat(journal.get(), &opened) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino
        || opened.st_uid != named.st_uid || opened.st_gid != named.st_gid)
        return JournalIs::Invalid;
    if (!JournalOpensWithHeaderOf(journal.get(), fd, st, mark.contents))
        return JournalIs::Invalid;
    bool readFailed = false;
    if (!holds(journal.get(), off_t(kJournalHeaderSize), mark.contents.oldLength, mark.contents.oldHash, readFailed))
        return JournalIs::Invalid;
    return JournalIs::Whole;
}

// Removes the journal named name beside file, when it is still the one open as journal.
void removeJournal(const std::filesystem::path& file, const std::string& name, int journal)
{
    FileDescriptor folder(::open(folderOf(file).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat kept
    {
    };
    struct stat named
    {
    };
    // In a folder where only a file's owner may remove it (a sticky one), another user's journal stays.
    if (folder.get() >= 0 && ::fstat(journal, &kept) == 0
        && ::fstatat(folder.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == kept.st_dev
        && named.st_ino == kept.st_ino)
        ::unlinkat(folder.get(), name.c_str(), 0);
}

IoResult journalUnreadable(const std::filesystem::path& target, const std::string& journal)
{
    IoResult failed = failure(IoFailure::CannotRead, EACCES,
        "Cannot put back the old content of \"" + target.string() + "\" from", journal);
    failed.explanation = "A save of it was cut short, and the copy of its old content kept beside it ("
        + journal + ") cannot be read";
    return failed;
}

// Why a half-written file is not read: the copy of its old content that its mark names is not
// beside the name read, or is not known to be a writer's (foreign).
IoResult halfWrittenNotRead(const std::filesystem::path& file, const std::string& journal, bool foreign)
{
    const std::string copy = "the copy of its old content (" + journal + ") ";
    IoResult failed = IoResult::Fail(IoFailure::CannotRead,
        "Cannot read \"" + file.string() + "\": a save of it was cut short, and " + copy
            + (foreign ? "belongs to a user not known to write it" : "is not beside it"),
        EIO);
    failed.explanation = "A save of it was cut short and left it half written; " + copy
        + (foreign ? "belongs to a user not known to write it, and is not put back. Save over it"
                   : "is not beside this name of it. Open it by the name it was saved under, or save over it");
    return failed;
}

// Under the locks of a write in place, on the file open as fd (read and write) by the name
// target: finishes what a write in place of it that was killed midway left, where its journal is
// whole beside it. The old content goes back from the journal, unless the new content is whole;
// then the file loses its mark, and the journal goes. A mark without its journal is left for the
// caller.
IoResult mendInPlace(int fd, const std::filesystem::path& target)
{
    const std::optional<std::string> text = markTextIn(fd);
    const std::optional<Mark> mark = text ? markOfText(*text) : std::nullopt;
    if (!mark)
        return success();
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot write", target);
    FileDescriptor journal(-1);
    const JournalIs journalIs = openJournal(target, fd, st, *mark, journal);
    if (isNone(journalIs))
        return success();
    if (journalIs == JournalIs::Unreadable)
        return journalUnreadable(target, mark->journal);
    // Its writer still holds it, where the file system keeps no lock on the file itself.
    if (::flock(journal.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return IoResult::Fail(IoFailure::CannotWrite,
            "Cannot write \"" + target.string() + "\": another save of it is still at work", EWOULDBLOCK);
    if (!holds(fd, mark->contents.newLength, mark->contents.newHash)) {
        bool readFailed = false;
        if (int e = copyWhole(journal.get(), off_t(kJournalHeaderSize), fd, 0, readFailed))
            return failure(readFailed ? IoFailure::CannotRead : IoFailure::CannotWrite, e,
                "Cannot put back the old content of \"" + target.string() + "\" from", mark->journal);
    }
    if (::fsync(fd) != 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot write", target);
    ::fremovexattr(fd, kOursAttribute);
    removeJournal(target, mark->journal, journal.get());
    return success();
}

// What a write in place says when it finds the file held by another.
IoResult lockFailure(const std::filesystem::path& target, WriteLock lock)
{
    const std::string why = lock == WriteLock::BusyOwn ? "another save of it has held it for "
            + std::to_string(kOwnWriteLockWait.count()) + " seconds without ending (it may be stopped)"
                                                       : "another program holds it locked";
    return IoResult::Fail(
        IoFailure::CannotWrite, "Cannot write \"" + target.string() + "\": " + why, EWOULDBLOCK);
}

// Why a write in place cannot begin: the file could not be marked with its journal.
IoResult markFailure(const std::filesystem::path& target, int error)
{
    IoResult failed = failure(IoFailure::CannotWrite, error, "Cannot mark the copy of the old content of", target);
    const std::string why = error == ENOTSUP ? "its file system keeps no extended attributes"
        : error == ENOSPC || error == EDQUOT ? "no room is left for another extended attribute on it"
                                              : std::string("the mark could not be set (") + std::strerror(error) + ")";
    failed.explanation = "It is written in place (it has other names, or belongs to another user), and only "
                         "once an extended attribute on it names the copy of its old content kept beside it: "
        + why + ". It was left as it was; save it under another name";
    return failed;
}

} // namespace

IoResult WriteInPlace(const std::filesystem::path& target, const std::filesystem::path& file,
    const std::string& prefix, std::string_view data, std::optional<mode_t> mode)
{
    const std::filesystem::path folder = folderOf(file);
    FileDescriptor fd(::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot write", target);
    // Writing under another program's lock could hand its reader half of each content, or mix
    // with its own writing: the file is left as it is, and the user may save again.
    if (const WriteLock lock = LockForWritingInPlace(fd.get());
        lock == WriteLock::Busy || lock == WriteLock::BusyOwn)
        return lockFailure(target, lock);
    struct stat st
    {
    };
    if (::fstat(fd.get(), &st) != 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot write", target);
    if (!S_ISREG(st.st_mode))
        return refuseNotRegular(target, st.st_mode);
    if (IoResult mended = mendInPlace(fd.get(), file); !mended)
        return mended;
    if (mode && (st.st_mode & 07777) != *mode && ::fchmod(fd.get(), *mode) != 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot set the permissions of", target);
    if (::fstat(fd.get(), &st) != 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot write", target);

    // The journal: the old content behind a header, on disk and named before the file is marked.
    TempFile journal(folder, prefix, TempKind::OldContent, identityOf(st));
    if (int e = journal.Create(0600))
        return folderFailure(e, folder, FolderUse::InPlace);
    auto dropJournal = [&](IoResult result) {
        journal.Remove();
        return result;
    };
    // The journal gives no one more than the file gives.
    std::string acl;
    if (int e = ReadAccessAcl(fd.get(), acl))
        return dropJournal(failure(IoFailure::CannotRead, e, "Cannot read the access control list of", target));
    if (int e = ShareCopyLikeTheFile(journal.Fd(), st, acl, CopySharing::ReadingAsTheFile))
        return dropJournal(failure(IoFailure::CannotWrite, e, "Cannot write a copy of", target));
    Contents contents { 0, 0, data.size(), hashOf(data) };
    ContentHash oldHash;
    bool readFailed = false;
    if (int e = copyWhole(fd.get(), 0, journal.Fd(), off_t(kJournalHeaderSize), readFailed, &oldHash))
        return dropJournal(failure(readFailed ? IoFailure::CannotRead : IoFailure::CannotWrite, e,
            readFailed ? "Cannot read" : "Cannot write a copy of", target));
    struct stat copied
    {
    };
    if (::fstat(journal.Fd(), &copied) != 0)
        return dropJournal(failure(IoFailure::CannotWrite, errno, "Cannot write a copy of", target));
    contents.oldLength = uint64_t(copied.st_size) - kJournalHeaderSize;
    contents.oldHash = oldHash.Value();
    if (int e = WriteJournalHeader(journal.Fd(), fd.get(), st, contents))
        return dropJournal(failure(IoFailure::CannotWrite, e, "Cannot write a copy of", target));
    if (::fsync(journal.Fd()) != 0)
        return dropJournal(failure(IoFailure::CannotWrite, errno, "Cannot write a copy of", target));
    if (int e = journal.GiveName())
        return dropJournal(folderFailure(e, folder, FolderUse::InPlace));
    if (IoResult flushed = flushFolder(folder); !flushed)
        return dropJournal(flushed);

    // The mark, on disk before any of the old content is overwritten; without it no one could
    // tell the file half written.
    const std::string mark = markText({ contents, std::filesystem::path(journal.Path()).filename().string() });
    if (::fsetxattr(fd.get(), kOursAttribute, mark.data(), mark.size(), 0) != 0)
        return dropJournal(markFailure(target, errno));
    const auto forget = [&] { ::fremovexattr(fd.get(), kOursAttribute); };
    if (::fsync(fd.get()) != 0) {
        const int e = errno;
        forget();
        return dropJournal(failure(IoFailure::CannotWrite, e, "Cannot write", target));
    }
    // Room for the new content before any of the old is overwritten (where the file system
    // can tell).
    if (data.size() > size_t(st.st_size) && ::fallocate(fd.get(), 0, 0, off_t(data.size())) != 0
        && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
        const int e = errno;
        forget();
        return dropJournal(failure(IoFailure::CannotWrite, e, "Cannot write", target));
    }

    int e = writeAt(fd.get(), data.data(), data.size(), 0);
    if (e == 0 && ::ftruncate(fd.get(), off_t(data.size())) != 0)
        e = errno;
    if (e == 0 && ::fsync(fd.get()) != 0)
        e = errno;
    if (e != 0) {
        IoResult failed = failure(IoFailure::CannotWrite, e, "Cannot write", target);
        bool restoreReadFailed = false;
        if (copyWhole(journal.Fd(), off_t(kJournalHeaderSize), fd.get(), 0, restoreReadFailed) == 0
            && ::fsync(fd.get()) == 0) {
            forget();
            return dropJournal(failed);
        }
        failed.reason += "; its old content is kept in \"" + journal.Path() + "\"";
        return failed;
    }
    // The new content is whole: the mark goes first, the journal after it.
    forget();
    journal.Remove();
    if (::close(fd.release()) != 0)
        return failure(IoFailure::CannotWrite, errno, "Cannot write", target);
    return success();
}

std::string InPlaceCopyOf(const std::filesystem::path& file)
{
    const std::optional<std::string> text = readSized(
        [&](char* bytes, size_t size) { return ::getxattr(file.c_str(), kOursAttribute, bytes, size); });
    const std::optional<Mark> mark = text ? markOfText(*text) : std::nullopt;
    return mark ? mark->journal : std::string();
}

IoResult RecoverInterruptedWrite(const std::filesystem::path& file)
{
    // One look, which opens nothing (a named pipe holds up no one), for every file but one that
    // a killed write left half-written.
    const std::optional<std::string> text = readSized(
        [&](char* bytes, size_t size) { return ::getxattr(file.c_str(), kOursAttribute, bytes, size); });
    const std::optional<Mark> mark = text ? markOfText(*text) : std::nullopt;
    if (!mark)
        return success();
    FileDescriptor fd(::open(file.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return failure(IoFailure::CannotWrite, errno,
            "Cannot put back the old content that a save cut short kept of", file);
    struct stat st
    {
    };
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return success();
    // The journal is looked at before anything waits: a mark without one is no save's to finish.
    FileDescriptor journal(-1);
    if (isNone(openJournal(file, fd.get(), st, *mark, journal)))
        return success();
    // A save of it still at work ends first.
    if (const WriteLock lock = LockForWritingInPlace(fd.get());
        lock == WriteLock::Busy || lock == WriteLock::BusyOwn)
        return lockFailure(file, lock);
    return mendInPlace(fd.get(), file);
}

namespace {

IoResult beingWritten(const std::filesystem::path& file, const char* why)
{
    IoResult failed = IoResult::Fail(IoFailure::CannotRead, "Cannot read \"" + file.string() + "\": " + why, EBUSY);
    failed.explanation = "It is being written: " + std::string(why);
    return failed;
}

// A file of its own, in memory, that holds the old content the journal open as journal keeps:
// what a reader that may not put it back reads.
int oldContentOf(int journal, uint64_t length)
{
    FileDescriptor memory(::memfd_create("old content", MFD_CLOEXEC));
    bool readFailed = false;
    if (memory.get() < 0 || copyWhole(journal, off_t(kJournalHeaderSize), memory.get(), 0, readFailed) != 0)
        return -1;
    struct stat st
    {
    };
    return ::fstat(memory.get(), &st) == 0 && uint64_t(st.st_size) == length ? memory.release() : -1;
}

} // namespace

IoResult OpenWholeFile(
    EFileReader reader, const std::filesystem::path& file, int& fd, struct stat& st, bool& guarded)
{
    fd = -1;
    guarded = false;
    for (bool mended = false;;) {
        int opened = -1;
        if (IoResult open = OpenRegularFile(reader, file.string(), opened, st); !open)
            return open;
        FileDescriptor held(opened);
        const ReadLock lock = LockForReading(held.get());
        if (lock == ReadLock::BusyOwn)
            return beingWritten(file,
                ("a save of it has held it for " + std::to_string(kOwnWriteLockWait.count())
                    + " seconds without ending (it may be stopped)")
                    .c_str());
        guarded = lock == ReadLock::Held;
        // What the file is now: a save waited for may have changed its length.
        if (::fstat(held.get(), &st) != 0)
            return failure(IoFailure::CannotRead, errno, "Cannot read", file);
        const std::optional<std::string> text = markTextIn(held.get());
        if (!text) {
            fd = held.release();
            return success();
        }
        // A mark: a save of this file cut short, or one from elsewhere. Only a file that the user
        // could save is changed. No save of this program can set or drop a mark while the file
        // is held.
        const bool mayWrite = whyNotWritable(file, st) == 0;
        const auto serveAsItIs = [&] {
            if (guarded && mayWrite)
                ::fremovexattr(held.get(), kOursAttribute);
            fd = held.release();
            return success();
        };
        const std::optional<Mark> mark = markOfText(*text);
        if (!mark)
            return serveAsItIs();
        FileDescriptor journal(-1);
        const JournalIs journalIs = openJournal(file, held.get(), st, *mark, journal);
        if (journalIs == JournalIs::Unreadable)
            return journalUnreadable(file, mark->journal);
        if (isNone(journalIs)) {
            // Whole, old or new, it is read as it is; half written, it is not read at all.
            if (holds(held.get(), mark->contents.newLength, mark->contents.newHash)
                || holds(held.get(), mark->contents.oldLength, mark->contents.oldHash))
                return serveAsItIs();
            return halfWrittenNotRead(file, mark->journal, journalIs == JournalIs::Foreign);
        }
        if (mayWrite && !mended) {
            held.reset(-1); // the mend takes the file's locks
            journal.reset(-1);
            mended = true;
            if (RecoverInterruptedWrite(file))
                continue;
            int reopened = -1;
            if (!OpenRegularFile(reader, file.string(), reopened, st))
                reopened = -1;
            held.reset(reopened);
            guarded = held.get() >= 0 && LockForReading(held.get()) == ReadLock::Held
                && ::fstat(held.get(), &st) == 0;
            if (held.get() >= 0 && openJournal(file, held.get(), st, *mark, journal) != JournalIs::Whole)
                journal.reset(-1);
        }
        if (held.get() >= 0 && holds(held.get(), mark->contents.newLength, mark->contents.newHash)) {
            fd = held.release();
            return success();
        }
        if (journal.get() < 0)
            return halfWrittenNotRead(file, mark->journal, false);
        // The journal holds the whole old content, which nobody writes: what the file held before
        // the save that was cut short.
        const int old = oldContentOf(journal.get(), mark->contents.oldLength);
        if (old < 0 || ::fstat(old, &st) != 0)
            return failure(IoFailure::CannotRead, old < 0 ? EIO : errno, "Cannot read", mark->journal);
        guarded = true;
        fd = old;
        return success();
    }
}

IoResult CheckReadWhole(int fd, const struct stat& opened, const std::filesystem::path& file)
{
    struct stat now
    {
    };
    const bool same = ::fstat(fd, &now) == 0 && now.st_size == opened.st_size
        && now.st_mtim.tv_sec == opened.st_mtim.tv_sec && now.st_mtim.tv_nsec == opened.st_mtim.tv_nsec
        && now.st_ctim.tv_sec == opened.st_ctim.tv_sec && now.st_ctim.tv_nsec == opened.st_ctim.tv_nsec;
    if (!same)
        return beingWritten(file, "it changed while it was read");
    // A mark that names no whole journal of the file is no save's (the open judged it so), and one
    // beside the whole new content was read past; any other is a save's that began meanwhile.
    const std::optional<std::string> text = markTextIn(fd);
    const std::optional<Mark> mark = text ? markOfText(*text) : std::nullopt;
    FileDescriptor journal(-1);
    if (!mark || isNone(openJournal(file, fd, now, *mark, journal))
        || holds(fd, mark->contents.newLength, mark->contents.newHash))
        return success();
    return beingWritten(file, "it changed while it was read");
}
