#include "iconfiles/IconSearch.h"

#include "iconfiles/AniFile.h"
#include "iconfiles/IconFile.h"
#include "iconfiles/IconLibraryFile.h"
#include "iconfiles/MappedFile.h"
#include "iconfiles/NEResourceFile.h"
#include "iconfiles/PEResourceFile.h"
#include "image/Dib.h"
#include "platform/FileLock.h"
#include "platform/PathLength.h"
#include "support/FileMask.h"
#include "support/StringEx.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <sys/stat.h>

namespace {

std::string LowerExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string ext = name.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

uint32_t SizeBit(int side)
{
    switch (side) {
    case 16:
        return kSearchSize16;
    case 24:
        return kSearchSize24;
    case 32:
        return kSearchSize32;
    case 48:
        return kSearchSize48;
    case 64:
        return kSearchSize64;
    case 128:
        return kSearchSize128;
    case 256:
        return kSearchSize256;
    default:
        return 0;
    }
}

uint32_t DepthBit(int bits)
{
    switch (bits) {
    case 1:
        return kSearchDepth1;
    case 4:
        return kSearchDepth4;
    case 8:
        return kSearchDepth8;
    case 24:
        return kSearchDepth24;
    case 32:
        return kSearchDepth32;
    default:
        return 0;
    }
}

// A 32-bit or 64-bit executable, or a 16-bit one (an icon library among them).
bool IsExecutable(ByteSpan bytes)
{
    return CPEResourceFile(bytes).GetState() == CPEResourceFile::State::Pe || CNEResourceFile(bytes).IsValid();
}

// The thumbnail of a block decoded for an earlier record, into a record of the same block.
void CopyThumbnail(const CIconInfo& from, CIconInfo& to)
{
    to.m_nWidth = from.m_nWidth;
    to.m_nHeight = from.m_nHeight;
    to.m_nBitCount = from.m_nBitCount;
    const size_t count = static_cast<size_t>(from.m_nWidth) * static_cast<size_t>(from.m_nHeight);
    to.m_pPixels = std::make_unique_for_overwrite<uint32_t[]>(count);
    std::copy_n(from.m_pPixels.get(), count, to.m_pPixels.get());
}

bool IsRegularFile(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// One image as its source describes it, before the filters.
struct CIconSearch::SCandidate
{
    std::string folder;
    std::string fileName;
    int width = 0;
    int height = 0;
    int bitCount = 0;
    uint32_t kind = 0;
    int index = 0;
    int place = -1; // the place among an icon file's images
    int count = 0;
    int hotspotX = -1;
    int hotspotY = -1;
    std::unique_ptr<CIconInfo> decoded; // the library's record of it
    const CDib* image = nullptr; // already decoded by the reading of its file
    bool ani = false; // an animated cursor's first step: no depth filter
};

CIconSearch::CIconSearch(SIconSearchQuery query, std::stop_token stop, Accept accept, Progress progress)
    : m_query(std::move(query))
    , m_stop(std::move(stop))
    , m_accept(std::move(accept))
    , m_progress(std::move(progress))
{
    if (m_query.root.empty() || m_query.root.back() != '/')
        m_query.root += '/';
    // Split once for the whole walk, in one pass: a list of many masks (or of many commas)
    // costs its length, not its length times its number of masks.
    if (m_query.masks.empty())
        m_masks = { "*.*" };
    for (std::string& mask : CStringEx(m_query.masks).GetFields(','))
        if (!mask.empty())
            m_masks.push_back(std::move(mask));
}

bool CIconSearch::Run()
{
    // A file that a save holds is waited for only until the search is stopped.
    const FileWaitCap waits(std::chrono::milliseconds::max(), m_stop);
    if (!m_query.file.empty()) {
        if (m_progress)
            m_progress(m_query.root);
        return ScanSearchFile(m_query.root + m_query.file);
    }
    m_visited.clear();
    struct stat st
    {
    };
    if (::stat(m_query.root.c_str(), &st) == 0)
        m_visited.emplace(st.st_dev, st.st_ino);
    return WalkSearchFolder(m_query.root);
}

bool CIconSearch::WalkSearchFolder(const std::string& folder)
{
    if (Stopped())
        return false;
    if (PathTooLong(folder)) {
        ++m_passedOver;
        return true;
    }
    std::vector<SEntry> entries;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                entries.push_back(SEntry { e->d_name, e->d_type });
        }
        ::closedir(dir);
    }
    // Listed once and in name order, then filtered by each mask in turn.
    std::sort(
        entries.begin(), entries.end(), [](const SEntry& a, const SEntry& b) { return a.name < b.name; });
    for (const std::string& mask : m_masks)
        if (!ScanSearchFolder(folder, entries, mask))
            return false;
    if (!m_query.subfolders)
        return true;
    for (const SEntry& entry : entries) {
        if (entry.name[0] == '.')
            continue;
        if (Stopped())
            return false;
        if (entry.type != DT_DIR && entry.type != DT_UNKNOWN)
            continue;
        // A symbolic link to a folder is not followed, and a folder reached twice (a bind
        // mount, a loop) is walked once: the walk always ends inside what it was given.
        const std::string path = folder + entry.name;
        if (PathTooLong(path + '/')) {
            if (entry.type == DT_DIR)
                ++m_passedOver;
            continue;
        }
        struct stat st
        {
        };
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        if (!m_visited.emplace(st.st_dev, st.st_ino).second)
            continue;
        if (!WalkSearchFolder(path + '/'))
            return false;
    }
    return true;
}

