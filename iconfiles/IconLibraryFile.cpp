// Reading executables and libraries as icon libraries: the icon (or cursor) groups of a 32-bit
// or 64-bit executable, else of a 16-bit one, each image block decoded once within what a file
// of its size may hold.

#include "iconfiles/IconLibraryFile.h"

#include "iconfiles/FileBytes.h"
#include "iconfiles/IconFile.h"
#include "iconfiles/IconLibraryFileParts.h"
#include "iconfiles/MappedFile.h"
#include "iconfiles/NEResourceFile.h"
#include "iconfiles/PEResourceFile.h"
#include "image/Dib.h"
#include "platform/SizeLimits.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <optional>

namespace {

using icl::kIdBit;
using icl::Tell;

// A cursor image's resource starts with its hotspot's two words, before the image block.
constexpr size_t kCursorHotspotBytes = 4;

// The two kinds of images an executable lists in groups: icons, and cursors.
struct GroupKind
{
    uint32_t peGroup, peImage;
    uint16_t neGroup, neImage;
    bool cursor;
    const char* noun;
};
constexpr GroupKind kIcons { kResourceGroupIcon, kResourceIcon, kNETypeGroupIcon, kNETypeIcon, false, "icon" };
constexpr GroupKind kCursors {
    kResourceGroupCursor, kResourceCursor, kNETypeGroupCursor, kNETypeCursor, true, "cursor"
};
// Read no image at all, only count the groups.
constexpr int kNoImage = INT_MAX;

// What a library may hold (its records with their pixels, and the pixels of
// blocks decoded in vain) grows with what its file carries. Each block decoded
// once may take far more than its bytes: a 32-bit PNG, the form of large icons,
// inflates to at most 1,032 bytes of rows a data byte (deflate's furthest
// reach), each row a filter byte more than its pixels, so a block held with its
// pixels takes at most 1,033 times its bytes and a library of such icons is
// read whatever their number. Copies of a block named again by other members
// cost a group entry each, and honest files have few, so they get a budget of
// their own at a small multiple. The floors let a small file with a few large
// images of fewer bits a pixel through.
constexpr uint64_t kDecodedBytesPerFileByte = 1033;
constexpr uint64_t kDecodedBytesFloor = uint64_t(32) << 20;
// Each group member takes 14 bytes of an honest file; group records shared
// or overlapped to name more members than the file has bytes are refused.
constexpr uint64_t kMembersPerFileByte = 1;

// The pixel bytes a PNG block announces in its header: the work a decoder
// may do on it before finding it damaged. Bitmap blocks are refused before
// any pixel is decoded.
uint64_t PngPixelBytes(ByteSpan block)
{
    // The signature's bytes 1 to 3, then the header chunk's width and height.
    if (block.size() < 24 || block[1] != 'P' || block[2] != 'N' || block[3] != 'G')
        return 0;
    const uint64_t width = LoadU32Be(block.data() + 16), height = LoadU32Be(block.data() + 20);
    if (width > kMaxDecodedIconSide || height > kMaxDecodedIconSide)
        return 0; // refused before any pixel is decoded
    return width * height * sizeof(uint32_t);
}

// What a record holds with its pixels: a decoded block has its size, one that does not decode has none.
uint64_t HeldBytes(const CIconInfo& record)
{
    const uint64_t pixels = uint64_t(std::max(record.m_nWidth, 0)) * uint64_t(std::max(record.m_nHeight, 0));
    return sizeof(CIconInfo) + sizeof(std::unique_ptr<CIconInfo>) + pixels * sizeof(uint32_t);
}

// A listed record: the size and bit count its block decodes to by its headers, no pixels.
void MeasureLibraryImage(CIconInfo& info, ByteSpan block)
{
    info.m_nBitCount = IconBlockShape(block, info.m_nWidth, info.m_nHeight);
}

// Turns the image blocks of one file into records in two steps: Add plans
// each record, decoding a block the first time a member names it; Finish
// makes them, copying a block's image for every record after its first.
// What the records would hold, and how many members are looked up, is
// bounded by the file's size, and a file beyond the bounds is refused as too
// large before any copy is made. A listing measures each block by its
// headers instead of decoding it, and holds it to the same bounds as if it
// had been decoded.
class RecordMaker
{
public:
    // Only the records of icon `onlyIcon` are made (all with -1): the others
    // are neither decoded nor held.
    RecordMaker(
        ByteSpan file, COLORREF windowColor, int onlyIcon, bool cursors, bool decode, std::stop_token stop)
        : m_file(file)
        , m_windowColor(windowColor)
        , m_onlyIcon(onlyIcon)
        , m_cursors(cursors)
        , m_decode(decode)
        , m_decoded { "the decoded icons", kDecodedBytesFloor + kDecodedBytesPerFileByte * file.size(),
            [](uint64_t fileBytes) {
                return "32 MB plus " + std::to_string(kDecodedBytesPerFileByte)
                    + " bytes for each of the file's " + std::to_string(fileBytes) + " bytes";
            } }
        , m_copied { "the copies of images that several icons name", HeldBytesAllowed(file.size()),
            [](uint64_t fileBytes) {
                return "8 MB plus 16 bytes for each of the file's " + std::to_string(fileBytes) + " bytes";
            } }
        , m_memberLimit(kMembersPerFileByte * file.size())
        , m_stop(std::move(stop))
    {
    }

