#pragma once

// The archive's block-sorting compressor: runs of equal bytes shortened, the
// rotations of each block sorted (Burrows-Wheeler), move-to-front with run
// codes for zeros, and adaptive arithmetic coding over a small hierarchy of
// frequency models. Every call keeps its own state.
//
// A stream starts "Res" and a level letter "B".."J" (the level is the letter
// minus "A"; we write "J") or, from older archives, "BZ0" and a level digit;
// the level times 100000 bounds a block.

#include "platform/ByteOrder.h"
#include "platform/IoResult.h"

#include <vector>

constexpr int kBlockLevel = 9;
constexpr size_t kBlockUnit = 100000;

// Appends one compressed stream of input to out.
IoResult BlockCompress(ByteSpan input, std::vector<uint8_t>& out);

// Decodes one stream, appending its bytes to out as they are produced; a stream
// that holds more than limit bytes fails (Damaged) with out grown by at most
// limit. Input with neither signature fails as NotThisFormat with nothing added.
IoResult BlockDecompress(ByteSpan input, size_t limit, std::vector<uint8_t>& out);

// The most bytes a stream of this many bytes can hold; a size claimed beyond
// it cannot be right.
uint64_t BlockMaxOutput(uint64_t packedSize);