bool CIconSearch::ScanSearchFolder(
    const std::string& folder, const std::vector<SEntry>& entries, const std::string& mask)
{
    int n = 0;
    for (const SEntry& entry : entries) {
        if (!MatchFileMask(mask, entry.name))
            continue;
        if (Stopped())
            return false;
        const std::string path = folder + entry.name;
        if (PathTooLong(path)) {
            // A folder is counted where the walk would go down into it.
            if (entry.type != DT_DIR)
                ++m_passedOver;
            continue;
        }
        if (!ScanSearchFile(path))
            return false;
        if (n % kSearchProgressEvery == 0 && m_progress)
            m_progress(n == 0 ? folder : path);
        ++n;
    }
    return true;
}

bool CIconSearch::ScanSearchFile(const std::string& path)
{
    const std::string ext = LowerExtension(path);
    const uint32_t mask = m_query.queryMask;
    const bool iconName = ext == ".ico" || ext == ".cur";
    if (iconName && (ext == ".ico" ? !(mask & kSearchIcons) : !(mask & kSearchCursors)))
        return true;
    // Only regular files are opened (the open looks at what a name stands for first): a device
    // or a pipe with an icon's name must not block or feed the walk for ever.
    // Read once for every format tried: unmapping a file costs every processor a flush,
    // more than reading a small file does.
    const MappedFile file(path, MappedFile::Access::ReadSmall, CPEResourceFile::kReadLimit);
    if (!file.IsOpen())
        return true;
    m_fileResults.clear();
    const bool goOn = ScanFileBytes(path, ext, file.Bytes());
    // A file cut short while it was read gives nothing: past the cut it read as zeros.
    if (file.Result())
        for (std::unique_ptr<CIconInfo>& info : m_fileResults)
            m_accept(std::move(info));
    m_fileResults.clear();
    return goOn;
}

bool CIconSearch::ScanFileBytes(const std::string& path, const std::string& ext, ByteSpan bytes)
{
    // An icon, cursor or animated cursor is read as what its bytes hold, whatever its name
    // (four.ico.bak), as the count before a file opens in the search reads it. Under another
    // name, what it holds decides whether the icons or the cursors are looked for.
    const uint32_t mask = m_query.queryMask;
    bool isIconFile = false;
    if (!ScanIconFile(path, bytes, isIconFile))
        return false;
    if (isIconFile) {
        if (ext != ".ico" && ext != ".cur")
            std::erase_if(m_fileResults, [mask](const std::unique_ptr<CIconInfo>& info) {
                return !(mask & ((info->m_nKind & kIconKindCursor) ? kSearchCursors : kSearchIcons));
            });
        return true;
    }
    // Every executable starts with "MZ" and no animated cursor does: a file that starts so is
    // read as an executable alone, and gives what its readers find in it, or nothing.
    if (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z')
        return ScanLibraryImages(path, bytes);
    if (mask & kSearchCursors)
        return ScanAniFile(path, bytes);
    return true;
}

bool CIconSearch::Passes(const SCandidate& c) const
{
    const uint32_t mask = m_query.queryMask;
    bool accepted = (mask & kSearchAllSizes) || (c.width == c.height && (mask & SizeBit(c.width)));
    if (accepted && !c.ani)
        accepted = (mask & DepthBit(c.bitCount)) != 0;
    return accepted && c.width >= 1 && c.width <= 32 && c.height >= 1 && c.height <= 32;
}

bool CIconSearch::Offer(SCandidate& c)
{
    if (Passes(c)) {
        std::unique_ptr<CIconInfo> info = c.decoded ? std::move(c.decoded) : std::make_unique<CIconInfo>();
        info->m_strFolder = c.folder;
        info->m_strFileName = c.fileName;
        info->m_nIndex = c.index;
        info->m_nImage = c.place;
        info->m_nCount = c.count;
        info->m_nKind = c.kind;
        if (c.kind & kIconKindCursor) {
            info->m_nHotspotX = c.hotspotX;
            info->m_nHotspotY = c.hotspotY;
        }
        if (!m_query.decode) {
            info->m_pPixels.reset();
            info->m_nWidth = c.width;
            info->m_nHeight = c.height;
            info->m_nBitCount = c.bitCount;
        } else if (c.image) {
            info->m_nWidth = c.width;
            info->m_nHeight = c.height;
            info->m_nBitCount = c.bitCount;
            SetIconInfoPixels(*info, *c.image, m_query.windowColor);
        }
        if (!m_query.decode || info->m_pPixels)
            m_fileResults.push_back(std::move(info));
    }
    return !Stopped();
}

namespace {

void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.rfind('/');
    folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
}

} // namespace