    // Plans the record of icon `icon` for the block at offset (its bytes lie
    // inside the file), listed by `entry`; false once the library would hold
    // too much.
    bool Add(int icon, uint64_t offset, uint64_t size, const SIconGroupEntry& entry)
    {
        if (m_failure)
            return false;
        if (m_onlyIcon >= 0 && icon != m_onlyIcon)
            return true;
        const auto [known, first] = m_blockIndex.try_emplace({ offset, size }, m_blocks.size());
        if (first) {
            // Whoever asked for the images no longer wants them (the search was stopped).
            if (m_stop.stop_requested()) {
                m_failure = IoResult::Fail(IoFailure::CannotRead, "the reading was stopped");
                return false;
            }
            auto info = std::make_unique<CIconInfo>();
            info->m_nKind = kIconKindIcon;
            info->m_nHotspotX = kLibraryHotspotX;
            info->m_nDataOffset = static_cast<int64_t>(offset);
            info->m_nDataSize = static_cast<int64_t>(size);
            ByteSpan block = m_file.subspan(static_cast<size_t>(offset), static_cast<size_t>(size));
            if (m_cursors)
                block = TakeHotspot(*info, block);
            if (m_decode)
                DecodeLibraryImage(*info, block, m_windowColor);
            else
                MeasureLibraryImage(*info, block);
            // The block's bytes are kept once, whatever number of records share them.
            if (!Spend(m_decoded, block.size() + (info->m_nWidth > 0 ? 0 : PngPixelBytes(block))))
                return false;
            m_blocks.push_back({ std::move(info), 0 });
        }
        Block& b = m_blocks[known->second];
        ++b.uses;
        m_plan.push_back({ icon, known->second, entry });
        return Spend(b.uses == 1 ? m_decoded : m_copied, HeldBytes(*b.image));
    }

    // Counts members about to be looked up; false once there are too many.
    bool LookUp(uint64_t members)
    {
        m_members += members;
        if (!m_failure && m_members > m_memberLimit)
            m_failure = IoResult::Fail(IoFailure::TooLarge,
                "the icon groups name " + std::to_string(m_members) + " images, past the limit of "
                    + std::to_string(m_memberLimit) + " (one for each byte of the file)");
        // Room for an ordinary file's records at once; a file of many grows them as it goes.
        constexpr uint64_t kRoomAtOnce = 64;
        if (!m_failure && m_plan.capacity() < kRoomAtOnce) {
            m_plan.reserve(static_cast<size_t>(std::min(m_members, kRoomAtOnce)));
            m_blocks.reserve(static_cast<size_t>(std::min(m_members, kRoomAtOnce)));
        }
        return !m_failure;
    }

    bool Failed() const { return m_failure.has_value(); }
    const IoResult& Failure() const { return *m_failure; }
    // The records planned so far.
    size_t PlannedCount() const { return m_plan.size(); }

