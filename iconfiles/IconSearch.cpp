#include "iconfiles/IconSearch.h"

#include "iconfiles/AniFile.h"
#include "iconfiles/IconFile.h"
#include "iconfiles/IconLibraryFile.h"
#include "iconfiles/MappedFile.h"
#include "iconfiles/NEResourceFile.h"
#include "iconfiles/PEResourceFile.h"
#include "image/Dib.h"
#include "support/FileMask.h"
#include "support/StringEx.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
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
    std::unique_ptr<CIconInfo> decoded; // already decoded by the library's reading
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
    // Only regular files are opened: a device or a pipe with an icon's name must not block
    // or feed the walk for ever.
    if (!IsRegularFile(path))
        return true;
    const std::string ext = LowerExtension(path);
    const uint32_t mask = m_query.queryMask;
    const bool iconName = ext == ".ico" || ext == ".cur";
    if (iconName && (ext == ".ico" ? !(mask & kSearchIcons) : !(mask & kSearchCursors)))
        return true;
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
    if (ext == ".ico" || ext == ".cur") {
        bool isIconFile = false;
        if (!ScanIconFile(path, bytes, isIconFile))
            return false;
        if (isIconFile)
            return true;
    }
    if (IsExecutable(bytes))
        return ScanLibraryImages(path, bytes);
    if ((m_query.queryMask & kSearchCursors) && ext == ".ani")
        return ScanAniFile(path, bytes);
    return true;
}

bool CIconSearch::Offer(SCandidate& c)
{
    const uint32_t mask = m_query.queryMask;
    const bool ani = c.ani;
    bool accepted = (mask & kSearchAllSizes) || (c.width == c.height && (mask & SizeBit(c.width)));
    if (accepted && !ani)
        accepted = (mask & DepthBit(c.bitCount)) != 0;
    if (accepted)
        accepted = c.width >= 1 && c.width <= 32 && c.height >= 1 && c.height <= 32;
    if (accepted) {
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
    // same images, each block decoded once, with the same failures and limits.
    IconRecords icons, cursors;
    if (mask & kSearchIcons)
        LoadLibraryBytes(bytes, icons, m_query.windowColor, nullptr, nullptr, m_stop);
    int cursorCount = 0;
    if (mask & kSearchCursors)
        cursorCount = LoadLibraryCursorBytes(bytes, cursors, m_query.windowColor, nullptr, m_stop);
    if (Stopped())
        return false;
    // A cursor counts the file's icons among its objects too.
    const int objects = cursorCount > 0 ? cursorCount + CountLibraryIconBytes(bytes) : 0;
    SCandidate c;
    SplitPath(path, c.folder, c.fileName);
    for (IconRecords* records : { &icons, &cursors }) {
        const bool cursor = records == &cursors;
        c.kind = (cursor ? kIconKindCursor : kIconKindIcon) | kIconKindResource;
        for (std::unique_ptr<CIconInfo>& record : *records) {
            if (!record->m_pPixels)
                continue;
            c.index = record->m_nIndex;
            c.count = cursor ? objects : record->m_nCount;
            c.width = record->m_nWidth;
            c.height = record->m_nHeight;
            c.bitCount = record->m_nBitCount;
            c.hotspotX = cursor ? record->m_nHotspotX : -1;
            c.hotspotY = cursor ? record->m_nHotspotY : -1;
            // A found image is no library image: it keeps neither the block nor where it lay.
            record->m_blockData.reset();
            record->m_nDataOffset = record->m_nDataSize = -1;
            record->m_groupEntry = {};
            record->m_nHotspotX = -1;
            c.decoded = std::move(record);
            if (!Offer(c))
                return false;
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
        if (batch->results.empty() && batch->folder.empty())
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

int CountIcons(ByteSpan bytes)
{
    SIconFileData icon;
    if (const IoResult read = ReadDocumentImages(bytes, icon); read.failure != IoFailure::NotThisFormat)
        return OneIfSound(read);
    // An executable's or library's icons as the library reads them: none when it refuses them.
    if (IsExecutable(bytes)) {
        IconRecords records;
        return LoadLibraryBytes(bytes, records, 0xFFFFFF);
    }
    SAniSteps ani;
    return OneIfSound(ReadAniSteps(bytes, 1, ani, false));
}

} // namespace

int CountFileIcons(const std::string& path)
{
    if (!IsRegularFile(path))
        return 0;
    MappedFile file(path);
    if (!file.IsOpen())
        return 0;
    const int count = CountIcons(file.Bytes());
    return file.Result() ? count : 0;
}