bool CIconSearch::ScanIconFile(const std::string& path, ByteSpan bytes, bool& isIconFile)
{
    // The images the document would take: the same reading, with the same failures.
    SIconFileData data;
    const IoResult read = ReadDocumentImages(bytes, data);
    if (read.failure == IoFailure::NotThisFormat)
        return true;
    isIconFile = true;
    SCandidate c;
    SplitPath(path, c.folder, c.fileName);
    c.kind = data.type == kCursorType ? kIconKindCursor : kIconKindIcon;
    c.count = 1;
    for (const SIconImage& image : data.images) {
        ++c.place;
        c.image = &image.image;
        c.width = image.image.GetWidth();
        c.height = image.image.GetHeight();
        c.bitCount = static_cast<int>(image.bitCount);
        c.hotspotX = image.hotspot.x;
        c.hotspotY = image.hotspot.y;
        if (!Offer(c))
            return false;
    }
    return true;
}

bool CIconSearch::ScanLibraryImages(const std::string& path, ByteSpan bytes)
{
    const uint32_t mask = m_query.queryMask;
    // An executable's or library's icons and cursors are those the library reads in it: the
    // same images, with the same failures and limits. They are listed by their headers, and
    // only those that pass the filters are decoded, each block once.
    IconRecords icons, cursors;
    int iconCount = 0;
    if (mask & kSearchIcons)
        iconCount = ListLibraryBytes(bytes, false, icons, nullptr, m_stop);
    int cursorCount = 0;
    if (mask & kSearchCursors)
        cursorCount = ListLibraryBytes(bytes, true, cursors, nullptr, m_stop);
    if (Stopped())
        return false;
    // A cursor counts the file's icons among its objects too: those listed, or, where none
    // were (not searched for, or refused), the groups the library counts.
    if (cursorCount > 0 && iconCount == 0)
        iconCount = CountLibraryIconBytes(bytes);
    const int objects = cursorCount > 0 ? cursorCount + iconCount : 0;
    SCandidate c;
    SplitPath(path, c.folder, c.fileName);
    // The thumbnail of each block decoded so far, for further members that name it.
    std::map<std::pair<const uint8_t*, size_t>, const CIconInfo*> thumbnails;
    for (IconRecords* records : { &icons, &cursors }) {
        const bool cursor = records == &cursors;
        c.kind = (cursor ? kIconKindCursor : kIconKindIcon) | kIconKindResource;
        for (std::unique_ptr<CIconInfo>& record : *records) {
            // No image by its headers.
            if (record->m_nWidth <= 0)
                continue;
            c.index = record->m_nIndex;
            c.count = cursor ? objects : record->m_nCount;
            c.width = record->m_nWidth;
            c.height = record->m_nHeight;
            c.bitCount = record->m_nBitCount;
            c.hotspotX = cursor ? record->m_nHotspotX : -1;
            c.hotspotY = cursor ? record->m_nHotspotY : -1;
            const ByteSpan block = LibraryImageBlock(bytes, *record);
            // A found image is no library image: it keeps neither the block nor where it lay.
            record->m_blockData.reset();
            record->m_nDataOffset = record->m_nDataSize = -1;
            record->m_groupEntry = {};
            record->m_nHotspotX = -1;
            const CIconInfo* made = nullptr;
            if (m_query.decode && Passes(c)) {
                const auto twin = thumbnails.find({ block.data(), block.size() });
                if (twin != thumbnails.end())
                    CopyThumbnail(*twin->second, *record);
                else if (DecodeIconInfoImage(*record, block, m_query.windowColor); record->m_pPixels)
                    made = record.get();
            }
            c.decoded = std::move(record);
            const size_t before = m_fileResults.size();
            if (!Offer(c))
                return false;
            if (made && m_fileResults.size() > before)
                thumbnails.emplace(std::pair(block.data(), block.size()), made);
        }
    }
    return true;
}

