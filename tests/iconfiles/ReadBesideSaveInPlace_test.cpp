#include "canvas/ImportScan.h"
#include "iconfiles/MappedFile.h"
#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/InPlaceWrite.h"
#include "support/archive/ArchiveFile.h"
#include "testutil/InterruptedSave.h"
#include "testutil/SaveChecks.h"
#include "testutil/TempDir.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <grp.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace qn::test;

namespace {

namespace fs = std::filesystem;

// A file of length bytes of one letter, with a line that names it first, and behind them an
// archive whose member "which" names it too. One that starts as an executable starts with "MZ".
std::string ContentNamed(const char* what, size_t length, char letter, bool executable = false)
{
    std::string content = std::string(executable ? "MZ" : "") + what + "\n";
    content.resize(std::max(length, content.size()), letter);
    TempDir dir;
    const fs::path archive = dir / "archive";
    WriteFileAtomically(archive, content);
    {
        CArchiveFile file(archive.string(), true);
        EXPECT_TRUE(file.AddMemberFromString("which", what, false) && file.Flush());
    }
    return readAll(archive);
}

// What a read found, in words a table compares: "old", "new", "being written" (it failed saying
// so), or anything else it found.
std::string WhatWasRead(const IoResult& result, const std::string& bytes, const std::string& old,
    const std::string& written)
{
    if (result)
        return bytes == old ? "old" : bytes == written ? "new" : "neither (" + std::to_string(bytes.size()) + " bytes)";
    if (result.failure == IoFailure::CannotRead && result.error == EBUSY
        && result.explanation.find("being written") != std::string::npos)
        return "being written";
    return "failed: " + result.reason;
}

// The readers of whole files: read whole, mapped, or read into memory by the mapped file.
struct Reader
{
    const char* what;
    std::function<std::string(const fs::path&, const std::string& old, const std::string& written)> read;
};

const Reader kReaders[] = {
    { "a read of the whole file",
        [](const fs::path& file, const std::string& old, const std::string& written) {
            std::string bytes;
            const IoResult r = ReadWholeFile(file, bytes, 1 << 20);
            return WhatWasRead(r, bytes, old, written);
        } },
    { "a mapped file",
        [](const fs::path& file, const std::string& old, const std::string& written) {
            MappedFile mapped;
            IoResult r = mapped.Open(file.string(), MappedFile::Access::Map);
            const std::string bytes(reinterpret_cast<const char*>(mapped.Bytes().data()), mapped.Bytes().size());
            if (r)
                r = mapped.Result();
            return WhatWasRead(r, bytes, old, written);
        } },
    { "a mapped file read into memory",
        [](const fs::path& file, const std::string& old, const std::string& written) {
            MappedFile mapped;
            IoResult r = mapped.Open(file.string(), MappedFile::Access::ReadSmall);
            const std::string bytes(reinterpret_cast<const char*>(mapped.Bytes().data()), mapped.Bytes().size());
            if (r)
                r = mapped.Result();
            return WhatWasRead(r, bytes, old, written);
        } },
    { "an archive",
        [](const fs::path& file, const std::string& old, const std::string& written) {
            CArchiveFile archive(file.string(), false);
            const std::string which = archive.Failed() ? "" : archive.ReadMemberAsString("which");
            if (archive.Failed())
                return WhatWasRead(archive.LastResult(), "", old, written);
            return which == "old" || which == "first" ? std::string("old")
                : which == "new" || which == "second" ? std::string("new")
                                                      : "member " + which;
        } },
    // The probes look at a few bytes: what they find is what they find in one whole content.
    { "the archive probe",
        [](const fs::path& file, const std::string& old, const std::string& written) {
            IoResult r;
            const bool archive = IsArchiveFile(file.string(), &r);
            return r ? std::string(archive ? "an archive" : "no archive") : WhatWasRead(r, "", old, written);
        } },
    { "the import scan's look at a file",
        [](const fs::path& file, const std::string&, const std::string&) {
            SImportScanRequest request;
            request.root = file.parent_path().string() + "/";
            request.masks = file.filename().string();
            request.subfolders = false;
            bool listed = false;
            ScanImportFolder(request, {}, [&](const SFoundFile&) { listed = true; });
            // An executable without pictures lists nothing.
            return std::string(listed ? "a picture" : "an executable");
        } },
};

// What reader finds in a file that holds content alone, as the content written or kept whole.
std::string WhatReaderFinds(const Reader& reader, const std::string& content, const std::string& old,
    const std::string& written)
{
    TempDir dir;
    WriteFileAtomically(dir / "alone.ico", content);
    return reader.read(dir / "alone.ico", old, written);
}

// Whether found is what reader finds in the whole old content, or in the whole new one, or a
// failure that says the file is being written.
bool WholeOrBeingWritten(const Reader& reader, const std::string& found, const std::string& old,
    const std::string& written)
{
    return found == "being written" || found == WhatReaderFinds(reader, old, old, written)
        || found == WhatReaderFinds(reader, written, old, written);
}

// A read, by the user uid (0: as this process).
struct ReadBy
{
    uid_t uid;
    std::function<std::string()> read;
};

// Runs each of reads in a child process of its own, all at once; what each answered. A child that
// gives no answer within the hang guard (far longer than any wait of the program) is killed.
std::vector<std::string> ReadAtOnce(const std::vector<ReadBy>& reads)
{
    std::vector<pid_t> children;
    std::vector<int> answers;
    for (const auto& [uid, read] : reads) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return {};
        const pid_t child = ::fork();
        if (child == 0) {
            const bool became = uid == 0
                || (::setgroups(0, nullptr) == 0 && ::setgid(kNoGroup) == 0 && ::setuid(uid) == 0);
            const std::string text = became ? read() : "could not become the user";
            [[maybe_unused]] const ssize_t n = ::write(fds[1], text.data(), text.size());
            ::_exit(0);
        }
        ::close(fds[1]);
        children.push_back(child);
        answers.push_back(fds[0]);
    }
    std::vector<std::string> texts;
    for (size_t i = 0; i < children.size(); ++i) {
        std::string text;
        char chunk[4096];
        for (;;) {
            pollfd p { answers[i], POLLIN, 0 };
            if (::poll(&p, 1, 120000) <= 0) {
                text = "no answer";
                break;
            }
            const ssize_t n = ::read(answers[i], chunk, sizeof chunk);
            if (n <= 0)
                break;
            text.append(chunk, size_t(n));
        }
        ::kill(children[i], SIGKILL);
        ::waitpid(children[i], nullptr, 0);
        ::close(answers[i]);
        texts.push_back(text);
    }
    return texts;
}