    // The blocks are a 16-bit executable's: a cursor's hotspot is the low bytes of its words,
    // as 16-bit readers take it.
    void ReadNEHotspots() { m_neHotspots = true; }

    // Forgets what was planned, for another reading of the file.
    void Restart()
    {
        m_blocks.clear();
        m_blockIndex.clear();
        m_plan.clear();
        m_decoded.held = 0;
        m_copied.held = 0;
        m_members = 0;
    }

    // The planned records, in the order they were added.
    void Finish(IconRecords& records)
    {
        records.reserve(m_plan.size());
        for (const Planned& p : m_plan) {
            Block& b = m_blocks[p.block];
            records.push_back(--b.uses == 0 ? std::move(b.image) : CopyIconInfo(*b.image));
            records.back()->m_nIndex = p.icon;
            records.back()->m_groupEntry = p.entry;
        }
        Restart();
    }

private:
    // The cursor's hotspot into the record; the image block after it (none when it is
    // too short to hold the hotspot).
    ByteSpan TakeHotspot(CIconInfo& info, ByteSpan resource) const
    {
        info.m_nKind = kIconKindCursor;
        info.m_nHotspotX = info.m_nHotspotY = -1;
        if (resource.size() < kCursorHotspotBytes)
            return {};
        if (m_neHotspots) {
            info.m_nHotspotX = resource[0];
            info.m_nHotspotY = resource[2];
        } else {
            info.m_nHotspotX = static_cast<int16_t>(LoadU16(resource.data()));
            info.m_nHotspotY = static_cast<int16_t>(LoadU16(resource.data() + 2));
        }
        return resource.subspan(kCursorHotspotBytes);
    }

    struct Block
    {
        std::unique_ptr<CIconInfo> image; // decoded once
        size_t uses; // records still to be made from it
    };
    struct Planned
    {
        int icon;
        size_t block;
        SIconGroupEntry entry;
    };

    // Its words are made only for a refusal: most files are read without one.
    struct Budget
    {
        const char* what;
        uint64_t limit;
        std::string (*rule)(uint64_t fileBytes);
        uint64_t held = 0;
    };

    bool Spend(Budget& budget, uint64_t bytes)
    {
        budget.held += bytes;
        if (!m_failure && budget.held > budget.limit)
            m_failure = LimitRefusal(budget.what, budget.held, budget.limit, budget.rule(m_file.size()));
        return !m_failure;
    }

