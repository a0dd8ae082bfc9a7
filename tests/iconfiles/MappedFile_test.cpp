#include "ToolRunner.h"
#include "iconfiles/IconLibraryFile.h"
#include "iconfiles/MappedFile.h"
#include "image/Dib.h"
#include "testutil/TempDir.h"

#include <atomic>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace qn::test;

namespace {

// Reads at or past this offset fail with EIO (off: -1), and a read across it stops there,
// as a disk that cannot give a sector does; or, as for a file another program cuts short
// while it is read, they find its end there.
std::atomic<off_t> g_readErrorFrom { -1 };
std::atomic<bool> g_endOfFileThere { false };

ssize_t FailingRead(int fd, void* buffer, size_t count, off_t offset, const char* real)
{
    using Read = ssize_t (*)(int, void*, size_t, off_t);
    static const auto readNext
        = [](const char* name) { return reinterpret_cast<Read>(::dlsym(RTLD_NEXT, name)); };
    const off_t from = g_readErrorFrom.load();
    if (from >= 0 && offset >= from) {
        if (g_endOfFileThere)
            return 0;
        errno = EIO;
        return -1;
    }
    if (from >= 0 && offset + off_t(count) > from)
        count = size_t(from - offset);
    return readNext(real)(fd, buffer, count, offset);
}

} // namespace

ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    return FailingRead(fd, buffer, count, offset, "pread");
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset)
{
    return FailingRead(fd, buffer, count, offset, "pread64");
}

namespace {

struct ReadErrorFrom
{
    explicit ReadErrorFrom(off_t offset, bool endOfFile = false)
    {
        g_endOfFileThere = endOfFile;
        g_readErrorFrom = offset;
    }
    ~ReadErrorFrom() { g_readErrorFrom = -1; }
};

} // namespace

TEST(MappedFile, AFileCutShortWhileItIsMappedReadsAsZerosAndFails)
{
    TempDir dir;
    const auto path = dir / "large.exe";
    WriteBytes(path, std::vector<uint8_t>(2 << 20, 0xAB));
    MappedFile file(path.string());
    ASSERT_TRUE(file.Result()) << file.Result().reason;
    ASSERT_EQ(file.Bytes().size(), size_t(2) << 20);

    ASSERT_EQ(::truncate(path.c_str(), 100), 0);
    // Past the cut, where the file's pages are gone: no SIGBUS.
    EXPECT_EQ(file.Bytes()[1 << 20], 0);
    EXPECT_EQ(file.Bytes().back(), 0);
    EXPECT_EQ(file.Bytes()[0], 0xAB);
    const IoResult r = file.Result();
    EXPECT_EQ(r.failure, IoFailure::CannotRead);
    EXPECT_NE(r.reason.find("large.exe"), std::string::npos) << r.reason;

    // The next file mapped is whole again.
    ASSERT_TRUE(file.Open(path.string()));
    EXPECT_EQ(file.Bytes().size(), 100u);
    EXPECT_EQ(file.Bytes()[99], 0xAB);
    EXPECT_TRUE(file.Result());
}