bool CIconSearch::ScanAniFile(const std::string& path, ByteSpan bytes)
{
    // Read as opening reads it: icon frames report their first entry's planes and depth words
    // as the hotspot.
    CDib frame;
    CDib* const slots[1] = { &frame };
    uint32_t bitCount = 0, rates[10] = {};
    int16_t hotspotX = 0, hotspotY = 0;
    if (ReadAniStream(
            bytes, slots, 1, &bitCount, rates, int(sizeof rates), &hotspotX, &hotspotY, nullptr, nullptr)
        != 1)
        return true;
    SCandidate c;
    SplitPath(path, c.folder, c.fileName);
    c.kind = kIconKindCursor;
    c.count = 1;
    c.width = frame.GetWidth();
    c.height = frame.GetHeight();
    c.bitCount = static_cast<int>(bitCount);
    c.hotspotX = hotspotX;
    c.hotspotY = hotspotY;
    c.image = &frame;
    c.ani = true;
    return Offer(c);
}

bool RunIconSearchInBatches(const SIconSearchQuery& query, std::stop_token stop,
    const std::function<void(std::shared_ptr<SIconSearchBatch>)>& report, size_t batchSize,
    std::chrono::milliseconds interval)
{
    using Clock = std::chrono::steady_clock;
    auto batch = std::make_shared<SIconSearchBatch>();
    auto last = Clock::now();
    auto flush = [&] {
        if (batch->results.empty() && batch->folder.empty() && batch->passedOver == 0)
            return;
        report(std::move(batch));
        batch = std::make_shared<SIconSearchBatch>();
        last = Clock::now();
    };
    auto due = [&] { return batch->results.size() >= batchSize || Clock::now() - last >= interval; };
    CIconSearch search(
        query, stop,
        [&](std::unique_ptr<CIconInfo> info) {
            batch->results.push_back(std::move(info));
            if (due())
                flush();
        },
        [&](const std::string& folder) {
            batch->folder = folder;
            if (due())
                flush();
        });
    const bool completed = search.Run();
    batch->passedOver = search.PassedOver();
    flush();
    return completed;
}

namespace {

// A file in a form the program does not read (only images larger than it reads, say) still
// offers its icon: the window it opens in says why it shows none.
int OneIfSound(const IoResult& read)
{
    return read.ok() || read.failure == IoFailure::Unsupported ? 1 : 0;
}

int CountIcons(ByteSpan bytes, IoResult& why)
{
    SIconFileData icon;
    if (const IoResult read = ReadDocumentImages(bytes, icon); read.failure != IoFailure::NotThisFormat) {
        why = read;
        return OneIfSound(read);
    }
    // An executable's or library's icons as the library reads them: none when it refuses them.
    // Listed by their headers, with the same limits and refusals, none decoded.
    if (IsExecutable(bytes)) {
        IconRecords records;
        return ListLibraryBytes(bytes, false, records, &why);
    }
    SAniSteps ani;
    why = ReadAniSteps(bytes, 1, ani, false);
    if (why.failure == IoFailure::NotThisFormat)
        why.reason = bytes.empty() ? "the file is empty"
                                   : "it is no icon, cursor, animated cursor, icon library or executable";
    return OneIfSound(why);
}

} // namespace

int CountFileIcons(const std::string& path, IoResult* why)
{
    IoResult result;
    int count = 0;
    if (!IsRegularFile(path)) {
        result = IoResult::Fail(IoFailure::CannotRead, "it is not a file");
    } else {
        MappedFile file(path);
        if (!file.IsOpen()) {
            result = file.Result();
        } else {
            count = CountIcons(file.Bytes(), result);
            if (IoResult whole = file.Result(); !whole) {
                result = whole;
                count = 0;
            }
        }
    }
    if (why)
        *why = count > 0 ? IoResult::Success() : result;
    return count;
}