    ByteSpan m_file;
    COLORREF m_windowColor;
    int m_onlyIcon;
    bool m_cursors; // the blocks are cursor resources, each led by its hotspot
    bool m_decode; // off: the blocks are measured, not decoded
    bool m_neHotspots = false;
    Budget m_decoded;
    Budget m_copied;
    uint64_t m_memberLimit;
    std::stop_token m_stop;
    uint64_t m_members = 0;
    std::vector<Block> m_blocks;
    std::map<std::pair<uint64_t, uint64_t>, size_t> m_blockIndex; // offset and size -> block
    std::vector<Planned> m_plan;
    std::optional<IoResult> m_failure;
};

// How an icon group entry describes its image; a cursor group's entries are not kept.
SIconGroupEntry GroupEntryOf(ByteSpan entry, const GroupKind& kind)
{
    if (kind.cursor || entry.size() < SGroupMembers::kEntrySize)
        return {};
    return { true, entry[0], entry[1], entry[2], LoadU16(entry.data() + 6) };
}

// The NE table counts a resource in alignment units, so its length runs on
// past the image to the next unit. The group entry's byte count says where
// the image ends (some writers leave it 0), and the image's own layout ends
// it where a writer counted that padding in.
// A cursor's resource holds its hotspot before the image, and its entry counts it in.
size_t NEImageLength(ByteSpan resource, ByteSpan entry, const GroupKind& kind)
{
    size_t length = resource.size();
    if (entry.size() >= SGroupMembers::kEntrySize) {
        const uint32_t stated = LoadU32(entry.data() + 8);
        if (stated > 0 && stated < length)
            length = stated;
    }
    const size_t lead = kind.cursor ? std::min(kCursorHotspotBytes, length) : 0;
    return lead + IconBlockImageLength(resource.subspan(lead, length - lead));
}

IoResult NoImage(const GroupKind& kind)
{
    return IoResult::Fail(IoFailure::NotThisFormat, std::string("no ") + kind.noun + " found in the file");
}

// An image resource that runs past the end of the file: 16-bit writers leave the last
// sector of the last image unwritten, so its table length may overrun a whole image. It is
// there when the bytes inside the file hold it up to its end: as long as its group entry
// says, or, where the entry does not say, as long as it takes to decode.
bool HeldUpToItsEnd(ByteSpan inside, ByteSpan entry, const GroupKind& kind)
{
    if (inside.empty())
        return false;
    if (entry.size() >= SGroupMembers::kEntrySize) {
        const uint32_t stated = LoadU32(entry.data() + 8);
        if (stated > 0)
            return stated <= inside.size();
    }
    const size_t lead = kind.cursor ? std::min(kCursorHotspotBytes, inside.size()) : 0;
    CDib image;
    return DecodeIconImage(inside.first(NEImageLength(inside, entry, kind)).subspan(lead), image) != 0;
}

// Each loader says why it found no icon in `why`; the PE loader says nothing
// about a file that is no 32-bit or 64-bit executable. A file refused as too
// large stops the reading in `maker`.
// `missing` counts the images whose bytes the file does not hold (a file cut short).
int LoadFromPE(
    ByteSpan bytes, const GroupKind& kind, RecordMaker& maker, std::optional<IoResult>& why, size_t& missing)
{
    CPEResourceFile file(bytes);
    // Why there is none is made only when there is none.
    const auto none = [&] {
        if (file.GetState() == CPEResourceFile::State::Pe)
            why = file.GetResult() ? NoImage(kind) : file.GetResult();
        return 0;
    };
    const auto groups = ReadResourceGroups(file, kind.peGroup);
    if (groups.empty())
        return none();
    const auto icons = file.FindType(kind.peImage);
    if (!icons)
        return none();
    uint64_t members = 0;
    for (const auto& g : groups)
        members += g.members.Count();
    if (!maker.LookUp(members))
        return none();
    const CPEResourceIndex index(*icons);
    for (size_t g = 0; g < groups.size(); ++g)
        for (size_t k = 0; k < groups[g].members.Count(); ++k) {
            const auto entry = index.FindEntry(groups[g].members.Id(k));
            if (!entry)
                continue;
            if (!entry->GetData()) {
                ++missing;
                continue;
            }
            if (!maker.Add(static_cast<int>(g), static_cast<uint64_t>(entry->GetFileOffset()),
                    entry->GetSize(), GroupEntryOf(groups[g].members.Entry(k), kind)))
                return none();
        }
    return static_cast<int>(groups.size());
}

int LoadFromNE(ByteSpan bytes, const GroupKind& kind, RecordMaker& maker, IoResult& why, size_t& missing)
{
    CNEResourceFile file(bytes);
    // Why there is none is made only when there is none.
    const auto none = [&] {
        why = file.IsValid() ? NoImage(kind) : file.Result();
        return 0;
    };
    if (!file.IsValid())
        return none();
    maker.ReadNEHotspots();
    // The group type is sought through sound type blocks only.
    const SNEResourceType* groups = nullptr;
    for (const auto& t : file.Types()) {
        if (t.reserved != 0) {
            why = IoResult::Fail(IoFailure::Damaged, "the executable's resource table is damaged");
            return 0;
        }
        if (t.type == kind.neGroup) {
            groups = &t;
            break;
        }
    }
    const SNEResourceType* images = file.FindType(kind.neImage);
    if (!groups || !images)
        return none();
    // An image belongs to the first icon that lists its identifier, and is
    // described by that listing; images carry identifiers with the top bit
    // set, whatever the group's word holds. Only the identifiers of the images
    // are looked up, so the tables reach the largest of them.
    const size_t n = groups->resources.size();
    size_t ids = 0;
    for (const auto& res : images->resources)
        if (res.id & kIdBit)
            ids = std::max<size_t>(ids, (res.id & (kIdBit - 1)) + 1u);
    std::vector<size_t> firstIcon(ids, n);
    std::vector<ByteSpan> firstEntry(ids);
    SGroupMembers members;
    for (size_t g = 0; g < n; ++g) {
        if (!ReadNEGroupMembers(bytes, groups->resources[g], members))
            continue;
        if (!maker.LookUp(members.Count()))
            return none();
        for (size_t k = 0; k < members.Count(); ++k) {
            const size_t id = members.Id(k) & (kIdBit - 1);
            if (id < ids && firstIcon[id] == n) {
                firstIcon[id] = g;
                firstEntry[id] = members.Entry(k);
            }
        }
    }
    // Groups of a later icon-group table are no icons; they only say how long the images
    // that no icon lists are (our saves list such images there).
    bool pastIcons = false;
    for (const auto& t : file.Types()) {
        if (&t == groups) {
            pastIcons = true;
            continue;
        }
        if (!pastIcons || t.type != kind.neGroup)
            continue;
        for (const SNEResource& group : t.resources) {
            if (!ReadNEGroupMembers(bytes, group, members))
                continue;
            if (!maker.LookUp(members.Count()))
                return none();
            for (size_t k = 0; k < members.Count(); ++k) {
                const size_t id = members.Id(k) & (kIdBit - 1);
                if (id < ids && firstIcon[id] == n && firstEntry[id].empty())
                    firstEntry[id] = members.Entry(k);
            }
        }
    }
    for (const auto& res : images->resources) {
        const bool named = (res.id & kIdBit) != 0;
        const size_t icon = named ? firstIcon[res.id & (kIdBit - 1)] : n;
        const ByteSpan entry = named ? firstEntry[res.id & (kIdBit - 1)] : ByteSpan {};
        // An image cut off by the end of the file is not there to be shown or written.
        const ByteSpan inside = res.DataIn(bytes);
        if (!RangeInside(res.offset, res.length, bytes.size()) && !HeldUpToItsEnd(inside, entry, kind)) {
            ++missing;
            continue;
        }
        const size_t length = NEImageLength(inside, entry, kind);
        if (!maker.Add(static_cast<int>(icon), res.offset, length, GroupEntryOf(entry, kind)))
            return none();
    }
    return static_cast<int>(n);
}

} // namespace

