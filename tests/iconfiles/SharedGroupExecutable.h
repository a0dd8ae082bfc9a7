#pragma once

// A 32-bit executable built to make an icon-library reader work hard: many
// icon groups whose directory entries all lead to one group record, that
// record listing the same member identifier many times, beside icon entries
// that all lead to one image. Tests and benchmarks make it at any size.

#include "IconBytes.h"

namespace qn::test {

struct SharedGroupShape
{
    int groups = 1; // icon-group identifiers 1..groups, all sharing one record
    int members = 1; // entries of that record, all naming `memberId`
    int entries = 1; // icon identifiers 1..entries, all sharing one image
    uint16_t memberId = 1;
    int side = 16; // the image: side x side at 32 bits
    std::vector<uint8_t> block {}; // when not empty, the image's block instead (a PNG, say)
};

inline std::vector<uint8_t> MakeSharedGroupExecutable(const SharedGroupShape& shape)
{
    constexpr uint32_t kHeaders = 0x200; // DOS header, PE header and one section header
    constexpr uint32_t kSectionRva = 0x1000;
    constexpr uint32_t kPe = 0x80;
    constexpr uint32_t kSubdirectory = 0x80000000u;
    std::vector<uint8_t> rsrc;
    auto directory = [&](const std::vector<std::pair<uint32_t, uint32_t>>& ids) {
        const uint32_t at = static_cast<uint32_t>(rsrc.size());
        rsrc.resize(rsrc.size() + 16);
        StoreU16(&rsrc[at + 14], static_cast<uint16_t>(ids.size()));
        for (const auto& [id, offset] : ids) {
            AppendU32(rsrc, id);
            AppendU32(rsrc, offset);
        }
        return at;
    };
    auto repeated = [](int count, uint32_t offset) {
        std::vector<std::pair<uint32_t, uint32_t>> ids;
        for (int i = 1; i <= count; ++i)
            ids.push_back({ static_cast<uint32_t>(i), offset });
        return ids;
    };
    // Every offset is known up front: the tree (the root at 0), then the data.
    const uint32_t iconType = 32, groupType = iconType + 16 + 8 * uint32_t(shape.entries);
    const uint32_t iconLanguage = groupType + 16 + 8 * uint32_t(shape.groups),
                   groupLanguage = iconLanguage + 24;
    const uint32_t iconData = groupLanguage + 24, groupData = iconData + 16, group = groupData + 16;
    const uint32_t groupSize = 6 + 14 * uint32_t(shape.members), image = group + groupSize;
    directory({ { 3, kSubdirectory | iconType }, { 14, kSubdirectory | groupType } });
    directory(repeated(shape.entries, kSubdirectory | iconLanguage));
    directory(repeated(shape.groups, kSubdirectory | groupLanguage));
    directory({ { 0x409, iconData } });
    directory({ { 0x409, groupData } });
    const std::vector<uint8_t> block
        = shape.block.empty() ? MakeDibBlock32({ shape.side, shape.side, 0xFF3080C0 }) : shape.block;
    for (auto [at, size] : { std::pair { image, uint32_t(block.size()) }, { group, groupSize } }) {
        AppendU32(rsrc, kSectionRva + at);
        AppendU32(rsrc, size);
        AppendU32(rsrc, 0);
        AppendU32(rsrc, 0);
    }
    AppendU16(rsrc, 0);
    AppendU16(rsrc, 1);
    AppendU16(rsrc, static_cast<uint16_t>(shape.members));
    for (int k = 0; k < shape.members; ++k) {
        for (int b : { shape.side & 0xFF, shape.side & 0xFF, 0, 0 })
            rsrc.push_back(static_cast<uint8_t>(b));
        AppendU16(rsrc, 1);
        AppendU16(rsrc, 32);
        AppendU32(rsrc, static_cast<uint32_t>(block.size()));
        AppendU16(rsrc, shape.memberId);
    }
    rsrc.insert(rsrc.end(), block.begin(), block.end());

    std::vector<uint8_t> file(kHeaders, 0);
    file[0] = 'M';
    file[1] = 'Z';
    StoreU16(&file[0x18], 0x40); // a new-style executable
    StoreU32(&file[0x3C], kPe);
    std::memcpy(&file[kPe], "PE\0\0", 4);
    StoreU16(&file[kPe + 4], 0x14C); // i386
    StoreU16(&file[kPe + 6], 1); // one section
    StoreU16(&file[kPe + 20], 0xE0); // optional header size
    StoreU16(&file[kPe + 22], 0x102);
    StoreU16(&file[kPe + 24], 0x10B); // 32-bit optional header
    StoreU32(&file[kPe + 136], kSectionRva); // resource directory
    StoreU32(&file[kPe + 140], static_cast<uint32_t>(rsrc.size()));
    uint8_t* section = &file[kPe + 24 + 0xE0];
    std::memcpy(section, ".rsrc\0\0\0", 8);
    StoreU32(section + 8, static_cast<uint32_t>(rsrc.size()));
    StoreU32(section + 12, kSectionRva);
    StoreU32(section + 16, static_cast<uint32_t>(rsrc.size()));
    StoreU32(section + 20, kHeaders);
    file.insert(file.end(), rsrc.begin(), rsrc.end());
    return file;
}

} // namespace qn::test