// The first step at which a save in place of old, with written, stopped there leaves the file
// neither old nor new; -1 when none does.
int FirstHalfWrittenStep(const std::string& old, const std::string& written)
{
    for (int step = 0; step < 200; ++step) {
        TempDir dir;
        MakeFileWithTwoNames(dir / "a.ico", dir / "b.ico", old);
        HeldSave held([&] { WriteFileAtomically(dir / "a.ico", written); }, StopAt { -1, step });
        if (!held.Held())
            break;
        const std::string raw = readAll(dir / "a.ico");
        if (raw != old && raw != written)
            return step;
    }
    return -1;
}

} // namespace

// A save in place killed with the file half written: the first read of it by its owner, by any
// reader, puts the old content back and reads it.
TEST(ReadBesideSaveInPlace, EveryReaderPutsBackWhatAKilledSaveLeftHalfWritten)
{
    // The old content is no executable: the import scan's look at it is all that reads it.
    const std::string old = ContentNamed("old", 70000, 'o');
    const std::string written = ContentNamed("new", 170000, 'n', true);
    const int halfWritten = FirstHalfWrittenStep(old, written);
    ASSERT_GE(halfWritten, 0) << "no step leaves the file half written";
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.what);
        TempDir dir;
        const fs::path file = dir / "a.ico";
        MakeFileWithTwoNames(file, dir / "b.ico", old);
        {
            HeldSave held([&] { WriteFileAtomically(file, written); }, StopAt { -1, halfWritten });
            ASSERT_TRUE(held.Held());
            held.Kill();
        }
        ASSERT_TRUE(readAll(file) != old) << "the save left the old content";
        EXPECT_EQ(reader.read(file, old, written), WhatReaderFinds(reader, old, old, written));
        EXPECT_TRUE(readAll(file) == old) << "the file was not put back";
        EXPECT_EQ(InPlaceCopyOf(file), "");
    }
}

