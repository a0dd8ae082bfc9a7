#include "canvas/ImportScan.h"

#include "canvas/ImageAreaSelection.h"
#include "iconfiles/PEResourceFile.h"
#include "image/Dib.h"
#include "image/codecs/DibPicture.h"
#include "image/codecs/PackedDib.h"
#include "image/codecs/PictureReduce.h"
#include "platform/FileLock.h"
#include "platform/IoResult.h"
#include "platform/InPlaceWrite.h"
#include "platform/PathLength.h"
#include "platform/RegularFile.h"
#include "platform/TextEncoding.h"
#include "support/FileMask.h"
#include "support/FilePath.h"
#include "support/StringEx.h"

#include <algorithm>
#include <array>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A mask naming one of these lists only the bitmaps of executables, never a picture.
constexpr std::array<std::string_view, 6> kExecutableExtensions { ".exe", ".dll", ".mun", ".scr", ".vbx",
    ".ocx" };

// Most threads that open a folder's files at once.
constexpr size_t kProbeThreads = 4;

// One folder's entries in name order. The folder stays open while it is listed,
// so that each entry is looked at relative to it, without walking the whole path
// again.
struct SFolderEntries
{
    SFolderEntries() = default;
    SFolderEntries(const SFolderEntries&) = delete;
    SFolderEntries& operator=(const SFolderEntries&) = delete;
    ~SFolderEntries()
    {
        if (dir)
            closedir(dir);
    }
    DIR* dir = nullptr;
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

// A link counts as what it points to, except that a linked folder is not entered:
// a link back up the tree would never end.
void ReadFolder(const std::string& folder, SFolderEntries& entries)
{
    entries.dir = opendir(folder.c_str());
    if (!entries.dir)
        return;
    const int fd = dirfd(entries.dir);
    while (const dirent* entry = readdir(entries.dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat info
            {
            };
            if (type == DT_UNKNOWN && fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISLNK(info.st_mode))
                type = DT_LNK;
            if (fstatat(fd, name.c_str(), &info, 0) != 0)
                continue;
            if (S_ISREG(info.st_mode))
                type = DT_REG;
            else if (S_ISDIR(info.st_mode) && type != DT_LNK)
                type = DT_DIR;
        }
        if (type == DT_REG)
            entries.files.push_back(name);
        else if (type == DT_DIR && name[0] != '.')
            entries.folders.push_back(name);
    }
    std::sort(entries.files.begin(), entries.files.end());
    std::sort(entries.folders.begin(), entries.folders.end());
}

// Only the first two bytes: most files of a picture folder are no executables,
// and reading them whole (or mapping them) would cost the scan its speed. They are
// read as every file is read, beside the saves that write files in place: a file a
// save holds for too long is taken for a picture, whose reading says so when it is picked.
bool StartsWithMz(const std::string& path)
{
    // Listed as a file, but it may have become a pipe or a device since.
    int fd = -1;
    struct stat status
    {
    };
    bool guarded = false;
    if (!OpenWholeFile(EFileReader::FolderProbe, path, fd, status, guarded))
        return false;
    char magic[2] = {};
    const bool mz = pread(fd, magic, 2, 0) == 2 && magic[0] == 'M' && magic[1] == 'Z'
        && (guarded || CheckReadWhole(fd, status, path));
    close(fd);
    return mz;
}

bool IsExecutableMask(const std::string& mask)
{
    const std::string ext = AsciiLowered(CFilePath(mask).GetExtension());
    return std::find(kExecutableExtensions.begin(), kExecutableExtensions.end(), ext)
        != kExecutableExtensions.end();
}

// What the files of a folder are, each looked at once however many masks it matches.
enum EProbe : char { kNotMatched, kPicture, kExecutable };

// Files whose names match are opened for their first bytes, several at a time
// in a large folder: the opens, not the listing, are what a scan of many
// pictures waits for.
std::vector<char> ProbeFiles(const std::string& folder, const SFolderEntries& entries,
    const std::vector<std::string>& masks, std::stop_token stop)
{
    std::vector<char> probes(entries.files.size(), kNotMatched);
    std::vector<size_t> matched;
    for (size_t i = 0; i < entries.files.size(); ++i)
        for (const std::string& mask : masks)
            if (MatchFileMask(mask, entries.files[i])) {
                matched.push_back(i);
                break;
            }
    auto probe = [&](size_t first, size_t step) {
        for (size_t k = first; k < matched.size() && !stop.stop_requested(); k += step)
            probes[matched[k]] = StartsWithMz(folder + entries.files[matched[k]]) ? kExecutable : kPicture;
    };
    constexpr size_t kFilesPerThread = 1024;
    const size_t threads = std::clamp<size_t>(matched.size() / kFilesPerThread, 1, kProbeThreads);
    {
        std::vector<std::jthread> helpers;
        for (size_t t = 1; t < threads; ++t)
            helpers.emplace_back(probe, t, threads);
        probe(0, threads);
    }
    return probes;
}

bool ScanMask(const std::string& folder, const SFolderEntries& entries, const std::vector<char>& probes,
    const std::string& mask, std::stop_token stop, const FoundFile& found, const PassedOverPath& passedOver)
{
    const bool executablesOnly = IsExecutableMask(mask);
    for (size_t i = 0; i < entries.files.size(); ++i) {
        if (stop.stop_requested())
            return false;
        if (probes[i] == kNotMatched || !MatchFileMask(mask, entries.files[i]))
            continue;
        const std::string full = folder + entries.files[i];
        if (PathTooLong(full)) {
            if (passedOver)
                passedOver(full);
            continue;
        }
        if (probes[i] == kExecutable)
            ListExecutableBitmaps(full, stop, found);
        else if (!executablesOnly)
            found({ full, -1 });
    }
    return true;
}

bool ScanFolder(const std::string& folder, const SImportScanRequest& request,
    const std::vector<std::string>& masks, std::stop_token stop, const FoundFile& found,
    const EnteredFolder& entered, const PassedOverPath& passedOver)
{
    if (stop.stop_requested())
        return false;
    if (PathTooLong(folder)) {
        if (passedOver)
            passedOver(folder);
        return true;
    }
    if (entered)
        entered(folder);
    std::vector<std::string> subfolders;
    {
        SFolderEntries entries;
        ReadFolder(folder, entries);
        const std::vector<char> probes = ProbeFiles(folder, entries, masks, stop);
        for (const std::string& mask : masks)
            if (!ScanMask(folder, entries, probes, mask, stop, found, passedOver))
                return false;
        // Closed before going deeper: a deep tree must not hold a folder open per level.
        subfolders = std::move(entries.folders);
    }
    if (!request.subfolders)
        return true;
    for (const std::string& name : subfolders) {
        if (stop.stop_requested())
            return false;
        if (!ScanFolder(folder + name + "/", request, masks, stop, found, entered, passedOver))
            return false;
    }
    return true;
}

std::unique_ptr<CPEResourceDir> BitmapDirectory(const CPEResourceFile& file)
{
    if (file.GetState() != CPEResourceFile::State::Pe)
        return nullptr;
    return file.FindType(kResourceBitmap);
}

} // namespace

