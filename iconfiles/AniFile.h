#pragma once

// Animated cursors (.ani): a RIFF file of form "ACON" whose frames are whole
// one-image cursor (or icon) streams in "icon" chunks, with per-frame rates
// in jiffies (1/60 s), an optional sequence of frame indexes, a title and an
// author.

#include "iconfiles/IconEncoders.h"

#include <string>

class CDib;

// Room of the title and author texts, terminating zero included.
constexpr size_t kAniTextRoom = 1024;
// Entries of a "seq " chunk that are read.
constexpr int kAniMaxSequence = 256;
constexpr uint32_t kAniDefaultRate = 10;
// The rate written for a frame whose rate is 0.
constexpr uint32_t kAniZeroRateReplacement = 12;

// Reads an animated cursor held in memory into frames[0..maxFrames), with
// depths and rates (maxRateBytes of room in rates). Returns the number of
// images stored (frames, or steps when the file has a sequence), 0 on failure.
int ReadAniStream(ByteSpan file, CDib* const* frames, int maxFrames, uint32_t* bitCounts, uint32_t* rates,
    int maxRateBytes, int16_t* hotspotX, int16_t* hotspotY, std::string* title, std::string* artist);

int ReadAniFile(const std::string& path, CDib* const* frames, int maxFrames, uint32_t* bitCounts,
    uint32_t* rates, int maxRateBytes, int16_t* hotspotX, int16_t* hotspotY, std::string* title,
    std::string* artist, std::string* error = nullptr);

// The whole file in memory. Rates of 0 in the caller's array become 12.
// frameType kCursorType gives cursor frames with the hotspot, kIconType icons.
// False when a frame cannot be encoded.
bool WriteAniStream(std::vector<uint8_t>& out, const CDib* const* frames, const uint32_t* bitCounts,
    uint32_t* rates, int count, uint16_t frameType, int hotspotX, int hotspotY, const std::string& title,
    const std::string& artist, const SIconEncodeOptions& options);

// WriteAniStream into a temporary file renamed over path; on failure the old
// file stays as it was and FALSE comes back with a reason.
bool WriteAniFile(const std::string& path, const CDib* const* frames, const uint32_t* bitCounts,
    uint32_t* rates, int count, uint16_t frameType, int hotspotX, int hotspotY, const std::string& title,
    const std::string& artist, const SIconEncodeOptions& options, std::string* error = nullptr);