// A read while a save writes the same file in place (one stopped in a debugger, say) gets the whole
// old content or the whole new one, or fails saying that the file is being written: never the old
// bytes with zeros after them, nor part of each. Read by other processes, and by another user who
// may read the file but not write it.
TEST(ReadBesideSaveInPlace, AReadGetsTheWholeOldOrNewContentOrSaysTheFileIsBeingWritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "reading as another user needs root";
    // The new content is longer: room is made for it before any of the old is overwritten.
    const std::string old = ContentNamed("old", 70000, 'o', true);
    const std::string written = ContentNamed("new", 170000, 'n');
    const auto save = [&](const fs::path& file) { WriteFileAtomically(file, written); };

    const int halfWritten = FirstHalfWrittenStep(old, written);
    ASSERT_GE(halfWritten, 0) << "no step leaves the file half written";

    const struct
    {
        const char* what;
        StopAt at;
    } stops[] = {
        { "stopped while the copy of the old content is flushed", StopAt { 0, -1 } },
        { "stopped once the file is marked", StopAt { 1, -1 } },
        { "stopped with the file half written", StopAt { -1, halfWritten } },
        { "stopped with the new content written, not yet flushed", StopAt { 2, -1 } },
    };
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.what);
        TempDir dir;
        ::chmod(dir.path().c_str(), 0755);
        const fs::path file = dir / "a.ico";
        const fs::path otherName = dir / "b.ico";
        MakeFileWithTwoNames(file, otherName, old);
        HeldSave held([&] { save(file); }, stop.at);
        ASSERT_TRUE(held.Held());
        std::vector<ReadBy> reads;
        std::vector<std::string> what;
        std::vector<const Reader*> readers;
        const auto readEach = [&](std::initializer_list<uid_t> uids) {
            reads.clear();
            what.clear();
            readers.clear();
            for (const Reader& reader : kReaders) {
                for (const fs::path& name : { file, otherName }) {
                    for (const uid_t uid : uids) {
                        reads.push_back(
                            { uid, [&reader, name, &old, &written] { return reader.read(name, old, written); } });
                        what.push_back(std::string(reader.what) + " of " + name.filename().string()
                            + (uid ? " by a user who may only read it" : ""));
                        readers.push_back(&reader);
                    }
                }
            }
            return ReadAtOnce(reads);
        };
        const std::vector<std::string> found = readEach({ uid_t(0), kNobody });
        ASSERT_EQ(found.size(), reads.size());
        for (size_t i = 0; i < reads.size(); ++i)
            EXPECT_TRUE(WholeOrBeingWritten(*readers[i], found[i], old, written)) << what[i] << ": " << found[i];
        // Once the save is gone, every read gets the content that the file is then mended to, and
        // leaves the file whole: first a user who may only read it (and so cannot mend it), then
        // its owner.
        held.Kill();
        std::vector<std::string> afterKill = readEach({ kNobody });
        const std::vector<std::string> byOwner = readEach({ uid_t(0) });
        afterKill.insert(afterKill.end(), byOwner.begin(), byOwner.end());
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(otherName, bytes, 1 << 20));
        EXPECT_TRUE(bytes == old || bytes == written);
        EXPECT_EQ(readAll(file), bytes);
        ASSERT_EQ(afterKill.size(), 2 * std::size(kReaders) * 2);
        for (size_t i = 0; i < afterKill.size(); ++i) {
            const Reader& reader = kReaders[(i % (afterKill.size() / 2)) / 2];
            EXPECT_EQ(afterKill[i], WhatReaderFinds(reader, bytes, old, written))
                << reader.what << (i < afterKill.size() / 2 ? ", by a user who may only read it" : "")
                << ", after the save was killed";
        }
    }
}

// Reads while another process saves a file in place again and again: each read gets one whole
// content or says the file is being written.
TEST(ReadBesideSaveInPlace, ReadsBesideRunningSavesGetWholeContents)
{
    TempDir dir;
    const fs::path file = dir / "a.ico";
    const fs::path otherName = dir / "b.ico";
    const std::string first = ContentNamed("first", 150000, 'f', true);
    const std::string second = ContentNamed("second", 60000, 's');
    MakeFileWithTwoNames(file, otherName, first);
    const pid_t saver = ::fork();
    if (saver == 0) {
        for (int i = 0; i < 60; ++i)
            WriteFileAtomically(file, i % 2 ? first : second);
        ::_exit(0);
    }
    ASSERT_GT(saver, 0);
    int reads = 0;
    std::vector<std::string> wrong;
    for (bool saving = true; saving; ++reads) {
        saving = ::waitpid(saver, nullptr, WNOHANG) == 0;
        const Reader& reader = kReaders[size_t(reads) % std::size(kReaders)];
        const std::string found = reader.read(reads % 2 ? file : otherName, first, second);
        if (!WholeOrBeingWritten(reader, found, first, second))
            wrong.push_back(std::string(reader.what) + ": " + found);
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << reads << " reads, first: " << wrong.front();
    EXPECT_GT(reads, 0);
    EXPECT_TRUE(readAll(file) == first || readAll(file) == second);
}