int LoadLibraryFile(
    const std::string& path, IconRecords& records, COLORREF windowColor, IoResult* result, size_t* missing)
{
    records.clear();
    MappedFile file;
    if (IoResult opened = file.Open(path); !opened) {
        Tell(result, std::move(opened));
        return 0;
    }
    IoResult loaded;
    const int icons = LoadLibraryBytes(file.Bytes(), records, windowColor, &loaded, missing);
    // Cut short while it was read: past the cut it read as zeros.
    if (IoResult whole = file.Result(); !whole) {
        records.clear();
        Tell(result, std::move(whole));
        return 0;
    }
    if (icons == 0)
        loaded.reason = path + ": " + loaded.reason;
    Tell(result, std::move(loaded));
    return icons;
}

namespace {

int LoadLibrary(ByteSpan file, const GroupKind& kind, int icon, IconRecords& records, COLORREF windowColor,
    IoResult* result, size_t* missingOut, std::stop_token stop = {}, bool decode = true)
{
    records.clear();
    if (missingOut)
        *missingOut = 0;
    RecordMaker maker(file, windowColor, icon, kind.cursor, decode, std::move(stop));
    std::optional<IoResult> fromPE;
    IoResult fromNE;
    size_t missing = 0;
    int icons = LoadFromPE(file, kind, maker, fromPE, missing);
    if (icons == 0 && !maker.Failed()) {
        maker.Restart();
        missing = 0;
        icons = LoadFromNE(file, kind, maker, fromNE, missing);
    }
    if (icons == 0 || maker.Failed()) {
        if (result)
            *result = maker.Failed() ? maker.Failure() : fromPE ? *fromPE : fromNE;
        return 0;
    }
    // Icons without a single image would open as an empty library, and a save would write
    // that over the file: a library that gives no image is refused, saying why.
    if (icon < 0 && maker.PlannedCount() == 0) {
        if (result)
            *result = IoResult::Fail(IoFailure::Damaged,
                missing > 0 ? "the file is cut short: none of the " + std::to_string(missing) + " images of its "
                        + kind.noun + "s is held whole in it"
                            : "none of its " + std::to_string(icons) + " " + kind.noun + "s holds an image");
        return 0;
    }
    if (missingOut)
        *missingOut = missing;
    maker.Finish(records);
    if (result)
        *result = IoResult::Success();
    for (auto& r : records)
        r->m_nCount = icons;
    return icons;
}

} // namespace

