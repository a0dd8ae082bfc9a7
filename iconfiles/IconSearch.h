#pragma once

// The icon search's engine: walks a folder (and, when asked, the folders below it), opens
// every file that matches the masks, and hands each icon or cursor image that passes the
// filters to a sink as a CIconInfo record with its thumbnail. It reads icon and cursor files,
// animated cursors, the resources of 32-bit and 64-bit executables, and 16-bit executables
// and icon libraries. It never touches a window: the search window runs it on its worker.

#include "iconfiles/IconInfo.h"
#include "platform/WinTypes.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

// Filter bits of the query mask.
constexpr uint32_t kSearchIcons = 0x0001;
constexpr uint32_t kSearchCursors = 0x0002;
constexpr uint32_t kSearchImages = 0x2000; // the window's; the walk takes no pictures
constexpr uint32_t kSearchDepth1 = 0x0004;
constexpr uint32_t kSearchDepth4 = 0x0008;
constexpr uint32_t kSearchDepth8 = 0x0010;
constexpr uint32_t kSearchDepth24 = 0x0020;
constexpr uint32_t kSearchDepth32 = 0x0040;
constexpr uint32_t kSearchAllSizes = 0x0800;
constexpr uint32_t kSearchSize16 = 0x0080;
constexpr uint32_t kSearchSize24 = 0x1000;
constexpr uint32_t kSearchSize32 = 0x0100;
constexpr uint32_t kSearchSize48 = 0x0200;
constexpr uint32_t kSearchSize64 = 0x0400;
constexpr uint32_t kSearchSize128 = 0x4000;
constexpr uint32_t kSearchSize256 = 0x8000;
constexpr uint32_t kSearchEverything = 0xFFFF;

// The progress text is written for every this many entries of a folder.
constexpr int kSearchProgressEvery = 127;

struct SIconSearchQuery
{
    std::string root; // the folder to walk, ending with '/'
    std::string masks; // comma-separated file masks ("*.ico,*.exe"); empty: every file
    // One file of the root, named exactly: only it is scanned, whatever the masks and the
    // subfolders say (a name is not a mask: "a,b.ico" or "a?.ico" names one file).
    std::string file;
    bool subfolders = true;
    uint32_t queryMask = kSearchEverything;
    COLORREF windowColor = 0xFFFFFF; // the background of the thumbnails' transparent pixels
    // Off: images pass on their stored size and depth, without a thumbnail (a listing).
    bool decode = true;
};

class CIconSearch
{
public:
    using Accept = std::function<void(std::unique_ptr<CIconInfo>)>;
    using Progress = std::function<void(const std::string&)>;

    CIconSearch(SIconSearchQuery query, std::stop_token stop, Accept accept, Progress progress = {});

    // Walks the root; false when the walk was stopped.
    bool Run();

    // One folder and, with subfolders on, the folders below it; false when stopped.
    bool WalkSearchFolder(const std::string& folder);
    struct SEntry
    {
        std::string name;
        unsigned char type = 0; // the directory's d_type
    };
    // The entries of one folder (listed once, by name) that match one mask; false when stopped.
    bool ScanSearchFolder(
        const std::string& folder, const std::vector<SEntry>& entries, const std::string& mask);
    // Every accepted image of one file; false only when a stop was noticed while it was read.
    bool ScanSearchFile(const std::string& path);
    // Folders and files of the walk passed over because their whole path is longer than the
    // system opens (PathTooLong).
    size_t PassedOver() const { return m_passedOver; }

private:
    struct SCandidate;
    // The filters: true when the candidate's size and depth are searched for.
    bool Passes(const SCandidate& candidate) const;
    bool Offer(SCandidate& candidate);
    bool ScanFileBytes(const std::string& path, const std::string& ext, ByteSpan bytes);
    bool ScanIconFile(const std::string& path, ByteSpan bytes, bool& isIconFile);
    // The icons and cursors of an executable or icon library.
    bool ScanLibraryImages(const std::string& path, ByteSpan bytes);
    bool ScanAniFile(const std::string& path, ByteSpan bytes);
    bool Stopped() const { return m_stop.stop_requested(); }

    SIconSearchQuery m_query;
    std::vector<std::string> m_masks; // the query's masks, each one in the order given
    std::stop_token m_stop;
    Accept m_accept;
    Progress m_progress;
    std::set<std::pair<uint64_t, uint64_t>> m_visited; // (device, inode) of the folders walked
    std::vector<std::unique_ptr<CIconInfo>> m_fileResults; // one file's, handed on when it was read whole
    size_t m_passedOver = 0;
};

// What the search hands its window at a time: the results found since the last batch, in
// order, and the latest progress text when it changed (empty otherwise).
struct SIconSearchBatch
{
    std::vector<std::unique_ptr<CIconInfo>> results;
    std::string folder;
    // In the last batch: the folders and files the walk passed over for their path's length.
    size_t passedOver = 0;
};

// Runs a search and reports its results in batches: a batch goes out when it holds batchSize
// results, when `interval` has passed since the last one and it holds anything, and at the
// end (when it holds anything, or anything was passed over). False when the walk was stopped.
bool RunIconSearchInBatches(const SIconSearchQuery& query, std::stop_token stop,
    const std::function<void(std::shared_ptr<SIconSearchBatch>)>& report, size_t batchSize = 256,
    std::chrono::milliseconds interval = std::chrono::milliseconds(50));

// How many icons a file offers as a container (the check before a file is opened through the
// search window): 1 for an icon, cursor or animated-cursor file, the icon groups of an
// executable or icon library, 0 for anything else, with the reason in why.
int CountFileIcons(const std::string& path, IoResult* why = nullptr);