TEST(MappedFile, AReadErrorFailsTheFileAndAWriteBackWritesNothing)
{
    TempDir dir;
    const auto path = dir / "one.icl";
    IconRecords records;
    for (int icon = 0; icon < 2; ++icon) {
        auto record = std::make_unique<CIconInfo>();
        record->m_nIndex = icon;
        record->m_nWidth = record->m_nHeight = 16;
        record->m_nBitCount = 32;
        record->m_pPixels = std::make_unique<uint32_t[]>(16 * 16);
        records.push_back(std::move(record));
    }
    const CIconInfo* view[] = { records[0].get(), records[1].get() };
    ASSERT_TRUE(SaveIclFile(path.string(), 2, view, {}));
    IconRecords read;
    ASSERT_EQ(LoadLibraryFile(path.string(), read, 0xFFFFFF), 2);
    const CIconInfo* first = GetIconsWithId(read, 0).at(0);
    const auto before = ReadBytes(path);
    // The error falls after the data written back, in the next icon's.
    const off_t errorAt = off_t(first->m_nDataOffset + first->m_nDataSize);
    ASSERT_LT(errorAt, off_t(before.size()));

    for (bool endOfFile : { false, true }) {
        ReadErrorFrom error(errorAt, endOfFile);
        MappedFile file(path.string(), MappedFile::Access::ReadSmall);
        EXPECT_FALSE(file.IsOpen()) << endOfFile;
        EXPECT_EQ(file.Result().failure, IoFailure::CannotRead);
        EXPECT_EQ(file.Result().error, EIO);
    }

    CDib image;
    image.Create(16, 16, true);
    image.Fill(0xFF112233);
    const SIconWriteBack pairs[] = { { first, &image, 32 } };
    IoResult result;
    for (bool endOfFile : { false, true }) {
        ReadErrorFrom error(errorAt, endOfFile);
        EXPECT_FALSE(UpdateIconInFile(path.string(), pairs, {}, &result)) << endOfFile;
    }
    EXPECT_EQ(result.failure, IoFailure::CannotRead);
    EXPECT_NE(result.reason.find("one.icl"), std::string::npos) << result.reason;
    EXPECT_EQ(ReadBytes(path), before);
}

// AddressSanitizer would report a SIGBUS that no handler takes and end the program its own way;
// the tests below look for the system's own end, as a program without it has.
extern "C" const char* __asan_default_options()
{
    return "handle_sigbus=0";
}

namespace {

// A file of four pages, mapped by a MappedFile.
std::filesystem::path MakeMappedFileIn(const TempDir& dir, const char* name)
{
    const auto path = dir / name;
    WriteBytes(path, std::vector<uint8_t>(4 * size_t(::sysconf(_SC_PAGESIZE)), 0xAB));
    return path;
}

// Reads past the end of a mapping of its own, of a file cut short under it.
void FaultOutsideTheGuard(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDWR);
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    void* mapped = ::mmap(nullptr, 4 * page, PROT_READ, MAP_SHARED, fd, 0);
    if (fd < 0 || mapped == MAP_FAILED || ::ftruncate(fd, 0) != 0)
        ::_exit(2);
    [[maybe_unused]] volatile uint8_t byte = static_cast<const volatile uint8_t*>(mapped)[2 * page];
}

} // namespace

TEST(MappedFile, ASigbusThatIsNoReadOfAGuardedMappingEndsTheProgram)
{
    const struct
    {
        const char* what;
        void (*send)(const std::filesystem::path& elsewhere);
    } cases[] = {
        { "raised", [](const std::filesystem::path&) { ::raise(SIGBUS); } },
        { "sent with kill", [](const std::filesystem::path&) { ::kill(::getpid(), SIGBUS); } },
        { "a fault elsewhere", FaultOutsideTheGuard },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto guarded = MakeMappedFileIn(dir, "guarded.exe");
        const auto elsewhere = MakeMappedFileIn(dir, "elsewhere.bin");
        EXPECT_EXIT(
            {
                MappedFile file(guarded.string());
                if (!file.IsOpen())
                    ::_exit(2);
                c.send(elsewhere);
                ::_exit(0);
            },
            ::testing::KilledBySignal(SIGBUS), "");
    }
}

TEST(MappedFile, TheGuardOutlivesASigbusThatTheProgramIgnores)
{
    // A new program, which starts with SIGBUS ignored, as the guard then finds it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before = {};
    ASSERT_EQ(::sigaction(SIGBUS, &ignore, &before), 0);
    EXPECT_EXIT(
        {
            // Made here: the new program runs this test again up to this point.
            auto dir = std::make_unique<TempDir>();
            const auto path = MakeMappedFileIn(*dir, "large.exe");
            MappedFile file(path.string());
            ::raise(SIGBUS);
            ::kill(::getpid(), SIGBUS);
            const bool guarded = ::truncate(path.c_str(), 0) == 0
                && file.Bytes()[file.Bytes().size() / 2] == 0 && !file.Result();
            file.Close();
            dir.reset();
            ::_exit(guarded ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    ::sigaction(SIGBUS, &before, nullptr);
}
