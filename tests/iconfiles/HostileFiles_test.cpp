// Icon, cursor, animated-cursor and executable files built to attack their
// readers (tests/data/crashers/make_crashers.py makes them; inputs the fuzz
// targets found sit beside them). Each must give its recorded result, under
// the sanitizers of the test build, without reading outside its bytes.

#include "iconfiles/AniFile.h"
#include "iconfiles/IconFile.h"
#include "iconfiles/IconLibraryFile.h"
#include "iconfiles/IconSlots.h"
#include "iconfiles/PEResourceFile.h"
#include "image/CodecTestUtil.h"
#include "testutil/DataFiles.h"

#include <array>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace qn::test;

namespace {

constexpr int kSlots = 8;

// What a reader made of a file: its count (images, frames or icons) and, for
// icon files, the entries it kept undecoded to write back.
struct Outcome
{
    int read = 0;
    size_t kept = 0;
    IoFailure failure = IoFailure::None; // where the reader reports one
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    return out << "{read " << o.read << ", kept " << o.kept << ", failure " << int(o.failure) << "}";
}

using Reader = std::function<Outcome(ByteSpan)>;

// One reader per folder of crashers/.
const std::map<std::string, Reader>& readers()
{
    static const std::map<std::string, Reader> all = {
        { "ico",
            [](ByteSpan bytes) {
                // As the document opens it: every entry looked at, up to 256 images decoded.
                SIconFileData data;
                ReadIconEntries(bytes, 0xFFFF, 256, data);
                return Outcome { int(data.images.size()), data.kept.size() };
            } },
        { "ani",
            [](ByteSpan bytes) {
                IconSlots slots(kSlots);
                std::array<uint32_t, kSlots> rates {};
                int16_t hx = 0, hy = 0;
                std::string title, artist;
                const int read = ReadAniStream(bytes, slots.data(), slots.size(), slots.depths.data(),
                    rates.data(), int(sizeof(uint32_t) * rates.size()), &hx, &hy, &title, &artist);
                // The step reader walks the same chunks and keeps what does not fit: it must stay
                // inside the bytes too, and take no more steps than it was given room for.
                SAniSteps steps;
                if (ReadAniSteps(bytes, kSlots, steps)) {
                    EXPECT_LE(steps.steps.size(), size_t(kSlots));
                }
                return Outcome { read, 0 };
            } },
        { "pe",
            [](ByteSpan bytes) {
                // Every way in: the library reader and the resource tree itself.
                IconRecords records;
                IoResult result;
                int read = LoadLibraryBytes(bytes, records, 0xFFFFFF, &result);
                const CPEResourceFile file(bytes);
                for (uint32_t type :
                    { kResourceCursor, kResourceIcon, kResourceGroupCursor, kResourceGroupIcon })
                    if (auto dir = file.FindType(type))
                        for (auto e = dir->GetNextEntry(nullptr); e; e = dir->GetNextEntry(std::move(e)))
                            read += e->GetData() ? 1 : 0;
                read += int(ReadResourceGroups(file, kResourceGroupIcon).size());
                read += int(ReadResourceGroups(file, kResourceGroupCursor).size());
                return Outcome { read, 0, result.failure };
            } },
    };
    return all;
}

struct Crasher
{
    const char* file; // under crashers/, in the folder named after its reader
    Outcome outcome;
};

const Crasher kCrashers[] = {
    // The bitmap header's height is 0, or INT32_MIN: no image, the block kept as it came.
    { "ico/height-zero.ico", { 0, 1 } },
    { "ico/height-int32-min.ico", { 0, 1 } },
    // A header chunk longer than its 36 bytes is read for its 36; one too short
    // to hold the frame count and rates refuses the file.
    { "ani/anih-long.ani", { 1, 0 } },
    { "ani/anih-short.ani", { 0, 0 } },
    { "ani/step-beyond-frames.ani", { 0, 0 } },
    // Offsets that wrap past 4 GiB reach nothing.
    { "pe/resource-offsets-overflow.exe", { 0, 0, IoFailure::NotThisFormat } },
    // 100 groups leading to one record of 500 members: more lookups than the
    // file has bytes. The walk still sees 16 icons, 100 groups and 100 groups.
    { "pe/groups-share-one-record.exe", { 216, 0, IoFailure::TooLarge } },
    // One 256 x 256 PNG named 100 times: more pixels than a 3 KB file may hold.
    { "pe/one-image-named-often.exe", { 3, 0, IoFailure::TooLarge } },
    // One 1024 x 1024 PNG named by every entry, each saying 16 x 16: refused from its header
    // (never inflated) and kept as it came, as often as it is named.
    { "ico/png-1024-named-often.ico", { 0, 1556 } },
    { "ani/png-1024-named-often.ani", { 0, 0 } },
    // The same PNG named 4,218 times by one icon group: decoded once, its copies refused.
    { "pe/png-1024-named-often.exe", { 3, 0, IoFailure::TooLarge } },
};

} // namespace

TEST(HostileFiles, EachGivesItsRecordedResult)
{
    std::vector<std::string> listed, folders;
    for (const auto& c : kCrashers) {
        const auto path = CrashersDir() / c.file;
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
        const std::string format = path.parent_path().filename().string();
        EXPECT_EQ(readers().at(format)(ReadBytes(path)), c.outcome) << c.file;
        listed.push_back(c.file);
    }
    for (const auto& [format, read] : readers())
        folders.push_back(format);
    EXPECT_EQ(UnlistedCrashers(folders, listed), std::vector<std::string> {});
}