bool ScanImportFolder(const SImportScanRequest& request, std::stop_token stop, const FoundFile& found,
    const EnteredFolder& entered, const PassedOverPath& passedOver)
{
    // A file that a save holds is waited for only until the scan is stopped.
    const FileWaitCap waits(std::chrono::milliseconds::max(), stop);
    std::string root = request.root;
    if (root.empty() || root.back() != '/')
        root += '/';
    std::vector<std::string> masks;
    const CStringEx text(request.masks);
    if (text.empty())
        masks.push_back("*.*");
    else
        masks = text.GetFields(','); // in one pass: a long list costs its length, not its square
    return ScanFolder(root, request, masks, stop, found, entered, passedOver);
}

int ListExecutableBitmaps(const std::string& path, std::stop_token stop, const FoundFile& found)
{
    const FileWaitCap waits(std::chrono::milliseconds::max(), stop);
    const CPEResourceFile file(path);
    const auto bitmaps = BitmapDirectory(file);
    if (!bitmaps)
        return file.GetState() == CPEResourceFile::State::NotMz ? 0 : 1;
    int listed = 0;
    for (auto entry = bitmaps->GetNextEntry(nullptr); entry && !stop.stop_requested();
         entry = bitmaps->GetNextEntry(std::move(entry)))
        found({ path, listed++ });
    return listed;
}

int LoadExecutableBitmap(const std::string& path, int index, CDib* picture, IoResult* result)
{
    const CPEResourceFile file(path);
    const auto bitmaps = BitmapDirectory(file);
    std::unique_ptr<CPEResourceEntry> entry;
    if (bitmaps && index >= 0) {
        entry = bitmaps->GetNextEntry(nullptr);
        for (int k = 0; entry && k < index; ++k)
            entry = bitmaps->GetNextEntry(std::move(entry));
    }
    const uint8_t* data = entry ? entry->GetData() : nullptr;
    if (!data) {
        if (result)
            *result
                = IoResult::Fail(IoFailure::CannotRead, "the bitmap cannot be taken out of the executable");
        return 0;
    }
    CDib loaded;
    DibPictureSink dib(loaded, false);
    // The import window holds no larger picture than it reads from a file.
    ReducingPictureSink sink(dib, kMaxAreaPicturePixels);
    PackedDibOptions options;
    // Bitmaps of programs often leave the fourth byte of 32-bit pixels at 0;
    // they are meant opaque.
    options.opaqueWithoutAlpha = true;
    const int bits = DecodePackedDib(ByteSpan(data, entry->GetSize()), sink, result, options);
    if (bits == 0) {
        if (sink.Refused() && result)
            *result = sink.Refusal("the import window");
        return 0;
    }
    *picture = std::move(loaded);
    return bits;
}

CImportScan::CImportScan(qn::support::PostToOwner post)
    : m_worker(std::move(post))
{
}

void CImportScan::Start(const SImportScanRequest& request, std::function<void(SFoundFile)> onFound,
    std::function<void()> onFinished)
{
    m_worker.Stop();
    {
        std::lock_guard lock(m_lock);
        m_folderChanged = false;
        m_passedOver = 0;
    }
    m_worker.Start(
        [this, request](std::stop_token stop, const qn::support::CWorker<SFoundFile>::Report& report) {
            ScanImportFolder(
                request, stop, report,
                [this](const std::string& folder) {
                    std::lock_guard lock(m_lock);
                    m_folder = folder;
                    m_folderChanged = true;
                },
                [this](const std::string&) {
                    std::lock_guard lock(m_lock);
                    ++m_passedOver;
                });
        },
        std::move(onFound), std::move(onFinished));
}

void CImportScan::Stop()
{
    m_worker.Stop();
}

size_t CImportScan::PassedOver()
{
    std::lock_guard lock(m_lock);
    return m_passedOver;
}

bool CImportScan::TakeFolder(std::string* folder)
{
    std::lock_guard lock(m_lock);
    if (!m_folderChanged)
        return false;
    *folder = m_folder;
    m_folderChanged = false;
    return true;
}