int LoadLibraryBytes(ByteSpan file, IconRecords& records, COLORREF windowColor, IoResult* result, size_t* missing,
    std::stop_token stop)
{
    return LoadLibrary(file, kIcons, -1, records, windowColor, result, missing, std::move(stop));
}

int LoadLibraryIconBytes(
    ByteSpan file, int icon, IconRecords& records, COLORREF windowColor, IoResult* result)
{
    return LoadLibrary(file, kIcons, icon, records, windowColor, result, nullptr);
}

int CountLibraryIconBytes(ByteSpan file)
{
    IconRecords none;
    return LoadLibrary(file, kIcons, kNoImage, none, 0, nullptr, nullptr);
}

int LoadLibraryCursorBytes(
    ByteSpan file, IconRecords& records, COLORREF windowColor, IoResult* result, std::stop_token stop)
{
    return LoadLibrary(file, kCursors, -1, records, windowColor, result, nullptr, std::move(stop));
}

int ListLibraryBytes(
    ByteSpan file, bool cursors, IconRecords& records, IoResult* result, std::stop_token stop)
{
    return LoadLibrary(
        file, cursors ? kCursors : kIcons, -1, records, 0, result, nullptr, std::move(stop), false);
}

ByteSpan LibraryImageBlock(ByteSpan file, const CIconInfo& record)
{
    if (record.m_nDataOffset < 0 || record.m_nDataSize < 0
        || !RangeInside(static_cast<uint64_t>(record.m_nDataOffset),
            static_cast<uint64_t>(record.m_nDataSize), file.size()))
        return {};
    ByteSpan block
        = file.subspan(static_cast<size_t>(record.m_nDataOffset), static_cast<size_t>(record.m_nDataSize));
    if (record.m_nKind & kIconKindCursor)
        block = block.size() < kCursorHotspotBytes ? ByteSpan {} : block.subspan(kCursorHotspotBytes);
    return block;
}

void DecodeLibraryImage(CIconInfo& info, ByteSpan block, COLORREF windowColor)
{
    DecodeIconInfoImage(info, block, windowColor);
    info.m_blockData = std::make_shared<const std::vector<uint8_t>>(block.begin(), block.end());
}

std::vector<CIconInfo*> GetIconsWithId(const IconRecords& records, int icon)
{
    std::vector<CIconInfo*> result;
    for (const auto& r : records)
        if (r->m_nIndex == icon)
            result.push_back(r.get());
    return result;
}

IoResult ReloadIconImages(const std::string& path, const IconRecords& records, int icon, COLORREF windowColor)
{
    MappedFile file;
    if (IoResult opened = file.Open(path); !opened)
        return opened;
    std::vector<std::pair<CIconInfo*, CIconInfo>> decoded;
    for (CIconInfo* r : GetIconsWithId(records, icon)) {
        if (r->m_nDataOffset < 0
            || !RangeInside(static_cast<uint64_t>(r->m_nDataOffset), static_cast<uint64_t>(r->m_nDataSize),
                file.Bytes().size()))
            continue;
        DecodeLibraryImage(decoded.emplace_back(r, CIconInfo {}).second,
            file.Bytes().subspan(static_cast<size_t>(r->m_nDataOffset), static_cast<size_t>(r->m_nDataSize)),
            windowColor);
    }
    // Cut short while it was read: past the cut it read as zeros, which are no image of it.
    if (IoResult whole = file.Result(); !whole)
        return whole;
    for (auto& [record, fresh] : decoded) {
        record->m_pPixels = std::move(fresh.m_pPixels);
        record->m_blockData = std::move(fresh.m_blockData);
        record->m_nWidth = fresh.m_nWidth;
        record->m_nHeight = fresh.m_nHeight;
        record->m_nBitCount = fresh.m_nBitCount;
    }
    return IoResult::Success();
}
